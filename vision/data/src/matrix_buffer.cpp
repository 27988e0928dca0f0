// Packed copies and allocations of caller-sized matrices, refused before OpenCV's size arithmetic can wrap.
#include "matrix_buffer.h"

#include <opencv2/core.hpp>

namespace lyx_vision {
namespace {

// Turns caller-given sizes into OpenCV matrices without letting a size product wrap. Row bytes are
// worked out in 64 bits and checked against the row count by fits and matrixBytes before OpenCV is
// asked to allocate. New pixels are built in a separate matrix and assigned to out last, so a
// refused allocation, reported as false, leaves out as it was; other OpenCV errors are rethrown.
std::size_t elementBytes(int type)
{
    return static_cast<std::size_t>(CV_ELEM_SIZE(type));
}

bool allocationRefused(const cv::Exception& e)
{
    return e.code == cv::Error::StsNoMem;
}

} // namespace

std::size_t matrixBytes(long long rows, long long rowBytes)
{
    if (rows < 0 || rowBytes < 0)
        return 0;
    if (rows == 0 || rowBytes == 0)
        return 0;
    const auto r = static_cast<unsigned long long>(rows);
    const auto b = static_cast<unsigned long long>(rowBytes);
    // Dividing the bound instead of multiplying the sizes keeps the test itself from wrapping:
    // 2^21 rows of 2^20 bytes compare 2^21 with 2^40 / 2^20 = 2^20 and are refused. The division
    // relies on the zero check above.
    if (b > kMaxMatrixBytes || r > kMaxMatrixBytes / b)
        return 0;
    return static_cast<std::size_t>(r * b);
}

namespace {

// Whether rows rows of rowBytes fit the bound; empty matrices always do.
bool fits(long long rows, long long rowBytes)
{
    return rows == 0 || rowBytes == 0 || matrixBytes(rows, rowBytes) != 0;
}

} // namespace

bool acceptsImageBuffer(int step, int rows, int cols, int channels, int depth)
{
    if (!((channels == 1 || channels == 3) && rows >= 0 && cols >= 0 && step >= 0 && depth >= 0 && depth <= 6))
        return false;
    const long long packedRow
        = static_cast<long long>(cols) * static_cast<long long>(elementBytes(CV_MAKETYPE(depth, channels)));
    // The step may exceed the packed row, so the padded extent is bounded too.
    return fits(rows, packedRow) && fits(rows, step);
}

bool packedCopy(const void* data, int step, int rows, int cols, int type, cv::Mat& out)
{
    if (rows < 0 || cols < 0)
        CV_Error(cv::Error::StsBadSize, "negative matrix size");
    const long long packedRow = static_cast<long long>(cols) * static_cast<long long>(elementBytes(type));
    if (!fits(rows, packedRow) || !fits(rows, step))
        return false;
    const size_t rowStep = step == 0 ? static_cast<size_t>(cv::Mat::AUTO_STEP) : static_cast<size_t>(step);
    const cv::Mat view(rows, cols, type, const_cast<void*>(data), rowStep);
    try {
        // The clone is complete before out is assigned, so data may even point into out's own
        // pixels.
        out = view.clone();
    } catch (const cv::Exception& e) {
        if (!allocationRefused(e))
            throw;
        return false;
    }
    return true;
}

bool zeroMatrix(int rows, int cols, int type, cv::Mat& out)
{
    if (rows < 1 || cols < 1)
        return false;
    if (!fits(rows, static_cast<long long>(cols) * static_cast<long long>(elementBytes(type))))
        return false;
    try {
        // Assigning the zeros expression straight to out could release or overwrite its present
        // buffer; a separate matrix avoids both.
        cv::Mat fresh = cv::Mat::zeros(rows, cols, type);
        out = fresh;
    } catch (const cv::Exception& e) {
        if (!allocationRefused(e))
            throw;
        return false;
    }
    return true;
}

bool clearedMask(int rows, int cols, cv::Mat& out)
{
    if (rows < 0 || cols < 0 || !fits(rows, cols))
        return false;
    try {
        // On a match the buffer is kept, so other headers sharing it see the clearing too.
        if (out.rows != rows || out.cols != cols || out.type() != CV_8UC1) {
            cv::Mat fresh(rows, cols, CV_8UC1);
            out = fresh;
        }
    } catch (const cv::Exception& e) {
        if (!allocationRefused(e))
            throw;
        return false;
    }
    out.setTo(cv::Scalar(0));
    return true;
}

} // namespace lyx_vision
