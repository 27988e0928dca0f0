// Test helpers: images drawn as text, an engine record over owned vectors, and a worker-count guard.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "picture.h"
#include "rlc.h"

namespace rlctest {

// Random 0/255 image with the given object density, reproducible from the seed.
inline cv::Mat RandomPicture(int rows, int cols, double density, unsigned seed) {
  cv::Mat m(rows, cols, CV_8UC1);
  cv::RNG rng(seed);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x) m.at<uint8_t>(y, x) = rng.uniform(0.0, 1.0) < density ? 255 : 0;
  return m;
}

// Sets RLC::CPUNumber for one scope.
class Workers {
 public:
  explicit Workers(int t) : saved_(RLC::CPUNumber) { RLC::CPUNumber = t; }
  ~Workers() { RLC::CPUNumber = saved_; }
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

 private:
  int saved_;
};

struct Settings {
  char mode = 1;
  char flags = 15;
  int minArea = -1;
  int maxArea = -1;
  int smallHoleArea = -1;
  bool orderedRuns = false;
  bool simpleContours = true;
  bool indexOnly = false;
};

// One engine record with the vectors it writes into, as the facade would own them.
struct Engine {
  cv::Mat image;
  std::vector<LyxRun> runs;
  std::vector<int> rowIndex;
  std::vector<cv::Point> points;
  std::vector<int> starts;
  std::vector<cv::Vec4i> hierarchy;
  std::vector<int> areas;
  std::vector<LyxRun> regionRuns;
  std::vector<int> regionIndexes;
  std::vector<int> regionEnds;
  std::unique_ptr<RLC> rlc;

  explicit Engine(cv::Mat img, Settings s = {}) : image(std::move(img)) {
    rlc = std::make_unique<RLC>(image, runs, rowIndex, s.minArea, s.maxArea, s.smallHoleArea, s.mode, s.flags,
                                s.orderedRuns, s.simpleContours, s.indexOnly, points, starts, hierarchy, areas,
                                regionRuns, regionIndexes, regionEnds);
    rlc->roi = cv::Rect(0, 0, image.cols, image.rows);
  }
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  RLC& operator*() { return *rlc; }
  RLC* operator->() { return rlc.get(); }

  std::vector<cv::Point> Contour(size_t k) const {
    return {points.begin() + starts[k], points.begin() + starts[k + 1]};
  }
};

inline std::vector<LyxRun> Runs(std::initializer_list<LyxRun> r) { return r; }

}  // namespace rlctest
