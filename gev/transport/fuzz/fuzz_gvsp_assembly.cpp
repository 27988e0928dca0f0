// Fuzz target: arbitrary datagrams into the frame assembly, with resend checks in between.
#include "frame_assembly.h"
#include "gev/log.h"
#include "pooled_stream.h"

#include <cstddef>
#include <cstdint>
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
    while (at + 2 <= size) {
        const size_t length = std::min<size_t>((size_t { data[at] } << 8) | data[at + 1], size - at - 2);
        // A copy of exactly `length` bytes, so reads past the datagram are caught.
        std::vector<char> datagram(data + at + 2, data + at + 2 + length);
        acquisition.OnRcv(datagram.data(), static_cast<int>(datagram.size()));
        now += 25'000;
        acquisition.CheckOnce(now);
        at += 2 + length;
    }
    return 0;
}
