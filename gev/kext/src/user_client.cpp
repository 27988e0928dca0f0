// Selector dispatch, argument checks and the shared-memory transaction of one client.
#include "user_client.h"

#include <algorithm>
#include <cstring>
#include <unistd.h>

namespace gevfilter {

namespace {

// Runs one client's calls: externalMethod picks a handler by selector, the handler checks and
// copies the arguments and drives the engine context cam_, and its integer result is turned into
// an IOKit code. Shared memory passes through a small state machine: ioctlShmStart opens a
// transaction, clientMemoryForType hands the memory out and moves the state on, and ioctlShmEnd
// closes it, so the three must come in that order. Bytes and descriptors are charged to the
// budgets at the start and returned through give_back. externalMethod holds calls_ for selectors
// other than the grab, which waits without it.
template <typename T> bool read_in(const void* in, size_t size, T& value)
{
    // A larger input is accepted and its tail ignored; a shorter one is refused before anything is
    // read.
    if (in == nullptr || size < sizeof(T)) {
        return false;
    }
    // Copying instead of casting keeps this valid when the caller's buffer is not aligned for T.
    std::memcpy(&value, in, sizeof(T));
    return true;
}

// The size is both input and output: the room available on entry, the bytes written on success.
// With 8 bytes of room and a uint16_t value it comes back as 2; on failure neither the buffer nor
// the size changes.
template <typename T> int write_out(void* out, size_t* out_size, T value)
{
    if (out == nullptr || out_size == nullptr || *out_size < sizeof(T)) {
        return kFailed;
    }
    std::memcpy(out, &value, sizeof(T));
    *out_size = sizeof(T);
    return 0;
}

} // namespace

LyxGevUserClient::LyxGevUserClient(ClientLimits limits)
    : cam_(biz_dev_new())
    , limits_(limits)
{
    // The context may be null, and the client object still exists then, so code that touches cam_
    // fields has to check first.
    if (cam_ != nullptr) {
        cam_->pooled = !limits_.privileged;
    }
}

LyxGevUserClient::~LyxGevUserClient()
{
    biz_dev_release(cam_);
    // Only in these states does the transaction own m_iobmd. In the two releasing states the
    // pointer is borrowed from a buffer that still owns it, so dropping a reference here would be
    // one too many.
    if (m_iobmd != nullptr && state_ >= SHMM_ALLOCATED && state_ <= SHMM_MAPPING_BIZ_FAILED_UNMAPPED) {
        zub_print("[6]gevfilter : delete m_iobmd. %d\n", zub_iobmd_retain_count(m_iobmd));
        zub_release_iobmd(m_iobmd);
    }
    // Whatever is still charged goes back at once, buffers that were never released included; the
    // budgets outlive the client, so anything kept here would stay lost to the others.
    give_back(held_, held_fds_);
}

// Returns a charge to the shared budgets. Both amounts are capped at what this client still holds,
// so the counters cannot wrap below zero and the budgets never get back more than was taken: with
// 4096 held, a return of 8192 gives 4096.
void LyxGevUserClient::give_back(uint64_t bytes, uint64_t fds)
{
    bytes = std::min(bytes, held_);
    held_ -= bytes;
    if (limits_.total != nullptr) {
        limits_.total->give(bytes, limits_.user, limits_.privileged);
    }
    fds = std::min(fds, held_fds_);
    held_fds_ -= fds;
    if (limits_.descriptors != nullptr) {
        limits_.descriptors->give(fds, limits_.user, limits_.privileged);
    }
}

// The context pointer is stored as it is, so it must stay valid for as long as the callback may be
// asked.
void LyxGevUserClient::set_keep_on(bool (*keep_on)(void*), void* context)
{
    if (cam_ != nullptr) {
        cam_->keep_on = keep_on;
        cam_->keep_on_context = context;
    }
}

io::kern_return_t LyxGevUserClient::externalMethod(uint32_t selector, const void* in, size_t in_size, void* out,
    size_t* out_size, bool has_arguments, lyx::UniqueFd* passed)
{
    // The grab waits for a frame: it alone runs beside the other calls, so a stop can end it.
    std::unique_lock guard(calls_, std::defer_lock);
    const CamLogScope working_for(cam_);
    if (selector != kGrab) {
        guard.lock();
        // Set and cleared only under the lock. The grab leaves it alone, because it runs beside
        // other calls and would otherwise clear a descriptor that a start-grab is about to use.
        passed_ = passed;
    }
    int result = 0;
    switch (selector) {
// Expands to one case per row of the selector table, so a new selector needs only a row and a
// handler. A call without arguments is refused before its handler runs, even for handlers that
// ignore their input.
#define GEVFILTER_X(name, code, handler)                                                                               \
    case code:                                                                                                         \
        if (!has_arguments) {                                                                                          \
            return io::kIOReturnBadArgument;                                                                           \
        }                                                                                                              \
        result = handler(in, in_size, out, out_size);                                                                  \
        break;
        GEVFILTER_SELECTORS(GEVFILTER_X)
#undef GEVFILTER_X
    default:
        return io::kIOReturnUnsupported;
    }
    if (selector != kGrab) {
        passed_ = nullptr;
    }
    // Only these outcomes reach the client as distinct codes; any other non-zero result, a full
    // budget or a wrong transaction state among them, becomes the general error.
    switch (result) {
    case 0:
        return io::kIOReturnSuccess;
    case kBusy:
        return io::kIOReturnBusy;
    case kTaken:
        return io::kIOReturnExclusiveAccess;
    case kNotOwner:
        return io::kIOReturnNotPermitted;
    default:
        return io::kIOReturnError;
    }
}

int LyxGevUserClient::biz_ioctl_get_ver(const void*, size_t, void* out, size_t* out_size)
{
    return write_out<uint16_t>(out, out_size, gev::kFilterInterfaceVersion);
}

// Checks the address first, then the port, and touches the engine's parameters only once both have
// passed. It relies on passed_, which externalMethod sets for the length of the call.
int LyxGevUserClient::biz_ioctl_start_grab(const void* in, size_t in_size, void*, size_t*)
{
    _grab_param_ p;
    if (cam_ == nullptr || !read_in(in, in_size, p) || cam_->grabbing) {
        return kFailed;
    }
    // Streams for addresses this host lacks are other hosts' business (a switch floods them to every port).
    if (zub_is_host_address(p.hostIp) != 0) {
        // The address arrives in network byte order; it is swapped so that the shifts print its
        // parts in the usual order.
        const uint32_t ip = zub_ntohl(p.hostIp);
        cam_log(cam_, "[3]gevfilter : <%d> start grab error: host address %u.%u.%u.%u is not this host's.\n", cam_->id,
            ip >> 24, (ip >> 16) & 0xFF, (ip >> 8) & 0xFF, ip & 0xFF);
        return kNotOwner;
    }
    // A grab receives the packets of one host port: the client proves the port is its own by handing over the
    // socket bound to it, which we keep while the grab runs.
    if (passed_ == nullptr || !*passed_ || p.hostPort > 0xFFFF
        || zub_socket_owns_port(passed_->get(), p.hostIp, static_cast<uint16_t>(p.hostPort)) != 0) {
        cam_log(cam_, "[3]gevfilter : <%d> start grab error: host port %u is not the client's.\n", cam_->id,
            zub_ntohs(static_cast<uint16_t>(p.hostPort)));
        return kNotOwner;
    }
    cam_set_param(cam_, p);
    const int started = cam_start(cam_);
    // The socket changes hands only after a successful start; after a failure it remains with the
    // caller.
    if (started == 0) {
        stream_socket_ = std::move(*passed_);
    }
    return started;
}

int LyxGevUserClient::biz_ioctl_stop_grab(const void*, size_t, void*, size_t*)
{
    // The socket is let go after cam_stop, whatever that returns, so the port stays held until the
    // engine has been told to stop.
    const int stopped = cam_stop(cam_);
    stream_socket_.reset();
    return stopped;
}

int LyxGevUserClient::biz_ioctl_queue_buf(const void* in, size_t in_size, void*, size_t*)
{
    uint64_t handle = 0;
    return read_in(in, in_size, handle) ? cam_client_queue_buf(cam_, handle) : -1;
}

int LyxGevUserClient::biz_ioctl_clear_filled_queue(const void* in, size_t in_size, void*, size_t*)
{
    uint32_t mode = 0;
    return read_in(in, in_size, mode) ? cam_filled_queue_clean(cam_, mode) : -1;
}

int LyxGevUserClient::biz_ioctl_get_grab_timeout(const void*, size_t, void* out, size_t* out_size)
{
    uint32_t ms = 0;
    cam_get_grab_timeout(cam_, &ms);
    return write_out(out, out_size, ms);
}

int LyxGevUserClient::biz_ioctl_set_grab_timeout(const void* in, size_t in_size, void*, size_t*)
{
    uint32_t ms = 0;
    return read_in(in, in_size, ms) ? cam_set_grab_timeout(cam_, ms) : -1;
}

int LyxGevUserClient::biz_ioctl_grab(const void*, size_t, void* out, size_t* out_size)
{
    const int64_t limit = grab_wait_limit_.exchange(-1); // for this grab only, whatever becomes of it
    // The room is checked before a frame is read, so a frame is not fetched for a caller who could
    // not be told its address.
    if (out == nullptr || out_size == nullptr || *out_size < 8) {
        return kFailed;
    }
    uint64_t address = 0;
    // A limit of 250 waits at most 250 ms here; the default of -1 becomes UINT32_MAX, which leaves
    // the grab time-out as the bound.
    const _buf_* b = cam_read_within(cam_, limit >= 0 ? static_cast<uint32_t>(limit) : UINT32_MAX, &address);
    return b != nullptr ? write_out<uint64_t>(out, out_size, address) : -1;
}

int LyxGevUserClient::biz_ioctl_test_packet_resend(const void*, size_t, void*, size_t*)
{
    return 0;
}

int LyxGevUserClient::biz_ioctl_set_log_level(const void* in, size_t in_size, void*, size_t*)
{
    uint32_t level = 0;
    if (!read_in(in, in_size, level)) {
        return kFailed;
    }
    // Only root and the service's own user set the service's level; any other client sets that of its own lines.
    if (limits_.privileged) {
        return zub_set_print_level(level);
    }
    if (cam_ == nullptr || level < 1 || level > 7) {
        return kFailed;
    }
    cam_->log_level = level;
    return 0;
}

// Opens an allocation or a release, and only from SHMM_IDLE, so a client has one transaction at a
// time. It takes no lock itself; calls that come by selector already hold calls_. A refused
// request leaves the state idle and the charges as they were.
int LyxGevUserClient::ioctlShmStart(const void* in, size_t size)
{
    gev::ShmRequest r;
    if (!read_in(in, size, r)) {
        return kFailed;
    }
    if (state_ != SHMM_IDLE) {
        return kShmWrongState;
    }
    if (r.type == gev::kShmAllocate) {
        const uint64_t page = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
        if (r.value == 0 || r.value > limits_.max_bytes || cam_ == nullptr) {
            return kFailed;
        }
        // Rounds up to whole pages: with 4096-byte pages, 4097 becomes (4097 + 4095) / 4096 * 4096
        // = 8192. The rounded size is what gets charged and mapped, and it must fit the 32 bits of
        // size_.
        const uint64_t rounded = (r.value + page - 1) / page * page;
        // Each client holds a bounded number of buffers and bytes, and all clients together a bounded total.
        if (rounded > 0xFFFFFFFFu || cam_->buffer_count >= limits_.max_buffers
            || cam_->buffer_bytes + rounded > limits_.max_bytes) {
            cam_log(cam_, "[3]gevfilter : <%d> buffer refused: the client's limit of %llu bytes in %u buffers.\n",
                cam_->id, static_cast<unsigned long long>(limits_.max_bytes), limits_.max_buffers);
            return kNoRoom;
        }
        if (limits_.total != nullptr && !limits_.total->take(rounded, limits_.user, limits_.privileged)) {
            using ull = unsigned long long;
            cam_log(cam_,
                "[3]gevfilter : <%d> buffer refused: all clients hold %llu of %llu bytes, user %u %llu of %llu "
                "(%llu kept for root).\n",
                cam_->id, static_cast<ull>(limits_.total->used()), static_cast<ull>(limits_.total->limit()),
                static_cast<unsigned>(limits_.user), static_cast<ull>(limits_.total->used_by(limits_.user)),
                static_cast<ull>(limits_.privileged ? limits_.total->limit() : limits_.total->per_user()),
                static_cast<ull>(limits_.privileged ? 0 : limits_.total->reserve()));
            return kNoRoom;
        }
        // Recorded right after the take, because give_back returns no more than held_ and the
        // failure paths below depend on it.
        held_ += rounded;
        // A member's buffers keep descriptors of the service's: bounded per user, with a share kept for root.
        if (limits_.descriptors != nullptr && !limits_.descriptors->take(1, limits_.user, limits_.privileged)) {
            give_back(rounded, 0);
            cam_log(cam_, "[3]gevfilter : <%d> buffer refused: user %u holds %llu of the service's descriptors.\n",
                cam_->id, static_cast<unsigned>(limits_.user),
                static_cast<unsigned long long>(limits_.descriptors->used_by(limits_.user)));
            return kNoRoom;
        }
        // Counted before the memory is created, so the failure path can return one descriptor
        // along with the bytes.
        ++held_fds_;
        _zub_iobmd_* md = zub_iobmd_create(rounded);
        if (md == nullptr) {
            give_back(rounded, 1);
            return kNoRoom;
        }
        size_ = static_cast<uint32_t>(rounded);
        m_iobmd = md;
        state_ = SHMM_ALLOCATED;
        return 0;
    }
    if (r.type == gev::kShmRelease) {
        // A release begins with the descriptor's handle, while ioctlShmEnd looks up the buffer's
        // handle. The pointer is only borrowed, and no charge is returned until the buffer is
        // really gone.
        _buf_* b = cam_ ? cam_find_descriptor(cam_, r.value) : nullptr;
        if (b == nullptr) {
            return kFailed;
        }
        m_iobmd = b->descriptor;
        state_ = SHMM_RELEASING;
        return 0;
    }
    return kFailed;
}

// Each of the three accepted states moves on to its successor, so a second request in the same
// step is refused. That move is also what lets ioctlShmEnd proceed, as it accepts only the states
// reached here.
io::kern_return_t LyxGevUserClient::clientMemoryForType(uint32_t type, _zub_iobmd_** memory)
{
    std::lock_guard guard(calls_);
    if (type != 0 || m_iobmd == nullptr || memory == nullptr) {
        return io::kIOReturnBadArgument;
    }
    switch (state_) {
    case SHMM_ALLOCATED:
        state_ = SHMM_MAPPED;
        break;
    case SHMM_MAPPING_BIZ_FAILED:
        state_ = SHMM_MAPPING_BIZ_FAILED_UNMAPPED;
        break;
    case SHMM_RELEASING:
        state_ = SHMM_RELEASING_UNMAPPED;
        break;
    default:
        return io::kIOReturnBadArgument;
    }
    // The caller gets a reference of its own, so its release cannot free memory that the
    // transaction or a buffer still uses.
    zub_iobmd_retain(m_iobmd);
    *memory = m_iobmd;
    return io::kIOReturnSuccess;
}

// Finishes the step that clientMemoryForType prepared. A request of the wrong type leaves the
// state unchanged, so the client can send the right one.
int LyxGevUserClient::ioctlShmEnd(const void* in, size_t size)
{
    gev::ShmRequest r;
    if (!read_in(in, size, r)) {
        return kFailed;
    }
    switch (state_) {
    case SHMM_MAPPED:
        if (r.type != gev::kShmAllocate) {
            return kFailed;
        }
        if (biz_new_buf(cam_, r.value, zub_iobmd_address(m_iobmd), size_, m_iobmd) != 0) {
            // The memory stays owned and charged after this failure. The client has to call
            // clientMemoryForType and then ioctlShmEnd once more, which drops the memory and
            // returns the charge.
            state_ = SHMM_MAPPING_BIZ_FAILED;
            return kFailed;
        }
        m_iobmd = nullptr; // the buffer owns it now
        size_ = 0;
        state_ = SHMM_IDLE;
        return 0;
    case SHMM_MAPPING_BIZ_FAILED_UNMAPPED:
        zub_print("[1]gevfilter : SHMM_MAPPING_BIZ_FAILED_UNMAPPED:%d\n", zub_iobmd_retain_count(m_iobmd));
        zub_release_iobmd(m_iobmd);
        m_iobmd = nullptr;
        give_back(size_, 1);
        size_ = 0;
        state_ = SHMM_IDLE;
        return 0;
    case SHMM_RELEASING_UNMAPPED: {
        if (r.type != gev::kShmRelease) {
            return kFailed;
        }
        // The transaction ends before the buffer is looked up, so an unknown handle or a busy
        // camera leaves the client idle; another try starts again with ioctlShmStart.
        m_iobmd = nullptr;
        state_ = SHMM_IDLE;
        _buf_* b = cam_ ? cam_find_buf(cam_, r.value) : nullptr;
        if (b == nullptr) {
            return kFailed;
        }
        // The engine writes into this buffer while the camera grabs: it stays, and the client learns so.
        if (cam_->grabbing) {
            return kBusy;
        }
        // Read before the release, since b must not be used afterwards. The charge is returned
        // only if the release succeeds.
        const uint64_t bytes = b->mapped_size;
        const int released = cam_release_buf(cam_, b);
        if (released == 0) {
            give_back(bytes, 1);
        }
        return released;
    }
    default:
        return kShmWrongState;
    }
}

// The selector table needs handlers with four parameters; this and the next overload drop the
// output pair, which the transaction does not use.
int LyxGevUserClient::ioctlShmStart(const void* in, size_t in_size, void*, size_t*)
{
    return ioctlShmStart(in, in_size);
}
int LyxGevUserClient::ioctlShmEnd(const void* in, size_t in_size, void*, size_t*)
{
    return ioctlShmEnd(in, in_size);
}

} // namespace gevfilter
