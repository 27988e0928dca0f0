// The kernel path over the filter-driver client, with the map from shared buffers to their descriptors.
#include "kernel_stream.h"

#include "gev/discovery.h"
#include "gev/filter_drv.h"
#include "gev/promised_bytes.h"

#include <chrono>
#include <condition_variable>
#include <linux/filter.h>
#include <mutex>
#include <sys/socket.h>
#include <unordered_map>

namespace gev {

namespace {

class CKernelStream final : public IKernelStream {
public:
    bool open() const { return driver_.IsOpen(); }

    void SetAddresses(uint32_t cam_ip, uint32_t cam_port, uint32_t host_ip, uint32_t host_port, int socket) override
    {
        driver_.SetCamAddr(cam_ip, cam_port);
        driver_.SetHostAddr(host_ip, host_port);
        driver_.SetStreamSocket(socket);
        socket_ = socket;
    }
    int Start(uint32_t packet_size) override
    {
        wake_lost_waits();
        {
            std::lock_guard guard(param_lock_);
            driver_.SetPacketSize(packet_size);
            if (!driver_.StartGrab()) {
                return -11;
            }
        }
        // The service assembles the stream; our socket only holds the port, so it drops what arrives instead of
        // queueing a receive buffer full of packets nobody reads.
        static sock_filter drop_all[] = { BPF_STMT(BPF_RET | BPF_K, 0) };
        const sock_fprog program { 1, drop_all };
        if (socket_ >= 0) {
            ::setsockopt(socket_, SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program);
        }
        return 0;
    }
    int Stop() override
    {
        if (socket_ >= 0) {
            int none = 0;
            ::setsockopt(socket_, SOL_SOCKET, SO_DETACH_FILTER, &none, sizeof none);
        }
        wake_lost_waits();
        return driver_.StopGrab() || Lost() ? 0 : -1;
    }

    bool Allocate(PayloadBuffer* b) override
    {
        std::lock_guard guard(lock_);
        void* data = driver_.NewBuf(static_cast<unsigned long>(b->size));
        if (data == nullptr) {
            return false;
        }
        b->buffer = data;
        buffers_[data] = b;
        return true;
    }
    bool Release(PayloadBuffer* b) override
    {
        std::lock_guard guard(lock_);
        auto it = buffers_.find(b->buffer);
        if (it == buffers_.end()) {
            return false;
        }
        buffers_.erase(it);
        const bool released = driver_.ReleaseBuf(b->buffer);
        if (released) {
            b->buffer = nullptr; // the mapping is gone
        }
        return released;
    }
    bool Queue(PayloadBuffer* b) override { return driver_.QueueBuf(b->buffer); }

    bool GetFilled(PayloadBuffer** out, unsigned timeout_ms) override
    {
        if (Lost()) {
            // A caller that waits again must not find a loop that returns at once.
            std::unique_lock wait(wake_lock_);
            const uint64_t seen = wakes_;
            woken_.wait_for(wait, std::chrono::milliseconds(timeout_ms), [&] { return wakes_ != seen; });
            return false;
        }
        {
            std::lock_guard guard(param_lock_);
            if (driver_.GetGrabTimeout() != timeout_ms) {
                driver_.SetGrabTimeout(timeout_ms);
            }
        }
        void* data = driver_.Grab();
        if (data == nullptr) {
            return false;
        }
        std::lock_guard guard(lock_);
        auto it = buffers_.find(data);
        IBufHeader* h = driver_.GetBufHeader(data);
        if (it == buffers_.end() || h == nullptr) {
            return false;
        }
        PayloadBuffer* b = it->second;
        b->block_id = h->BlockId();
        b->timestamp = h->TimeStamp();
        b->pixel_format = h->PixelType();
        b->size_x = h->SizeX();
        b->size_y = h->SizeY();
        b->offset_x = h->OffsetX();
        b->offset_y = h->OffsetY();
        b->padding_x = h->PaddingX();
        b->padding_y = h->PaddingY();
        b->payload_type = h->PayloadType();
        b->chunk_layout_id = h->ChunkId();
        // As declared: the consumer checks it against the bytes received and the buffer before walking chunks.
        b->chunk_payload_length = h->ChunkDataPayloadLength();
        // What the service wrote into the buffer, as the socket path counts it: the size filled, and the bytes a
        // chunk walk may read.
        b->bytes_copied = h->PayloadBytesFilled();
        b->payload_bytes_received = b->bytes_copied;
        b->result = map_kernel_result(h->ErrorCode());
        // The service calls a frame short whose packets are all in but not the bytes its leader promised; a
        // leader beyond the buffer is checked here as well, whatever the service said.
        const uint64_t promised
            = promised_image_bytes(b->payload_type, b->pixel_format, b->size_x, b->size_y, b->padding_x, b->padding_y);
        b->larger_than_buffer = h->ErrorCode() == kKernelLargerThanBuffer || promised > b->size;
        b->complete = h->IsComplete() && b->result != kResultShort && !b->larger_than_buffer;
        b->first_packet_time = h->FirstPackTick();
        b->last_packet_time = h->LastPackTick();
        b->packets_requested = h->ResendPackCount();
        b->leader_packets = h->HasLeader() & 0xFF;
        b->trailer_packets = h->HasTrailer() & 0xFF;
        const uint32_t received = h->RcvPackCount();
        const uint32_t framing = b->leader_packets + b->trailer_packets;
        b->payload_packets_received = received >= framing ? received - framing : 0;
        b->payload_packets_copied = b->payload_packets_received;
        b->data_bytes_per_packet = 0;
        *out = b;
        return true;
    }

    bool Lost() const override { return !driver_.IsOpen(); }
    bool HoldsBuffers() override
    {
        std::lock_guard guard(lock_);
        return !buffers_.empty();
    }

private:
    void wake_lost_waits()
    {
        {
            std::lock_guard guard(wake_lock_);
            ++wakes_;
        }
        woken_.notify_all();
    }

    CFilterDrv driver_;
    int socket_ = -1; // the stream socket, not ours
    std::mutex lock_;
    std::unordered_map<void*, PayloadBuffer*> buffers_;
    std::mutex param_lock_; // the start-grab settings: several threads may wait, with their own time-outs
    std::mutex wake_lock_;
    std::condition_variable woken_; // a stop or a start ends the waits of a lost stream
    uint64_t wakes_ = 0;
};

} // namespace

std::unique_ptr<IKernelStream> open_kernel_stream()
{
    auto stream = std::make_unique<CKernelStream>();
    if (!stream->open()) {
        return nullptr;
    }
    return stream;
}

bool isDriverInstalled()
{
    CFilterDrv driver;
    return driver.IsOpen();
}

} // namespace gev
