// The receive thread's pauses between drains: never more queued than a quarter of the socket's buffer holds.
#include "gather_pause.h"

#include <gtest/gtest.h>

namespace gev {
namespace {

TEST(GatherPause, AGatherTakesAQuarterOfTheBufferAtEveryPacketSize)
{
    // What this kernel charges a loopback datagram, measured.
    struct Size {
        unsigned packet;
        uint64_t charged;
    };
    const Size sizes[] = { { 576, 1283 }, { 1500, 2315 }, { 4000, 8519 }, { 8192, 17039 }, { 9000, 17039 } };
    for (const uint64_t buffer :
        { uint64_t { 4608 }, uint64_t { 65536 }, uint64_t { 425984 }, uint64_t { 268435456 } }) {
        for (const Size& s : sizes) {
            SCOPED_TRACE(std::to_string(buffer) + " bytes of buffer, " + std::to_string(s.packet) + "-byte packets");
            EXPECT_GE(GatherPause::charge(s.packet), s.charged);
            const unsigned n = GatherPause::packets_for(buffer, s.packet);
            EXPECT_GE(n, 1u);
            EXPECT_LE(n, GatherPause::kMostPackets);
            if (n > 1) {
                EXPECT_LE(n * s.charged, buffer / 4);
            }
        }
    }
    EXPECT_EQ(GatherPause::packets_for(425984, 8192), 6u); // an unprivileged user's buffer holds 25
    EXPECT_EQ(GatherPause::packets_for(268435456, 1500), GatherPause::kMostPackets);
}

TEST(GatherPause, AFramesEndDoesNotStretchTheNextPause)
{
    GatherPause gather(64);
    EXPECT_EQ(gather.pause_us(), GatherPause::kMinUs); // no rate seen yet
    // A frame streaming at 10 us a packet: 40 packets a 400 us drain.
    for (int i = 0; i < 4; ++i) {
        gather.drained(400, 40);
    }
    EXPECT_EQ(gather.pause_us(), 640u);
    // Its end: the trailer alone, 2 ms after the last drain. Taken as a rate, that asked for the longest pause.
    gather.drained(2000, 1);
    EXPECT_EQ(gather.pause_us(), 720u);
    // The next frame at the same rate brings the pause back at once; a faster one shortens it at once.
    gather.drained(400, 40);
    EXPECT_EQ(gather.pause_us(), 640u);
    gather.drained(400, 80);
    EXPECT_EQ(gather.pause_us(), 320u);
    // A stream that really slows lengthens it an eighth a drain, up to the longest.
    for (int i = 0; i < 40; ++i) {
        gather.drained(2000, 2);
    }
    EXPECT_EQ(gather.pause_us(), GatherPause::kMaxUs);
    // Drains of nothing say nothing of the rate.
    gather.drained(400, 0);
    gather.drained(0, 10);
    EXPECT_EQ(gather.pause_us(), GatherPause::kMaxUs);
}

TEST(GatherPause, PausesStayWithinTheirBounds)
{
    GatherPause few(1);
    few.drained(100, 100); // 1 us a packet: a gather of one is far below the shortest pause
    EXPECT_EQ(few.pause_us(), GatherPause::kMinUs);
    GatherPause many(GatherPause::kMostPackets);
    many.drained(100'000, 1);
    EXPECT_EQ(many.pause_us(), GatherPause::kMaxUs);
}

} // namespace
} // namespace gev
