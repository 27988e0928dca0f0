// Engine record construction, the shared bucket tables and the worker count read once at load.
#include "rlc.h"

#include <climits>

#include "visionconfig/vision_config.h"

int RLC::CPUNumber = 0;

namespace {

// Reads the thread setting once when the library is loaded; a negative value means automatic.
struct GetTBBBumber {
  GetTBBBumber() {
    int value = 0;
    VIDEZ::LyxGetTBB(&value);
    RLC::CPUNumber = value < 0 ? 0 : value;
  }
};
const GetTBBBumber BBBumber;

}  // namespace

int RLC::Workers() {
  const int t = CPUNumber;
  if (t > 0) return t;
  const int n = cv::getNumberOfCPUs();
  return n > 0 ? n : 1;
}

RLC::RLC(cv::Mat& image_, std::vector<LyxRun>& runs_, std::vector<int>& rowIndex_, int minArea_, int maxArea_,
         int smallHoleArea_, char mode_, char outputFlags_, bool orderedRuns_, bool simpleContours_,
         bool indexOnly_, std::vector<cv::Point>& contourPoints_, std::vector<int>& contourStarts_,
         std::vector<cv::Vec4i>& hierarchy_, std::vector<int>& regionAreas_, std::vector<LyxRun>& regionRuns_,
         std::vector<int>& regionRunIndexes_, std::vector<int>& regionEnds_)
    : image(&image_),
      minArea(minArea_),
      maxArea(maxArea_ < 0 ? INT_MAX : maxArea_),
      smallHoleArea(smallHoleArea_),
      mode(mode_),
      outputFlags(outputFlags_),
      orderedRuns(orderedRuns_),
      simpleContours(simpleContours_),
      indexOnly(indexOnly_),
      noAreaLimit(minArea_ < 0 && maxArea_ < 0),
      contourPoints(contourPoints_),
      contourStarts(contourStarts_),
      hierarchy(hierarchy_),
      regionAreas(regionAreas_),
      regionRuns(regionRuns_),
      regionRunIndexes(regionRunIndexes_),
      regionEnds(regionEnds_),
      runs(runs_),
      rowIndex(rowIndex_),
      rows(image_.rows),
      cols(image_.cols) {}

void RLC::EnsureBuckets(RowBuckets& b) const {
  if (!b.columns.empty()) return;
  b.columns.resize(static_cast<size_t>(rows + 1) * static_cast<size_t>(bucketStride > 0 ? bucketStride : 1));
  b.counts.assign(static_cast<size_t>(rows) + 1, 0);
}

void RLC::AllotSpace() { EnsureBuckets(buckets); }
