// The benchmark image set: Mono8 frames of blobs, noise, stripes, checkerboard and a serpentine.
#pragma once

#include <opencv2/core.hpp>
#include <string>
#include <vector>

namespace rlcbench {

struct ImageKind {
    const char* name;
    cv::Mat (*make)(int rows, int cols);
};

const std::vector<ImageKind>& Kinds();
cv::Mat Serpentine(int rows, int cols);
cv::Mat VerticalSerpentine(int rows, int cols);

} // namespace rlcbench
