// The region pass: which components each mode reports, their regions and areas, over candidate bands.

#include "parallel_bands.h"
#include "rlc.h"

#include <algorithm>
#include <span>

namespace {

enum class Need { None, AreaOnly, Region };

// One band's outputs; band 0 points at the engine's own vectors, the others at their own, which the
// record keeps from one computation to the next together with the band's scratch lists.
struct BandOut {
    explicit BandOut(RegionBand& kept)
        : ownAreas(kept.areas)
        , ownIndexes(kept.indexes)
        , ownEnds(kept.ends)
        , selected(kept.selected)
        , ownRuns(kept.runs)
        , buckets(kept.buckets)
        , contours(kept.contours)
        , cur(kept.cur)
        , next(kept.next)
    {
        // The indexes keep their size as room for the next frame's (IndexTail).
        ownAreas.clear();
        ownEnds.clear();
        selected.clear();
        ownRuns.clear();
    }
    std::vector<int>* areas = nullptr;
    std::vector<LyxRun>* runs = nullptr;
    IndexTail indexes; // unused (no vector) when the band copies runs
    std::vector<int>* ends = nullptr;
    LyxRun* gather = nullptr; // runs of the indexes copied here, at the same places
    std::vector<int>&ownAreas, &ownIndexes, &ownEnds, &selected;
    std::vector<LyxRun>& ownRuns;
    RowBuckets& buckets;
    std::vector<int>&contours, &cur, &next;
    size_t StorageSize() const { return indexes.v ? indexes.n : runs->size(); }
    void CutStorage(size_t n)
    {
        if (indexes.v) {
            indexes.resize(n);
        } else {
            runs->resize(n);
        }
    }
};

} // namespace

struct RegionPar {
    RLC& e;
    const std::vector<int>* first;
    std::vector<int>& second;
    char kind;
    Need need;
    bool wantArea;
    // Kind 0 with every component reported: component c writes its selection, end and area at place c
    // of the joined lists, so that no band keeps lists of its own for them from frame to frame (a noisy
    // 5 MP frame's bands kept 6 MB on four workers). Its end counts the runs of its band; the join adds
    // the runs of the bands before.
    bool direct = false;
    int* selectedAt = nullptr;
    int* endsAt = nullptr;
    int* areasAt = nullptr;
    std::vector<int> items;
    std::vector<BandOut> bands;

    RegionPar(RLC& engine, const std::vector<int>* firstList, std::vector<int>& secondList, char k)
        : e(engine)
        , first(firstList)
        , second(secondList)
        , kind(k)
    {
        const bool wantRegion = (e.opt.outputFlags & (kFlagRegions | kFlagAreas)) != 0;
        wantArea = (e.opt.outputFlags & kFlagAreas) != 0;
        need = wantRegion ? Need::Region : (!e.opt.NoAreaLimit() ? Need::AreaOnly : Need::None);
    }

    bool Accepted(int area) const { return e.opt.minArea <= area && area <= e.opt.AreaCeiling(); }

    void Record(BandOut& out, int c, int area) const
    {
        if (direct) {
            selectedAt[c] = c;
            if (need == Need::Region)
                endsAt[c + 1] = static_cast<int>(out.StorageSize());
            if (wantArea)
                areasAt[c] = area;
            return;
        }
        out.selected.push_back(c);
        if (need == Need::Region)
            out.ends->push_back(static_cast<int>(out.StorageSize()));
        if (wantArea)
            out.areas->push_back(area);
    }

    void ChildrenOf(int hole, std::vector<int>& next) const
    {
        for (int k = (*first)[hole]; k >= 0; k = (*first)[k])
            next.push_back(k);
    }

    // A component's own pixels with its holes open (kinds 0 and 2), as run indexes.
    int OwnRegion(BandOut& out, std::span<const int> contours)
    {
        int area = 0;
        if (need == Need::Region) {
            if (e.opt.orderedRuns) {
                e.RegionOrderIndex(contours, area, out.indexes, out.buckets);
            } else {
                e.RegionRawIndex(contours, area, out.indexes, out.gather);
            }
        } else {
            e.AreaRaw(contours, area);
        }
        return area;
    }

    // Built runs: even-odd fill when asked to, else the component's own runs.
    int BuiltRegion(BandOut& out, const std::vector<int>& contours, bool mix)
    {
        int area = 0;
        if (mix) {
            if (need == Need::Region) {
                e.RegionMix(contours, area, *out.runs, out.buckets);
            } else {
                e.AreaMix(contours, area, out.buckets);
            }
        } else if (need == Need::Region) {
            e.RegionRaw(contours, area, *out.runs);
        } else {
            e.AreaRaw(contours, area);
        }
        return area;
    }

    void JudgeAlone(BandOut& out, int c, size_t mark, int area) const
    {
        if (Accepted(area)) {
            Record(out, c, area);
        } else {
            out.CutStorage(mark);
        }
    }

    // The component's outline, then its holes, as the record lists them for every component.
    void ConnectedComponent(BandOut& out, int c)
    {
        if (need == Need::None) {
            if (direct) {
                selectedAt[c] = c;
            } else {
                out.selected.push_back(c);
            }
            return;
        }
        const size_t mark = out.StorageSize();
        const int* starts = e.chosen.componentStarts.data();
        if (e.HasStretches(c)) {
            // Compact one-run holes among the numbered ones (one_run_holes.cpp).
            const std::span<const int> holes = !e.chosen.componentsListed
                ? std::span<const int>(e.links.heads.data() + std::max(e.chosen.componentFirstHole[c], 0),
                    static_cast<size_t>(starts[c + 1]))
                : std::span<const int>(e.chosen.componentContours.data() + starts[c] + 1,
                    static_cast<size_t>(starts[c + 1] - starts[c] - 1));
            JudgeAlone(out, c, mark, e.CompactComponentRegion(c, holes, out.indexes, out.gather));
            return;
        }
        if (!e.chosen.componentsListed) {
            // The outline, then the run of holes, walked in that order as the list would hold them.
            const int* heads = e.links.heads.data();
            int area = OwnRegion(out, std::span<const int>(heads + c, 1));
            if (const int holes = starts[c + 1]; holes > 0)
                area += OwnRegion(out, std::span<const int>(heads + e.chosen.componentFirstHole[c], holes));
            JudgeAlone(out, c, mark, area);
            return;
        }
        const std::span<const int> contours(e.chosen.componentContours.data() + starts[c], starts[c + 1] - starts[c]);
        JudgeAlone(out, c, mark, OwnRegion(out, contours));
    }

    void Tree(BandOut& out, int cand, std::vector<int>& contours, std::vector<int>& cur, std::vector<int>& next)
    {
        const size_t mark = out.StorageSize();
        const size_t endsMark = out.ends->size(), areasMark = out.areas->size(), selMark = out.selected.size();
        long long total = 0;
        Levels(cand, cur, next, [&](int c) {
            contours.assign(1, e.links.heads[c]);
            for (int h = second[c]; h >= 0; h = second[h]) {
                contours.push_back(e.links.heads[h]);
                ChildrenOf(h, next);
            }
            const int area = need == Need::None ? 0 : OwnRegion(out, contours);
            total += area;
            out.selected.push_back(c);
            if (need == Need::Region)
                out.ends->push_back(static_cast<int>(out.StorageSize()));
            if (wantArea)
                out.areas->push_back(area);
        });
        if (need != Need::None && !(e.opt.minArea <= total && total <= e.opt.AreaCeiling())) {
            out.CutStorage(mark);
            out.ends->resize(endsMark);
            out.areas->resize(areasMark);
            out.selected.resize(selMark);
        }
    }

    void Flood(BandOut& out, int c, std::vector<int>& contours)
    {
        if (need == Need::None) {
            out.selected.push_back(c);
            return;
        }
        const size_t mark = out.StorageSize();
        contours.assign(1, e.links.heads[c]);
        JudgeAlone(out, c, mark, BuiltRegion(out, contours, second[c] >= 0 || e.opt.orderedRuns));
    }

    // Breadth-first over the nesting: visit(c) for the candidate, then for each level it adds to `next`.
    template <typename F> static void Levels(int cand, std::vector<int>& cur, std::vector<int>& next, const F& visit)
    {
        cur.assign(1, cand);
        next.clear();
        for (;;) {
            for (int c : cur)
                visit(c);
            if (next.empty())
                return;
            cur.swap(next);
            next.clear();
        }
    }

    void SmallFill(BandOut& out, int cand, std::vector<int>& contours, std::vector<int>& cur, std::vector<int>& next)
    {
        std::vector<int> alone;
        Levels(cand, cur, next, [&](int c) {
            const size_t mark = out.StorageSize();
            contours.assign(1, e.links.heads[c]);
            const bool mix = second[c] >= 0 || e.opt.orderedRuns;
            int prev = c;
            for (int h = second[c]; h >= 0;) {
                const int succ = second[h];
                int size = 0;
                alone.assign(1, e.links.heads[h]);
                if ((*first)[h] < 0) {
                    e.AreaHole(alone, size);
                } else {
                    e.AreaMix(alone, size, out.buckets);
                }
                if (size > e.opt.smallHoleArea) {
                    contours.push_back(e.links.heads[h]);
                    ChildrenOf(h, next);
                    prev = h;
                } else {
                    second[prev] = succ;
                    second[h] = -1;
                }
                h = succ;
            }
            Finish(out, c, mark, contours, mix);
        });
    }

    void Hollow(BandOut& out, int cand, std::vector<int>& contours, std::vector<int>& cur, std::vector<int>& next)
    {
        Levels(cand, cur, next, [&](int c) {
            const size_t mark = out.StorageSize();
            contours.assign(1, e.links.heads[c]);
            const bool mix = second[c] != -1 || e.opt.orderedRuns;
            for (int h = second[c]; h >= 0; h = second[h]) {
                contours.push_back(e.links.heads[h]);
                ChildrenOf(h, next);
            }
            Finish(out, c, mark, contours, mix);
        });
    }

    // Kinds 3 and 4 judge every component of a level alone.
    void Finish(BandOut& out, int c, size_t mark, const std::vector<int>& contours, bool mix)
    {
        if (need == Need::None) {
            out.selected.push_back(c);
        } else {
            JudgeAlone(out, c, mark, BuiltRegion(out, contours, mix));
        }
    }

    void operator()(int b, int lo, int hi)
    {
        BandOut& out = bands[static_cast<size_t>(b)];
        // Grown as needed: reserving every hole and outline in every band cost the lists once per band.
        std::vector<int>& contours = out.contours;
        std::vector<int>& cur = out.cur;
        std::vector<int>& next = out.next;
        for (int p = lo; p < hi; ++p) {
            const int c = kind == 0 ? p : items[static_cast<size_t>(p)];
            switch (kind) {
            case 0:
                ConnectedComponent(out, c);
                break;
            case 1:
                Flood(out, c, contours);
                break;
            case 2:
                Tree(out, c, contours, cur, next);
                break;
            case 3:
                SmallFill(out, c, contours, cur, next);
                break;
            default:
                Hollow(out, c, contours, cur, next);
                break;
            }
        }
    }
};

void RLC::GetRegionPar(const std::vector<int>* firstList, std::vector<int>& secondList, int* selectedOut, char kind)
{
    RegionPar par(*this, firstList, secondList, kind);
    int n = links.outerCount;
    if (kind != 0) {
        for (int k = 0; k >= 0; k = (*firstList)[k])
            par.items.push_back(k);
        n = static_cast<int>(par.items.size());
    }
    if (kind == 0 && par.need != Need::None) {
        ComponentContours(links.contourParent.data(), opt.orderedRuns);
        if (links.compact)
            OneRunStretches();
    }
    const std::vector<int> bounds = rlc::ItemBands(n, rlc::PiecesFor(Workers()));
    const int bandCount = static_cast<int>(bounds.size()) - 1;
    const bool asIndexes = opt.mode == 0 || opt.mode == 1;
    if (chosen.bands.size() < static_cast<size_t>(bandCount))
        chosen.bands.resize(static_cast<size_t>(bandCount));
    par.bands.reserve(static_cast<size_t>(bandCount));
    for (int b = 0; b < bandCount; ++b)
        par.bands.emplace_back(chosen.bands[static_cast<size_t>(b)]);
    for (int b = 0; b < bandCount; ++b) {
        BandOut& band = par.bands[static_cast<size_t>(b)];
        band.areas = b == 0 ? &out.regionAreas : &band.ownAreas;
        band.ends = b == 0 ? &out.regionEnds : &band.ownEnds;
        if (asIndexes) {
            std::vector<int>& v = b == 0 ? out.regionRunIndexes : band.ownIndexes;
            band.indexes = { &v, b == 0 ? v.size() : 0 };
            band.gather = b == 0 && !opt.orderedRuns ? chosen.gatherTarget : nullptr;
        } else {
            band.runs = b == 0 ? &out.regionRuns : &band.ownRuns;
        }
    }
    if (par.need == Need::Region && bandCount > 0) {
        // Band 0 writes straight into the outputs; at most every run once, reserved as address space.
        if (asIndexes) {
            // The last frame's indexes wait aside, for the walks of long lists to grow into without
            // setting every entry first. One worker makes no such walk and takes them back; with
            // several, band 0 starts in what it had and the walk or the join takes them, so no
            // second list of every run is held.
            std::vector<int>& spare = chosen.spareIndexes;
            const size_t every = static_cast<size_t>(scan.runCount);
            const bool spareFits = spare.capacity() >= every && out.regionRunIndexes.capacity() < every;
            if (spareFits && Workers() < 2) {
                // At their full size: the walk overwrites them without growing into zeros.
                out.regionRunIndexes.swap(spare);
                spare.clear();
                par.bands[0].indexes.n = 0;
            }
            if (!spareFits || Workers() < 2)
                rlc::ReserveBulk(out.regionRunIndexes, every);
        } else {
            rlc::ReserveBulk(out.regionRuns, static_cast<size_t>(scan.runCount));
        }
    }
    par.direct = kind == 0 && opt.NoAreaLimit() && bandCount > 0;
    if (par.direct) {
        par.selectedAt = selectedOut;
        if (par.need == Need::Region) {
            // Every entry is written by its component; the first end stays 0.
            rlc::ResizeBulk(out.regionEnds, static_cast<size_t>(n) + 1);
            out.regionEnds[0] = 0;
            par.endsAt = out.regionEnds.data();
        }
        if (par.wantArea) {
            rlc::ResizeBulk(out.regionAreas, static_cast<size_t>(n));
            par.areasAt = out.regionAreas.data();
        }
    }
    chosen.walkScratch = links.endContour;
    rlc::ForEachPiece(bandCount, Workers(), [&](int b) { par(b, bounds[b], bounds[b + 1]); });
    chosen.walkScratch = {};
    for (BandOut& band : par.bands) {
        if (band.indexes.v)
            band.indexes.Cut();
    }
    chosen.inPlaceRuns = bandCount > 0 && par.bands[0].gather ? static_cast<int>(out.regionRunIndexes.size()) : 0;

    // Join in band order: storage, ends shifted by what came before, areas, selection.
    size_t storage = 0;
    for (int b = 1; b < bandCount; ++b)
        storage += par.bands[static_cast<size_t>(b)].StorageSize();
    if (asIndexes) {
        std::vector<int>& indexes = out.regionRunIndexes;
        std::vector<int>& spare = chosen.spareIndexes;
        const size_t total = indexes.size() + storage;
        if (indexes.capacity() < total && spare.capacity() >= total) {
            // Band 0 made no walk that took the spare: it takes it now, with what band 0 wrote.
            if (spare.size() < indexes.size())
                spare.resize(indexes.size());
            std::copy(indexes.begin(), indexes.end(), spare.begin());
            spare.resize(indexes.size());
            indexes.swap(spare);
            spare.clear();
        }
        indexes.reserve(total);
    } else {
        out.regionRuns.reserve(out.regionRuns.size() + storage);
    }
    if (par.direct) {
        // The other bands' runs follow band 0's, and their ends move on by the runs before them.
        size_t offset = par.bands[0].StorageSize();
        for (int b = 1; b < bandCount; ++b) {
            BandOut& band = par.bands[static_cast<size_t>(b)];
            out.regionRunIndexes.insert(out.regionRunIndexes.end(), band.ownIndexes.begin(), band.ownIndexes.end());
            if (par.need == Need::Region) {
                const int shift = static_cast<int>(offset);
                for (int c = bounds[b]; c < bounds[b + 1]; ++c)
                    out.regionEnds[static_cast<size_t>(c) + 1] += shift;
            }
            offset += band.StorageSize();
        }
        chosen.selectedCount = n;
        out.resultCount = n;
        return;
    }
    // Exact room for the other bands' ends and areas: grown one by one, they kept up to twice that.
    size_t regions = out.regionAreas.size(), ends = out.regionEnds.size();
    for (int b = 1; b < bandCount; ++b) {
        regions += par.bands[static_cast<size_t>(b)].ownAreas.size();
        ends += par.bands[static_cast<size_t>(b)].ownEnds.size();
    }
    out.regionAreas.reserve(regions);
    if (par.need == Need::Region)
        out.regionEnds.reserve(ends);
    chosen.selectedCount = 0;
    for (int b = 0; b < bandCount; ++b) {
        BandOut& band = par.bands[static_cast<size_t>(b)];
        if (b > 0) {
            const int offset = out.regionEnds.empty() ? 0 : out.regionEnds.back();
            if (asIndexes) {
                out.regionRunIndexes.insert(out.regionRunIndexes.end(), band.ownIndexes.begin(), band.ownIndexes.end());
            } else {
                out.regionRuns.insert(out.regionRuns.end(), band.ownRuns.begin(), band.ownRuns.end());
            }
            if (par.need == Need::Region) {
                for (int end : band.ownEnds)
                    out.regionEnds.push_back(end + offset);
            }
            out.regionAreas.insert(out.regionAreas.end(), band.ownAreas.begin(), band.ownAreas.end());
        }
        for (int c : band.selected)
            selectedOut[chosen.selectedCount++] = c;
    }
    out.resultCount = chosen.selectedCount;
}
