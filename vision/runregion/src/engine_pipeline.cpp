// The engine's two entries, from an image or from a run list, through linking, relation and mode.
#include <algorithm>

#include "rlc.h"

// Linking bands of whole rows, about runCount / T runs each, none shorter than two rows at the end.
std::vector<int> RLC::LinkingLimits(int t) const {
  std::vector<int> limits{0};
  const int step = (runCount - 1) / t + 1;
  const int lastRow = runs[runCount - 1].row;
  int i = 0;
  while (i < runCount && static_cast<int>(limits.size()) - 1 < t - 1) {
    const int startRow = runs[i].row;
    i = std::min(i + step, runCount);
    int endRow = runs[i - 1].row;
    if (endRow == startRow) ++endRow;
    if (lastRow - endRow < 2) endRow = lastRow;
    i = rowIndex[static_cast<size_t>(endRow) + 1];
    limits.push_back(i);
  }
  if (i < runCount) limits.push_back(runCount);
  return limits;
}

void RLC::CutIntoBandsAndLink(bool singleBand) {
  rlc::AssignBulk(link, 2 * static_cast<size_t>(runCount), 0);
  rlc::AssignBulk(endContour, 2 * static_cast<size_t>(runCount), 0);
  contourCount = outerCount = holeCount = 0;
  const std::vector<int> bands =
      singleBand ? std::vector<int>{0, runCount} : LinkingLimits(Workers());
  LinkBands(bands);
  rlc::AssignBulk(contourParent, static_cast<size_t>(contourCount), -1);
  Relation(endContour.data(), contourParent.data());
  rlc::AssignBulk(selected, static_cast<size_t>(contourCount), 0);
}

void RLC::preCalc() {
  GetRuns(*image, runs, roi, rowIndex, maxRunsPerRow);
  runCount = static_cast<int>(runs.size());
  bucketStride = 2 * maxRunsPerRow;
  if (runCount < 1) return;
  CutIntoBandsAndLink(false);
}

void RLC::RunsContour(std::vector<LyxRun>& list) {
  int maxColEnd = 0;
  GetOrderRun(list, rowIndex, maxRunsPerRow, maxColEnd);
  rows = static_cast<int>(rowIndex.size());
  cols = 2 * maxColEnd;
  runCount = static_cast<int>(runs.size());
  bucketStride = 2 * maxRunsPerRow;
  if (runCount < 1) return;
  CutIntoBandsAndLink(true);
}

namespace {

void Dispatch(RLC& e) {
  switch (e.mode) {
    case 0: e.Contours_Tree(); break;
    case 1: e.Contours_CC(); break;
    case 2: e.Contours_FloodFill(); break;
    case 3: e.Contours_SmallFill(); break;
    case 4: e.Contours_HollowFill(); break;
    default: break;
  }
}

void ReleaseLinkingState(RLC& e) {
  std::vector<int>().swap(e.endContour);
  std::vector<int>().swap(e.contourParent);
  std::vector<int>().swap(e.heads);
}

bool NeedsBuckets(const RLC& e) {
  return !(e.noAreaLimit && (e.outputFlags & (kFlagRegions | kFlagHierarchy | kFlagAreas)) == 0);
}

// The mode step shared by both entries; the region runs of modes 0 and 1 land in `target`.
void SelectByMode(RLC& e, std::vector<LyxRun>& target) {
  if (e.runCount < 1 || e.outputFlags == 0) return;
  if (e.outputFlags & (kFlagRegions | kFlagAreas)) {
    target.clear();
    e.regionEnds.assign(1, 0);
  }
  if (NeedsBuckets(e)) e.AllotSpace();
  Dispatch(e);
  if ((e.mode == 0 || e.mode == 1) && !e.indexOnly) RLC::Index2Runs(e.runs, e.regionRunIndexes, target);
  ReleaseLinkingState(e);
}

}  // namespace

void RLC::Contours() {
  preCalc();
  SelectByMode(*this, regionRuns);
}

void RLC::getRunsContours(std::vector<LyxRun>& list) {
  RunsContour(list);
  SelectByMode(*this, list);
}
