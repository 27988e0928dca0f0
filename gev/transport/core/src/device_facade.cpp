// The IDevice facade: serialises the caller's operations on one device with its device lock.
#include "device.h"
#include "gev/address.h"
#include "gev/device.h"
#include "gev/log.h"

#include <cstring>
#include <mutex>

namespace gev {

namespace {

// Exposes a CDevice as an IDevice and puts the device lock around the operations that do not take
// it themselves. Register, memory, open and close calls lock here; the Safety calls go straight
// through, since CDevice locks where it needs to. The lock is not recursive, so each operation
// must lock in exactly one of the two places. Buffer queueing and waiting for filled buffers run
// without it, so a waiting reader does not hold up commands. The object lives on the heap from
// createDevice until Release().
class CDeviceFacade final : public IDevice {
public:
    // strnlen bounds the name by its array, so a name that fills it without a terminator is still
    // read correctly.
    CDeviceFacade(const DeviceParam& p, const DeviceOptions& options)
        : device_(p.adapter_ip, p.device_ip,
            std::string(p.adapter_name, strnlen(p.adapter_name, sizeof p.adapter_name)), options)
    {
    }

    int Open(unsigned int access_mode) override
    {
        std::lock_guard guard(device_.lock());
        // Opening again starts from a closed device; this also joins a heartbeat thread that ended
        // by itself. The result is ignored, as not being open is the normal case.
        device_.Close();
        int r = device_.OpenDevice(access_mode);
        if (r != 0) {
            // OpenDevice can fail with the socket open and the privilege already taken; closing
            // gives both back. The caller still gets the error of the open, not the result of this
            // close.
            device_.Close();
        }
        Log("Open Device: %d\n", r);
        return r;
    }
    int Close() override
    {
        Log("Close Device\n");
        std::lock_guard guard(device_.lock());
        return device_.Close();
    }
    // Reads an atomic flag without the lock, so it answers at once even during a long command.
    bool IsOpen() override { return device_.IsOpen(); }
    bool IsGrabbing() override { return device_.IsGrabbing(); }

    int ReadRegister(unsigned int address, unsigned int& value) override
    {
        std::lock_guard guard(device_.lock());
        return device_.ReadRegister(address, value);
    }
    int WriteRegister(unsigned int address, unsigned int value) override
    {
        std::lock_guard guard(device_.lock());
        return device_.WriteRegister(address, value);
    }
    int ReadRegisterBatch(unsigned int* a, unsigned int* v, int* s, unsigned int n) override
    {
        std::lock_guard guard(device_.lock());
        return device_.ReadRegisterBatch(a, v, s, n);
    }
    int WriteRegisterBatch(unsigned int* a, unsigned int* v, int* s, unsigned int n) override
    {
        std::lock_guard guard(device_.lock());
        return device_.WriteRegisterBatch(a, v, s, n);
    }
    int ReadMemory(unsigned int address, unsigned char* data, unsigned int length) override
    {
        std::lock_guard guard(device_.lock());
        return device_.ReadMemory(address, data, length);
    }
    int WriteMemory(unsigned int address, unsigned char* data, unsigned int length) override
    {
        std::lock_guard guard(device_.lock());
        return device_.WriteMemory(address, data, length);
    }
    int GetURL(char* text, unsigned int capacity) override
    {
        std::lock_guard guard(device_.lock());
        return device_.GetURL(text, capacity);
    }
    int FindAndSetMaxPacketSize(
        unsigned int lower, unsigned int upper, unsigned int step, unsigned int timeout_ms) override
    {
        // No guard here: FindMaxPacketSizeSafety takes the device lock, and locking it twice in
        // one thread would deadlock.
        return device_.FindMaxPacketSizeSafety(lower, upper, step, timeout_ms);
    }
    int OpenStream() override
    {
        Log("Open Stream\n");
        // CDevice::OpenStream does not lock, unlike the start, stop and close calls below.
        std::lock_guard guard(device_.lock());
        return device_.OpenStream();
    }
    int CloseStream() override
    {
        Log("Close Stream\n");
        return device_.CloseStreamSafety();
    }
    int StartStream() override
    {
        Log("Start Stream\n");
        return device_.StartStreamSafety();
    }
    int StopStream() override
    {
        Log("Stop Stream\n");
        return device_.StopStreamSafety();
    }
    bool AllocateBuffer(PayloadBuffer* b) override { return device_.AllocateBufferSafety(b); }
    bool ReleaseBuffer(PayloadBuffer* b) override { return device_.ReleaseBufferSafety(b); }
    bool QueueFreeBuffer(PayloadBuffer* b) override { return device_.QueueFreeBuffer(b); }
    bool GetFilledBuffer(PayloadBuffer** b, unsigned int timeout_ms) override
    {
        return device_.GetFilledBufferSafety(b, timeout_ms);
    }
    void InterruptFilledWait() override { device_.InterruptFilledWait(); }
    bool DiscardFilledBuffer() override { return device_.DiscardFilledBuffer(); }
    // Destroys the object, and with it the CDevice, whose destructor closes the device and joins
    // the heartbeat. The pointer must not be used afterwards, and no other call may still be
    // running.
    void Release() override
    {
        Log("Release Device!\n");
        delete this;
    }
    bool UsesKernelPath() const override { return device_.UsesKernelPath(); }
    bool StreamLost() const override { return device_.StreamLost(); }
    unsigned GetManufactureType() const override { return device_.manufacture_type(); }
    bool GetStreamCounts(StreamCounts& counts) override { return device_.GetStreamCounts(counts); }
    void TakeSocketPath() override { device_.TakeSocketPath(); }

private:
    // Private, so that the object can only end through Release().
    ~CDeviceFacade() override = default;
    CDevice device_;
};

} // namespace

IDevice* createDevice(DeviceParam* param)
{
    // The temporary options may end with this call, because CDevice keeps its own copy.
    return createDevice(param, DeviceOptions {});
}

// Returns null for a null param. Otherwise the caller owns the device, which is not opened yet,
// and ends it with Release(). The addresses and the name are copied, so param need not outlive the
// call.
IDevice* createDevice(DeviceParam* param, const DeviceOptions& options)
{
    if (param == nullptr) {
        return nullptr;
    }
    return new CDeviceFacade(*param, options);
}

} // namespace gev
