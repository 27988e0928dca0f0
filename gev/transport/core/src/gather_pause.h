// How long the receive thread lets a burst that is still arriving gather in the socket before draining it again:
// long enough for a few batches at the rate seen, since every wake-up costs as much as dozens of packets, but
// never so long that the socket's buffer could fill or a frame's delivery wait long.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>

namespace gev {

class GatherPause {
public:
    static constexpr uint64_t kMinUs = 100;
    static constexpr uint64_t kMaxUs = 2'000;
    static constexpr unsigned kMostPackets = 256;

    // What a socket's buffer is charged for one datagram of `packet_size` bytes: its whole allocation, the size
    // rounded up to a power of two, and the bookkeeping beside it (17 KB for 8192 bytes).
    static uint64_t charge(unsigned packet_size) { return std::bit_ceil(uint64_t { packet_size } + 320) + 768; }

    // Packets one gather may leave queued: a quarter of what a buffer of `receive_buffer` bytes holds of them,
    // however few that is (an unprivileged user's buffer holds 25 jumbo datagrams).
    static unsigned packets_for(uint64_t receive_buffer, unsigned packet_size)
    {
        return static_cast<unsigned>(std::clamp<uint64_t>(receive_buffer / 4 / charge(packet_size), 1, kMostPackets));
    }

    explicit GatherPause(unsigned packets)
        : packets_(packets)
    {
    }

    // A drain took `got` datagrams `interval_us` after the drain before it, within one burst.
    void drained(uint64_t interval_us, unsigned got)
    {
        if (got == 0 || interval_us == 0) {
            return;
        }
        // The fastest arrival a drain has seen, let grow by an eighth a drain: a drain at a frame's end (a few
        // packets over a long pause) seems slow, and taken as it stood it made the next frame's first pause long
        // enough to fill the buffer.
        const uint64_t seen = interval_us * 1000 / got;
        packet_ns_ = packet_ns_ == 0 ? seen : std::min(seen, packet_ns_ + packet_ns_ / 8);
        pause_us_ = std::clamp(packet_ns_ * packets_ / 1000, kMinUs, kMaxUs);
    }
    // Until a rate is seen, the shortest pause: at ten gigabits that leaves 15 jumbo datagrams queued.
    uint64_t pause_us() const { return pause_us_; }
    unsigned packets() const { return packets_; }

private:
    unsigned packets_;
    uint64_t packet_ns_ = 0; // nanoseconds a datagram takes to arrive; 0 until a drain is seen
    uint64_t pause_us_ = kMinUs;
};

} // namespace gev
