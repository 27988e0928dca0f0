// The support layer's module-wide state shared by its source files.
#pragma once

#include "lyx/zub.h"

#include <atomic>
#include <functional>
#include <lyx/unique_fd.h>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace zub {

struct Env {
    bool ready = false;
    lyx::UniqueFd epoll, wake, sender;
    std::thread thread;
    std::atomic<bool> stop { false };
    // Held while a handler runs, so removing a source waits for it.
    std::mutex dispatch;
    std::map<uint64_t, std::function<void()>> sources;
    uint64_t next_source = 1;
    _zub_list_head_ filters { &filters, &filters };
    zub_packet_fn on_packet = nullptr;
    zub_timer_fn on_timer = nullptr;
    zub_turn_fn on_turn_end = nullptr;
    zub_hook_options hook;
    // The network namespace of the thread that made the environment (device and inode).
    uint64_t netns_dev = 0, netns_ino = 0;
    // Routing socket of that namespace for address dumps; one dump at a time.
    lyx::UniqueFd route;
    std::mutex route_mutex;
    uint32_t route_sequence = 0;

    void run();
    // 0 when the descriptor cannot be watched.
    uint64_t add_source(int fd, std::function<void()> handler);
    void remove_source(int fd, uint64_t id);
};

Env& env();

// The engine thread's priority; another thread holding one of the layer's locks runs at it meanwhile, as a kernel
// holding a spin lock is not preempted: the engine never waits long for a client's thread that was put aside.
constexpr int kEngineNice = -10;
void mark_engine_thread();

struct HostAddress {
    int ifindex;
    uint32_t ip; // network order
};
// A routing socket; with `groups`, one that hears of those changes and never blocks.
lyx::UniqueFd open_route_socket(uint32_t groups);
// Every IPv4 address of every interface of the watched namespace; false when the kernel did not answer.
bool read_host_addresses(std::vector<HostAddress>* out);

} // namespace zub
