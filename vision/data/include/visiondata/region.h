// LyxRegion, its record ILyxRegionPara and LyxRegionArray: pixel sets held as runs with their image extent.
#pragma once

#include "visiondata/array_core.h"
#include "visiondata/run_array.h"
#include "visiondata/var_array.h"

#include <memory>
#include <opencv2/core/types.hpp>
#include <vector>

// The record behind a region. Runs are neither checked against the extent nor sorted.
class VISIONDATA1_EXPORT ILyxRegionPara {
public:
    int32_t width = 0;
    int32_t height = 0;
    std::vector<LyxRun> runs;
    std::vector<cv::Vec4i> hierarchy;
    std::vector<std::vector<cv::Point>> contours;

    ILyxRegionPara() = default;
    ILyxRegionPara(int w, int h, std::vector<LyxRun> r)
        : width(w)
        , height(h)
        , runs(std::move(r))
    {
    }
    ILyxRegionPara(const ILyxRegionPara&) = default;
    ILyxRegionPara& operator=(const ILyxRegionPara&) = default;
    ILyxRegionPara(ILyxRegionPara&& other) noexcept;
    // Takes the three lists; the source keeps its extent and is left with empty lists.
    ILyxRegionPara& operator=(ILyxRegionPara&& other) noexcept;
    ~ILyxRegionPara() = default;
};

class VISIONDATA1_EXPORT LyxRegion {
public:
    LyxRegion();
    LyxRegion(const LyxRegion& other);
    LyxRegion(LyxRegion&& other) noexcept;
    LyxRegion(int width, int height, const LyxRunArray& runs);
    // Width and height become the greatest column end and row (from 0); unequal or empty lists give
    // the empty region.
    LyxRegion(const LyxVarArray& rows, const LyxVarArray& colStarts, const LyxVarArray& colEnds);
    // Unequal lengths, width < 1 or height < 1 give the empty region.
    LyxRegion(int width, int height, const LyxVarArray& rows, const LyxVarArray& colStarts, const LyxVarArray& colEnds);
    LyxRegion& operator=(const LyxRegion& other);
    LyxRegion& operator=(LyxRegion&& other) noexcept;
    ~LyxRegion();

    void SetWidth(int w) { para_->width = w; }
    void SetHeight(int h) { para_->height = h; }
    int Width() const { return para_->width; }
    int Height() const { return para_->height; }

    void SetRuns(const LyxRunArray& runs);
    // Takes the count from rows; runs missing in a shorter colStarts or colEnds list are left out.
    void SetRuns(const LyxVarArray& rows, const LyxVarArray& colStarts, const LyxVarArray& colEnds);
    void CreateRegion(
        int width, int height, const LyxVarArray& rows, const LyxVarArray& colStarts, const LyxVarArray& colEnds);
    void GetRegionRuns(LyxRunArray* out) const;
    void GetRegionRuns(LyxVarArray* rows, LyxVarArray* colStarts, LyxVarArray* colEnds) const;

    // Direct access to the record for the conversion libraries.
    ILyxRegionPara& Record() { return *para_; }
    const ILyxRegionPara& Record() const { return *para_; }

private:
    std::unique_ptr<ILyxRegionPara> para_;
};

namespace lyx_vision {

struct VISIONDATA1_EXPORT StoreRegionRecord {
    using Stored = ILyxRegionPara;
    static Stored store(const LyxRegion& r) { return r.Record(); }
    static void load(const Stored& s, LyxRegion& out) { out.Record() = s; }
    static LyxRegion make(const Stored& s)
    {
        LyxRegion r;
        r.Record() = s;
        return r;
    }
    static Stored copy(const Stored& s) { return s; }
};

} // namespace lyx_vision

class VISIONDATA1_EXPORT LyxRegionArray
    : public lyx_vision::ArrayCore<LyxRegionArray, LyxRegion, lyx_vision::StoreRegionRecord> {
public:
    // Adds every region, in order, to out: the extent grows to the largest, runs are appended as they
    // are, and contours with a matching hierarchy are carried along.
    void Union(LyxRegion* out) const;
};
