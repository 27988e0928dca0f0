// Which contour encloses which, and the chains and hierarchy entries built from that relation.
#include "parallel_bands.h"
#include "rlc.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace {

// Contours per band of the relation walk: below this one worker is quicker than several.
constexpr int kContourGrain = 1 << 15;
// Holes per piece of the search for runs of one parent.
constexpr int kHoleGrain = 1 << 16;

// The end of the entries equal to p from j on, before n; whole blocks are compared at once, since
// one parent may hold millions of holes in a row.
int SameFrom(const int* v, int j, int n, int p)
{
    constexpr int kBlock = 16;
    while (j + kBlock <= n) {
        int differ = 0;
        for (int t = 0; t < kBlock; ++t)
            differ |= v[j + t] ^ p;
        if (differ)
            break;
        j += kBlock;
    }
    while (j < n && v[j] == p)
        ++j;
    return j;
}

} // namespace

void RLC::Relation(int* ec, int* parent)
{
    parent[-1 - ec[0]] = -2;
    if (links.openParents == 0)
        return;
    // A contour's parent depends only on the geometry, so bands of contours may answer side by side:
    // a band that reads a parent before another band has stored it walks on and finds the same answer.
    const auto load = [parent](int c) { return std::atomic_ref<int>(parent[c]).load(std::memory_order_relaxed); };
    const auto store = [parent](int c, int v) { std::atomic_ref<int>(parent[c]).store(v, std::memory_order_relaxed); };
    // A parent the numbering gave as a root end is the contour of that root when their orientations
    // differ, else that contour's parent, whose root lies further left; the root end of a hole left
    // unnumbered stays as it is.
    const auto known = [&](int c) {
        for (;;) {
            const int p = load(c);
            if (p >= -2)
                return p;
            const int v = ec[rlc::RootOfParent(p)];
            if (v == rlc::kHoleMark)
                return p;
            const int d = -1 - v;
            if ((d < links.outerCount) != (c < links.outerCount))
                return d;
            c = d;
        }
    };
    const int numbered = links.outersOnly ? links.outerCount : links.contourCount;
    // Compact one-run holes left of a head give the parent of the contour left of them.
    const uint64_t* const oneRun = links.compact && links.compactHoles > 0 ? links.oneRun.data() : nullptr;
    const std::vector<int> bands = rlc::GrainBands(numbered, rlc::PiecesFor(Workers()), kContourGrain);
    const auto find = [&](int k, std::vector<int>& remembered) {
        const bool outer = k < links.outerCount;
        int e = std::abs(links.heads[k]);
        int answer;
        remembered.clear();
        for (;;) {
            e = e - 1;
            if (oneRun != nullptr && !(e & 1))
                e = 2 * rlc::PastCompactHoles(oneRun, e / 2);
            while (ec[e] >= 0)
                e = ec[e];
            if (ec[e] == rlc::kHoleMark) {
                answer = rlc::RootParent(e);
                break;
            }
            const int c = -1 - ec[e];
            if ((c < links.outerCount) != outer) {
                answer = c;
                break;
            }
            const int p = known(c);
            if (p != -1) {
                answer = p;
                break;
            }
            remembered.push_back(c);
            e = std::abs(links.heads[c]);
        }
        store(k, answer);
        for (int c : remembered)
            store(c, answer);
    };
    rlc::ForEachPiece(static_cast<int>(bands.size()) - 1, Workers(), [&](int b) {
        std::vector<int> remembered;
        // Most parents are known already; the scan for the others keeps its bounds and table in
        // registers, which the atomic loads would otherwise make it read again on every entry.
        int* const table = parent;
        const int last = bands[b + 1];
        // A root end and the orientation give the answer, and neighbouring contours mostly share both:
        // the last answer is kept.
        int lastGiven = -1, lastAnswer = -1;
        bool lastOuter = false;
        for (int k = bands[b]; k < last; ++k) {
            const int given = std::atomic_ref<int>(table[k]).load(std::memory_order_relaxed);
            if (given < -2) {
                const bool outer = k < links.outerCount;
                if (given != lastGiven || outer != lastOuter) {
                    lastGiven = given;
                    lastOuter = outer;
                    lastAnswer = known(k);
                }
                store(k, lastAnswer);
            } else if (given == -1) {
                find(k, remembered);
            }
        }
    });
}

void RLC::GetCoSons(const int* parent, std::vector<int>& list) const
{
    // Every hole's entry is written by the loop; only the outlines start without holes.
    rlc::ResizeBulk(list, static_cast<size_t>(links.contourCount));
    std::fill_n(list.begin(), links.outerCount, -1);
    for (int k = links.contourCount - 1; k >= links.outerCount; --k) {
        const int p = parent[k];
        list[k] = list[p];
        list[p] = k;
    }
}

void RLC::ComponentContours(const int* parent, bool listAll)
{
    // Holes come in runs of one parent (a noisy component holds thousands in a row), so each run is
    // counted and copied in one step rather than one hole at a time on the same counter.
    const int nc = links.outerCount, n = links.contourCount;
    // The runs are found by the workers in pieces of the holes, and a run that crosses the end of a
    // piece is joined again.
    const std::vector<int> pieces = rlc::GrainBands(n - nc, rlc::PiecesFor(Workers()), kHoleGrain);
    const int pieceCount = static_cast<int>(pieces.size()) - 1;
    std::vector<std::vector<HoleRun>>& found = chosen.holeRuns;
    if (found.size() < static_cast<size_t>(pieceCount))
        found.resize(static_cast<size_t>(pieceCount));
    if (nc == 1) {
        // Every hole lies in the only component, as on a checkerboard: its parents need no reading
        // (0.2 ms of a 5 MP checkerboard on eight workers, 0.5-1.4 ms at 20 MP).
        for (int b = 0; b < pieceCount; ++b)
            found[static_cast<size_t>(b)].assign(1, { 0, nc + pieces[b], nc + pieces[b + 1] });
    } else {
        rlc::ForEachPiece(pieceCount, Workers(), [&](int b) {
            std::vector<HoleRun>& runs = found[static_cast<size_t>(b)];
            runs.clear();
            const int end = nc + pieces[b + 1];
            for (int k = nc + pieces[b]; k < end;) {
                const int p = parent[k];
                const int j = SameFrom(parent, k + 1, end, p);
                runs.push_back({ p, k, j });
                k = j;
            }
        });
    }
    const auto eachRun = [&](const auto& body) {
        HoleRun open { -1, nc, nc };
        for (int b = 0; b < pieceCount; ++b) {
            for (const HoleRun& r : found[static_cast<size_t>(b)]) {
                if (r.parent == open.parent && r.first == open.end) {
                    open.end = r.end;
                    continue;
                }
                if (open.end > open.first)
                    body(open.parent, open.first, open.end);
                open = r;
            }
        }
        if (open.end > open.first)
            body(open.parent, open.first, open.end);
    };
    std::vector<int>& starts = chosen.componentStarts;
    starts.assign(static_cast<size_t>(nc) + 1, 0);
    std::vector<int>& firstHole = chosen.componentFirstHole;
    firstHole.assign(static_cast<size_t>(nc), -1);
    // A component whose holes come in one run (a checkerboard's only component holds them all) is
    // walked from the heads themselves; only when some component's holes are apart are they listed.
    bool apart = listAll;
    eachRun([&](int p, int k, int j) {
        apart = apart || starts[p + 1] != 0;
        if (starts[p + 1] == 0)
            firstHole[p] = k;
        starts[p + 1] += j - k;
    });
    chosen.componentsListed = apart;
    if (!apart)
        return;
    int at = 0;
    for (int c = 0; c < nc; ++c) {
        const int holes = starts[c + 1];
        starts[c] = at;
        at += 1 + holes;
    }
    starts[nc] = at;
    rlc::ResizeBulk(chosen.componentContours, static_cast<size_t>(n));
    int* list = chosen.componentContours.data();
    const int* heads = links.heads.data();
    // The outline goes first; the cursor of each component then stands after what it holds so far.
    std::vector<int>& cursor = chosen.componentCursor;
    rlc::ResizeBulk(cursor, static_cast<size_t>(nc));
    for (int c = 0; c < nc; ++c) {
        list[starts[c]] = heads[c];
        cursor[c] = starts[c] + 1;
    }
    // Each piece's runs take their places in order, as joined runs would, and the workers copy them:
    // one thread copying every hole's head took 0.5 ms of a noisy 20 MP frame on eight workers.
    for (int b = 0; b < pieceCount; ++b) {
        for (HoleRun& r : found[static_cast<size_t>(b)]) {
            r.to = cursor[r.parent];
            cursor[r.parent] += r.end - r.first;
        }
    }
    rlc::ForEachPiece(pieceCount, Workers(), [&](int b) {
        for (const HoleRun& r : found[static_cast<size_t>(b)])
            std::copy(heads + r.first, heads + r.end, list + r.to);
    });
}

void RLC::GetCiSons(const int* parent, std::vector<int>& list) const
{
    rlc::AssignBulk(list, static_cast<size_t>(links.contourCount), -1);
    for (int k = links.outerCount - 1; k >= 1; --k) {
        const int p = parent[k] < 0 ? 0 : parent[k];
        list[k] = list[p];
        list[p] = k;
    }
}

void RLC::GetCoSons_Hollow(const int* parent, std::vector<int>& list) const
{
    rlc::AssignBulk(list, static_cast<size_t>(links.contourCount), -1);
    for (int k = links.contourCount - 1; k >= links.outerCount; --k) {
        const int q = parent[parent[k]];
        if (q >= 0) {
            const int g = parent[q];
            list[k] = list[g];
            list[g] = k;
        }
    }
    for (int k = links.contourCount - 1; k >= links.outerCount; --k) {
        if (list[parent[k]] < 0)
            list[parent[k]] = -2;
    }
}

void RLC::GetSelectCi(int* sel, const std::vector<int>& list, std::vector<int>& outputIndex)
{
    const int n = chosen.selectedCount;
    for (int i = 0; i < n; ++i) {
        for (int h = list[sel[i]]; h >= 0; h = list[h]) {
            outputIndex[h] = chosen.selectedCount;
            sel[chosen.selectedCount++] = h;
        }
    }
}

void RLC::BuildOIRelation(int* sel, const std::vector<int>& list, std::vector<int>& outputIndex)
{
    const int n = chosen.selectedCount;
    int pos = n;
    for (int i = 0; i < n; ++i) {
        int h = list[sel[i]];
        if (h < 0)
            continue;
        const int first = pos;
        out.hierarchy[i][2] = pos;
        for (; h >= 0; h = list[h]) {
            out.hierarchy[pos] = cv::Vec4i(pos + 1, pos - 1, -1, i);
            sel[chosen.selectedCount++] = h;
            outputIndex[h] = pos;
            ++pos;
        }
        out.hierarchy[first][1] = -1;
        out.hierarchy[pos - 1][0] = -1;
    }
}

void RLC::BuildIORelation(const int* parent, const std::vector<int>& outputIndex, const int* sel, int nc)
{
    const int nh = chosen.selectedCount - nc;
    if (nh == 0) {
        BuildIORelation_OutMost(nc);
        return;
    }
    std::vector<int> firstInside(static_cast<size_t>(nh), -1);
    int last = -1;
    for (int b = nc - 1; b >= 0; --b) {
        int p = parent[sel[b]];
        while (p >= 0 && outputIndex[p] == -1)
            p = parent[parent[p]];
        if (p < 0) {
            if (last >= 0) {
                out.hierarchy[b][0] = last;
                out.hierarchy[last][1] = b;
            }
            last = b;
        } else {
            const int q = outputIndex[p];
            int& head = firstInside[q - nc];
            if (head >= 0) {
                out.hierarchy[b][0] = head;
                out.hierarchy[head][1] = b;
            }
            out.hierarchy[b][3] = q;
            head = b;
        }
    }
    for (int q = 0; q < nh; ++q) {
        if (firstInside[q] >= 0)
            out.hierarchy[nc + q][2] = firstInside[q];
    }
}

void RLC::BuildIORelation_OutMost(int n)
{
    for (int i = 0; i < n; ++i) {
        out.hierarchy[i][0] = i + 1;
        out.hierarchy[i][1] = i - 1;
    }
    if (n > 0)
        out.hierarchy[n - 1][0] = -1;
}
