// The data stream module: packet-size hints, buffer announcement and queueing, acquisition, new-buffer events.
#include "data_stream.h"

#include "buffer_module.h"
#include "event.h"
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
// The device's time stamp ticks a second, high and low word.
constexpr unsigned kTickFrequencyHigh = 0x093C;
constexpr unsigned kTickFrequencyLow = 0x0940;
// Waits this long or longer have no deadline; the core is asked for at most this much at a time.
constexpr int64_t kForeverMs = 0x7FFFFFFF;

} // namespace

GC_ERROR CDS::DSOpen()
{
    device_->GetStreamCounts(opened_);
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
    // A write without data or size is refused, also to the register whose writes are ignored.
    if (address == kIgnoredAddress) {
        return buffer == nullptr || size == nullptr || *size == 0 ? GC_ERR_INVALID_PARAMETER : GC_ERR_SUCCESS;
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
    // Hints come from any thread; the search starts once, when the last of the three is known.
    std::lock_guard lock(hints_mutex_);
    *target = static_cast<uint32_t>(bytes[0] | (bytes[1] << 8));
    if (!search_done_ && packet_min_ != 0 && packet_max_ != 0 && packet_step_ != 0) {
        search_done_ = true;
        device_->FindAndSetMaxPacketSize(packet_min_, packet_max_, packet_step_, 50);
    }
    return GC_ERR_SUCCESS;
}

GC_ERROR CDS::DSAnnounceBufferEx(void* memory, size_t size, void* user, CPortBase** out, bool allocate)
{
    if (out == nullptr || size == 0 || (!allocate && memory == nullptr)) {
        return GC_ERR_INVALID_PARAMETER;
    }
    // The list, the id count and the closing check go together: two announcements at once get two ids, and one
    // that comes after the close took the buffers out would never be released.
    std::lock_guard lock(queue_mutex_);
    if (IsClosing()) {
        return GC_ERR_INVALID_HANDLE;
    }
    if (!allocate && device_->UsesKernelPath()) {
        // The kernel service fills only memory it handed out: a stream with the consumer's own memory takes the
        // socket path, frames whole and no copy. Not under a running acquisition.
        if (core_running_) {
            return GC_ERR_RESOURCE_IN_USE;
        }
        device_->TakeSocketPath();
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
    CBuf* buf = nullptr;
    {
        std::lock_guard lock(queue_mutex_);
        // Any module of the registry may come here: it is a buffer only once it is one of ours.
        if (!Announced(buffer)) {
            return GC_ERR_ERROR;
        }
        buf = static_cast<CBuf*>(buffer);
        if (buf->in_core && core_running_) {
            return GC_ERR_RESOURCE_IN_USE;
        }
        if (!device_->ReleaseBuffer(&buf->Record())) {
            return GC_ERR_RESOURCE_IN_USE;
        }
        std::erase(input_, buf);
        std::erase(output_, buf);
        announced_.erase(std::find(announced_.begin(), announced_.end(), buffer));
    }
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

bool CDS::PushToCore(CBuf* buffer)
{
    buffer->in_core = device_->QueueFreeBuffer(&buffer->Record());
    return buffer->in_core;
}

GC_ERROR CDS::DSQueueBuffer(CPortBase* buffer)
{
    std::lock_guard lock(queue_mutex_);
    if (!Announced(buffer)) {
        return GC_ERR_ERROR;
    }
    auto* buf = static_cast<CBuf*>(buffer);
    if (device_->StreamLost()) {
        return GC_ERR_NOT_AVAILABLE;
    }
    // A buffer in a queue already would be filled twice, the second time while the consumer reads the first.
    const BufState state = buf->state;
    if (state == BufState::kInput || state == BufState::kOutput) {
        return GC_ERR_RESOURCE_IN_USE;
    }
    // While the core streams it takes the buffer now (a refusal is the caller's to know); else at the start.
    if (core_running_ && !PushToCore(buf)) {
        return GC_ERR_ERROR;
    }
    buf->state = BufState::kInput;
    input_.push_back(buf);
    return GC_ERR_SUCCESS;
}

void CDS::MoveAll(std::deque<CBuf*>& from, BufState to)
{
    for (auto it = from.begin(); it != from.end();) {
        CBuf* buf = *it;
        if (buf->in_core) { // the core's until it fills it or stops
            ++it;
            continue;
        }
        it = from.erase(it);
        buf->state = to;
        if (to == BufState::kOutput) {
            buf->ClearNewData();
            output_.push_back(buf);
        } else if (to == BufState::kInput) {
            input_.push_back(buf);
            if (core_running_) {
                PushToCore(buf);
            }
        }
    }
}

GC_ERROR CDS::DSFlushQueue(ACQ_QUEUE_TYPE operation)
{
    if (operation < ACQ_QUEUE_INPUT_TO_OUTPUT || operation > ACQ_QUEUE_ALL_DISCARD) {
        return GC_ERR_INVALID_PARAMETER;
    }
    {
        std::lock_guard lock(queue_mutex_);
        if (operation != ACQ_QUEUE_INPUT_TO_OUTPUT && core_running_) {
            // Filled buffers of the core go back to its input ring: it cannot hand them out otherwise.
            device_->DiscardFilledBuffer();
        }
        switch (operation) {
        case ACQ_QUEUE_INPUT_TO_OUTPUT:
            MoveAll(input_, BufState::kOutput);
            break;
        case ACQ_QUEUE_OUTPUT_DISCARD:
            MoveAll(output_, BufState::kAnnounced);
            break;
        case ACQ_QUEUE_ALL_TO_INPUT:
            MoveAll(output_, BufState::kInput);
            break;
        case ACQ_QUEUE_UNQUEUED_TO_INPUT:
            for (CBuf* buf : announced_) {
                const BufState state = buf->state;
                if (state == BufState::kAnnounced || state == BufState::kHeld) {
                    buf->state = BufState::kInput;
                    input_.push_back(buf);
                    if (core_running_) {
                        PushToCore(buf);
                    }
                }
            }
            break;
        default:
            MoveAll(output_, BufState::kAnnounced);
            MoveAll(input_, BufState::kAnnounced);
            break;
        }
    }
    Wake();
    return GC_ERR_SUCCESS;
}

GC_ERROR CDS::DSGetBufferID(uint32_t index, CPortBase** out)
{
    if (out == nullptr) {
        return GC_ERR_INVALID_PARAMETER;
    }
    std::lock_guard lock(queue_mutex_);
    if (index >= announced_.size()) {
        return GC_ERR_INVALID_INDEX;
    }
    *out = announced_[index];
    return GC_ERR_SUCCESS;
}

uint64_t CDS::TickFrequency()
{
    if (!frequency_read_) {
        frequency_read_ = true;
        unsigned high = 0, low = 0;
        if (device_->ReadRegister(kTickFrequencyHigh, high) == 0
            && device_->ReadRegister(kTickFrequencyLow, low) == 0) {
            tick_frequency_ = (uint64_t { high } << 32) | low;
        }
    }
    return tick_frequency_;
}

GC_ERROR CDS::DSStartAcquisition(ACQ_START_FLAGS, uint64_t count)
{
    {
        std::lock_guard lock(queue_mutex_);
        // A start after the close stopped the core would leave the device streaming with nobody to stop it.
        if (IsClosing()) {
            return GC_ERR_INVALID_HANDLE;
        }
        if (started_ || device_->IsGrabbing()) {
            return GC_ERR_RESOURCE_IN_USE;
        }
        TickFrequency();
        device_->DiscardFilledBuffer();
        if (device_->OpenStream() != 0 || device_->StartStream() != 0) {
            return GC_ERR_ERROR;
        }
        started_ = core_running_ = true;
        ++core_runs_;
        limit_ = count == GENTL_INFINITE ? 0 : count;
        delivered_ = 0;
        // The input pool kept since the last stop, in its order. The kernel service has queued every buffer
        // at its start already.
        const bool kernel = device_->UsesKernelPath();
        for (CBuf* buf : input_) {
            if (kernel) {
                buf->in_core = true;
            } else {
                PushToCore(buf);
            }
        }
    }
    {
        // Waits that began before the start wait on the stream from now on; a kill left from the last
        // acquisition's end ends none of this one's waits.
        std::lock_guard lock(wait_mutex_);
        ++changes_;
        kills_ = 0;
    }
    wait_changed_.notify_all();
    return GC_ERR_SUCCESS;
}

void CDS::StopCore()
{
    device_->CloseStream();
    core_running_ = false;
    ++core_runs_;
    // The core's rings are empty after a stop: the buffers it held are in the input pool again.
    for (CBuf* buf : input_) {
        buf->in_core = false;
    }
}

GC_ERROR CDS::DSStopAcquisition(ACQ_STOP_FLAGS)
{
    std::lock_guard lock(queue_mutex_);
    if (!started_) {
        return GC_ERR_RESOURCE_IN_USE;
    }
    started_ = false;
    if (core_running_) {
        StopCore();
    }
    return GC_ERR_SUCCESS;
}

GC_ERROR CDS::DSGetInfo(STREAM_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size)
{
    InfoValue value;
    std::unique_lock lock(queue_mutex_);
    gev::StreamCounts core;
    const bool counted = device_->GetStreamCounts(core);
    uint64_t in_core = 0;
    for (const CBuf* buf : input_) {
        in_core += buf->in_core ? 1 : 0;
    }
    switch (command) {
    case STREAM_INFO_ID:
        value = GetId();
        break;
    case STREAM_INFO_NUM_DELIVERED:
        value = delivered_;
        break;
    case STREAM_INFO_NUM_UNDERRUN:
        value = counted ? core.underruns - opened_.underruns : uint64_t { 0 };
        break;
    case STREAM_INFO_NUM_ANNOUNCED:
        value = SizeT { announced_.size() };
        break;
    case STREAM_INFO_NUM_QUEUED:
        // Buffers the core holds but has not started to fill are the input pool's; the core counts its ring.
        value = SizeT { input_.size() - in_core + (counted ? core.free : in_core) };
        break;
    case STREAM_INFO_NUM_AWAIT_DELIVERY:
        value = SizeT { output_.size() + (counted ? core.filled : 0) };
        break;
    case STREAM_INFO_NUM_STARTED:
        value = counted ? core.started - opened_.started : received_;
        break;
    case STREAM_INFO_PAYLOAD_SIZE:
        if (last_payload_ == 0) {
            return GC_ERR_NOT_AVAILABLE; // the device's PayloadSize tells, until a block came
        }
        value = SizeT { last_payload_ };
        break;
    case STREAM_INFO_IS_GRABBING:
        value = started_;
        break;
    case STREAM_INFO_DEFINES_PAYLOADSIZE:
        value = false;
        break;
    case STREAM_INFO_TLTYPE:
        value = std::string(TLTypeGEVName);
        break;
    case STREAM_INFO_NUM_CHUNKS_MAX:
        return GC_ERR_NOT_AVAILABLE;
    case STREAM_INFO_BUF_ANNOUNCE_MIN:
        value = SizeT { 4 };
        break;
    case STREAM_INFO_BUF_ALIGNMENT:
        value = SizeT { 1 };
        break;
    default:
        return GC_ERR_NOT_IMPLEMENTED;
    }
    lock.unlock();
    return FillResult(value, type, buffer, size);
}

bool CDS::KillPending()
{
    std::lock_guard lock(wait_mutex_);
    return aborted_ || kills_ > 0;
}

void CDS::Wake()
{
    {
        std::lock_guard lock(wait_mutex_);
        ++changes_;
    }
    wait_changed_.notify_all();
}

bool CDS::TakeOutput(CBuf*& out)
{
    if (output_.empty()) {
        return false;
    }
    out = output_.front();
    output_.pop_front();
    out->state = BufState::kHeld;
    return true;
}

bool CDS::Accept(gev::PayloadBuffer* record, uint64_t run, CBuf*& out)
{
    // A record the core handed out before a stop may belong to a buffer revoked since, or queued to the core
    // again by the next start: it is not looked at.
    if (run != core_runs_) {
        return false;
    }
    auto* buf = static_cast<CBuf*>(record->context);
    // The kernel service fills every announced buffer after its start, also those the consumer holds or never
    // queued: those are not delivered, nor any beyond the frame count.
    if (buf == nullptr || buf->state != BufState::kInput || !buf->in_core) {
        return false;
    }
    ++received_;
    buf->in_core = false;
    if (limit_ != 0 && delivered_ >= limit_) {
        return false;
    }
    std::erase(input_, buf);
    buf->state = BufState::kHeld;
    buf->SynParam(tick_frequency_);
    last_payload_ = buf->Info().size_filled;
    ++delivered_;
    if (limit_ != 0 && delivered_ == limit_ && core_running_) {
        StopCore(); // as many as asked: the acquisition ends here, the stop is the consumer's still
    }
    out = buf;
    return true;
}

GC_ERROR CDS::WaitForBuffer(uint64_t timeout_ms, const CEventBase* event, CBuf*& out, void*& user)
{
    const auto ended = [event] { return event != nullptr && event->Closing(); };
    using Clock = std::chrono::steady_clock;
    // GENTL_INFINITE and anything near it: no deadline the clock could overflow on.
    const auto deadline
        = timeout_ms >= kForeverMs ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(timeout_ms);
    // The kernel path's wait cannot be ended early: there it is cut into slices between which a kill is seen.
    const bool sliced = device_->UsesKernelPath();
    while (true) {
        uint64_t changes = 0;
        {
            std::lock_guard lock(wait_mutex_);
            if (aborted_ || kills_ > 0) {
                kills_ -= aborted_ ? 0 : 1;
                return GC_ERR_ABORT;
            }
            if (ended()) {
                return GC_ERR_ABORT;
            }
            changes = changes_;
        }
        bool running = false;
        uint64_t run = 0;
        {
            std::lock_guard lock(queue_mutex_);
            if (TakeOutput(out)) {
                user = out->Info().user;
                return GC_ERR_SUCCESS;
            }
            running = core_running_;
            run = core_runs_;
        }
        // The packet-filter service that carried the stream has gone: nothing will come, whatever the time-out.
        if (device_->StreamLost()) {
            return GC_ERR_NOT_AVAILABLE;
        }
        const auto now = Clock::now();
        const int64_t left = deadline == Clock::time_point::max()
            ? int64_t { kForeverMs }
            : std::max<int64_t>(0, std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count());
        if (running && (sliced || device_->IsGrabbing())) {
            const auto wait = static_cast<unsigned>(std::min<int64_t>(left, sliced ? kWaitSliceMs : kForeverMs));
            gev::PayloadBuffer* record = nullptr;
            if (device_->GetFilledBuffer(&record, wait) && record != nullptr) {
                std::lock_guard lock(queue_mutex_);
                if (Accept(record, run, out)) {
                    user = out->Info().user;
                    return GC_ERR_SUCCESS;
                }
                continue;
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
        // The core does not wait on a stream that is not grabbing: wait here for a kill, a close, a start or a
        // flush.
        if (left == 0) {
            return GC_ERR_TIMEOUT;
        }
        std::unique_lock lock(wait_mutex_);
        wait_changed_.wait_for(lock, std::chrono::milliseconds(left),
            [&] { return aborted_ || kills_ > 0 || changes_ != changes || ended(); });
    }
}

GC_ERROR CDS::EventGetData(EVENT_TYPE type, void* buffer, size_t* size, uint64_t timeout, const CEventBase* event)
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
    CBuf* buf = nullptr;
    void* user = nullptr;
    const GC_ERROR result = WaitForBuffer(timeout, event, buf, user);
    {
        std::lock_guard lock(wait_mutex_);
        --waiters_;
    }
    if (result != GC_ERR_SUCCESS) {
        return result;
    }
    // Only what was read under the queue lock: another thread may revoke the buffer as soon as it is delivered.
    *data = { buf, user };
    return GC_ERR_SUCCESS;
}

GC_ERROR CDS::EventKill(EVENT_TYPE type)
{
    if (type != EVENT_NEW_BUFFER) {
        return GC_ERR_NOT_IMPLEMENTED;
    }
    std::lock_guard lock(wait_mutex_);
    // One kill ends one wait: the one in progress, or else the next to begin (a consumer's thread between two
    // waits when its stop comes would wait on for good otherwise).
    ++kills_;
    if (kills_ <= static_cast<uint64_t>(waiters_)) {
        device_->InterruptFilledWait();
    }
    wait_changed_.notify_all();
    return GC_ERR_SUCCESS;
}

GC_ERROR CDS::EventGetInfo(EVENT_TYPE type, EVENT_INFO_CMD command, INFO_DATATYPE* out_type, void* buffer, size_t* size)
{
    if (type != EVENT_NEW_BUFFER) {
        return GC_ERR_NOT_IMPLEMENTED;
    }
    InfoValue value;
    switch (command) {
    case EVENT_EVENT_TYPE:
        value = int32_t { EVENT_NEW_BUFFER };
        break;
    case EVENT_NUM_IN_QUEUE: {
        std::lock_guard lock(queue_mutex_);
        gev::StreamCounts core;
        value = uint64_t { output_.size() + (device_->GetStreamCounts(core) ? core.filled : 0) };
        break;
    }
    case EVENT_NUM_FIRED: {
        std::lock_guard lock(queue_mutex_);
        value = received_;
        break;
    }
    case EVENT_SIZE_MAX:
    case EVENT_INFO_DATA_SIZE_MAX:
        value = SizeT { kNewBufferDataSize };
        break;
    default:
        return GC_ERR_NOT_IMPLEMENTED;
    }
    return FillResult(value, out_type, buffer, size);
}

GC_ERROR CDS::EventFlush(EVENT_TYPE type)
{
    if (type != EVENT_NEW_BUFFER) {
        return GC_ERR_NOT_IMPLEMENTED;
    }
    // The new-buffer events are the output queue's buffers: they go back to being announced only.
    return DSFlushQueue(ACQ_QUEUE_OUTPUT_DISCARD);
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

void CDS::EndWaits(EVENT_TYPE type)
{
    if (type != EVENT_NEW_BUFFER) {
        return;
    }
    // The waits see their registration closing when they wake.
    std::lock_guard lock(wait_mutex_);
    ++changes_;
    for (int i = 0; i < waiters_; ++i) {
        device_->InterruptFilledWait();
    }
    wait_changed_.notify_all();
}

void CDS::OnDetach()
{
    // The core must not fill records of buffer modules that are about to go.
    {
        std::lock_guard lock(queue_mutex_);
        started_ = false;
        StopCore();
        input_.clear();
        output_.clear();
        for (CBuf* buffer : announced_) {
            device_->ReleaseBuffer(&buffer->Record());
        }
        announced_.clear();
    }
}

} // namespace GenTL
