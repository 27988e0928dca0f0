// LyxRLC settings, one computation per Calc, and the reads of its hierarchy and contours.
#include "runregion/lyx_rlc.h"

#include "rect_clip.h"
#include "rlc.h"

LyxRLCParam::LyxRLCParam() = default;
LyxRLCParam::~LyxRLCParam() = default;

LyxRLC::LyxRLC() : param(std::make_unique<LyxRLCParam>()) {}
LyxRLC::~LyxRLC() = default;

void LyxRLC::SetParam(char mode_, char outputFlags_, bool simpleContours_, int minArea_, int maxArea_,
                      int smallHoleArea_, bool orderedRuns_, bool indexOnly_) {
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
                      int smallHoleArea_, bool orderedRuns_, bool indexOnly_) {
  SetParam(mode_, outputFlags_, simpleContours_, minArea_, maxArea_, smallHoleArea_, orderedRuns_, indexOnly_);
  param->roi = roi;
  param->useRoi = 1;
}

void LyxRLC::ClearTempData() { param->engine.reset(); }

void LyxRLC::Clear() {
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

int64_t LyxRLC::Calc(cv::Mat& image, bool clearTempData) {
  // A rectangle set since the last computation is used once, whether or not a record was kept.
  const bool useRoi = param->useRoi == 1;
  param->useRoi = 0;
  Clear();
  if (image.channels() != 1 || image.depth() != CV_8U) return -1;
  param->engine = std::make_unique<RLC>(image, runs, rowIndex, minArea, maxArea, smallHoleArea, mode, outputFlags,
                                        orderedRuns, simpleContours, indexOnly, contourPoints, contourStarts,
                                        hierarchy, regionAreas, regionRuns, regionRunIndexes, regionEnds);
  RLC& e = *param->engine;
  e.roi = cv::Rect(0, 0, image.cols, image.rows);
  if (useRoi) {
    e.roi = param->roi;
    adjust_rect_RLC(e.roi, image.cols, image.rows);
  }
  e.Contours();
  regionCount = e.resultCount;
  rows = e.rows;
  cols = e.cols;
  if (outputFlags & kFlagContours) {
    contourTotal = static_cast<int>(contourStarts.size()) - 1;
  } else if (outputFlags & kFlagHierarchy) {
    contourTotal = static_cast<int>(hierarchy.size());
  } else {
    contourTotal = -1;
  }
  if (clearTempData) ClearTempData();
  return 0;
}

int LyxRLC::RegionContourNum(int index, std::vector<int>* list) {
  if (!(outputFlags & kFlagHierarchy) || index < 0 || index >= contourTotal ||
      index >= static_cast<int>(hierarchy.size())) {
    return -1;
  }
  int count = 1;
  if (list) list->push_back(index);
  for (int child = hierarchy[index][2]; child >= 0; child = hierarchy[child][0]) {
    if (list) list->push_back(child);
    ++count;
  }
  return count;
}

void LyxRLC::GetContour(int index, std::vector<cv::Point>& out) {
  out.clear();
  if (index < 0 || index >= static_cast<int>(contourStarts.size()) - 1) return;
  out.assign(contourPoints.begin() + contourStarts[index], contourPoints.begin() + contourStarts[index + 1]);
}
