// Intrusive lists, locks, byte FIFOs, the wait object and byte order.
#include "zub_loop.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The layer's locks are held for one packet, one queue step or one wake-up, microseconds at most, by threads on
// other CPUs. A waiter that tries again for about that long most often takes the lock without sleeping, which would
// cost it a thread switch and the holder a wake-up call on its release (system calls, dear on a virtual machine).
// The engine takes a context's lock again a fraction of a microsecond after letting go of it, between two packets:
// the tries come close enough together to see that gap, which a growing back-off misses.
constexpr int kLockTries = 256;

void cpu_relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

void lock_spinning(std::mutex& m)
{
    for (int i = 0; i < kLockTries; ++i) {
        if (m.try_lock()) {
            return;
        }
        cpu_relax();
    }
    m.lock();
}

} // namespace

struct control {
    uint8_t* data;
    uint32_t size; // capacity + 1
    uint32_t read;
    uint32_t write;
};

struct wait_record {
    std::mutex mutex;
    std::condition_variable woken;
    uint32_t signalled = 0;
    int event = -1;
};

void zub_list_init(_zub_list_head_* head)
{
    if (head) {
        head->next = head->prev = head;
    }
}

namespace {
void link_between(_zub_list_head_* entry, _zub_list_head_* prev, _zub_list_head_* next)
{
    next->prev = entry;
    entry->next = next;
    entry->prev = prev;
    prev->next = entry;
}
} // namespace

void zub_list_add(_zub_list_head_* entry, _zub_list_head_* head)
{
    if (entry && head) {
        link_between(entry, head, head->next);
    }
}

void zub_list_add_tail(_zub_list_head_* entry, _zub_list_head_* head)
{
    if (entry && head) {
        link_between(entry, head->prev, head);
    }
}

void zub_list_del(_zub_list_head_* entry)
{
    if (entry) {
        entry->prev->next = entry->next;
        entry->next->prev = entry->prev;
        zub_list_init(entry);
    }
}

bool zub_list_empty(const _zub_list_head_* head)
{
    return head == nullptr || head->next == head;
}

int zub_spin_lock_init(_zub_spin_lock_* lock)
{
    if (lock == nullptr) {
        return -1;
    }
    if (!zub_env_ready()) {
        return lock->lock != nullptr ? 0 : -1;
    }
    if (lock->lock == nullptr) {
        lock->lock = new (std::nothrow) std::mutex;
    }
    return lock->lock != nullptr ? 0 : -1;
}

int zub_spin_lock_release(_zub_spin_lock_* lock)
{
    if (lock == nullptr || lock->lock == nullptr) {
        return -1;
    }
    delete static_cast<std::mutex*>(lock->lock);
    lock->lock = nullptr;
    return 0;
}

namespace {

thread_local bool t_engine = false;
thread_local int t_locks_held = 0;
thread_local bool t_nice_known = false, t_raised = false, t_keep_raised = false;
thread_local int t_nice = 0; // the thread's own priority, read at its first lock
thread_local id_t t_self = 0;

id_t self_id()
{
    if (t_self == 0) {
        t_self = static_cast<id_t>(::gettid());
    }
    return t_self;
}

// Before the first lock a thread takes: it runs at the engine's priority until it lets go of the last (or, kept,
// until it says so).
void raise_for_locks()
{
    if (t_engine || t_locks_held++ != 0 || t_raised) {
        return;
    }
    if (!t_nice_known) {
        errno = 0;
        t_nice = ::getpriority(PRIO_PROCESS, self_id());
        t_nice_known = errno == 0;
    }
    t_raised
        = t_nice_known && t_nice > zub::kEngineNice && ::setpriority(PRIO_PROCESS, self_id(), zub::kEngineNice) == 0;
}

void restore_priority()
{
    if (t_raised && t_locks_held == 0) {
        ::setpriority(PRIO_PROCESS, self_id(), t_nice);
        t_raised = false;
    }
}

void lower_after_locks()
{
    if (t_engine || --t_locks_held != 0 || t_keep_raised) {
        return;
    }
    restore_priority();
}

} // namespace

void zub::mark_engine_thread()
{
    t_engine = true;
}

void zub_keep_lock_priority(bool keep)
{
    t_keep_raised = keep;
    if (!keep) {
        restore_priority();
    }
}

void zub_drop_lock_priority()
{
    restore_priority();
}

int zub_spin_lock_irqsave_enter(_zub_spin_lock_* lock, unsigned long*)
{
    if (lock == nullptr || lock->lock == nullptr) {
        return -1;
    }
    raise_for_locks();
    lock_spinning(*static_cast<std::mutex*>(lock->lock));
    return 0;
}

int zub_spin_lock_irqrestore_leave(_zub_spin_lock_* lock, unsigned long*)
{
    if (lock == nullptr || lock->lock == nullptr) {
        return -1;
    }
    static_cast<std::mutex*>(lock->lock)->unlock();
    lower_after_locks();
    return 0;
}

int zub_fifo_init(_zub_fifo_* fifo, uint32_t capacity)
{
    if (fifo == nullptr || capacity == 0 || capacity == UINT32_MAX) {
        return -1;
    }
    auto* c = static_cast<control*>(zub_new(sizeof(control)));
    if (c == nullptr) {
        return -1;
    }
    // Not zeroed: nothing is read before it is written, and pages never used are never touched (a context's two
    // queues are half a megabyte, made for every connection).
    c->data = static_cast<uint8_t*>(std::malloc(capacity + 1u));
    if (c->data == nullptr) {
        zub_del(c, sizeof(control));
        return -1;
    }
    c->size = capacity + 1u;
    fifo->ctl = c;
    return 0;
}

int zub_fifo_release(_zub_fifo_* fifo)
{
    if (fifo == nullptr || fifo->ctl == nullptr) {
        return -1;
    }
    std::free(fifo->ctl->data);
    zub_del(fifo->ctl, sizeof(control));
    fifo->ctl = nullptr;
    return 0;
}

uint32_t zub_fifo_len(const _zub_fifo_* fifo)
{
    if (fifo == nullptr || fifo->ctl == nullptr) {
        return 0;
    }
    const control* c = fifo->ctl;
    return c->write >= c->read ? c->write - c->read : c->size + c->write - c->read;
}

uint32_t zub_fifo_avail(const _zub_fifo_* fifo)
{
    if (fifo == nullptr || fifo->ctl == nullptr) {
        return 0;
    }
    return fifo->ctl->size - 1u - zub_fifo_len(fifo);
}

int zub_fifo_in(_zub_fifo_* fifo, const void* data, uint32_t count)
{
    if (fifo == nullptr || fifo->ctl == nullptr || data == nullptr || count == 0 || zub_fifo_avail(fifo) < count) {
        return -1;
    }
    control* c = fifo->ctl;
    const uint32_t first = std::min(count, c->size - c->write);
    std::memcpy(c->data + c->write, data, first);
    std::memcpy(c->data, static_cast<const uint8_t*>(data) + first, count - first);
    c->write = (c->write + count) % c->size;
    return 0;
}

int zub_fifo_out(_zub_fifo_* fifo, void* data, uint32_t count)
{
    if (fifo == nullptr || fifo->ctl == nullptr || data == nullptr || count == 0 || zub_fifo_len(fifo) < count) {
        return -1;
    }
    control* c = fifo->ctl;
    const uint32_t first = std::min(count, c->size - c->read);
    std::memcpy(data, c->data + c->read, first);
    std::memcpy(static_cast<uint8_t*>(data) + first, c->data, count - first);
    c->read = (c->read + count) % c->size;
    return 0;
}

int zub_fifo_reset(_zub_fifo_* fifo)
{
    if (fifo == nullptr || fifo->ctl == nullptr) {
        return -1;
    }
    fifo->ctl->read = fifo->ctl->write;
    return 0;
}

int zub_wait_init(_zub_wait_* w)
{
    if (w == nullptr) {
        return -1;
    }
    w->rec = nullptr;
    if (!zub_env_ready()) {
        return 0;
    }
    w->rec = new (std::nothrow) wait_record;
    return w->rec ? 0 : -1;
}

int zub_wait_release(_zub_wait_* w)
{
    if (w == nullptr || w->rec == nullptr) {
        return -1;
    }
    delete w->rec;
    w->rec = nullptr;
    return 0;
}

int zub_wait_reset(_zub_wait_* w)
{
    if (w == nullptr || w->rec == nullptr) {
        return -1;
    }
    lock_spinning(w->rec->mutex);
    std::lock_guard guard(w->rec->mutex, std::adopt_lock);
    w->rec->signalled = 0;
    return 0;
}

int zub_wait_wake_up(_zub_wait_* w)
{
    if (w == nullptr || w->rec == nullptr) {
        return -1;
    }
    {
        lock_spinning(w->rec->mutex);
        std::lock_guard guard(w->rec->mutex, std::adopt_lock);
        w->rec->signalled = 1;
        if (w->rec->event >= 0) {
            // Under the lock: once cleared, the descriptor is never written again and its owner may close it.
            const uint64_t one = 1;
            [[maybe_unused]] const auto n = ::write(w->rec->event, &one, sizeof one);
        }
    }
    w->rec->woken.notify_all();
    return 0;
}

int zub_wait_set_event(_zub_wait_* w, int eventfd)
{
    if (w == nullptr || w->rec == nullptr) {
        return -1;
    }
    lock_spinning(w->rec->mutex);
    std::lock_guard guard(w->rec->mutex, std::adopt_lock);
    w->rec->event = eventfd;
    return 0;
}

int zub_wait_wait(_zub_wait_* w, uint32_t timeout_ms, zub_wait_pred pred, void* context)
{
    if (w == nullptr || w->rec == nullptr || pred == nullptr) {
        return -1;
    }
    // Real time: the wait is the client's own grab time-out, not an engine period.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    lock_spinning(w->rec->mutex);
    std::unique_lock lock(w->rec->mutex, std::adopt_lock);
    while (!pred(context) && std::chrono::steady_clock::now() < deadline) {
        w->rec->woken.wait_until(lock, deadline, [&] { return w->rec->signalled != 0; });
        w->rec->signalled = 0;
    }
    w->rec->signalled = 0;
    return 0;
}

uint32_t zub_ntohl(uint32_t v)
{
    return ntohl(v);
}
uint16_t zub_ntohs(uint16_t v)
{
    return ntohs(v);
}
uint32_t zub_htonl(uint32_t v)
{
    return htonl(v);
}
uint16_t zub_htons(uint16_t v)
{
    return htons(v);
}
