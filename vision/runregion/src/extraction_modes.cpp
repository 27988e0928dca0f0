// The five extraction modes: chains for the region pass, then the contour list and hierarchy to output.
#include "rlc.h"

namespace {

void TraceSelected(RLC& e) {
  e.contourStarts.reserve(static_cast<size_t>(e.selectedCount) + 1);
  e.contourPoints.reserve(5 * static_cast<size_t>(e.runCount));
  e.GetContoursPar();
}

}  // namespace

// Modes 0, 1, 3 and 4 share their output step; mode 1 puts every component at the top level.
void RLC::ModeOutputs(std::vector<int>& holeChain, bool outMost) {
  resultCount = selectedCount;
  if (resultCount == 0) return;
  const int nc = selectedCount;
  std::vector<int> outputIndex(static_cast<size_t>(contourCount), -1);
  for (int i = 0; i < nc; ++i) outputIndex[selected[i]] = i;
  if (outputFlags & kFlagHierarchy) {
    hierarchy.assign(static_cast<size_t>(contourCount), cv::Vec4i(-1, -1, -1, -1));
    BuildOIRelation(selected.data(), holeChain, outputIndex);
    hierarchy.resize(static_cast<size_t>(selectedCount));
    if (outMost) {
      BuildIORelation_OutMost(nc);
    } else {
      BuildIORelation(contourParent.data(), outputIndex, selected.data(), nc);
    }
  } else if (outputFlags & kFlagContours) {
    GetSelectCi(selected.data(), holeChain, outputIndex);
  }
  if (outputFlags & (kFlagContours | kFlagHierarchy)) MapSelectCS(selected.data());
  if (outputFlags & kFlagContours) TraceSelected(*this);
}

void RLC::Contours_Tree() {
  std::vector<int> holes, children;
  GetCoSons(contourParent.data(), holes);
  GetCiSons(contourParent.data(), children);
  GetRegionPar(&children, holes, selected.data(), 2);
  ModeOutputs(holes, false);
}

void RLC::Contours_CC() {
  std::vector<int> holes;
  GetCoSons(contourParent.data(), holes);
  GetRegionPar(nullptr, holes, selected.data(), 0);
  ModeOutputs(holes, true);
}

void RLC::Contours_SmallFill() {
  std::vector<int> holes, children;
  GetCoSons(contourParent.data(), holes);
  GetCiSons(contourParent.data(), children);
  GetRegionPar(&children, holes, selected.data(), 3);
  ModeOutputs(holes, false);
}

void RLC::Contours_HollowFill() {
  std::vector<int> hollow, children;
  GetCoSons_Hollow(contourParent.data(), hollow);
  GetCiSons(contourParent.data(), children);
  GetRegionPar(&children, hollow, selected.data(), 4);
  ModeOutputs(hollow, false);
}

void RLC::Contours_FloodFill() {
  std::vector<int> firstHole(static_cast<size_t>(contourCount), -1);
  std::vector<int> topChain(static_cast<size_t>(contourCount), -1);
  for (int k = contourCount - 1; k >= outerCount; --k) firstHole[contourParent[k]] = k;
  for (int k = outerCount - 1; k >= 1; --k) {
    if (contourParent[k] < 0) {
      topChain[k] = topChain[0];
      topChain[0] = k;
    }
  }
  if ((outputFlags & (kFlagRegions | kFlagAreas)) == 0) {
    // Without region output the top-level chain is the answer; no area limit applies here.
    selectedCount = 0;
    for (int k = 0; k >= 0; k = topChain[k]) selected[selectedCount++] = k;
  } else {
    GetRegionPar(&topChain, firstHole, selected.data(), 1);
  }
  resultCount = selectedCount;
  if (resultCount == 0) return;
  if (outputFlags & kFlagHierarchy) {
    hierarchy.assign(static_cast<size_t>(selectedCount), cv::Vec4i(-1, -1, -1, -1));
    BuildIORelation_OutMost(selectedCount);
    for (auto& h : hierarchy) h[2] = -1;
  }
  MapSelectCS(selected.data());
  if (outputFlags & kFlagContours) TraceSelected(*this);
}
