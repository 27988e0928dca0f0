// Checks and packed copies of caller buffers laid out as OpenCV matrices.
#pragma once

#include <opencv2/core/mat.hpp>

namespace lyx_vision {

// Channels 1 or 3, non-negative sizes and step, depth code 0..6.
bool acceptsImageBuffer(int step, int rows, int cols, int channels, int depth);

// Lays a header over the caller's rows (step 0: no gaps) and clones it; OpenCV refuses a short or
// misaligned step a null buffer of non-zero size and negative sizes with cv::Exception.
cv::Mat packedCopy(const void* data, int step, int rows, int cols, int type);

} // namespace lyx_vision
