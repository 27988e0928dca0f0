// RetryBackoff: the pause of a grab loop after a failure that returned at once, growing while failures go on.
#pragma once

#include <algorithm>
#include <chrono>
#include <lyx/clock.h>
#include <stop_token>

namespace LYXSDK {

class RetryBackoff {
public:
    static constexpr std::chrono::milliseconds kFirst { 10 };
    static constexpr std::chrono::milliseconds kLongest { 200 };

    explicit RetryBackoff(lyx::Clock& clock)
        : m_clock(clock)
    {
    }

    void Succeeded() { m_next = kFirst; }
    // Waits before the next try, or until a stop is requested; false when stopped.
    bool Failed(std::stop_token stop)
    {
        const auto pause = m_next;
        m_next = std::min(m_next * 2, kLongest);
        return m_clock.sleep_for(pause, stop);
    }

private:
    lyx::Clock& m_clock;
    std::chrono::milliseconds m_next = kFirst;
};

} // namespace LYXSDK
