// The one seam of the kernel path: stream operations through the packet-filter kernel service.
#pragma once

#include "gev/payload_buffer.h"

#include <cstdint>
#include <memory>

namespace gev {

class IKernelStream {
public:
    virtual ~IKernelStream() = default;
    // Addresses as address words, ports as network-order values in 32-bit fields; `socket` is the stream socket
    // bound to the host port, handed to the service as proof that the port is ours.
    virtual void SetAddresses(uint32_t cam_ip, uint32_t cam_port, uint32_t host_ip, uint32_t host_port, int socket) = 0;
    virtual int Start(uint32_t packet_size) = 0; // 0, or -11 when the kernel refuses
    virtual int Stop() = 0; // 0 or -1; 0 once the service is gone, whose grab ended with it
    virtual bool Allocate(PayloadBuffer* buffer) = 0;
    virtual bool Release(PayloadBuffer* buffer) = 0;
    virtual bool Queue(PayloadBuffer* buffer) = 0;
    // Once the service is gone: false after the timeout, or sooner on a stop or a start, and no call is made.
    virtual bool GetFilled(PayloadBuffer** buffer, unsigned timeout_ms) = 0;
    // The service went away: its grab and its side of every buffer with it. Releases still drop our mappings.
    virtual bool Lost() const = 0;
    virtual bool HoldsBuffers() = 0;
};

// The kernel path when the service is present and built in; null otherwise (the socket path is used).
std::unique_ptr<IKernelStream> open_kernel_stream();

} // namespace gev
