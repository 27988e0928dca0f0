// The walk of contours through the link table shared by the region walks.
#pragma once

#include <algorithm>
#include <span>
#include <xmmintrin.h>

namespace rlc {

// How many ends ahead of the head walked the walks ask for the lines of links and runs: some 32 rows
// of a frame of `rows` rows, but at most 640 KiB of the tables, which stay in the core's cache until
// the walk reaches them. Frames of fewer than 128 runs a row hold few contours that are walked, and
// none ask. On wide frames the cap leaves fewer rows; asking for 32 or 48 rows there was no faster, as
// the rows the walks reach (some 50 below the head) outgrow a core's cache either way.
inline unsigned AheadEnds(unsigned ends, int rows)
{
    const unsigned perRow = ends / static_cast<unsigned>(std::max(rows, 1));
    return perRow < 256 ? 0 : std::min(32 * perRow, 65536u);
}

// Windows of AheadEnds below the head whose lines the walks also ask for, into the outer caches only:
// the walks of noisy frames reach rows past the first window, and on frames whose tables outgrow the
// shared cache each such line came from memory (noise of 50 % at 20 MP, one thread: 3-4 % less time
// for the whole region pass, alternated call by call; at 5 MP 1 % less; one-row holes, as of a
// checkerboard, 1 % more; six or eight windows gained nothing).
constexpr unsigned kFarWindows = 3;

// Asks for the lines of links and runs (of 12 bytes) of ends [asked, until), 32 ends a step, into the
// caches the hint names; returns how far it asked. The hint's type is g++'s enum or clang's int.
template <decltype(_MM_HINT_T0) Hint = _MM_HINT_T0, typename Run>
unsigned AskLines(const int* link, const Run* runs, unsigned asked, unsigned until)
{
    static_assert(sizeof(Run) == 12, "16 runs to the 32 ends of a step");
    for (; asked < until; asked += 32) {
        _mm_prefetch(reinterpret_cast<const char*>(link + asked), Hint);
        _mm_prefetch(reinterpret_cast<const char*>(link + asked + 16), Hint);
        const char* r = reinterpret_cast<const char*>(runs + asked / 2);
        _mm_prefetch(r, Hint);
        _mm_prefetch(r + 64, Hint);
        _mm_prefetch(r + 128, Hint);
    }
    return asked;
}

// True when contour end e0 and the end it links to, `next`, are the contour's only ends, a start and
// an end: such a contour holds exactly one run, as most contours of dense frames do.
inline bool TwoEnds(unsigned e0, const int* link, unsigned& next)
{
    next = static_cast<unsigned>(link[e0]);
    return static_cast<unsigned>(link[next]) == e0 && ((e0 ^ next) & 1) != 0;
}

// For each listed contour (a head, negative for a hole): two(r) with its run when it has two ends,
// else before(e0) with its head and each(e) for its ends in walk order from the head.
template <typename Two, typename Each, typename Before>
void EachContour(std::span<const int> contours, const int* link, const Two& two, const Each& each, const Before& before)
{
    for (int h : contours) {
        const unsigned e0 = static_cast<unsigned>(h < 0 ? -h : h);
        unsigned next;
        if (TwoEnds(e0, link, next)) {
            two((e0 & 1 ? next : e0) >> 1);
            continue;
        }
        before(e0);
        unsigned e = e0;
        do {
            each(e);
            e = static_cast<unsigned>(link[e]);
        } while (e != e0);
    }
}

template <typename Two, typename Each>
void EachContour(std::span<const int> contours, const int* link, const Two& two, const Each& each)
{
    EachContour(contours, link, two, each, [](unsigned) {});
}

} // namespace rlc
