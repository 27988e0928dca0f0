// Conversions between run lists and contours, and regions rebuilt from contours of a kept computation.
#include <algorithm>
#include <cstdlib>

#include "runregion/lyx_rlc.h"
#include "rlc.h"
#include "contours_to_runs.h"

void LyxRLC::Convert(std::vector<cv::Point>& points, std::vector<int>& starts,
                     std::vector<std::vector<cv::Point>>& contours) {
  contours.clear();
  for (size_t k = 0; k + 1 < starts.size(); ++k) {
    contours.emplace_back(points.begin() + starts[k], points.begin() + starts[k + 1]);
  }
}

void LyxRLC::GetRunsContours(std::vector<LyxRun>& runs_, std::vector<cv::Point>* points, std::vector<int>* starts,
                             bool simpleContours_) {
  std::vector<LyxRun> a = runs_, b = runs_, regionRuns_;
  std::vector<int> rowIndex_, areas, indexes, ends, localStarts;
  std::vector<cv::Point> localPoints;
  std::vector<cv::Vec4i> hierarchy_;
  cv::Mat none;
  RLC e(none, a, rowIndex_, -1, -1, 1, 1, 15, false, simpleContours_, false, localPoints, localStarts, hierarchy_,
        areas, regionRuns_, indexes, ends);
  e.getRunsContours(b);
  if (points && starts) {
    points->swap(localPoints);
    starts->swap(localStarts);
  }
}

void LyxRLC::GetRunsContours(std::vector<LyxRun>& runs_, char mode_, std::vector<cv::Point>* points,
                             std::vector<int>* starts, std::vector<cv::Vec4i>* hierarchy_, std::vector<int>* areas,
                             std::vector<LyxRun>* regionRuns_, std::vector<int>* regionEnds_, bool simpleContours_,
                             int minArea_, int maxArea_, int smallHoleArea_) {
  char flags = 0;
  if (regionRuns_) flags |= kFlagRegions | kFlagAreas;
  if (points) flags |= kFlagContours;
  if (hierarchy_) flags |= kFlagHierarchy;
  if (areas) flags |= kFlagAreas;
  if (flags == 0) return;
  std::vector<LyxRun> built;
  std::vector<int> rowIndex_, outAreas, indexes, ends, outStarts;
  std::vector<cv::Point> outPoints;
  std::vector<cv::Vec4i> outHierarchy;
  cv::Mat none;
  RLC e(none, runs_, rowIndex_, minArea_, maxArea_, smallHoleArea_, mode_, flags, false, simpleContours_, false,
        outPoints, outStarts, outHierarchy, outAreas, built, indexes, ends);
  std::vector<LyxRun> list = runs_;
  e.getRunsContours(list);
  if (mode_ >= 2 && mode_ <= 4) list = built;
  if (points && starts) {
    points->swap(outPoints);
    starts->swap(outStarts);
  }
  if (hierarchy_) hierarchy_->swap(outHierarchy);
  if (regionRuns_ && regionEnds_) {
    regionRuns_->swap(list);
    regionEnds_->swap(ends);
  }
  if (areas) areas->swap(outAreas);
}

void LyxRLC::Contours2Region(char kind, std::vector<int>& contourIndexes, int& area, std::vector<LyxRun>* out) {
  RLC* e = param->engine.get();
  // Needs the record of a computation kept with contour or hierarchy output.
  if (!e || kind < 0 || kind > 2) return;
  for (int c : contourIndexes) {
    if (c < 0 || c >= static_cast<int>(e->selectedHeads.size())) return;
  }
  std::vector<int> list;
  e->MapCSs(contourIndexes, list);
  if (list.empty()) {
    area = 0;
    return;
  }
  switch (kind) {
    case 0:
      if (out) {
        e->RegionMix(list, area, *out, e->buckets);
      } else {
        e->AreaMix(list, area, e->buckets);
      }
      break;
    case 1:
      if (out) {
        e->RegionRaw(list, area, *out);
      } else {
        e->AreaRaw(list, area);
      }
      break;
    default:
      if (out) {
        e->RegionHole(list, area, *out);
      } else {
        e->AreaHole(list, area);
      }
      break;
  }
}

void connectLine(int x0, int y0, int x1, int y1, std::vector<cv::Point>& points) {
  rlc::ConnectLine(x0, y0, x1, y1, points);
}

bool sortruns1(LyxRun& a, LyxRun& b) { return a.colStart < b.colStart; }

void GetOrderXYRuns(std::vector<LyxRun>& runs, std::vector<std::vector<LyxRun>>& rows) { rlc::OrderXYRuns(runs, rows); }

void LyxRLC::GetContoursRuns(std::vector<cv::Point>& points, std::vector<int>& starts, std::vector<LyxRun>* out) {
  if (out) rlc::ContoursToRuns(points, starts, *out);
}
