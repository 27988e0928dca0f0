// CStreamChannel: the host end of stream channel 0, its packet-size search, receive thread and buffer rings.
#pragma once

#include "buffer_ring.h"
#include "frame_assembly.h"
#include "gev/control_channel.h"
#include "gev/device.h"
#include "gev/payload_buffer.h"
#include "gev/udp.h"
#include "mem_pool.h"
#include "stop_sleep.h"
#include "stream_interface.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <lyx/unique_fd.h>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace gev {

class CStreamChannel final : public IStreamChannel {
public:
    CStreamChannel(IControlChannel& device, AddressWord adapter_ip, AddressWord device_ip, unsigned receive_buffer,
        std::function<void()> on_filled = {});
    ~CStreamChannel() override;

    // `takes_resend`: whether the device declares PACKETRESEND, for the acquisitions of this opening.
    int Open(int manufacture_type, bool takes_resend = true);
    int Start();
    // Clears the grabbing flag and joins the receive thread; false when the socket is not open.
    bool Stop();
    // Stop, SCP := 0, close the socket; false when the socket was not open.
    bool Close();
    bool IsOpen() const { return socket_.IsOpen(); }
    bool IsGrabbing() const { return grabbing_; }
    int FindMaxPacketSize(unsigned lower, unsigned upper, unsigned step, unsigned timeout_ms);
    int CheckPacketSize(unsigned size, char* buffer, unsigned wait_us);
    const CUdp& socket() const { return socket_; }

    // Stream data counts as flowing while packets arrived within 20 resend intervals.
    bool DataFlowing();

    bool PopFromPool(void*& descriptor) override;
    void PushToQueue(void* descriptor) override;
    int PacketResend(unsigned long long block_id, unsigned int first, unsigned int last, bool extended) override;
    unsigned PacketResendBatch(const ResendCommand* commands, unsigned count) override
    {
        return device_.PacketResendBatch(commands, count);
    }
    unsigned GetBytesToRecv() override { return socket_.GetBytesToRecv(); }
    unsigned GetManufactureType() override { return manufacture_type_; }
    bool TakesResend() override { return takes_resend_; }

    bool QueueFreeBuffer(PayloadBuffer* buffer);
    bool GetFilledBuffer(PayloadBuffer** buffer, unsigned timeout_ms);
    // Ends one wait in GetFilledBuffer, or else the next one to begin.
    void InterruptFilledWait();
    bool DiscardFilledBuffer();
    CMemPool& pool() { return pool_; }
    void EmptyRings();
    StreamCounts Counts();

private:
    void AcqusitionThread(unsigned packet_size);
    // The first write to a page of fresh memory costs microseconds; taken on the receive thread for every
    // page of every buffer, those overflow the socket at stream start. So each buffer is written once,
    // page by page, when it is first queued (up to the size frames reach, see touch_limit_).
    void TouchOnce(void* memory, uint64_t size);
    // Clears the grabbing flag, wakes the receive thread and joins it.
    void EndReceive();

    IControlChannel& device_;
    CUdp socket_;
    std::thread receive_;
    std::atomic<bool> grabbing_ { false };
    std::mutex stream_lock_;
    std::unique_ptr<CAcquisition2> acquisition_;
    unsigned manufacture_type_ = 0;
    bool takes_resend_ = true;
    AddressWord adapter_ip_;
    AddressWord device_ip_;
    BufferRing free_;
    BufferRing filled_;
    std::condition_variable filled_changed_;
    unsigned interrupts_ = 0; // filled ring's lock
    std::function<void()> on_filled_;
    uint64_t page_size_;
    std::mutex touched_lock_;
    std::unordered_map<void*, uint64_t> touched_; // bytes written once, by buffer address
    // How far a queued buffer is written ahead: the largest frame delivered, at least a common frame's size.
    static constexpr uint64_t kTouchAhead = uint64_t { 16 } << 20;
    std::atomic<uint64_t> touch_limit_ { kTouchAhead };
    CMemPool pool_;
    lyx::UniqueFd stop_event_;
    // The receive thread's pauses that wait on no socket (pacing, gathering); a stop ends them.
    StopSleep sleep_;
    std::atomic<uint64_t> started_frames_ { 0 };
    std::atomic<uint64_t> underruns_ { 0 };
};

} // namespace gev
