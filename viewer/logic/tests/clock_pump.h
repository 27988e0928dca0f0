// Moves a manual clock on whenever a thread sleeps on it, for tests of behaviour rather than of timing.
#pragma once

#include <chrono>
#include <lyx/clock.h>
#include <stop_token>
#include <thread>

namespace viewerlogic::testing {

class ClockPump {
public:
    ClockPump(lyx::ManualClock& clock, std::chrono::milliseconds step)
        : m_thread([&clock, step](std::stop_token stop) {
            while (!stop.stop_requested()) {
                if (clock.sleepers() > 0) {
                    clock.advance(step);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        })
    {
    }

private:
    std::jthread m_thread;
};

} // namespace viewerlogic::testing
