// Row bands of a whole-frame kernel spread over the threads the process may use.
#pragma once

#include <algorithm>
#include <cstddef>
#if defined(__SANITIZE_THREAD__)
#include <atomic>
#include <thread>
#include <vector>
#else
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#endif

namespace lyx::imgtool {

// Below this many items a band, waking threads costs more than it saves.
constexpr std::size_t kBandItems = 1 << 16;

#if !defined(__SANITIZE_THREAD__)
// Items a TBB band takes at the least: about four bands a thread, so that a thread another process holds up delays a
// small part of the frame.
inline std::size_t band_grain(std::size_t n, std::size_t min_band, std::size_t threads)
{
    return std::max(min_band, n / (4 * threads));
}
#endif

// The threads for_each_band(n, min_band, ...) spreads its bands over, called from the same task arena (1: the caller
// alone runs the whole).
inline std::size_t band_threads(std::size_t n, std::size_t min_band)
{
    min_band = std::max<std::size_t>(min_band, 1);
    if (n < 2 * min_band)
        return 1;
#if defined(__SANITIZE_THREAD__)
    return std::min<std::size_t>(n / min_band, std::max(1u, std::thread::hardware_concurrency()));
#else
    const auto threads = static_cast<std::size_t>(std::max(1, tbb::this_task_arena::max_concurrency()));
    return std::min(threads, n / band_grain(n, min_band, threads));
#endif
}

// body(begin, end) over [0, n) in bands of at least `min_band` items (one band for small inputs), on the threads of
// the calling task arena (TBB's default follows the process's CPU affinity). Each band writes only its own rows.
template <class F> void for_each_band(std::size_t n, std::size_t min_band, const F& body)
{
    min_band = std::max<std::size_t>(min_band, 1);
    if (n < 2 * min_band) {
        if (n > 0)
            body(std::size_t { 0 }, n);
        return;
    }
#if defined(__SANITIZE_THREAD__)
    // Debian's TBB is not built for the thread sanitizer, which would then see every hand-over as a race: threads of
    // our own, started and joined here, stand in for its workers.
    const std::size_t bands
        = std::min<std::size_t>(n / min_band, 4 * std::max(1u, std::thread::hardware_concurrency()));
    const std::size_t size = (n + bands - 1) / bands;
    std::atomic<std::size_t> next { 0 };
    const auto take = [&] {
        for (std::size_t b = next++; b < bands; b = next++)
            body(std::min(n, b * size), std::min(n, (b + 1) * size));
    };
    std::vector<std::thread> helpers;
    for (unsigned i = 1; i < std::min<std::size_t>(bands, std::max(1u, std::thread::hardware_concurrency())); ++i)
        helpers.emplace_back(take);
    take();
    for (std::thread& t : helpers)
        t.join();
#else
    const auto threads = static_cast<std::size_t>(std::max(1, tbb::this_task_arena::max_concurrency()));
    if (threads == 1) {
        body(std::size_t { 0 }, n);
        return;
    }
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, n, band_grain(n, min_band, threads)),
        [&](const tbb::blocked_range<std::size_t>& r) { body(r.begin(), r.end()); });
#endif
}

} // namespace lyx::imgtool
