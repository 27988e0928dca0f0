// LyxRegion: construction from run arrays and parallel value lists, run read-back and region union.
#include "visiondata/region.h"

#include <algorithm>

// Stores a region as horizontal runs, each a row with a start and an end column, next to its size,
// contours and hierarchy. LyxRegion owns one such record, copies it deeply, and fills it from run
// arrays or from three parallel value lists that runsFromLists zips together. A moved-from record
// has empty lists but keeps its width and height. Union appends the regions of an array to
// whatever the output already holds.
ILyxRegionPara::ILyxRegionPara(ILyxRegionPara&& other) noexcept
    : width(other.width)
    , height(other.height)
    , runs(std::move(other.runs))
    , hierarchy(std::move(other.hierarchy))
    , contours(std::move(other.contours))
{
    other.runs.clear();
    other.hierarchy.clear();
    other.contours.clear();
}

ILyxRegionPara& ILyxRegionPara::operator=(ILyxRegionPara&& other) noexcept
{
    // Without this guard a self-move would reach the clear calls below and lose the region's own
    // lists.
    if (this != &other) {
        width = other.width;
        height = other.height;
        runs = std::move(other.runs);
        hierarchy = std::move(other.hierarchy);
        contours = std::move(other.contours);
        other.runs.clear();
        other.hierarchy.clear();
        other.contours.clear();
    }
    return *this;
}

namespace {

// Run i from index i of each list; stops at the shortest list so no list is read past its end.
std::vector<LyxRun> runsFromLists(const LyxVarArray& rows, const LyxVarArray& starts, const LyxVarArray& ends)
{
    const auto& r = rows.Items();
    const auto& s = starts.Items();
    const auto& e = ends.Items();
    // SetRuns and CreateRegion pass their lists on without comparing lengths and depend on this
    // minimum: lengths 3, 2 and 3 give two runs.
    const size_t n = std::min({ r.size(), s.size(), e.size() });
    std::vector<LyxRun> runs;
    runs.reserve(n);
    for (size_t i = 0; i < n; ++i)
        runs.emplace_back(r[i].I(), s[i].I(), e[i].I());
    return runs;
}

} // namespace

LyxRegion::LyxRegion()
    : para_(std::make_unique<ILyxRegionPara>())
{
}
LyxRegion::LyxRegion(const LyxRegion& other)
    : para_(std::make_unique<ILyxRegionPara>(*other.para_))
{
}
// The new region gets a fresh record and takes over the contents, so the source still owns a
// record and can be used again.
LyxRegion::LyxRegion(LyxRegion&& other) noexcept
    : para_(std::make_unique<ILyxRegionPara>())
{
    *para_ = std::move(*other.para_);
}
LyxRegion::LyxRegion(int width, int height, const LyxRunArray& runs)
    : para_(std::make_unique<ILyxRegionPara>(width, height, runs.Items()))
{
}

LyxRegion::LyxRegion(const LyxVarArray& rows, const LyxVarArray& colStarts, const LyxVarArray& colEnds)
    : LyxRegion()
{
    const int n = rows.Length();
    // The delegated constructor has already made the record, so returning here leaves a valid
    // region without runs.
    if (n < 1 || colStarts.Length() != n || colEnds.Length() != n)
        return;
    para_->runs = runsFromLists(rows, colStarts, colEnds);
    int w = 0;
    int h = 0;
    for (const LyxRun& run : para_->runs) {
        // The size is derived from the runs: row 2 with columns 1 to 5 and row 4 with columns 0 to
        // 3 give width 5 and height 4. Starting from 0 keeps negative values from producing a
        // negative size.
        w = std::max(w, run.colEnd);
        h = std::max(h, run.row);
    }
    para_->width = w;
    para_->height = h;
}

LyxRegion::LyxRegion(
    int width, int height, const LyxVarArray& rows, const LyxVarArray& colStarts, const LyxVarArray& colEnds)
    : LyxRegion()
{
    // Three empty lists pass this check, giving a region of the stated size without runs. A
    // mismatch or a size below 1 leaves the region empty.
    if (rows.Length() != colStarts.Length() || rows.Length() != colEnds.Length() || width < 1 || height < 1) {
        return;
    }
    para_->runs = runsFromLists(rows, colStarts, colEnds);
    para_->width = width;
    para_->height = height;
}

LyxRegion& LyxRegion::operator=(const LyxRegion& other)
{
    if (this != &other)
        *para_ = *other.para_;
    return *this;
}

LyxRegion& LyxRegion::operator=(LyxRegion&& other) noexcept
{
    *para_ = std::move(*other.para_);
    return *this;
}

LyxRegion::~LyxRegion() = default;

void LyxRegion::SetRuns(const LyxRunArray& runs)
{
    // Only the runs change; width, height, contours and hierarchy stay as they were.
    para_->runs = runs.Items();
}

void LyxRegion::SetRuns(const LyxVarArray& rows, const LyxVarArray& colStarts, const LyxVarArray& colEnds)
{
    para_->runs = runsFromLists(rows, colStarts, colEnds);
}

void LyxRegion::CreateRegion(
    int width, int height, const LyxVarArray& rows, const LyxVarArray& colStarts, const LyxVarArray& colEnds)
{
    // Unlike the constructor with the same arguments, this neither rejects unequal lists nor
    // checks the size, which is stored as given.
    SetRuns(rows, colStarts, colEnds);
    para_->width = width;
    para_->height = height;
}

void LyxRegion::GetRegionRuns(LyxRunArray* out) const
{
    if (out != nullptr)
        out->Items() = para_->runs;
}

void LyxRegion::GetRegionRuns(LyxVarArray* rows, LyxVarArray* colStarts, LyxVarArray* colEnds) const
{
    // All three outputs are needed; if one is null, none is touched.
    if (rows == nullptr || colStarts == nullptr || colEnds == nullptr)
        return;
    const int n = static_cast<int>(para_->runs.size());
    // Each list is sized first because the loop assigns by index instead of appending.
    rows->SetSize(n);
    colStarts->SetSize(n);
    colEnds->SetSize(n);
    for (int i = 0; i < n; ++i) {
        const LyxRun& run = para_->runs[static_cast<size_t>(i)];
        (*rows)[i] = LyxVar(run.row);
        (*colStarts)[i] = LyxVar(run.colStart);
        (*colEnds)[i] = LyxVar(run.colEnd);
    }
}

void LyxRegionArray::Union(LyxRegion* out) const
{
    if (out == nullptr)
        return;
    ILyxRegionPara& o = out->Record();
    const auto& items = Items();
    for (size_t k = 0; k < items.size(); ++k) {
        const ILyxRegionPara& r = items[k];
        // The output is not cleared first, so its own size takes part in the maximum and its runs
        // stay in front.
        o.width = std::max(o.width, r.width);
        o.height = std::max(o.height, r.height);
        // Runs are simply appended; overlapping or duplicate ones are not merged.
        o.runs.insert(o.runs.end(), r.runs.begin(), r.runs.end());
        // Contours are taken only with one hierarchy entry each, which keeps the two output lists
        // paired by index.
        if (!r.contours.empty() && r.contours.size() == r.hierarchy.size()) {
            const size_t first = o.contours.size();
            o.contours.insert(o.contours.end(), r.contours.begin(), r.contours.end());
            // Resizing to the contour count also pads a hierarchy that was too short. With two
            // contours present and three added, first is 2, the list grows to five, and entries 2
            // to 4 are filled by the copy.
            o.hierarchy.resize(o.contours.size(), cv::Vec4i(0, 0, 0, 0));
            std::copy(r.hierarchy.begin(), r.hierarchy.end(), o.hierarchy.begin() + static_cast<long>(first));
        }
    }
}
