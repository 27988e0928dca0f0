// Conversions between run lists and contours, and regions rebuilt from contours of a kept computation.
#include <algorithm>
#include <cstdlib>

#include "lyx_rlc.h"
#include "rlc.h"
#include "run_contous.h"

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
  const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  int err = dx - dy;
  int x = x0, y = y0;
  while (x != x1 || y != y1) {
    points.emplace_back(x, y);
    const int e2 = 2 * err;
    if (e2 > -dy) {
      err -= dy;
      x += sx;
    }
    if (e2 < dx) {
      err += dx;
      y += sy;
    }
  }
}

bool sortruns1(LyxRun& a, LyxRun& b) { return a.colStart < b.colStart; }

void GetOrderXYRuns(std::vector<LyxRun>& runs, std::vector<std::vector<LyxRun>>& rows) {
  rows.clear();
  int maxRow = -1;
  for (const LyxRun& r : runs) maxRow = std::max(maxRow, r.row);
  if (maxRow < 0) return;
  rows.resize(static_cast<size_t>(maxRow) + 1);
  // Runs above row 0 (from contours with negative coordinates) have no bucket and are left out.
  for (const LyxRun& r : runs) {
    if (r.row >= 0) rows[r.row].push_back(r);
  }
  for (auto& bucket : rows) {
    if (bucket.size() > 1) {
      std::stable_sort(bucket.begin(), bucket.end(), [](const LyxRun& a, const LyxRun& b) { return a.colStart < b.colStart; });
    }
  }
}

void LyxRLC::GetContoursRuns(std::vector<cv::Point>& points, std::vector<int>& starts, std::vector<LyxRun>* out) {
  if (!out) return;
  out->clear();
  if (points.empty()) return;
  std::vector<std::vector<cv::Point>> contours, closed;
  Convert(points, starts, contours);
  for (const auto& c : contours) {
    std::vector<cv::Point> d;
    const size_t n = c.size();
    if (n <= 1) {
      closed.push_back(c);
      continue;
    }
    auto step = [&](const cv::Point& p, const cv::Point& q) {
      const int dx = std::abs(q.x - p.x), dy = std::abs(q.y - p.y);
      if (dx < 2 && dy < 2) {
        d.push_back(p);
      } else {
        connectLine(p.x, p.y, q.x, q.y, d);
      }
    };
    for (size_t i = 0; i + 1 < n; ++i) {
      if (c[i] != c[i + 1]) step(c[i], c[i + 1]);
    }
    step(c[n - 1], c[0]);
    closed.push_back(std::move(d));
  }
  RunContous fill;
  fill.cont(closed);
  std::vector<std::vector<LyxRun>> buckets;
  GetOrderXYRuns(fill.runs, buckets);
  for (auto& bucket : buckets) {
    size_t kept = 0;
    for (size_t i = 0; i < bucket.size(); ++i) {
      if (kept > 0 && bucket[kept - 1].colEnd >= bucket[i].colStart) {
        bucket[kept - 1].colEnd = std::max(bucket[kept - 1].colEnd, bucket[i].colEnd);
      } else {
        bucket[kept++] = bucket[i];
      }
    }
    out->insert(out->end(), bucket.begin(), bucket.begin() + static_cast<long>(kept));
  }
}
