// The walk of contours through the link table shared by the region walks.
#pragma once

#include <span>

namespace rlc {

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
