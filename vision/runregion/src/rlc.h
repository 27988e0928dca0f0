// RLC: the work record of one run of the run-length region engine, with every stage as a member.
#pragma once

#include <opencv2/core.hpp>
#include <vector>

#include "runregion/bound_rect.h"
#include "bulk_memory.h"
#include "visiondata/run.h"


// A scratch pair of per-row column tables used by the region assembly; empty until first needed.
struct RowBuckets {
  std::vector<int, rlc::UninitAllocator<int>> columns;  // (rows + 1) x stride, unwritten until used
  std::vector<int> counts;   // rows + 1, zero between uses
};

// Output flag bits.
enum : char { kFlagRegions = 1, kFlagContours = 2, kFlagHierarchy = 4, kFlagAreas = 8 };

namespace rlc {
// Path halving in the linking union-find; off only to measure the plain walk.
inline bool linkPathHalving = true;
}  // namespace rlc

class RLC {
 public:
  RLC(cv::Mat& image, std::vector<LyxRun>& runs, std::vector<int>& rowIndex, int minArea, int maxArea,
      int smallHoleArea, char mode, char outputFlags, bool orderedRuns, bool simpleContours, bool indexOnly,
      std::vector<cv::Point>& contourPoints, std::vector<int>& contourStarts, std::vector<cv::Vec4i>& hierarchy,
      std::vector<int>& regionAreas, std::vector<LyxRun>& regionRuns, std::vector<int>& regionRunIndexes,
      std::vector<int>& regionEnds);
  RLC(const RLC&) = delete;
  RLC& operator=(const RLC&) = delete;

  // Pipeline (engine_pipeline.cpp).
  void Contours();
  void getRunsContours(std::vector<LyxRun>& list);
  void preCalc();
  void RunsContour(std::vector<LyxRun>& list);
  void AllotSpace();

  // Image to runs (run_scan.cpp).
  static void GetRuns(cv::Mat& image, std::vector<LyxRun>& runs, cv::Rect& rect, std::vector<int>& rowIndex,
                      int& maxRunsPerRow);
  static std::vector<int> ScanLimits(const cv::Rect& rect, int t);
  std::vector<int> LinkingLimits(int t) const;
  void GetOrderRun(std::vector<LyxRun>& list, std::vector<int>& rowIndexOut, int& maxRuns, int& maxColEnd);

  // Linking and numbering (run_linking.cpp).
  void LinkBands(const std::vector<int>& bounds);
  void NumberContours(std::vector<int>& holes);
  int ContourOfEnd(int end) const;

  // Relations (contour_relations.cpp).
  void Relation(int* endContourArr, int* parent);
  void GetCoSons(const int* parent, std::vector<int>& list) const;
  void GetCiSons(const int* parent, std::vector<int>& list) const;
  void GetCoSons_Hollow(const int* parent, std::vector<int>& list) const;
  void GetSelectCi(int* selectedArr, const std::vector<int>& list, std::vector<int>& outputIndex);
  void BuildOIRelation(int* selectedArr, const std::vector<int>& list, std::vector<int>& outputIndex);
  void BuildIORelation(const int* parent, const std::vector<int>& outputIndex, const int* selectedArr, int nc);
  void BuildIORelation_OutMost(int n);

  // Extraction modes (extraction_modes.cpp).
  void Contours_Tree();
  void Contours_CC();
  void Contours_FloodFill();
  void Contours_SmallFill();
  void Contours_HollowFill();

  // Region pass (region_pass.cpp) and assembly (region_assembly.cpp).
  void GetRegionPar(const std::vector<int>* firstList, std::vector<int>& secondList, int* selectedOut, char kind);
  void RegionRawIndex(const std::vector<int>& contours, int& area, std::vector<int>& out) const;
  void RegionRaw(const std::vector<int>& contours, int& area, std::vector<LyxRun>& out) const;
  void AreaRaw(const std::vector<int>& contours, int& area) const;
  void RegionOrderIndex(const std::vector<int>& contours, int& area, std::vector<int>& out, RowBuckets& b);
  void RegionMix(const std::vector<int>& contours, int& area, std::vector<LyxRun>& out, RowBuckets& b);
  void AreaMix(const std::vector<int>& contours, int& area, RowBuckets& b);
  void RegionHole(const std::vector<int>& contours, int& area, std::vector<LyxRun>& out) const;
  void AreaHole(const std::vector<int>& contours, int& area) const;
  void EnsureBuckets(RowBuckets& b) const;

  // Contour tracing (contour_tracing.cpp).
  void GetContoursPar();

  // Run utilities (run_utilities.cpp).
  static void toMat(std::vector<LyxRun>& runs, int first, int last, int rows, int cols, cv::Mat& matrix, bool zero);
  static void ShiftRuns(std::vector<LyxRun>& runs, int dx, int dy);
  static void ShiftPoints(std::vector<cv::Point>& points, int dx, int dy);
  static void Index2Runs(const std::vector<LyxRun>& source, const std::vector<int>& indexes,
                         std::vector<LyxRun>& destination);
  static void GetBoundRect(const std::vector<LyxRun>& runs, const std::vector<int>& ends, std::vector<BoundRect>& boxes);
  void MapSelectCS(const int* selectedArr);
  void MapCSs(const std::vector<int>& contourIndexes, std::vector<int>& headsOut) const;

  // Worker count: the configured value, or the processor count when it is 0.
  static int Workers();
  static int CPUNumber;

  cv::Mat* image;
  int minArea;
  int maxArea;
  int smallHoleArea;
  char mode;
  char outputFlags;
  bool orderedRuns;
  bool simpleContours;
  bool indexOnly;
  bool noAreaLimit;
  std::vector<cv::Point>& contourPoints;
  std::vector<int>& contourStarts;
  std::vector<cv::Vec4i>& hierarchy;
  std::vector<int>& regionAreas;
  std::vector<LyxRun>& regionRuns;
  std::vector<int>& regionRunIndexes;
  std::vector<int>& regionEnds;
  std::vector<LyxRun>& runs;
  std::vector<int>& rowIndex;
  int maxRunsPerRow = 0;
  int rows = 0;
  int cols = 0;
  std::vector<int> selectedHeads;
  std::vector<int> link;
  RowBuckets buckets;  // the record's own pair (rowBuckets, rowBucketCounts)
  int bucketStride = 0;
  std::vector<int> endContour;
  std::vector<int> contourParent;
  std::vector<int> selected;
  std::vector<int> heads;
  int runCount = 0;
  int contourCount = 0;
  int outerCount = 0;
  int holeCount = 0;
  int selectedCount = 0;
  int resultCount = 0;
  cv::Rect roi;

 // Walks the run-end cycle of a contour given by its signed head end.
  template <typename F>
  void Walk(int head, F&& f) const {
    const int e0 = head < 0 ? -head : head;
    int e = e0;
    do {
      f(e);
      e = link[e];
    } while (e != e0);
  }
  void MixFill(const std::vector<int>& contours, int& area, std::vector<LyxRun>* out, RowBuckets& b);
  void HoleSpans(const std::vector<int>& contours, int& area, std::vector<LyxRun>* out) const;
  void RawWalk(const std::vector<int>& contours, int& area, std::vector<int>* idx, std::vector<LyxRun>* copies) const;
  void WideRawWalk(const std::vector<int>& contours, int& area, std::vector<int>* idx,
                   std::vector<LyxRun>* copies) const;
  void CutIntoBandsAndLink(bool singleBand);
  void ModeOutputs(std::vector<int>& holeChain, bool outMost);
};
