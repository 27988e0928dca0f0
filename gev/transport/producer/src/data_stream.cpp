// The data stream module: packet-size hints, buffer announcement and queueing, acquisition, new-buffer events.
#include "data_stream.h"

#include "buffer_module.h"
#include "info_result.h"
#include "producer_info.h"
#include "reg_table.h"

#include <algorithm>
#include <chrono>
#include <string>

namespace GenTL {
namespace {

constexpr uint64_t kPacketMinAddress = 552;
constexpr uint64_t kPacketMaxAddress = 556;
constexpr uint64_t kPacketStepAddress = 560;
constexpr uint64_t kIgnoredAddress = 36;
constexpr size_t kNewBufferDataSize = sizeof(EVENT_NEW_BUFFER_DATA);

} // namespace

GC_ERROR CDS::DSOpen()
{
    return InitXml(XML_STREAM, 0x300, "TRGLDS", "StreamPort");
}

GC_ERROR CDS::OnInitRegs(CRegMap& map)
{
    AddRegs(map,
        {
            { 0, 4, RA_WRITE, 0u }, { 4, 4, RA_READ, 0u }, { 8, 4, RA_READ, 2u }, { 12, 4, RA_READ, 0u },
            { 16, 4, RA_READ, 0u }, { 20, 4, RA_READ, 0u }, { 24, 4, RA_READ, 0u }, { 28, 4, RA_RW, 0u },
            { 32, 4, RA_READ, 0u }, { 36, 4, RA_READ, 4u }, { 40, 4, RA_READ, 0u }, { 44, 4, RA_READ, 1u },
            { 48, 64, RA_RW, GetId() }, { 112, 256, RA_RW, UGCGetModuleName() }, { 368, 4, RA_READ, 0u },
            { 372, 4, RA_READ, 0u }, { 376, 4, RA_READ, 0u }, { 380, 4, RA_READ, 0u }, { 384, 4, RA_READ, 0u },
            // Stream settings the camera layer sets by name; stored, acted on by nobody.
            { 400, 4, RA_RW, 1u }, // EnablePacketResend
            { 404, 4, RA_RW, 0u }, // EnableFilterDriver
            { 408, 4, RA_RW, 3000u }, // ImageTimeout
        });
    return GC_ERR_SUCCESS;
}

GC_ERROR CDS::GCWritePort(uint64_t address, const void* buffer, size_t* size)
{
    if (address == kIgnoredAddress) {
        return GC_ERR_SUCCESS;
    }
    uint32_t* target = address == kPacketMinAddress ? &packet_min_
        : address == kPacketMaxAddress              ? &packet_max_
        : address == kPacketStepAddress             ? &packet_step_
                                                    : nullptr;
    if (target == nullptr) {
        return CPortBase::GCWritePort(address, buffer, size);
    }
    if (buffer == nullptr || size == nullptr || *size < 2) {
        return GC_ERR_INVALID_PARAMETER;
    }
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    *target = static_cast<uint32_t>(bytes[0] | (bytes[1] << 8));
    if (!search_done_ && packet_min_ != 0 && packet_max_ != 0 && packet_step_ != 0) {
        search_done_ = true;
        device_->FindAndSetMaxPacketSize(packet_min_, packet_max_, packet_step_, 50);
    }
    return GC_ERR_SUCCESS;
}

GC_ERROR CDS::DSAnnounceBufferEx(void* memory, size_t size, void* user, CPortBase** out, bool allocate)
{
    if (out == nullptr || (!allocate && memory == nullptr)) {
        return GC_ERR_ERROR;
    }
    // Room in the list first: nothing after the allocation may throw and leave the buffer behind.
    announced_.reserve(announced_.size() + 1);
    // Ids stay unique for the stream's life, also after revokes.
    auto* buffer = new CBuf(this, std::to_string(announce_count_ + 1));
    gev::PayloadBuffer& record = buffer->Record();
    record.size = size;
    if (allocate) {
        bool allocated = false;
        try {
            allocated = device_->AllocateBuffer(&record);
        } catch (...) {
            buffer->Release();
            throw;
        }
        if (!allocated) {
            buffer->Release();
            return GC_ERR_RESOURCE_EXHAUSTED;
        }
    } else {
        record.buffer = memory;
    }
    ++announce_count_;
    BufferInfo& info = buffer->Info();
    info.base = record.buffer;
    info.core_memory = allocate;
    info.size = size;
    info.user = user;
    record.context = buffer;
    announced_.push_back(buffer);
    *out = buffer;
    return GC_ERR_SUCCESS;
}

bool CDS::Announced(CPortBase* buffer) const
{
    return std::find(announced_.begin(), announced_.end(), buffer) != announced_.end();
}

GC_ERROR CDS::DSRevokeBuffer(CPortBase* buffer, void** memory, void** user, ClosedSet& closed)
{
    if (!Announced(buffer)) {
        return GC_ERR_ERROR;
    }
    auto* buf = static_cast<CBuf*>(buffer);
    if (!device_->ReleaseBuffer(&buf->Record())) {
        return GC_ERR_RESOURCE_IN_USE;
    }
    announced_.erase(std::find(announced_.begin(), announced_.end(), buffer));
    if (memory != nullptr) {
        *memory = buf->Info().core_memory ? nullptr : buf->Info().base;
    }
    if (user != nullptr) {
        *user = buf->Info().user;
    }
    RemoveChild(buffer);
    buffer->Detach(closed);
    return GC_ERR_SUCCESS;
}

GC_ERROR CDS::DSQueueBuffer(CPortBase* buffer)
{
    if (!Announced(buffer)) {
        return GC_ERR_ERROR;
    }
    // A refusal of the core (full queue, no memory) is the caller's to know.
    if (device_->QueueFreeBuffer(&static_cast<CBuf*>(buffer)->Record())) {
        return GC_ERR_SUCCESS;
    }
    return device_->StreamLost() ? GC_ERR_NOT_AVAILABLE : GC_ERR_ERROR;
}

GC_ERROR CDS::DSFlushQueue(ACQ_QUEUE_TYPE operation)
{
    if (operation < ACQ_QUEUE_INPUT_TO_OUTPUT || operation > ACQ_QUEUE_ALL_DISCARD) {
        return GC_ERR_INVALID_PARAMETER;
    }
    if (operation != ACQ_QUEUE_INPUT_TO_OUTPUT) {
        device_->DiscardFilledBuffer();
    }
    return GC_ERR_SUCCESS;
}

GC_ERROR CDS::DSGetBufferID(uint32_t index, CPortBase** out)
{
    if (out == nullptr) {
        return GC_ERR_INVALID_PARAMETER;
    }
    if (index >= announced_.size()) {
        return GC_ERR_INVALID_INDEX;
    }
    *out = announced_[index];
    return GC_ERR_SUCCESS;
}

GC_ERROR CDS::DSStartAcquisition(ACQ_START_FLAGS, uint64_t)
{
    if (device_->IsGrabbing()) {
        return GC_ERR_RESOURCE_IN_USE;
    }
    device_->DiscardFilledBuffer();
    if (device_->OpenStream() != 0 || device_->StartStream() != 0) {
        return GC_ERR_ERROR;
    }
    {
        // Waits that began before the start wait on the stream from now on.
        std::lock_guard lock(wait_mutex_);
        ++starts_;
    }
    wait_changed_.notify_all();
    return GC_ERR_SUCCESS;
}

GC_ERROR CDS::DSStopAcquisition(ACQ_STOP_FLAGS)
{
    return device_->CloseStream() == 0 ? GC_ERR_SUCCESS : GC_ERR_ERROR;
}

GC_ERROR CDS::DSGetInfo(STREAM_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size)
{
    InfoValue value;
    switch (command) {
    case STREAM_INFO_ID:
        value = GetId();
        break;
    case STREAM_INFO_NUM_DELIVERED:
    case STREAM_INFO_NUM_UNDERRUN:
        value = int32_t { 0 };
        break;
    case STREAM_INFO_NUM_ANNOUNCED:
        value = uint64_t { announced_.size() };
        break;
    case STREAM_INFO_NUM_QUEUED:
    case STREAM_INFO_NUM_AWAIT_DELIVERY:
    case STREAM_INFO_NUM_STARTED:
    case STREAM_INFO_PAYLOAD_SIZE:
    case STREAM_INFO_NUM_CHUNKS_MAX:
        value = uint64_t { 0 };
        break;
    case STREAM_INFO_IS_GRABBING:
        value = device_->IsGrabbing();
        break;
    case STREAM_INFO_DEFINES_PAYLOADSIZE:
        value = false;
        break;
    case STREAM_INFO_TLTYPE:
        value = std::string(TLTypeGEVName);
        break;
    case STREAM_INFO_BUF_ANNOUNCE_MIN:
        value = uint64_t { 4 };
        break;
    case STREAM_INFO_BUF_ALIGNMENT:
        value = uint64_t { 1 };
        break;
    default:
        return GC_ERR_NOT_IMPLEMENTED;
    }
    return FillResult(value, type, buffer, size);
}

bool CDS::KillPending()
{
    std::lock_guard lock(wait_mutex_);
    return aborted_ || kills_ > 0;
}

GC_ERROR CDS::WaitForBuffer(uint32_t timeout_ms, gev::PayloadBuffer*& record)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    // The kernel path's wait cannot be ended early: there it is cut into slices between which a kill is seen.
    const bool sliced = device_->UsesKernelPath();
    while (true) {
        uint64_t starts = 0;
        {
            std::lock_guard lock(wait_mutex_);
            if (aborted_ || kills_ > 0) {
                kills_ -= aborted_ ? 0 : 1;
                return GC_ERR_ABORT;
            }
            starts = starts_;
        }
        // The packet-filter service that carried the stream has gone: nothing will come, whatever the time-out.
        if (device_->StreamLost()) {
            return GC_ERR_NOT_AVAILABLE;
        }
        const auto left
            = std::max<int64_t>(0, std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count());
        if (sliced || device_->IsGrabbing()) {
            const auto wait = static_cast<unsigned>(sliced ? std::min<int64_t>(left, kWaitSliceMs) : left);
            if (device_->GetFilledBuffer(&record, wait) && record != nullptr) {
                return GC_ERR_SUCCESS;
            }
            // Ended without a buffer: the time-out, a kill, a stop, or a kill meant for another wait.
            if (KillPending()) {
                continue;
            }
            if (left == 0 || Clock::now() >= deadline || (!sliced && !device_->IsGrabbing())) {
                return GC_ERR_TIMEOUT;
            }
            continue;
        }
        // The core does not wait on a stream that is not grabbing: wait here for a kill, a close or a start.
        if (left == 0) {
            return GC_ERR_TIMEOUT;
        }
        std::unique_lock lock(wait_mutex_);
        wait_changed_.wait_for(
            lock, std::chrono::milliseconds(left), [&] { return aborted_ || kills_ > 0 || starts_ != starts; });
    }
}

GC_ERROR CDS::EventGetData(EVENT_TYPE type, void* buffer, size_t* size, uint64_t timeout)
{
    if (size == nullptr) {
        return GC_ERR_INVALID_PARAMETER;
    }
    if (type != EVENT_NEW_BUFFER) {
        return GC_ERR_NOT_IMPLEMENTED;
    }
    if (buffer == nullptr) {
        *size = kNewBufferDataSize;
        return GC_ERR_SUCCESS;
    }
    if (*size < kNewBufferDataSize) {
        return GC_ERR_BUFFER_TOO_SMALL;
    }
    auto* data = static_cast<EVENT_NEW_BUFFER_DATA*>(buffer);
    *data = { nullptr, nullptr };
    *size = kNewBufferDataSize;
    {
        std::lock_guard lock(wait_mutex_);
        ++waiters_;
    }
    gev::PayloadBuffer* record = nullptr;
    const GC_ERROR result = WaitForBuffer(static_cast<uint32_t>(timeout), record);
    {
        std::lock_guard lock(wait_mutex_);
        --waiters_;
        kills_ = std::min(kills_, waiters_);
    }
    if (result != GC_ERR_SUCCESS) {
        return result;
    }
    auto* buf = static_cast<CBuf*>(record->context);
    if (buf == nullptr) {
        return GC_ERR_ERROR;
    }
    buf->SynParam();
    *data = { buf, buf->Info().user };
    return GC_ERR_SUCCESS;
}

GC_ERROR CDS::EventKill(EVENT_TYPE type)
{
    if (type != EVENT_NEW_BUFFER) {
        return GC_ERR_NOT_IMPLEMENTED;
    }
    std::lock_guard lock(wait_mutex_);
    // One kill ends one wait in progress; with none waiting it has nothing to end.
    if (kills_ < waiters_) {
        ++kills_;
        device_->InterruptFilledWait();
        wait_changed_.notify_all();
    }
    return GC_ERR_SUCCESS;
}

void CDS::AbortWaits()
{
    std::lock_guard lock(wait_mutex_);
    aborted_ = true;
    for (int i = 0; i < waiters_; ++i) {
        device_->InterruptFilledWait();
    }
    wait_changed_.notify_all();
}

void CDS::OnDetach()
{
    // The core must not fill records of buffer modules that are about to go.
    device_->CloseStream();
    for (CBuf* buffer : announced_) {
        device_->ReleaseBuffer(&buffer->Record());
    }
    announced_.clear();
}

} // namespace GenTL
