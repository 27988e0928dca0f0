// The module-wide state: the engine thread (epoll over packet rings and the timer), the clock, the UDP sender.
#include "zub_loop.h"

#include <atomic>
#include <cerrno>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>

namespace zub {

Env& env()
{
    static Env e;
    return e;
}

void Env::run()
{
    epoll_event events[32];
    while (!stop) {
        const int n = ::epoll_wait(epoll.get(), events, 32, -1);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        std::lock_guard guard(dispatch);
        for (int i = 0; i < n; ++i) {
            // epoll_event is packed: its data is copied out rather than bound, misaligned, to find's key.
            const uint64_t key = events[i].data.u64;
            auto it = sources.find(key);
            if (it != sources.end()) {
                it->second();
            }
        }
    }
}

uint64_t Env::add_source(int fd, std::function<void()> handler)
{
    std::lock_guard guard(dispatch);
    const uint64_t id = next_source++;
    sources[id] = std::move(handler);
    epoll_event ev {};
    ev.events = EPOLLIN;
    ev.data.u64 = id;
    if (::epoll_ctl(epoll.get(), EPOLL_CTL_ADD, fd, &ev) != 0) {
        sources.erase(id);
        return 0;
    }
    return id;
}

void Env::remove_source(int fd, uint64_t id)
{
    ::epoll_ctl(epoll.get(), EPOLL_CTL_DEL, fd, nullptr);
    std::lock_guard guard(dispatch); // waits for a handler that is running now
    sources.erase(id);
}

} // namespace zub

namespace {
std::atomic<lyx::Clock*> g_clock { nullptr };
}

void zub_set_clock(lyx::Clock* clock)
{
    g_clock = clock;
}

uint64_t zub_get_tick()
{
    lyx::Clock& clock = g_clock.load() ? *g_clock.load() : lyx::Clock::steady();
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(clock.now().time_since_epoch()).count());
}

void zub_set_upcalls(zub_packet_fn packet, zub_timer_fn timer)
{
    zub::env().on_packet = packet;
    zub::env().on_timer = timer;
}

void zub_set_turn_upcall(zub_turn_fn turn_end)
{
    zub::env().on_turn_end = turn_end;
}

bool zub_env_ready()
{
    return zub::env().ready;
}

int zub_init_env()
{
    zub::Env& e = zub::env();
    if (e.ready) {
        return -1;
    }
    e.epoll.reset(::epoll_create1(EPOLL_CLOEXEC));
    e.wake.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    e.sender.reset(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_UDP));
    e.route = zub::open_route_socket(0);
    if (!e.epoll || !e.wake || !e.sender || !e.route) {
        return -1;
    }
    struct stat ns { };
    if (::stat("/proc/thread-self/ns/net", &ns) != 0) {
        return -1;
    }
    e.netns_dev = ns.st_dev;
    e.netns_ino = ns.st_ino;
    e.stop = false;
    e.add_source(e.wake.get(), [] {});
    e.thread = std::thread([&e] {
        ::pthread_setname_np(::pthread_self(), "gevfilter-eng");
        zub::mark_engine_thread();
        // The engine drains the capture rings as a kernel drains its queues: ordinary jobs on a busy machine must
        // not starve it into dropping packets. Without the right to raise it, it runs as it is.
        [[maybe_unused]] const int raised
            = ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), zub::kEngineNice);
        e.run();
    });
    zub_list_init(&e.filters);
    e.ready = true;
    return 0;
}

int zub_cleanup_env()
{
    zub::Env& e = zub::env();
    if (!e.ready) {
        return -1;
    }
    e.stop = true;
    const uint64_t one = 1;
    [[maybe_unused]] const auto n = ::write(e.wake.get(), &one, sizeof one);
    e.thread.join();
    e.sources.clear();
    e.epoll.reset();
    e.wake.reset();
    e.sender.reset();
    {
        std::lock_guard guard(e.route_mutex);
        e.route.reset();
    }
    e.ready = false;
    return 0;
}
