// A device handle over a scripted camera whose remote node map is the C API test description.
#pragma once

#include "capi_fakes.h"

#include <LYXSDK/LyxCamApi.h>
#include <cstring>
#include <gtest/gtest.h>

namespace capitest {

// Features of every kind the C API handles.
extern const char kFeatures[];

// Registers a scripted camera under the serial S1 with the kFeatures map in slot 0, and reaches it
// through the public API in Create and CreateOpen. Env() is shared by the whole test program, so
// SetUp puts the file and recorder fakes back to their defaults. TearDown deletes the handle if
// one is left, so a test that deletes it itself must set it to null.
class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Env().access.cameras.clear();
        Env().access.cameras["S1"] = &camera;
        camera.xml[0] = &remote;
        Env().files = FakeFiles();
        Env().bridge.recorder = FakeRecorder();
        Env().bridge.creations = Env().bridge.releases = 0;
    }
    void TearDown() override
    {
        if (handle != nullptr) {
            EXPECT_EQ(LyxCam_DeleteDevice(handle), 0u);
        }
        Env().access.cameras.clear();
    }
    void* Create(std::uint32_t devType = LyxCamDev_2D, std::uint32_t tlType = LyxCamTL_GigE)
    {
        _LYX_DEVICE_INFO_ record = GigeRecord("S1", devType);
        record.tlType = tlType;
        if (tlType != LyxCamTL_GigE) {
            // GigeRecord filled in the GigE serial only, so another transport gets its serial
            // here.
            std::strcpy(record.info.usb3Info.serialNumber, "S1");
        }
        EXPECT_EQ(LyxCam_CreateDevice(&handle, &record), 0u);
        return handle;
    }
    void* CreateOpen(std::uint32_t devType = LyxCamDev_2D)
    {
        Create(devType);
        EXPECT_EQ(LyxCam_OpenDevice(handle), 0u);
        return handle;
    }
    GenApi::INodeMap& Map() { return remote.Map(); }
    std::int64_t IntOf(const char* name) { return GenApi::CIntegerPtr(Map().GetNode(name))->GetValue(); }

    ScriptedCamera camera;
    TextXml remote { Description(kFeatures) };
    void* handle = nullptr;
};

} // namespace capitest
