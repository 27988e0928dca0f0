// Run linking into closed outer and hole contours over row bands, and the numbering of the contours.
#include "parallel_bands.h"
#include "rlc.h"

#include <climits>
#include <cstdlib>

namespace {

// Ends per band when the contours are numbered: below this one worker is quicker than several.
constexpr int kEndGrain = 1 << 16;

// Linking record: band 0 records its closures in the final lists, the other bands in their own.
struct CombinePar {
    const std::vector<int>* bounds;
    const std::vector<int>* rowIndex;
    const std::vector<LyxRun>* runs;
    rlc::ScratchInts* holes;
    rlc::ScratchInts* outers;
    int* link;
    int* endContour;
    std::vector<rlc::ScratchInts>& bandHoles;
    std::vector<rlc::ScratchInts>& bandOuters;
    int bandCount;
    bool pathHalving;

    CombinePar(const std::vector<int>& b, const std::vector<LyxRun>& r, const std::vector<int>& index, LinkStage& links,
        bool halving)
        : bounds(&b)
        , rowIndex(&index)
        , runs(&r)
        , holes(&links.holes)
        , outers(&links.heads)
        , link(links.link.data())
        , endContour(links.endContour.data())
        , bandHoles(links.bandHoles)
        , bandOuters(links.bandOuters)
        , bandCount(static_cast<int>(b.size()) - 1)
        , pathHalving(halving)
    {
        // The lists are kept by the record; each band closes at most one contour per run.
        const size_t kept = static_cast<size_t>(std::max(bandCount - 1, 0));
        if (bandHoles.size() < kept) {
            bandHoles.resize(kept);
            bandOuters.resize(kept);
        }
        for (size_t k = 0; k < kept; ++k) {
            const size_t bound = static_cast<size_t>(b[k + 2] - b[k + 1]) + 1;
            for (rlc::ScratchInts* list : { &bandHoles[k], &bandOuters[k] }) {
                list->clear();
                rlc::ReserveBulk(*list, bound);
            }
        }
    }

    // Root of an end; path halving keeps the chains short on long serpentine contours. The root stays
    // the smallest end of the chain, so it is still the contour's head when the cycle closes.
    int Root(int e) const
    {
        if (!pathHalving) {
            while (endContour[e] != e)
                e = endContour[e];
            return e;
        }
        while (endContour[e] != e) {
            endContour[e] = endContour[endContour[e]];
            e = endContour[e];
        }
        return e;
    }

    void Join(int a, int b, rlc::ScratchInts& closed, int sign) const
    {
        link[a] = b;
        const int ra = Root(a);
        const int rb = Root(b);
        if (ra == rb) {
            closed.push_back(sign * ra);
        } else if (ra < rb) {
            endContour[rb] = ra;
        } else {
            endContour[ra] = rb;
        }
    }

    // The two-row sweep: upper runs u0..l0-1, lower runs l0..l1-1; sl 1 adjacent, 2 apart, 0 none; su 1/0.
    void CombineTwoLine(int u0, int l0, int l1, char sl, char su, rlc::ScratchInts& os, rlc::ScratchInts& hs) const
    {
        const std::vector<LyxRun>& R = *runs;
        const int u1 = l0;
        int i = u0;
        int j = l0;
        bool skip = false;
        auto co = [&](int a, int b) { Join(a, b, os, 1); };
        auto ci = [&](int a, int b) { Join(a, b, hs, -1); };
        for (;;) {
            if (sl == 0 && su == 0)
                return;
            if (sl == 1 && su == 1 && R[i].colEnd + 1 >= R[j].colStart && R[j].colEnd + 1 >= R[i].colStart) {
                ci(2 * i, 2 * j); // left descent
                skip = true;
                for (;;) {
                    bool done = false;
                    while (R[j].colEnd <= R[i].colEnd) {
                        ++j;
                        if (j == l1)
                            sl = 0;
                        if (sl == 0 || R[i].colEnd + 1 < R[j].colStart) {
                            co(2 * j - 1, 2 * i + 1); // right ascent, lower ends first
                            done = true;
                            break;
                        }
                        ci(2 * j - 1, 2 * j); // gap below
                    }
                    if (done)
                        break;
                    ++i;
                    if (i == u1)
                        su = 0;
                    if (su == 0 || R[j].colEnd + 1 < R[i].colStart) {
                        co(2 * j + 1, 2 * i - 1); // right ascent, upper ends first
                        break;
                    }
                    ci(2 * i, 2 * i - 1); // gap above
                }
            } else if (su == 0 || (sl == 1 && R[j].colEnd < R[i].colEnd)) {
                // Lower runs without an upper partner get their top.
                for (;;) {
                    if (skip) {
                        skip = false;
                    } else {
                        co(2 * j + 1, 2 * j);
                    }
                    ++j;
                    if (j == l1) {
                        sl = 0;
                        break;
                    }
                    if (!(su == 0 || R[j].colEnd + 1 < R[i].colStart))
                        break;
                }
            } else {
                // Upper runs without a lower partner get their bottom.
                for (;;) {
                    if (skip) {
                        skip = false;
                    } else {
                        co(2 * i, 2 * i + 1);
                    }
                    ++i;
                    if (i == u1) {
                        su = 0;
                        if (sl == 2)
                            sl = 1;
                        break;
                    }
                    if (!(sl != 1 || R[i].colEnd + 1 < R[j].colStart))
                        break;
                }
            }
        }
    }

    int RowEnd(int run) const { return (*rowIndex)[static_cast<size_t>((*runs)[run].row) + 1]; }

    void operator()(int b)
    {
        // The band grows its closure lists as locals: the kept lists lie side by side, and every band
        // writing its list's end into one shared cache line made the bands three times slower.
        rlc::ScratchInts os, hs;
        os.swap(b == 0 ? *outers : bandOuters[b - 1]);
        hs.swap(b == 0 ? *holes : bandHoles[b - 1]);
        LinkBand(b, os, hs);
        os.swap(b == 0 ? *outers : bandOuters[b - 1]);
        hs.swap(b == 0 ? *holes : bandHoles[b - 1]);
    }

    void LinkBand(int b, rlc::ScratchInts& os, rlc::ScratchInts& hs) const
    {
        const int s = (*bounds)[b];
        const int e = (*bounds)[b + 1];
        for (int end = 2 * s; end < 2 * e; ++end)
            endContour[end] = end;
        int u0 = s;
        int l0 = RowEnd(s);
        while (l0 < e) {
            const int l1 = RowEnd(l0);
            const char sl = (*runs)[l0].row == (*runs)[u0].row + 1 ? 1 : 2;
            CombineTwoLine(u0, l0, l1, sl, 1, os, hs);
            u0 = l0;
            l0 = l1;
        }
    }

    void LinkAll()
    {
        const std::vector<LyxRun>& R = *runs;
        const int n = static_cast<int>(R.size());
        CombineTwoLine(0, 0, RowEnd(0), 1, 0, *outers, *holes);
        for (int b = 1; b < bandCount; ++b) {
            const int s = (*bounds)[b];
            const int u0 = (*rowIndex)[static_cast<size_t>(R[s - 1].row)];
            const char sl = R[s].row > R[s - 1].row + 1 ? 2 : 1;
            CombineTwoLine(u0, s, RowEnd(s), sl, 1, *outers, *holes);
        }
        CombineTwoLine((*rowIndex)[static_cast<size_t>(R[n - 1].row)], n, n, 0, 1, *outers, *holes);
        size_t no = outers->size(), nh = holes->size();
        for (int k = 0; k + 1 < bandCount; ++k) {
            no += bandOuters[k].size();
            nh += bandHoles[k].size();
        }
        outers->reserve(no);
        holes->reserve(nh);
        for (int k = 0; k + 1 < bandCount; ++k) {
            outers->insert(outers->end(), bandOuters[k].begin(), bandOuters[k].end());
            holes->insert(holes->end(), bandHoles[k].begin(), bandHoles[k].end());
        }
    }
};

} // namespace

void RLC::LinkBands(const std::vector<int>& bounds)
{
    // Closures are at most one per run; reserving the bound costs address space, not pages.
    rlc::ScratchInts& holes = links.holes;
    holes.clear();
    rlc::ReserveBulk(holes, static_cast<size_t>(scan.runCount) + 1);
    links.heads.clear();
    rlc::ReserveBulk(links.heads, static_cast<size_t>(scan.runCount) + 1);
    CombinePar par(bounds, scan.runs, scan.rowIndex, links, opt.pathHalving);
    rlc::ForEachBand(par.bandCount, [&](int b) { par(b); });
    par.LinkAll();
    NumberContours(holes);
}

void RLC::NumberContours(rlc::ScratchInts& holes)
{
    // Closing order depends on the band limits; ordering by head end makes the numbering the same for
    // every worker count. Outer heads ascend from end 0, so contour 0 holds the first run.
    // Heads are the union roots, distinct run ends: marking them in place of their root entries and
    // reading the marks back in end order sorts both lists without a table of their own. Bands of
    // ends count their marks first, so that each knows where its heads go and numbers them at once.
    constexpr int kOuterMark = INT_MIN, kHoleMark = INT_MIN + 1;
    int* ec = links.endContour.data();
    const int ends = 2 * scan.runCount;
    const std::vector<int> bands = rlc::GrainBands(ends, Workers(), kEndGrain);
    const int bandCount = static_cast<int>(bands.size()) - 1;
    const int outers = static_cast<int>(links.heads.size());
    const int holeHeads = static_cast<int>(holes.size());
    // Marks go to distinct entries, so the bands set them side by side.
    const auto slice = [&](int n, int b) { return static_cast<int>(static_cast<long long>(n) * b / bandCount); };
    rlc::ForEachBand(bandCount, [&](int b) {
        for (int k = slice(outers, b); k < slice(outers, b + 1); ++k)
            ec[links.heads[k]] = kOuterMark;
        for (int k = slice(holeHeads, b); k < slice(holeHeads, b + 1); ++k)
            ec[-holes[k]] = kHoleMark;
    });
    std::vector<int> outerAt(static_cast<size_t>(bandCount) + 1, 0), holeAt(static_cast<size_t>(bandCount) + 1, 0);
    rlc::ForEachBand(bandCount, [&](int b) {
        int o = 0, h = 0;
        for (int e = bands[b]; e < bands[b + 1]; ++e) {
            o += ec[e] == kOuterMark;
            h += ec[e] == kHoleMark;
        }
        outerAt[b + 1] = o;
        holeAt[b + 1] = h;
    });
    for (int b = 0; b < bandCount; ++b) {
        outerAt[b + 1] += outerAt[b];
        holeAt[b + 1] += holeAt[b];
    }
    links.outerCount = outerAt[bandCount];
    links.holeCount = holeAt[bandCount];
    links.contourCount = links.outerCount + links.holeCount;
    holes.clear();
    links.heads.resize(static_cast<size_t>(links.contourCount));
    rlc::ForEachBand(bandCount, [&](int b) {
        int o = outerAt[b], h = links.outerCount + holeAt[b];
        for (int e = bands[b]; e < bands[b + 1]; ++e) {
            if (ec[e] == kOuterMark) {
                links.heads[o] = e;
                ec[e] = -(++o);
            } else if (ec[e] == kHoleMark) {
                links.heads[h] = -e;
                ec[e] = -(++h);
            }
        }
    });
    if (links.endContour[0] != -1) {
        const int k = -1 - links.endContour[0];
        links.heads[k] = links.heads[0];
        links.endContour[static_cast<size_t>(links.heads[0])] = -(k + 1);
        links.heads[0] = 0;
        links.endContour[0] = -1;
    }
}

int RLC::ContourOfEnd(int e) const
{
    while (links.endContour[e] >= 0)
        e = links.endContour[e];
    return -1 - links.endContour[e];
}
