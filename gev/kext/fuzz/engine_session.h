// The frame engine of one fuzz input: started on a hand-driven clock, its requests and log lines dropped.
#pragma once

#include "engine.h"

#include <chrono>
#include <lyx/clock.h>

namespace gevfilter::fuzz {

class EngineSession {
public:
    EngineSession()
    {
        zub_set_clock(&clock);
        zub_set_send_hook([](const _zub_udp_pack_*) { return 0; });
        zub_set_log_sink([](const char*) {});
        ready = biz_init_core() == 0;
    }
    ~EngineSession()
    {
        if (ready) {
            biz_exit_core();
        }
        zub_set_log_sink(nullptr);
        zub_set_send_hook(nullptr);
        zub_set_clock(nullptr);
    }
    EngineSession(const EngineSession&) = delete;
    EngineSession& operator=(const EngineSession&) = delete;

    lyx::ManualClock clock { lyx::Clock::time_point {} + std::chrono::seconds(1000) };
    bool ready = false;
};

} // namespace gevfilter::fuzz
