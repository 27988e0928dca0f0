// Packed copies of caller buffers for images and matrices.
#include "matrix_buffer.h"

namespace lyx_vision {

bool acceptsImageBuffer(int step, int rows, int cols, int channels, int depth)
{
    return (channels == 1 || channels == 3) && rows >= 0 && cols >= 0 && step >= 0 && depth >= 0 && depth <= 6;
}

cv::Mat packedCopy(const void* data, int step, int rows, int cols, int type)
{
    if (rows < 0 || cols < 0)
        CV_Error(cv::Error::StsBadSize, "negative matrix size");
    const size_t rowStep = step == 0 ? static_cast<size_t>(cv::Mat::AUTO_STEP) : static_cast<size_t>(step);
    const cv::Mat view(rows, cols, type, const_cast<void*>(data), rowStep);
    return view.clone();
}

} // namespace lyx_vision
