// GigE Vision stream tuning after open and the byte-order feature at start.
#include "camera_fixture.h"

#include <cstring>

using namespace layertest;
using namespace RODIDEZORI;

namespace {

// Lists the writes to the stream module's registers in the order they were made. `value` starts at
// zero and the bytes are copied to its front, so on a little-endian host a write of two bytes
// widens correctly. At most eight bytes of a write are used.
std::vector<std::pair<std::uint64_t, std::uint64_t>> StreamWrites(mockcti::Device& d)
{
    std::vector<std::pair<std::uint64_t, std::uint64_t>> writes;
    for (const auto& [address, bytes] : d.stream.module.regs.writes) {
        std::uint64_t value = 0;
        std::memcpy(&value, bytes.data(), std::min(bytes.size(), sizeof value));
        writes.emplace_back(address, value);
    }
    return writes;
}

} // namespace

// Comparing whole vectors fixes the order as well as the values: the packet size limits come
// first, then register 36, then the three features. The increment of 1 offered by the camera
// arrives as 4 in register 560.
TEST_F(CameraFixture, PacketSizeRangeGoesToTheStreamRegistersThenFeatures)
{
    remote.packetSize = true;
    remote.packetMin = 576;
    remote.packetMax = 9000;
    remote.packetInc = 1;
    Opened();
    const std::vector<std::pair<std::uint64_t, std::uint64_t>> expected = {
        { 552, 576 },
        { 556, 9000 },
        { 560, 4 },
        { 36, 1072 },
        { reg::kPacketResend, 1 },
        { reg::kFilterDriver, 1 },
        { reg::kImageTimeout, 2000 },
    };
    EXPECT_EQ(Mock(StreamWrites), expected);
    // StreamWrites widens each value to 64 bits and so loses the length of the write. The lengths
    // are checked separately: two bytes for each limit and four for the rest.
    const auto sizes = Mock([](mockcti::Device& d) {
        std::vector<std::size_t> s;
        for (const auto& w : d.stream.module.regs.writes) {
            s.push_back(w.second.size());
        }
        return s;
    });
    EXPECT_EQ(sizes, (std::vector<std::size_t> { 2, 2, 2, 4, 4, 4, 4 }));
}

// Without the camera's packet size feature, none of the four numbered registers is touched.
TEST_F(CameraFixture, WithoutPacketSizeOnlyTheFeaturesAreSet)
{
    Opened();
    const std::vector<std::pair<std::uint64_t, std::uint64_t>> expected
        = { { reg::kPacketResend, 1 }, { reg::kFilterDriver, 1 }, { reg::kImageTimeout, 2000 } };
    EXPECT_EQ(Mock(StreamWrites), expected);
}

TEST_F(CameraFixture, MissingPacketResendStillSetsTheOtherFeatures)
{
    Camera();
    // The description without packet resend has to be in place before Open, which does the tuning.
    InstallStream(*device, false);
    ASSERT_EQ(camera->Open(OPEN_CONTROL), 0);
    const std::vector<std::pair<std::uint64_t, std::uint64_t>> expected
        = { { reg::kFilterDriver, 1 }, { reg::kImageTimeout, 2000 } };
    EXPECT_EQ(Mock(StreamWrites), expected);
}

// The camera offers a packet size, so an Open that tuned before it failed would leave writes
// behind.
TEST_F(CameraFixture, FailedOpenRunsNoTuning)
{
    remote.packetSize = true;
    device->streamCount = 0;
    EXPECT_EQ(Camera()->Open(OPEN_CONTROL), -5);
    EXPECT_TRUE(Mock(StreamWrites).empty());
}

TEST_F(CameraFixture, ByteOrderFeatureIsForcedLittleForMono16Only)
{
    remote.pixelBigEndian = true;
    ICamera* cam = Opened();
    ASSERT_EQ(cam->StartGrab(GRAB_ONE_BY_ONE, 1), 0);
    // An empty optional means that the register was not written at all, which differs from a write
    // of 0.
    EXPECT_EQ(Mock([](auto& d) { return d.remote.regs.lastWrite(reg::kPixelBigEndian); }), std::nullopt)
        << "Mono8 keeps the feature";
    cam->StopGrab();

    device->remote.regs.putU32(reg::kPixelFormat, 0x01100007);
    // Mono16 takes two bytes per pixel, so the payload has to double to 614400 along with the
    // format.
    device->remote.regs.putU32(reg::kPayloadSize, 640 * 480 * 2);
    ASSERT_EQ(cam->Open(OPEN_CONTROL), 0);
    ASSERT_EQ(cam->StartGrab(GRAB_ONE_BY_ONE, 1), 0);
    EXPECT_EQ(Mock([](auto& d) { return d.remote.regs.lastWrite(reg::kPixelBigEndian); }), std::uint64_t(0));
}
