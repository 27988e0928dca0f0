// Region and area assembly from a short list of contours: the Raw, Mix (even-odd) and Hole rules.
#include "rlc.h"

#include <algorithm>

void RLC::RawWalk(std::span<const int> contours, int& area, std::vector<int>* idx, std::vector<LyxRun>* copies,
    LyxRun* gatherAt) const
{
    if (contours.size() >= rlc::kWideList && Workers() > 1) {
        WideRawWalk(contours, area, idx, copies, gatherAt);
        return;
    }
    SerialRawWalk(contours, area, idx, copies, gatherAt);
}

namespace {

// The runs whose starts lie on the listed contours, in walk order; what to write is fixed per call,
// so the loop carries no test for it. Most contours of dense frames have two ends, one start and one
// end: their run is taken without the walk.
template <bool Indexes, bool Copies, bool Gather>
int WalkStarts(std::span<const int> contours, const int* link, const LyxRun* runs, std::vector<int>* idx,
    std::vector<LyxRun>* copies, LyxRun* gatherAt)
{
    int area = 0;
    const auto take = [&](int r) {
        const LyxRun& run = runs[r];
        area += run.colEnd - run.colStart + 1;
        if constexpr (Indexes) {
            if constexpr (Gather)
                gatherAt[idx->size()] = run;
            idx->push_back(r);
        }
        if constexpr (Copies)
            copies->push_back(run);
    };
    for (int h : contours) {
        const int e0 = h < 0 ? -h : h;
        const int next = link[e0];
        if (link[next] == e0 && ((e0 ^ next) & 1) != 0) {
            take((e0 & 1 ? next : e0) / 2);
            continue;
        }
        int e = e0;
        do {
            if (!(e & 1))
                take(e / 2);
            e = link[e];
        } while (e != e0);
    }
    return area;
}

} // namespace

void RLC::SerialRawWalk(std::span<const int> contours, int& area, std::vector<int>* idx, std::vector<LyxRun>* copies,
    LyxRun* gatherAt) const
{
    const int* link = links.link.data();
    const LyxRun* runs = scan.runs.data();
    if (idx && gatherAt) {
        area = copies ? WalkStarts<true, true, true>(contours, link, runs, idx, copies, gatherAt)
                      : WalkStarts<true, false, true>(contours, link, runs, idx, copies, gatherAt);
    } else if (idx) {
        area = copies ? WalkStarts<true, true, false>(contours, link, runs, idx, copies, gatherAt)
                      : WalkStarts<true, false, false>(contours, link, runs, idx, copies, gatherAt);
    } else {
        area = copies ? WalkStarts<false, true, false>(contours, link, runs, idx, copies, gatherAt)
                      : WalkStarts<false, false, false>(contours, link, runs, idx, copies, gatherAt);
    }
}

void RLC::RegionRawIndex(std::span<const int> contours, int& area, std::vector<int>& out, LyxRun* gatherAt) const
{
    RawWalk(contours, area, &out, nullptr, gatherAt);
}

void RLC::RegionRaw(std::span<const int> contours, int& area, std::vector<LyxRun>& out) const
{
    RawWalk(contours, area, nullptr, &out);
}

void RLC::AreaRaw(std::span<const int> contours, int& area) const
{
    RawWalk(contours, area, nullptr, nullptr);
}

void RLC::RegionOrderIndex(std::span<const int> contours, int& area, std::vector<int>& out, RowBuckets& b)
{
    area = 0;
    if (contours.empty())
        return;
    const int h0 = contours[0] < 0 ? -contours[0] : contours[0];
    if (contours.size() == 1 && links.link[links.link[h0]] == h0) {
        const LyxRun& r = scan.runs[h0 / 2];
        area = r.colEnd - r.colStart + 1;
        out.push_back(h0 / 2);
        return;
    }
    EnsureBuckets(b);
    const int top = scan.runs[h0 / 2].row;
    for (int h : contours) {
        Walk(h, [&](int e) {
            if (e & 1)
                return;
            const int y = scan.runs[e / 2].row;
            b.columns[static_cast<size_t>(y) * chosen.bucketStride + b.counts[y]++] = e / 2;
        });
    }
    for (int y = top; b.counts[y] != 0; ++y) {
        int* slice = &b.columns[static_cast<size_t>(y) * chosen.bucketStride];
        std::sort(slice, slice + b.counts[y]);
        for (int k = 0; k < b.counts[y]; ++k) {
            area += scan.runs[slice[k]].colEnd - scan.runs[slice[k]].colStart + 1;
            out.push_back(slice[k]);
        }
        b.counts[y] = 0;
    }
}

void RLC::MixFill(const std::vector<int>& contours, int& area, std::vector<LyxRun>* out, RowBuckets& b)
{
    area = 0;
    if (contours.empty())
        return;
    if (contours.size() == 1) {
        const int h = contours[0];
        const int a = h < 0 ? -h : h;
        if (links.link[links.link[a]] == a) {
            const LyxRun& r = scan.runs[a / 2];
            if (h < 0) {
                const LyxRun& next = scan.runs[a / 2 + 1];
                area = next.colStart - r.colEnd - 1;
                if (out)
                    out->emplace_back(r.row, r.colEnd + 1, next.colStart - 1);
            } else {
                area = r.colEnd - r.colStart + 1;
                if (out)
                    out->push_back(r);
            }
            return;
        }
    }
    EnsureBuckets(b);
    const int h0 = contours[0] < 0 ? -contours[0] : contours[0];
    const int top = scan.runs[h0 / 2].row;
    for (size_t i = 0; i < contours.size(); ++i) {
        const int h = contours[i];
        const int s = ((h < 0 && i == 0) || (h >= 0 && i > 0)) ? 1 : 0;
        Walk(h, [&](int e) {
            const LyxRun& r = scan.runs[e / 2];
            const int col = (e & 1) ? r.colEnd + s : r.colStart - s;
            b.columns[static_cast<size_t>(r.row) * chosen.bucketStride + b.counts[r.row]++] = col;
        });
    }
    for (int y = top; b.counts[y] != 0; ++y) {
        int* slice = &b.columns[static_cast<size_t>(y) * chosen.bucketStride];
        const int n = b.counts[y];
        std::sort(slice, slice + n);
        for (int k = 0; k + 1 < n; k += 2) {
            area += slice[k + 1] - slice[k] + 1;
            if (out)
                out->emplace_back(y, slice[k], slice[k + 1]);
        }
        b.counts[y] = 0;
    }
}

void RLC::RegionMix(const std::vector<int>& contours, int& area, std::vector<LyxRun>& out, RowBuckets& b)
{
    MixFill(contours, area, &out, b);
}

void RLC::AreaMix(const std::vector<int>& contours, int& area, RowBuckets& b)
{
    MixFill(contours, area, nullptr, b);
}

void RLC::HoleSpans(const std::vector<int>& contours, int& area, std::vector<LyxRun>* out) const
{
    area = 0;
    for (int h : contours) {
        Walk(h, [&](int e) {
            if (!(e & 1))
                return;
            const LyxRun& r = scan.runs[e / 2];
            const LyxRun& next = scan.runs[e / 2 + 1];
            area += next.colStart - r.colEnd - 1;
            if (out)
                out->emplace_back(r.row, r.colEnd + 1, next.colStart - 1);
        });
    }
}

void RLC::RegionHole(const std::vector<int>& contours, int& area, std::vector<LyxRun>& out) const
{
    HoleSpans(contours, area, &out);
}

void RLC::AreaHole(const std::vector<int>& contours, int& area) const
{
    HoleSpans(contours, area, nullptr);
}
