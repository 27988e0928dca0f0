// The area-scan camera description: every feature evaluates, and its formulas follow the settings.
#include "areascan_fixture.h"

#include <functional>
#include <gtest/gtest.h>

using namespace GenApi;
using genapi_test::AreaScanCamera;

namespace {

// A complete camera description is exercised against port memory holding its power-up values. This
// helper visits a node and, if it is a category, descends into its children, which lets the first
// test reach every feature from Root; a feature listed in two categories is visited twice. The
// other tests change settings through the nodes and check that dependent limits, values and access
// modes follow, looking into port memory where the stored bytes matter. Each test builds its own
// camera, so settings never leak between them.
void walk(INode* node, const std::function<void(INode*)>& visit)
{
    visit(node);
    if (node->GetPrincipalInterfaceType() != intfICategory)
        return;
    NodeList_t children;
    node->GetChildren(children, ctReadingChildren);
    for (INode* c : children)
        walk(c, visit);
}

TEST(AreaScan, EveryFeatureEvaluates)
{
    AreaScanCamera cam;
    int features = 0, chunkFeatures = 0;
    walk(cam.node("Root"), [&](INode* n) {
        EXPECT_TRUE(n->IsFeature()) << n->GetName();
        if (n->GetPrincipalInterfaceType() == intfICategory)
            return;
        ++features;
        // rfind with position 0 is a prefix test. Unavailable chunk features are counted and
        // skipped.
        if (n->GetName().rfind("Chunk", 0) == 0 && !IsAvailable(n)) {
            ++chunkFeatures; // served by the chunk port, which is not connected here
            return;
        }
        const auto type = n->GetPrincipalInterfaceType();
        // Commands have no value to print, and unreadable nodes would throw.
        if (type == intfICommand || !IsReadable(n))
            return;
        CValuePtr v = n;
        ASSERT_TRUE(v.IsValid()) << n->GetName();
        EXPECT_NO_THROW(v->ToString()) << n->GetName();
    });
    // Lower bounds keep the test from passing when the walk reaches hardly any nodes.
    EXPECT_GE(features, 150);
    EXPECT_GT(chunkFeatures, 5);
}

TEST(AreaScan, PowerUpValues)
{
    AreaScanCamera cam;
    struct Case {
        const char* feature;
        const char* text;
    } cases[] = {
        { "DeviceVendorName", "Lyx Vision" },
        { "DeviceModelName", "LX-AS500" },
        { "Width", "2592" },
        { "Height", "2048" },
        { "PixelFormat", "Mono8" },
        { "PayloadSize", "5308416" },
        { "ExposureTime", "1000" },
        { "GevSCPSPacketSize", "1500" },
        { "GevCurrentIPAddress", "127.0.0.1" },
        { "GevMACAddress", "00:1B:4C:59:58:01" },
        { "GevVersionMajor", "1" },
        { "GevVersionMinor", "2" },
        { "GevDeviceModeIsBigEndian", "1" },
        { "GevCurrentIPConfigurationDHCP", "1" },
        { "TriggerMode", "Off" },
        { "AcquisitionMode", "Continuous" },
        { "DeviceTemperature", "40" },
        { "GevTimestampTickFrequency", "1000000000" },
        { "PixelSize", "8" },
        { "PixelColorFilter", "None" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(CValuePtr(cam.node(c.feature))->ToString(), c.text) << c.feature;
    // Gamma becomes available only once GammaEnable is true, so the order of these checks matters.
    EXPECT_FALSE(IsAvailable(cam.node("Gamma")));
    CBooleanPtr(cam.node("GammaEnable"))->SetValue(true);
    EXPECT_EQ(CFloatPtr(cam.node("Gamma"))->ToString(), "1.00");
}

TEST(AreaScan, LimitsAndPayloadComeFromFormulas)
{
    AreaScanCamera cam;
    CIntegerPtr width = cam.node("Width");
    CIntegerPtr offsetX = cam.node("OffsetX");
    CIntegerPtr payload = cam.node("PayloadSize");
    width->SetValue(1024);
    // Width and offset share 2592 columns: a width of 1024 leaves 1568 for the offset, and an
    // offset of 512 leaves 2080 for the width, which is why 2592 is refused next.
    EXPECT_EQ(offsetX->GetMax(), 2592 - 1024);
    offsetX->SetValue(512);
    EXPECT_EQ(width->GetMax(), 2592 - 512);
    EXPECT_THROW(width->SetValue(2592), GenICam::OutOfRangeException);
    CIntegerPtr(cam.node("BinningHorizontal"))->SetValue(2);
    // Binning by 2 halves the 2592 columns to 1296, leaving 784 beside the offset. Width itself
    // stays at 1024, and the payload below still uses it.
    EXPECT_EQ(width->GetMax(), 1296 - 512);

    CIntegerPtr(cam.node("Height"))->SetValue(100);
    CEnumerationPtr(cam.node("PixelFormat"))->FromString("Mono12Packed");
    // 1024 * 100 pixels at 12 bits make 153600 bytes; active chunk mode then adds 52.
    EXPECT_EQ(payload->GetValue(), 1024 * 100 * 12 / 8);
    CBooleanPtr(cam.node("ChunkModeActive"))->SetValue(true);
    EXPECT_EQ(payload->GetValue(), 1024 * 100 * 12 / 8 + 52);
    EXPECT_EQ(CEnumerationPtr(cam.node("PixelColorFilter"))->ToString(), "None");
    CEnumerationPtr(cam.node("PixelFormat"))->FromString("BayerRG8");
    EXPECT_EQ(CEnumerationPtr(cam.node("PixelColorFilter"))->ToString(), "BayerRG");

    CFloatPtr exposure = cam.node("ExposureTime");
    EXPECT_DOUBLE_EQ(exposure->GetMin(), 10.0);
    EXPECT_DOUBLE_EQ(exposure->GetMax(), 1000000.0);
    exposure->SetValue(2500.0);
    CIntegerPtr raw = cam.node("ExposureTimeRaw");
    // The raw register counts hundredths of the feature's unit, so 2500.0 is stored as 250000.
    EXPECT_EQ(raw->GetValue(), 250000);
    CEnumerationPtr(cam.node("ExposureAuto"))->FromString("Continuous");
    EXPECT_EQ(exposure->GetAccessMode(), RO);
}

// Each selector position keeps its own value: after writing under one position and moving away,
// the other must be unchanged, and moving back must show the written value again.
TEST(AreaScan, SelectorsSwitchTheSelectedRegisters)
{
    AreaScanCamera cam;
    CEnumerationPtr selector = cam.node("TriggerSelector");
    CEnumerationPtr mode = cam.node("TriggerMode");
    selector->FromString("FrameStart");
    mode->FromString("On");
    selector->FromString("AcquisitionStart");
    EXPECT_EQ(mode->ToString(), "Off");
    selector->FromString("FrameStart");
    EXPECT_EQ(mode->ToString(), "On");

    CEnumerationPtr gainSelector = cam.node("GainSelector");
    CFloatPtr gain = cam.node("Gain");
    gainSelector->FromString("Red");
    gain->SetValue(6.0);
    gainSelector->FromString("All");
    EXPECT_DOUBLE_EQ(gain->GetValue(), 0.0);
    gainSelector->FromString("Red");
    EXPECT_DOUBLE_EQ(gain->GetValue(), 6.0);

    CIntegerPtr lutIndex = cam.node("LUTIndex");
    lutIndex->SetValue(10);
    // Entry 10 holds 160 at power-up, read through the index just set.
    EXPECT_EQ(CIntegerPtr(cam.node("LUTValue"))->GetValue(), 160);

    NodeList_t depending;
    selector->GetNode()->GetChildren(depending, ctDependingNodes);
    int rwFeatures = 0;
    // The condition adds 1 for each writable feature that depends on the selector.
    for (INode* n : depending)
        rwFeatures += n->IsFeature() && n->GetAccessMode() == RW;
    EXPECT_GE(rwFeatures, 4);
}

TEST(AreaScan, TransportParametersLockAndCommandsWrite)
{
    AreaScanCamera cam;
    CIntegerPtr packet = cam.node("GevSCPSPacketSize");
    packet->SetValue(9000);
    // 9000 is 0x2328, stored high byte first.
    EXPECT_EQ(cam.port.memory[0xD06], 0x23);
    EXPECT_EQ(cam.port.memory[0xD07], 0x28);
    EXPECT_THROW(packet->SetValue(9001), GenICam::OutOfRangeException);
    CIntegerPtr(cam.node("TLParamsLocked"))->SetValue(1);
    EXPECT_EQ(packet->GetAccessMode(), RO);
    // For the commands it is enough that Execute does not throw.
    CCommandPtr(cam.node("AcquisitionStart"))->Execute();
    CCommandPtr(cam.node("GevTimestampControlLatch"))->Execute();
    CStringPtr(cam.node("DeviceUserID"))->SetValue("left");
    // Building the string stops at the first zero byte, so this also checks that "left" is
    // terminated in memory.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&cam.port.memory[0xE8])), "left");
}

TEST(AreaScan, ChunkFeaturesReadThroughTheChunkPort)
{
    AreaScanCamera cam;
    genapi_test::MemoryPort chunk(64);
    // The 4 bytes at offset 20 end at byte 23, the lowest one in big-endian order.
    chunk.memory[23] = 0x80; // ChunkWidth at offset 20, big-endian 128
    EXPECT_TRUE(cam.map._Connect(&chunk, "ChunkPort"));
    EXPECT_EQ(CIntegerPtr(cam.node("ChunkWidth"))->GetValue(), 128);
}

} // namespace
