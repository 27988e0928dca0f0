// The transport core's stream for one benchmark round: its buffers announced, queued and started, then given back.
#pragma once

#include "gev/device.h"

#include <cstdint>
#include <vector>

namespace bench {

// Opens the stream of an open device, allocates and queues every buffer with `payload` bytes and starts the
// stream; false when any step fails (what it did is undone by close_core_stream all the same).
inline bool start_core_stream(gev::IDevice& device, std::vector<gev::PayloadBuffer>& buffers, std::uint64_t payload)
{
    bool ready = device.OpenStream() == 0;
    for (auto& b : buffers) {
        b.size = payload;
        ready = ready && device.AllocateBuffer(&b) && device.QueueFreeBuffer(&b);
    }
    return ready && device.StartStream() == 0;
}

// Closes the stream, once stopped, and releases its buffers.
inline void close_core_stream(gev::IDevice& device, std::vector<gev::PayloadBuffer>& buffers)
{
    device.CloseStream();
    for (auto& b : buffers) {
        device.ReleaseBuffer(&b);
    }
}

} // namespace bench
