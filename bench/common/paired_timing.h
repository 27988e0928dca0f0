// Our path and its reference timed in turn, call by call, both warm: each side's median and their ratio.
#pragma once

#include "median.h"

#include <chrono>
#include <cstdio>
#include <vector>

namespace bench {

// Median milliseconds of one call of each side.
struct PairedTimes {
    double ours = 0;
    double reference = 0;
    double ratio() const { return reference > 0 ? ours / reference : 0; }
};

// Every round calls both sides once, the first of them alternating, so that neither side always finds
// the caches the other left; the first `warm` rounds are not counted. prepare() runs untimed before
// each call of either side (fresh input for work done in place).
template <class Ours, class Reference, class Prepare>
PairedTimes time_paired(int rounds, Ours&& ours, Reference&& reference, Prepare&& prepare, int warm = 2)
{
    using Clock = std::chrono::steady_clock;
    std::vector<double> a, b;
    const auto once = [&](auto& work, std::vector<double>& into, bool counted) {
        prepare();
        const auto t0 = Clock::now();
        work();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        if (counted)
            into.push_back(ms);
    };
    for (int i = 0; i < warm + rounds; ++i) {
        const bool counted = i >= warm;
        if (i % 2 == 0) {
            once(ours, a, counted);
            once(reference, b, counted);
        } else {
            once(reference, b, counted);
            once(ours, a, counted);
        }
    }
    return { median(a), median(b) };
}

template <class Ours, class Reference> PairedTimes time_paired(int rounds, Ours&& ours, Reference&& reference)
{
    return time_paired(rounds, ours, reference, [] {});
}

// One line: what was timed, both medians, the ratio ours / reference, and the goal with its verdict.
// limit: the largest ratio the goal allows, or 0 where no goal was named.
inline void print_paired(const char* what, const PairedTimes& t, double limit)
{
    std::printf("%s: %.3f ms / %.3f ms = %.2f", what, t.ours, t.reference, t.ratio());
    if (limit > 0)
        std::printf(" (goal at most %.2f: %s)\n", limit, t.ratio() <= limit ? "met" : "MISSED");
    else
        std::printf(" (no goal named)\n");
}

} // namespace bench
