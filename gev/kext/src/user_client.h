// One client connection of the filter service: its camera context, selectors and shared-memory transaction.
#pragma once

#include "engine.h"
#include "memory_budget.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <lyx/iokit.h>
#include <lyx/unique_fd.h>
#include <mutex>

namespace gevfilter {

namespace io = lyx::iokit;

// name, selector, handler
#define GEVFILTER_SELECTORS(X)                                                                                         \
    X(GetVer, 0xC0047A01u, biz_ioctl_get_ver)                                                                          \
    X(StartGrab, 0xC0047A02u, biz_ioctl_start_grab)                                                                    \
    X(StopGrab, 0xC0047A03u, biz_ioctl_stop_grab)                                                                      \
    X(QueueBuf, 0xC0047A04u, biz_ioctl_queue_buf)                                                                      \
    X(ClearFilledQueue, 0xC0047A05u, biz_ioctl_clear_filled_queue)                                                     \
    X(GetGrabTimeout, 0xC0047A07u, biz_ioctl_get_grab_timeout)                                                         \
    X(SetGrabTimeout, 0xC0047A08u, biz_ioctl_set_grab_timeout)                                                         \
    X(Grab, 0xC0047A09u, biz_ioctl_grab)                                                                               \
    X(TestPacketResend, 0xC0047A13u, biz_ioctl_test_packet_resend)                                                     \
    X(SetLogLevel, 0xC0047A14u, biz_ioctl_set_log_level)                                                               \
    X(ShmStart, 0xC0047A29u, ioctlShmStart)                                                                            \
    X(ShmEnd, 0xC0047A2Au, ioctlShmEnd)

enum Selector : uint32_t {
#define GEVFILTER_X(name, code, handler) k##name = code,
    GEVFILTER_SELECTORS(GEVFILTER_X)
#undef GEVFILTER_X
};

enum ShmState : uint32_t {
    SHMM_IDLE = 0,
    SHMM_ALLOCATED = 1,
    SHMM_MAPPED = 2,
    SHMM_MAPPING_BIZ_FAILED = 3,
    SHMM_MAPPING_BIZ_FAILED_UNMAPPED = 4,
    SHMM_RELEASING = 5,
    SHMM_RELEASING_UNMAPPED = 6,
};

// What one client may hold at once; `total` (when set) bounds all clients together and each user of them.
// 2 GiB a client and 6 GiB in all: two 10 GbE cameras with more than a second of frames each, on a 24 GiB machine.
// The service's defaults: one unprivileged user holds at most a third of the total, and unprivileged users together
// leave a third for root's clients.
struct ClientLimits {
    uint32_t max_buffers = 1024;
    uint64_t max_bytes = uint64_t { 2 } << 30;
    MemoryBudget* total = nullptr;
    uid_t user = 0; // the client's user
    // Root or the service's own user: may set the service's log level, and is not bounded per user.
    bool privileged = true;
    // The service's descriptors: each buffer keeps one (its memory file) while it lives.
    MemoryBudget* descriptors = nullptr;
};
constexpr uint64_t kDefaultTotalBytes = uint64_t { 6 } << 30;

class LyxGevUserClient {
public:
    explicit LyxGevUserClient(ClientLimits limits = {});
    ~LyxGevUserClient();
    LyxGevUserClient(const LyxGevUserClient&) = delete;
    LyxGevUserClient& operator=(const LyxGevUserClient&) = delete;

    // `passed`: a descriptor the client handed over with the call (its stream socket with a start-grab).
    io::kern_return_t externalMethod(uint32_t selector, const void* in, size_t in_size, void* out, size_t* out_size,
        bool has_arguments = true, lyx::UniqueFd* passed = nullptr);
    // Asked during long work for this client; false stops it (the client has gone).
    void set_keep_on(bool (*keep_on)(void*), void* context);
    // Hands out the transaction's memory with one more reference (the caller releases it).
    io::kern_return_t clientMemoryForType(uint32_t type, _zub_iobmd_** memory);

    int ioctlShmStart(const void* in, size_t size);
    int ioctlShmEnd(const void* in, size_t size);

    _cam_* context() const { return cam_; }
    // The next grab waits at most `ms`: the rest of a wait that began elsewhere.
    void limit_next_grab_wait(uint32_t ms) { grab_wait_limit_ = ms; }
    uint32_t shm_state() const { return state_; }
    uint32_t shm_size() const { return size_; }

private:
#define GEVFILTER_X(name, code, handler) int handler(const void* in, size_t in_size, void* out, size_t* out_size);
    GEVFILTER_SELECTORS(GEVFILTER_X)
#undef GEVFILTER_X

    _cam_* cam_;
    uint32_t state_ = SHMM_IDLE;
    uint32_t size_ = 0;
    _zub_iobmd_* m_iobmd = nullptr;
    ClientLimits limits_;
    uint64_t held_ = 0; // bytes taken from the total
    uint64_t held_fds_ = 0; // descriptors taken from the service's
    lyx::UniqueFd* passed_ = nullptr; // during a call
    std::atomic<int64_t> grab_wait_limit_ { -1 }; // -1: the grab time-out
    lyx::UniqueFd stream_socket_; // kept while the grab runs, so the port stays the client's
    void give_back(uint64_t bytes, uint64_t fds);
    // Calls other than the grab wait are serialised, so a stop, a queue and a transaction never interleave.
    std::mutex calls_;
};

} // namespace gevfilter
