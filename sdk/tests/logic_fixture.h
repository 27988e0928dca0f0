// A logical camera over a scripted stream, made with a chosen model name, and line-profile frame bytes.
#pragma once

#include "fake_access.h"
#include "line_profile_description.h"
#include "logic_camera.h"
#include "stream_camera.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <lyx/clock.h>
#include <memory>
#include <string>
#include <vector>

namespace sdktest {

// Connects a logical camera to a scripted stream, so that tests decide what arrives and which
// features the device shows. SetUp files the stream in the access layer under the serial that the
// camera's description carries, then builds the camera on both. Tests push results into the
// stream, call the camera and compare, using the Remote helpers to read or set features behind the
// camera's back. The byte builders at the end make payloads for such pushes. TearDown ends
// callbacks and grabbing while the stream still exists.
class LogicFixture : public ::testing::Test {
protected:
    explicit LogicFixture(const char* model = "M1")
        : m_model(model)
    {
    }

    void SetUp() override
    {
        stream.info.serial = "S1";
        stream.info.model = m_model;
        info.serial = "S1";
        info.model = m_model;
        access.cameras["S1"] = &stream;
        camera = std::make_unique<LYXSDK::LogicCamera>(&info, access, clock);
    }
    void TearDown() override
    {
        // The handler goes first, so no image is delivered into a test whose locals are gone while
        // the grabs are being stopped.
        camera->RegisterImageHandler(nullptr);
        camera->StopGrab();
        camera->Stop3DGrab();
    }

    // A failed ASSERT here leaves just this helper and not the calling test, which runs on with
    // the failure recorded.
    void OpenAndStart()
    {
        ASSERT_EQ(camera->Open(nullptr), 0);
        ASSERT_EQ(camera->StartGrab(LYXSDK::LyxGrabStrategy_OneByOne, 0), 0);
    }
    std::int64_t RemoteInt(const char* name) { return GenApi::CIntegerPtr(stream.Remote().GetNode(name))->GetValue(); }
    bool RemoteBool(const char* name) { return GenApi::CBooleanPtr(stream.Remote().GetNode(name))->GetValue(); }
    std::string RemoteEnum(const char* name)
    {
        return GenApi::CEnumerationPtr(stream.Remote().GetNode(name))->GetCurrentEntry()->GetSymbolic().c_str();
    }
    void SetRemoteInt(const char* name, std::int64_t value)
    {
        GenApi::CIntegerPtr(stream.Remote().GetNode(name))->SetValue(value);
    }

    FakeAccess access;
    lyx::ManualClock clock;
    StreamCamera stream { kLineProfileRemote, kCardDevice };
    viewerlogic::testing::FakeInfo info;
    // Declared after the access layer, clock, stream and description, so it is destroyed before
    // the things it was built on.
    std::unique_ptr<LYXSDK::LogicCamera> camera;

private:
    std::string m_model;
};

// A line-profile camera of a 3D family.
class LineProfileFixture : public LogicFixture {
protected:
    LineProfileFixture()
        : LogicFixture("KX-A1-100")
    {
    }
};

// The 24 descriptor bytes of a block: block number and end mark, numbers big-endian.
inline std::vector<std::uint8_t> Descriptor(std::uint32_t block, bool last, std::uint64_t image = 7)
{
    std::vector<std::uint8_t> bytes(24, 0);
    bytes[0] = 0x12;
    bytes[1] = 0x34;
    for (int i = 0; i < 8; ++i) {
        // The highest byte goes first: image 7 puts seven zeros in bytes 4 to 10 and the 7 in byte
        // 11. The block number follows in the same way, so block 258 ends in 1, 2.
        bytes[4 + i] = static_cast<std::uint8_t>(image >> (56 - 8 * i));
    }
    for (int i = 0; i < 4; ++i) {
        bytes[12 + i] = static_cast<std::uint8_t>(block >> (24 - 8 * i));
    }
    bytes[16] = last ? 1 : 0;
    return bytes;
}

// Points of 32-bit accuracy: height bytes big-endian, then the intensity.
inline std::vector<std::uint8_t> Points32(const std::vector<std::pair<std::uint32_t, std::uint8_t>>& points)
{
    std::vector<std::uint8_t> bytes;
    for (const auto& [height, grey] : points) {
        // Three bytes of the height are kept: 0x010203 with grey 9 becomes 1, 2, 3, 9. Bits above
        // the 24th are lost, so heights must stay below 0x1000000.
        bytes.insert(bytes.end(),
            { static_cast<std::uint8_t>(height >> 16), static_cast<std::uint8_t>(height >> 8),
                static_cast<std::uint8_t>(height), grey });
    }
    return bytes;
}

} // namespace sdktest
