// The engine's ways of cutting work for TBB: one task per band, an item range in at most one piece per
// worker, or small chunks that TBB balances.
#pragma once

#include <algorithm>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <vector>

namespace rlc {

// Runs body(b) once for every band b in [0, bands) on TBB workers and waits for all of them.
template <typename F> void ForEachBand(int bands, const F& body)
{
    if (bands <= 0)
        return;
    if (bands == 1) {
        body(0);
        return;
    }
    tbb::parallel_for(tbb::blocked_range<int>(0, bands, 1), [&](const tbb::blocked_range<int>& r) {
        for (int b = r.begin(); b != r.end(); ++b)
            body(b);
    });
}

// Runs body(begin, end) over [0, n) with grain (n - 1) / workers + 1, so at most `workers` pieces.
template <typename F> void ForEachItem(int n, int workers, const F& body)
{
    if (n <= 0)
        return;
    const int grain = (n - 1) / workers + 1;
    tbb::parallel_for(
        tbb::blocked_range<int>(0, n, grain), [&](const tbb::blocked_range<int>& r) { body(r.begin(), r.end()); });
}

// Runs body(begin, end) over [0, n) in chunks of about `grain` items, balanced by TBB; for work
// whose items differ widely in cost.
template <typename F> void ForEachChunk(int n, int grain, const F& body)
{
    if (n <= 0)
        return;
    tbb::parallel_for(
        tbb::blocked_range<int>(0, n, grain), [&](const tbb::blocked_range<int>& r) { body(r.begin(), r.end()); });
}

// Limits of at most `workers` bands of equal size over n items: 0, chunk, 2 chunk, ..., n.
inline std::vector<int> ItemBands(int n, int workers)
{
    std::vector<int> limits { 0 };
    if (n <= 0)
        return limits;
    const int chunk = (n - 1) / workers + 1;
    const int bands = (n - 1) / chunk + 1;
    for (int b = 1; b < bands; ++b)
        limits.push_back(b * chunk);
    limits.push_back(n);
    return limits;
}

// Limits of bands over n items for work of even cost per item: no band under `grain` items, so that
// small inputs stay on one worker, and at most `workers` bands.
inline std::vector<int> GrainBands(int n, int workers, int grain)
{
    return ItemBands(n, std::max(1, std::min(workers, n / std::max(grain, 1))));
}

} // namespace rlc
