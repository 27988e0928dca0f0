// Fuzz target: arbitrary datagrams into the frame assembly, with resend checks in between; then the same
// datagrams in batches through receive slots aimed at frames.
#include "frame_assembly.h"
#include "gev/log.h"
#include "landing_slots.h"
#include "pooled_stream.h"
#include "scattered_receive.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

// Input: packet-size byte, then datagrams as [length high, length low, bytes...].
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) {
        return 0;
    }
    // Capacities that do not divide evenly into packets.
    gev::sim::PooledStream stream(3, 4096 - 7 * (data[1] & 7u), true, data[1] & 2u);
    const unsigned packet_size = 36 + data[0] * 4u;
    gev::CAcquisition2 acquisition(packet_size, &stream, false);
    size_t at = 2;
    uint64_t now = gev::getTick();
    std::deque<std::vector<uint8_t>> datagrams;
    while (at + 2 <= size) {
        const size_t length = std::min<size_t>((size_t { data[at] } << 8) | data[at + 1], size - at - 2);
        // A copy of exactly `length` bytes, so reads past the datagram are caught.
        std::vector<char> datagram(data + at + 2, data + at + 2 + length);
        acquisition.OnRcv(datagram.data(), static_cast<int>(datagram.size()));
        now += 25'000;
        acquisition.CheckOnce(now);
        datagrams.emplace_back(data + at + 2, data + at + 2 + length);
        at += 2 + length;
    }
    gev::sim::PooledStream landed_stream(3, 4096 - 7 * (data[1] & 7u), true, data[1] & 2u);
    gev::CAcquisition2 landed(packet_size, &landed_stream, false);
    gev::CLandingSlots slots(8, packet_size + 2048);
    const unsigned available = 1 + ((data[1] >> 3) & 7u);
    while (!datagrams.empty()) {
        const int n = gev::sim::receive_scattered(slots.msgs(), slots.Aim(landed), datagrams, available);
        slots.Hand(landed, n);
    }
    return 0;
}
