// Walks of long contour lists shared by the workers, giving what the walk of one worker gives.
#include "parallel_bands.h"
#include "rlc.h"

#include <algorithm>
#include <atomic>

namespace {

constexpr int kWideChunk = 256;

} // namespace

// Most holes of a large component are one stretch of background between two runs of a row, and such
// a contour holds the start of exactly one run. The list is first walked as if every contour held
// one, so each contour knows its place without a count; from the first contour that holds more, the
// counted walk takes over. The first contour, an outline when the list holds one, is walked alone.
void RLC::WideRawWalk(std::span<const int> contours, int& area, std::vector<int>* idx, std::vector<LyxRun>* copies,
    LyxRun* gatherAt) const
{
    if (!idx && !copies) {
        CountedWideWalk(contours, area, idx, copies, gatherAt);
        return;
    }
    SerialRawWalk(contours.first(1), area, idx, copies, gatherAt);
    const std::span<const int> rest = contours.subspan(1);
    const size_t base = idx ? idx->size() : copies->size();
    // Every contour holds at least one run start, so these places lie inside what the list fills.
    if (idx)
        GrowIndexes(*idx, base + rest.size());
    if (copies)
        copies->resize(base + rest.size());
    int pixels = 0;
    const int done = OneRunWalk(rest, pixels, idx ? idx->data() + base : nullptr,
        copies ? copies->data() + base : nullptr, gatherAt ? gatherAt + base : nullptr);
    area += pixels;
    if (done == static_cast<int>(rest.size()))
        return;
    if (idx)
        idx->resize(base + static_cast<size_t>(done));
    if (copies)
        copies->resize(base + static_cast<size_t>(done));
    const std::span<const int> tail = rest.subspan(static_cast<size_t>(done));
    if (tail.size() >= rlc::kWideList) {
        CountedWideWalk(tail, pixels, idx, copies, gatherAt);
    } else {
        SerialRawWalk(tail, pixels, idx, copies, gatherAt);
    }
    area += pixels;
}

// The region indexes of the record grow into the storage an earlier computation left, which is
// overwritten without setting every entry first; what they hold moves along when it is no more
// than what they grow by.
void RLC::GrowIndexes(std::vector<int>& indexes, size_t n) const
{
    std::vector<int>& spare = chosen.spareIndexes;
    if (&indexes == &out.regionRunIndexes && spare.size() >= n && 2 * indexes.size() <= n) {
        std::copy(indexes.begin(), indexes.end(), spare.begin());
        indexes.swap(spare);
        spare.clear();
    }
    indexes.resize(n);
}

// Writes the run of contour i at place i for as long as every contour holds one run; returns how
// many did, with their area.
int RLC::OneRunWalk(std::span<const int> contours, int& area, int* idx, LyxRun* copies, LyxRun* gatherAt) const
{
    const int n = static_cast<int>(contours.size());
    if (n == 0) {
        area = 0;
        return 0;
    }
    const int chunks = (n - 1) / kWideChunk + 1;
    std::vector<int> pixels(static_cast<size_t>(chunks), 0);
    std::atomic<int> miss { n };
    const LyxRun* const runs = scan.runs.data();
    const int* const link = links.link.data();
    const int* const heads = contours.data();
    rlc::ForEachChunk(chunks, 1, [&, runs, link, heads, idx, copies, gatherAt](int c0, int c1) {
        for (int c = c0; c < c1; ++c) {
            const int b = c * kWideChunk, e = std::min(n, b + kWideChunk);
            // Chunks past a contour of several runs are redone by the counted walk.
            if (b >= miss.load(std::memory_order_relaxed))
                return;
            int sum = 0;
            for (int i = b; i < e; ++i) {
                const int h = heads[i] < 0 ? -heads[i] : heads[i];
                const int next = link[h];
                int start;
                if (link[next] == h) {
                    // Two ends, a start and an end, as on every contour.
                    start = h & 1 ? next : h;
                } else {
                    start = -1;
                    int x = h;
                    do {
                        if (!(x & 1)) {
                            if (start >= 0) {
                                start = -2;
                                break;
                            }
                            start = x;
                        }
                        x = link[x];
                    } while (x != h);
                }
                if (start < 0) {
                    int m = miss.load(std::memory_order_relaxed);
                    while (i < m && !miss.compare_exchange_weak(m, i, std::memory_order_relaxed)) { }
                    break;
                }
                const LyxRun& r = runs[start / 2];
                sum += r.colEnd - r.colStart + 1;
                if (idx)
                    idx[i] = start / 2;
                if (copies)
                    copies[i] = r;
                if (gatherAt)
                    gatherAt[i] = r;
            }
            pixels[static_cast<size_t>(c)] = sum;
        }
    });
    const int done = miss.load();
    // The chunk holding the first miss stopped there; the chunks after it do not count.
    int total = 0;
    for (int c = 0; c < chunks && c * kWideChunk < done; ++c)
        total += pixels[static_cast<size_t>(c)];
    area = total;
    return done;
}

// The contours are cut into fixed chunks, the runs of every chunk are counted first, so each chunk
// knows where its runs go, and then written there. The count reads the links only; the runs are read
// once, where they are written.
void RLC::CountedWideWalk(std::span<const int> contours, int& area, std::vector<int>* idx, std::vector<LyxRun>* copies,
    LyxRun* gatherAt) const
{
    const int n = static_cast<int>(contours.size());
    const int chunks = (n - 1) / kWideChunk + 1;
    const bool writes = idx || copies;
    std::vector<int> at(static_cast<size_t>(chunks) + 1, 0);
    std::atomic<int> total { 0 };
    const LyxRun* runs = scan.runs.data();
    auto eachChunk = [&](const auto& body) {
        rlc::ForEachChunk(chunks, 1, [&](int c0, int c1) {
            for (int c = c0; c < c1; ++c)
                body(c, c * kWideChunk, std::min(n, (c + 1) * kWideChunk));
        });
    };
    eachChunk([&](int c, int b, int e) {
        int pixels = 0, count = 0;
        for (int i = b; i < e; ++i) {
            Walk(contours[i], [&](int end) {
                if (end & 1)
                    return;
                if (!writes)
                    pixels += runs[end / 2].colEnd - runs[end / 2].colStart + 1;
                ++count;
            });
        }
        at[c + 1] = count;
        total += pixels;
    });
    if (!writes) {
        area = total;
        return;
    }
    for (int c = 0; c < chunks; ++c)
        at[c + 1] += at[c];
    const size_t base = idx ? idx->size() : copies->size();
    if (idx)
        idx->resize(base + static_cast<size_t>(at[chunks]));
    if (copies)
        copies->resize(base + static_cast<size_t>(at[chunks]));
    eachChunk([&](int c, int b, int e) {
        size_t k = base + static_cast<size_t>(at[c]);
        int pixels = 0;
        for (int i = b; i < e; ++i) {
            Walk(contours[i], [&](int end) {
                if (end & 1)
                    return;
                const LyxRun& r = runs[end / 2];
                pixels += r.colEnd - r.colStart + 1;
                if (idx)
                    (*idx)[k] = end / 2;
                if (copies)
                    (*copies)[k] = r;
                if (gatherAt)
                    gatherAt[k] = r;
                ++k;
            });
        }
        total += pixels;
    });
    area = total;
}
