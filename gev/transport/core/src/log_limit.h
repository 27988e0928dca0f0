// CLogLimit: at most a burst of lines per period; the lines held back are told once as a count.
#pragma once

#include <cstdint>

namespace gev {

class CLogLimit {
public:
    CLogLimit(unsigned burst, uint64_t period_us)
        : burst_(burst)
        , period_us_(period_us)
    {
    }

    // Whether one more line may go out at `now` (microseconds). `held` gets the lines held back in the
    // period that just ended, for a count line before this one; 0 when there is nothing to tell.
    bool Allow(uint64_t now, unsigned& held)
    {
        held = 0;
        if (now < start_ || now - start_ >= period_us_) {
            held = held_;
            start_ = now;
            written_ = 0;
            held_ = 0;
        }
        if (written_ < burst_) {
            ++written_;
            return true;
        }
        ++held_;
        return false;
    }

    // The lines held back once their period is over (0 before, or with none), for a quiet moment's count line.
    unsigned TakeHeld(uint64_t now)
    {
        if (held_ == 0 || (now >= start_ && now - start_ < period_us_)) {
            return 0;
        }
        const unsigned held = held_;
        held_ = 0;
        return held;
    }

private:
    unsigned burst_;
    uint64_t period_us_;
    uint64_t start_ = 0;
    unsigned written_ = 0;
    unsigned held_ = 0;
};

} // namespace gev
