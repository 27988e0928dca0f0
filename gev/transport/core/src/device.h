// CDevice: one device's control connection, privilege, heartbeat and message channel.
#pragma once

#include "gev/commands.h"
#include "gev/control_channel.h"
#include "gev/device.h"
#include "gev/udp.h"
#include "kernel_stream.h"
#include "message_channel.h"
#include "stream_channel.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace gev {

class CDevice : public IControlChannel {
public:
    CDevice(AddressWord adapter_ip, AddressWord device_ip, std::string adapter_name, const DeviceOptions& options);
    ~CDevice() override;

    int ReadRegister(unsigned int address, unsigned int& value) override;
    int WriteRegister(unsigned int address, unsigned int value) override;
    int ReadRegisterBatch(unsigned int* addresses, unsigned int* values, int* status, unsigned int count) override;
    int WriteRegisterBatch(unsigned int* addresses, unsigned int* values, int* status, unsigned int count) override;
    int ReadMemory(unsigned int address, unsigned char* data, unsigned int length) override;
    int WriteMemory(unsigned int address, unsigned char* data, unsigned int length) override;
    int PacketResend(unsigned long long block_id, unsigned int first, unsigned int last, bool extended) override;
    unsigned PacketResendBatch(const ResendCommand* commands, unsigned count) override;

    int OpenDevice(unsigned int access_mode);
    // `from_heartbeat`: the heartbeat closes its own device and must not join itself.
    int Close(bool from_heartbeat = false);
    bool IsOpen() const { return open_; }
    // Whether a heartbeat thread was started and not joined yet.
    bool HeartbeatHeld() const { return heartbeat_.joinable(); }
    int GetURL(char* text, unsigned capacity);

    // Commands lock here; a due heartbeat goes first so back-to-back commands cannot starve it.
    class CommandMutex {
    public:
        void lock()
        {
            while (priority_.load(std::memory_order_acquire)) {
                std::this_thread::yield();
            }
            mutex_.lock();
        }
        bool try_lock() { return mutex_.try_lock(); }
        void unlock() { mutex_.unlock(); }
        void request_priority() { priority_.store(true, std::memory_order_release); }
        void clear_priority() { priority_.store(false, std::memory_order_release); }

    private:
        std::mutex mutex_;
        std::atomic<bool> priority_ { false };
    };
    CommandMutex& lock() { return device_lock_; }
    unsigned manufacture_type() const { return manufacture_type_; }
    const DeviceOptions& options() const { return options_; }
    AddressWord adapter_ip() const { return adapter_ip_; }
    AddressWord device_ip() const { return device_ip_; }
    const std::string& adapter_name() const { return adapter_name_; }

    bool HeartBeatChecking(unsigned period_us, unsigned allowed_failures, unsigned& failures, bool stream_data);

    // Stream and buffer operations; the Safety ones take the device lock themselves.
    int OpenStream();
    int FindMaxPacketSizeSafety(unsigned lower, unsigned upper, unsigned step, unsigned timeout_ms);
    int StartStreamSafety();
    int StopStreamSafety();
    int CloseStreamSafety();
    bool AllocateBufferSafety(PayloadBuffer* buffer);
    bool ReleaseBufferSafety(PayloadBuffer* buffer);
    bool QueueFreeBuffer(PayloadBuffer* buffer);
    bool GetFilledBufferSafety(PayloadBuffer** buffer, unsigned timeout_ms);
    void InterruptFilledWait();
    bool DiscardFilledBuffer();
    bool IsGrabbing() const { return !kernel() && stream_->IsGrabbing(); }
    bool UsesKernelPath() const { return kernel() != nullptr; }
    bool StreamLost() const;
    bool GetStreamCounts(StreamCounts& counts);
    void TakeSocketPath();

private:
    std::shared_ptr<IKernelStream> kernel() const;
    // A kernel path whose service went away gives way to a new connection when the service is back, else to the
    // socket path. `with_buffers`: its buffers are given up (kept for their release); otherwise it must hold none.
    std::shared_ptr<IKernelStream> ReplaceLostPath(bool with_buffers);
    bool ReleaseLostPathBuffer(PayloadBuffer* buffer);
    void HeartBeatThread(unsigned period_us, unsigned allowed_failures);
    void touch() { last_activity_ = getTickNow(); }
    void ReadCcpIfDue();
    void HeartbeatWhileWaiting();
    static uint64_t getTickNow();

    DeviceOptions options_;
    CUdp control_;
    CReadRegister read_reg_;
    CWriteRegister write_reg_;
    CReadMemory read_mem_;
    CWriteMemory write_mem_;
    CPacketResend resend_;
    std::mutex resend_lock_; // the resend command object is shared by the stream threads
    RequestIdCounter request_id_;
    std::unique_ptr<CMessageChannel> message_;
    std::unique_ptr<CStreamChannel> stream_;
    mutable std::mutex path_lock_;
    std::shared_ptr<IKernelStream> kernel_; // path lock
    std::vector<std::shared_ptr<IKernelStream>> lost_paths_; // path lock: given up, still holding buffers
    bool addresses_due_ = false; // path lock: a new kernel path has not been given the stream's addresses
    CommandMutex device_lock_;
    std::atomic<bool> open_ { false };
    unsigned access_mode_ = 0;
    unsigned manufacture_type_ = 0;
    bool takes_resend_ = true; // the device declares PACKETRESEND, or its capabilities could not be read
    std::string adapter_name_;
    AddressWord adapter_ip_;
    AddressWord device_ip_;

    std::thread heartbeat_;
    std::atomic<bool> heartbeat_running_ { false };
    std::atomic<uint64_t> last_activity_ { 0 };
    // Some devices reset their heartbeat timer only on a read of CCP, whatever else arrives.
    std::atomic<uint64_t> last_ccp_read_ { 0 };
    std::mutex wake_mutex_;
    std::condition_variable wake_;
};

} // namespace gev
