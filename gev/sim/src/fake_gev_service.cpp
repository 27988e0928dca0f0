// The fake kernel service: shared-memory transactions, buffer queues and the grab wait of one connection each.
#include "gevsim/fake_gev_service.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <sys/mman.h>
#include <unistd.h>

namespace gev::sim {

namespace io = lyx::iokit;

namespace {

// Owns one anonymous mapping and releases it on destruction. It cannot be copied, since two owners
// would unmap the same pages twice.
struct Mapping {
    Mapping(size_t bytes)
        : size(bytes)
    {
        void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // mmap reports failure with MAP_FAILED, which is not null, so it is turned into the null
        // that the destructor and shm_start() test for.
        base = p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
    }
    ~Mapping()
    {
        if (base) {
            ::munmap(base, size);
        }
    }
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;
    uint8_t* base;
    size_t size;
};

// One frame buffer shared with the client: a header of `kPayloadHeaderSize` bytes and the payload
// after it. The client names it by `handle` to queue it and to end its release, and by
// `descriptor` to begin the release.
struct SharedBuffer {
    std::unique_ptr<Mapping> memory;
    uint64_t handle = 0;
    uint64_t descriptor = 0;
    // Set when a grab first takes the buffer and never reset. start() passes over such a buffer,
    // which gets back into the blank queue through QueueBuf.
    bool prepared = false;
};

// Copies the bytes, so the offset needs no alignment. Callers name T to fix the width of the field
// instead of leaving it to the argument's type.
template <typename T> void put(uint8_t* header, size_t offset, T value)
{
    std::memcpy(header + offset, &value, sizeof value);
}

uint64_t addr(const uint8_t* p)
{
    return reinterpret_cast<uint64_t>(p);
}

} // namespace

// One client's connection. Buffers are set up and released through a handshake kept in `state_`;
// during a grab they travel from `blank_` through fill() to `filled_`, out to the client through
// Grab and back through QueueBuf. The service locks its own mutex before this one, so code that
// holds `mutex_` must not take the service's.
class FakeConnection final : public io::UserClient {
public:
    explicit FakeConnection(std::shared_ptr<FakeGevService> service)
        : service_(std::move(service))
    {
        std::lock_guard guard(service_->mutex_);
        service_->open_.push_back(this);
    }
    ~FakeConnection() override
    {
        // Waits for a fill() or end() of the service in progress; after that the service cannot
        // reach this object.
        std::lock_guard guard(service_->mutex_);
        std::erase(service_->open_, this);
    }

    io::kern_return_t call_struct(
        uint32_t selector, const void* in, size_t in_size, void* out, size_t* out_size) override
    {
        // A unique_lock, because Grab has to let go of the mutex while it waits.
        std::unique_lock lock(mutex_);
        if (ended_) {
            return io::kIOReturnNotOpen;
        }
        const auto* input = static_cast<const uint8_t*>(in);
        const auto ok = [](bool b) { return b ? io::kIOReturnSuccess : io::kIOReturnError; };
        // `out_size` carries the capacity in and the bytes written out; without it the capacity
        // counts as zero and calls with a result fail.
        const size_t out_capacity = out_size ? *out_size : 0;
        switch (static_cast<FilterSelector>(selector)) {
        case FilterSelector::GetVer:
            if (out == nullptr || out_capacity < 2) {
                return io::kIOReturnError;
            }
            std::memcpy(out, &kFilterInterfaceVersion, 2);
            *out_size = 2;
            return io::kIOReturnSuccess;
        case FilterSelector::StartGrab:
            if (input == nullptr) {
                return io::kIOReturnBadArgument;
            }
            // The size is tested first, so start() never reads past the input.
            return ok(in_size >= sizeof(_grab_param_) && start(input));
        case FilterSelector::StopGrab:
            if (!grabbing_) {
                return io::kIOReturnError;
            }
            // Empties both queues and wakes a waiting Grab, which then returns an error. The
            // buffers stay allocated and mapped.
            grabbing_ = false;
            blank_.clear();
            filled_.clear();
            filled_changed_.notify_all();
            return io::kIOReturnSuccess;
        case FilterSelector::QueueBuf: {
            if (input == nullptr || in_size < 8) {
                return io::kIOReturnError;
            }
            uint64_t handle;
            std::memcpy(&handle, input, 8);
            // Counts each well-formed request, including one whose handle is unknown.
            ++service_->queue_calls;
            return ok(queue(handle));
        }
        case FilterSelector::SetGrabTimeout:
            if (input == nullptr || in_size < 4) {
                return io::kIOReturnError;
            }
            // Holds from the next Grab on; a later StartGrab replaces it along with the other
            // parameters.
            std::memcpy(&param_.grabTimeout, input, 4);
            return io::kIOReturnSuccess;
        case FilterSelector::Grab: {
            if (out == nullptr || out_capacity < 8 || !grabbing_) {
                return io::kIOReturnError;
            }
            // The wait releases the mutex so that fill(), StopGrab or end() can get in, and the
            // condition guards against wake-ups without cause. A timeout leaves `filled_` empty
            // and ends as an error.
            filled_changed_.wait_for(lock, std::chrono::milliseconds(param_.grabTimeout),
                [this] { return !filled_.empty() || !grabbing_ || ended_; });
            // Tested first because end() clears `grabbing_` too, and the client has to see a lost
            // connection and not an ordinary error.
            if (ended_) {
                return io::kIOReturnNotOpen;
            }
            if (!grabbing_ || filled_.empty()) {
                return io::kIOReturnError;
            }
            // The client receives the address of the header. From here the buffer is in neither
            // queue until the client queues it again.
            const uint64_t header = addr(filled_.front()->memory->base);
            filled_.pop_front();
            std::memcpy(out, &header, 8);
            *out_size = 8;
            return io::kIOReturnSuccess;
        }
        case FilterSelector::SetLogLevel:
            return ok(input != nullptr && in_size >= 4);
        case FilterSelector::ShmStart:
        case FilterSelector::ShmEnd: {
            if (input == nullptr || in_size < sizeof(ShmRequest)) {
                return io::kIOReturnError;
            }
            ShmRequest r;
            std::memcpy(&r, input, sizeof r);
            return ok(static_cast<FilterSelector>(selector) == FilterSelector::ShmStart ? shm_start(r) : shm_end(r));
        }
        }
        return io::kIOReturnUnsupported;
    }

    io::kern_return_t map_memory(uint32_t type, uint64_t* address, uint64_t* size) override
    {
        std::lock_guard guard(mutex_);
        if (ended_) {
            return io::kIOReturnNotOpen;
        }
        // Mapping is the second step of an allocation and works once, between ShmStart and ShmEnd.
        if (type != 0 || state_ != 1) {
            return io::kIOReturnError;
        }
        *address = addr(pending_->memory->base);
        *size = pending_->memory->size;
        state_ = 2;
        return io::kIOReturnSuccess;
    }

    io::kern_return_t unmap_memory(uint32_t type, uint64_t address) override
    {
        std::lock_guard guard(mutex_);
        if (type != 0) {
            return io::kIOReturnError;
        }
        if (ended_) {
            // As a client of a service process does: its view goes, here the memory itself, so a use after the
            // release faults.
            const auto it = std::find_if(
                buffers_.begin(), buffers_.end(), [&](const auto& b) { return addr(b->memory->base) == address; });
            if (it == buffers_.end()) {
                return io::kIOReturnBadArgument;
            }
            buffers_.erase(it);
            return io::kIOReturnSuccess;
        }
        // Unmapping a buffer that ShmEnd refused; another ShmEnd then discards it.
        if (state_ == 3 && address == addr(pending_->memory->base)) {
            state_ = 4;
            return io::kIOReturnSuccess;
        }
        if (state_ == 5 && address == addr(releasing_->memory->base)) {
            state_ = 6;
            return io::kIOReturnSuccess;
        }
        return io::kIOReturnError;
    }

    // Test side: the "kernel" assembles a frame into the oldest blank buffer.
    bool fill(const FakeFrame& f)
    {
        std::lock_guard guard(mutex_);
        // Without a blank buffer the frame is lost, and the caller learns so from the result.
        if (!grabbing_ || blank_.empty()) {
            return false;
        }
        SharedBuffer* b = blank_.front();
        blank_.pop_front();
        uint8_t* h = b->memory->base;
        put<uint64_t>(h, header::BlockId, f.block_id);
        put<uint32_t>(h, header::Result, f.result);
        put<uint32_t>(h, header::LeaderReceived, f.leader);
        put<uint32_t>(h, header::TrailerReceived, f.trailer);
        put<uint32_t>(h, header::PacketsReceived, f.packets_received);
        put<uint32_t>(h, header::PacketsExpected, f.packets_expected);
        put<uint32_t>(h, header::PacketsRequested, f.packets_requested);
        put<uint64_t>(h, header::FirstTick, 1000);
        put<uint64_t>(h, header::LastTick, 2000);
        put<uint16_t>(h, header::PayloadType, 1);
        put<uint32_t>(h, header::PixelFormat, f.pixel_format);
        put<uint64_t>(h, header::Timestamp, f.timestamp);
        put<uint32_t>(h, header::SizeX, f.size_x);
        put<uint32_t>(h, header::SizeY, f.size_y);
        // A payload longer than the grab's size is cut: 5000 bytes with `sz` at 4096 store 4096,
        // and the header reports that count.
        const size_t n = std::min<size_t>(f.payload.size(), param_.sz);
        std::memcpy(h + kPayloadHeaderSize, f.payload.data(), n);
        put<uint32_t>(h, header::PayloadBytesFilled, static_cast<uint32_t>(n));
        filled_.push_back(b);
        filled_changed_.notify_all();
        return true;
    }

    // The service goes away: calls in progress and later ones fail as on a connection whose peer is gone.
    void end()
    {
        // The buffers stay alive, so a client can still read a frame it holds until it unmaps it.
        std::lock_guard guard(mutex_);
        ended_ = true;
        grabbing_ = false;
        blank_.clear();
        filled_.clear();
        filled_changed_.notify_all();
    }

    bool grabbing() const { return grabbing_; }
    _grab_param_ param() const
    {
        std::lock_guard guard(mutex_);
        return param_;
    }
    size_t blanks() const
    {
        std::lock_guard guard(mutex_);
        return blank_.size();
    }

private:
    // Called with `mutex_` held, as are the other private methods. Takes every buffer that fits
    // and was not prepared before, and fails if there is none.
    bool start(const uint8_t* input)
    {
        if (grabbing_) {
            return false;
        }
        std::memcpy(&param_, input, sizeof param_);
        bool any = false;
        for (auto& b : buffers_) {
            const uint64_t capacity = b->memory->size - kPayloadHeaderSize;
            // The packet size has to be at least 128 and no larger than the payload, and the
            // payload has to fit the buffer. One that is too small is passed over while others are
            // taken.
            if (b->prepared || param_.pksz < 128 || param_.pksz > param_.sz || param_.sz > capacity) {
                continue;
            }
            b->prepared = true;
            put<uint64_t>(b->memory->base, header::Capacity, param_.sz);
            blank_.push_back(b.get());
            any = true;
        }
        if (!any) {
            return false;
        }
        filled_.clear();
        grabbing_ = true;
        return true;
    }

    bool queue(uint64_t handle)
    {
        for (auto& b : buffers_) {
            if (b->handle != handle) {
                continue;
            }
            uint8_t* h = b->memory->base;
            // Clears the results of the last frame and keeps the first 24 bytes of the header.
            std::memset(h + 24, 0, 128 - 24);
            put<uint32_t>(h, header::Result, 1);
            if (param_.refreshPayload) {
                // Only the low byte of the value is used: 0x1FF fills the payload with 0xFF.
                std::memset(h + kPayloadHeaderSize, static_cast<int>(param_.refreshVal & 0xFF),
                    b->memory->size - kPayloadHeaderSize);
            }
            blank_.push_back(b.get());
            return true;
        }
        return false;
    }

    bool shm_start(const ShmRequest& r)
    {
        // One allocation or release at a time; the next has to wait until the last is finished.
        if (state_ != 0) {
            return false;
        }
        if (r.type == kShmAllocate) {
            const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
            // Rounds up to whole pages: with pages of 4096 bytes a request for 5000 maps 8192.
            auto memory = std::make_unique<Mapping>((r.value + page - 1) / page * page);
            if (r.value == 0 || memory->base == nullptr) {
                return false;
            }
            pending_ = std::make_unique<SharedBuffer>();
            pending_->memory = std::move(memory);
            state_ = 1;
            return true;
        }
        // With `refuse_release` set a test sees the release fail while the buffer stays in use.
        if (r.type == kShmRelease && !service_->refuse_release) {
            for (auto& b : buffers_) {
                if (b->descriptor == r.value) {
                    releasing_ = b.get();
                    state_ = 5;
                    return true;
                }
            }
        }
        return false;
    }

    bool shm_end(const ShmRequest& r)
    {
        if (state_ == 2 && r.type == kShmAllocate && r.value == addr(pending_->memory->base)) {
            // Without room for a payload the buffer is refused but remains pending, so the client
            // has to unmap it and call ShmEnd again before it can start anew.
            if (pending_->memory->size <= kPayloadHeaderSize) {
                state_ = 3;
                return false;
            }
            uint8_t* h = pending_->memory->base;
            std::memset(h, 0, kPayloadHeaderSize);
            // Handles count up from 1 and are not reused. The first descriptor is 0xD001, so a
            // client that mixes up the two numbers is refused.
            pending_->handle = next_handle_++;
            pending_->descriptor = 0xD000 + pending_->handle;
            put<uint64_t>(h, header::BufferHandle, pending_->handle);
            put<uint64_t>(h, header::Capacity, pending_->memory->size - kPayloadHeaderSize);
            put<uint64_t>(h, header::DescriptorHandle, pending_->descriptor);
            buffers_.push_back(std::move(pending_));
            state_ = 0;
            return true;
        }
        if (state_ == 4) {
            pending_.reset();
            state_ = 0;
            return true;
        }
        if (state_ == 6 && r.type == kShmRelease && r.value == releasing_->handle) {
            // The queues hold plain pointers, so they have to forget the buffer before it can be
            // freed.
            std::erase(blank_, releasing_);
            std::erase(filled_, releasing_);
            auto it = std::find_if(buffers_.begin(), buffers_.end(), [&](auto& b) { return b.get() == releasing_; });
            if (grabbing_) {
                kept_.push_back(std::move(*it)); // freed when the connection closes
            }
            buffers_.erase(it);
            releasing_ = nullptr;
            state_ = 0;
            return true;
        }
        return false;
    }

    std::shared_ptr<FakeGevService> service_;
    mutable std::mutex mutex_;
    std::condition_variable filled_changed_;
    // 0 is idle. An allocation goes to 1 when reserved and 2 when mapped, then back to 0, or to 3
    // when refused and 4 once unmapped. A release goes to 5 when begun and 6 when unmapped.
    int state_ = 0;
    std::unique_ptr<SharedBuffer> pending_;
    SharedBuffer* releasing_ = nullptr;
    std::vector<std::unique_ptr<SharedBuffer>> buffers_;
    std::vector<std::unique_ptr<SharedBuffer>> kept_;
    // Borrowed pointers to buffers owned by `buffers_`, oldest first.
    std::deque<SharedBuffer*> blank_, filled_;
    // Atomic because grabbing() reads it without the mutex.
    std::atomic<bool> grabbing_ { false };
    _grab_param_ param_ {};
    uint64_t next_handle_ = 1;
    bool ended_ = false;
};

std::unique_ptr<io::UserClient> FakeGevService::open(uint32_t type)
{
    if (type != 0) {
        return nullptr;
    }
    // shared_from_this() needs the service to be owned by a shared_ptr, as the registration below
    // does; the connection then keeps the service alive.
    return std::make_unique<FakeConnection>(shared_from_this());
}

bool FakeGevService::fill(const FakeFrame& frame)
{
    std::lock_guard guard(mutex_);
    for (auto* c : open_) {
        // A connection without a blank buffer is passed over for the next. Its fill() tests the
        // grab again under its own lock, as it may have stopped in between.
        if (c->grabbing() && c->fill(frame)) {
            return true;
        }
    }
    return false;
}

void FakeGevService::end()
{
    std::lock_guard guard(mutex_);
    // The connections remain listed until their clients destroy them, so connections() still
    // counts them.
    for (auto* c : open_) {
        c->end();
    }
}

int FakeGevService::connections() const
{
    std::lock_guard guard(mutex_);
    return static_cast<int>(open_.size());
}

std::optional<_grab_param_> FakeGevService::grab_param() const
{
    std::lock_guard guard(mutex_);
    // Reports the first connection that is grabbing; no value means that none is.
    for (auto* c : open_) {
        if (c->grabbing()) {
            return c->param();
        }
    }
    return std::nullopt;
}

size_t FakeGevService::blank_buffers() const
{
    std::lock_guard guard(mutex_);
    size_t n = 0;
    for (auto* c : open_) {
        n += c->blanks();
    }
    return n;
}

// The registration is built from the service, so `service_` has to be initialised first.
FakeGevServiceRegistration::FakeGevServiceRegistration()
    : service_(std::make_shared<FakeGevService>())
    , registration_(kFilterServiceName, service_)
{
}

} // namespace gev::sim
