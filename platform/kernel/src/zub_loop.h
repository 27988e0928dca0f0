// The support layer's module-wide state shared by its source files.
#pragma once

#include "lyx/zub.h"

#include <atomic>
#include <functional>
#include <lyx/unique_fd.h>
#include <map>
#include <mutex>
#include <thread>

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
    zub_hook_options hook;
    // The network namespace of the thread that made the environment (device and inode).
    uint64_t netns_dev = 0, netns_ino = 0;

    void run();
    // 0 when the descriptor cannot be watched.
    uint64_t add_source(int fd, std::function<void()> handler);
    void remove_source(int fd, uint64_t id);
};

Env& env();

} // namespace zub
