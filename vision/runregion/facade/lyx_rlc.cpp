// LyxRLC settings, one computation per Calc, and the reads of its hierarchy and contours.
#include "runregion/lyx_rlc.h"

#include "engine_options.h"
#include "rect_clip.h"
#include "rlc.h"

LyxRLCParam::LyxRLCParam() = default;
LyxRLCParam::~LyxRLCParam() = default;

LyxRLC::LyxRLC()
    : param(std::make_unique<LyxRLCParam>())
{
}
LyxRLC::~LyxRLC() = default;

void LyxRLC::SetParam(char mode_, char outputFlags_, bool simpleContours_, int minArea_, int maxArea_,
    int smallHoleArea_, bool orderedRuns_, bool indexOnly_)
{
    mode = mode_;
    outputFlags = outputFlags_;
    simpleContours = simpleContours_;
    minArea = minArea_;
    maxArea = maxArea_;
    smallHoleArea = smallHoleArea_;
    orderedRuns = orderedRuns_;
    indexOnly = indexOnly_;
    param->useRoi = 0;
}

void LyxRLC::SetParam(char mode_, char outputFlags_, cv::Rect roi, bool simpleContours_, int minArea_, int maxArea_,
    int smallHoleArea_, bool orderedRuns_, bool indexOnly_)
{
    SetParam(mode_, outputFlags_, simpleContours_, minArea_, maxArea_, smallHoleArea_, orderedRuns_, indexOnly_);
    param->roi = roi;
    param->useRoi = 1;
}

void LyxRLC::ClearTempData()
{
    param->engine.reset();
}

void LyxRLC::Clear()
{
    contourPoints.clear();
    contourStarts.clear();
    hierarchy.clear();
    regionRuns.clear();
    regionRunIndexes.clear();
    regionEnds.clear();
    regionAreas.clear();
    boundRects.clear();
    runs.clear();
    rowIndex.clear();
    rows = cols = 0;
    regionCount = contourTotal = -1;
    ClearTempData();
}

namespace {

// The facade's result vectors and the record's outputs trade places around a computation, so the
// record works in the storage of the last results and the facade holds the new ones.
void TradeResults(LyxRLC& f, RLC& e)
{
    f.runs.swap(e.scan.runs);
    f.rowIndex.swap(e.scan.rowIndex);
    f.contourPoints.swap(e.out.contourPoints);
    f.contourStarts.swap(e.out.contourStarts);
    f.hierarchy.swap(e.out.hierarchy);
    f.regionAreas.swap(e.out.regionAreas);
    f.regionRuns.swap(e.out.regionRuns);
    f.regionRunIndexes.swap(e.out.regionRunIndexes);
    f.regionEnds.swap(e.out.regionEnds);
}

} // namespace

int64_t LyxRLC::Calc(cv::Mat& image, bool clearTempData)
{
    // A rectangle set since the last computation is used once, whether or not a record was kept.
    const bool useRoi = param->useRoi == 1;
    param->useRoi = 0;
    // The record of the last computation is kept (unless released) and works in its old buffers.
    std::unique_ptr<RLC> kept = std::move(param->engine);
    Clear();
    if (image.channels() != 1 || image.depth() != CV_8U)
        return -1;
    const RLCOptions options
        = EngineOptions(mode, outputFlags, minArea, maxArea, smallHoleArea, orderedRuns, simpleContours, indexOnly);
    if (kept) {
        kept->opt = options;
        param->engine = std::move(kept);
    } else {
        param->engine = std::make_unique<RLC>(options);
    }
    RLC& e = *param->engine;
    cv::Rect roi(0, 0, image.cols, image.rows);
    if (useRoi) {
        roi = param->roi;
        adjust_rect_RLC(roi, image.cols, image.rows);
    }
    TradeResults(*this, e);
    e.Contours(image, roi);
    TradeResults(*this, e);
    regionCount = e.out.resultCount;
    rows = e.scan.rows;
    cols = e.scan.cols;
    if (outputFlags & kFlagContours) {
        contourTotal = static_cast<int>(contourStarts.size()) - 1;
    } else if (outputFlags & kFlagHierarchy) {
        contourTotal = static_cast<int>(hierarchy.size());
    } else {
        contourTotal = -1;
    }
    if (clearTempData)
        ClearTempData();
    return 0;
}

int LyxRLC::RegionContourNum(int index, std::vector<int>* list)
{
    if (!(outputFlags & kFlagHierarchy) || index < 0 || index >= contourTotal
        || index >= static_cast<int>(hierarchy.size())) {
        return -1;
    }
    int count = 1;
    if (list)
        list->push_back(index);
    for (int child = hierarchy[index][2]; child >= 0; child = hierarchy[child][0]) {
        if (list)
            list->push_back(child);
        ++count;
    }
    return count;
}

void LyxRLC::GetContour(int index, std::vector<cv::Point>& out)
{
    out.clear();
    if (index < 0 || index >= static_cast<int>(contourStarts.size()) - 1)
        return;
    out.assign(contourPoints.begin() + contourStarts[index], contourPoints.begin() + contourStarts[index + 1]);
}
