// The node access helpers: result codes and values over a real node map.
#include "feature_map.h"
#include "node_access.h"

#include <gtest/gtest.h>

using namespace paramwnd;
using namespace paramwnd_test;

// Puts the camera's map in the service under "cam", so "other" stands for an unknown camera, and
// drives each helper through its refusals before its success. The codes belong to each helper: a
// missing node is -4 to the enumeration setter but -2 to the float getter, whose -4 is the answer
// for Limited, a node the integer getter reads.
TEST(NodeAccess, ResultCodes)
{
    Camera camera;
    FakeService service;
    service.maps["cam"] = camera.map;
    float f = 0, fmin = 0, fmax = 0, finc = 0;
    int64_t i = 0, imin = 0, imax = 0, iinc = 0;
    EXPECT_EQ(SetCameraEnumNodeValue("other", "GainAuto", 2), -1);
    EXPECT_EQ(SetCameraEnumNodeValue("cam", "Missing", 2), -4);
    EXPECT_EQ(SetCameraEnumNodeValue("cam", "Gain", 2), -6);
    EXPECT_EQ(SetCameraEnumNodeValue("cam", "GainAuto", 5), -7);
    EXPECT_EQ(SetCameraEnumNodeValue("cam", "GainAuto", 2), 0);
    // Read from the port's memory, not back through the node, so the value has to have reached the
    // register.
    EXPECT_EQ(camera.port.memory[0x10], 2);
    EXPECT_EQ(ExecCameraCommandNode("cam", "GainAuto"), -6);
    EXPECT_EQ(ExecCameraCommandNode("cam", "TriggerSoftware"), 0);
    EXPECT_EQ(camera.port.memory[0x30], 1);
    EXPECT_EQ(GetCamerFloatNodeValue("cam", "Missing", f, fmin, fmax, finc), -2);
    EXPECT_EQ(GetCamerFloatNodeValue("cam", "Limited", f, fmin, fmax, finc), -4);
    EXPECT_EQ(GetCamerFloatNodeValue("cam", "Gain", f, fmin, fmax, finc), 0);
    EXPECT_FLOAT_EQ(f, 1.5f);
    EXPECT_FLOAT_EQ(fmax, 1e6f);
    EXPECT_FLOAT_EQ(finc, 0.001f);
    EXPECT_EQ(GetCameraIntNodeInfo("cam", "Gain", i, imin, imax, iinc), -6);
    EXPECT_EQ(GetCameraIntNodeInfo("cam", "Limited", i, imin, imax, iinc), 0);
    EXPECT_EQ(i, 5);
    EXPECT_EQ(imax, 10);
}
