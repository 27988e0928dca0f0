// IDevice: the one interface through which the rest of the system uses a GigE Vision device.
#pragma once

#include "gev/commands.h"
#include "gev/device_param.h"
#include "gev/payload_buffer.h"

#include <cstdint>
#include <functional>
#include <string>

namespace gev {

// Periods and ports the tests shorten; the defaults are the protocol's.
struct DeviceOptions {
    uint16_t gvcp_port = kGvcpPort; // host order
    CmdTiming command {};
    unsigned heartbeat_period_us = 1'000'000;
    unsigned heartbeat_failures = 3;
    unsigned heartbeat_timeout_ms = 3000;
    unsigned stream_receive_buffer = 0x8000000;
    // Called on the socket path's receive thread after each buffer joins the filled queue, so a caller can
    // wait for a delivery without taking it.
    std::function<void()> on_filled;
    // Adapter MTU lookup; GetLocalMtu when empty.
    std::function<int(AddressWord, const std::string&)> mtu_query;
};

constexpr unsigned kAccessExclusive = 1;
constexpr unsigned kAccessControl = 2;
constexpr unsigned kAccessStopAfterPrivilege = 0x10000000;

// The socket path's queues and frame counts, since the device was made.
struct StreamCounts {
    uint64_t free = 0; // buffers in the input ring
    uint64_t filled = 0; // filled buffers no wait has taken yet
    uint64_t started = 0; // frames that took a buffer
    uint64_t underruns = 0; // frames lost for want of a buffer
};

class IDevice {
public:
    virtual int Open(unsigned int access_mode) = 0;
    virtual int Close() = 0;
    virtual bool IsOpen() = 0;
    virtual bool IsGrabbing() = 0;
    virtual int ReadRegister(unsigned int address, unsigned int& value) = 0;
    virtual int WriteRegister(unsigned int address, unsigned int value) = 0;
    virtual int ReadRegisterBatch(unsigned int* addresses, unsigned int* values, int* status, unsigned int count) = 0;
    virtual int WriteRegisterBatch(unsigned int* addresses, unsigned int* values, int* status, unsigned int count) = 0;
    virtual int ReadMemory(unsigned int address, unsigned char* data, unsigned int length) = 0;
    virtual int WriteMemory(unsigned int address, unsigned char* data, unsigned int length) = 0;
    virtual int GetURL(char* text, unsigned int capacity) = 0;
    virtual int FindAndSetMaxPacketSize(
        unsigned int lower, unsigned int upper, unsigned int step, unsigned int timeout_ms)
        = 0;
    virtual int OpenStream() = 0;
    virtual int CloseStream() = 0;
    virtual int StartStream() = 0;
    virtual int StopStream() = 0;
    virtual bool AllocateBuffer(PayloadBuffer* buffer) = 0;
    virtual bool ReleaseBuffer(PayloadBuffer* buffer) = 0;
    virtual bool QueueFreeBuffer(PayloadBuffer* buffer) = 0;
    virtual bool GetFilledBuffer(PayloadBuffer** buffer, unsigned int timeout_ms) = 0;
    // Ends one GetFilledBuffer wait at once, which returns false: one in progress, else the next to begin.
    // The kernel path's wait cannot be ended early; there this does nothing.
    virtual void InterruptFilledWait() = 0;
    virtual bool DiscardFilledBuffer() = 0;
    virtual void Release() = 0;

    // True when the stream goes through the packet-filter kernel service.
    virtual bool UsesKernelPath() const = 0;
    // True when the kernel service that carried the stream has gone. The wait in progress then ends with false,
    // later ones at their time-out (a caller that loops does not spin); a stop and the release of every buffer
    // succeed; the first buffer allocated afterwards takes a new path: the service when it is back, else the
    // socket path.
    virtual bool StreamLost() const = 0;
    // 2 for devices whose version starts with "V1.000.00.0", else 0.
    virtual unsigned GetManufactureType() const = 0;
    // False where the path keeps no such counts (the kernel path).
    virtual bool GetStreamCounts(StreamCounts&) { return false; }
    // Streams through the device's own socket from now on, also where the kernel service runs (the service fills
    // only memory it handed out itself); buffers it handed out stay usable and are released as before. Not while
    // the kernel path streams.
    virtual void TakeSocketPath() { }

protected:
    virtual ~IDevice() = default;
};

IDevice* createDevice(DeviceParam* param);
IDevice* createDevice(DeviceParam* param, const DeviceOptions& options);

} // namespace gev
