// Checks, packed copies and allocations of caller-sized matrices laid out as OpenCV matrices.
#pragma once

#include <cstddef>
#include <opencv2/core/mat.hpp>

namespace lyx_vision {

// The largest matrix that is ever allocated: 1 TiB. Above it no product is computed and nothing is asked of
// the allocator (OpenCV's own size arithmetic wraps for rows x cols x element sizes past 2^64).
inline constexpr std::size_t kMaxMatrixBytes = std::size_t { 1 } << 40;

// Bytes of rows rows of rowBytes each, or 0 when a size is negative or the total passes kMaxMatrixBytes.
std::size_t matrixBytes(long long rows, long long rowBytes);

// Channels 1 or 3, non-negative sizes and step, depth code 0..6, and a packed copy within kMaxMatrixBytes.
bool acceptsImageBuffer(int step, int rows, int cols, int channels, int depth);

// Lays a header over the caller's rows (step 0: no gaps) and clones it into out. OpenCV refuses a short or
// misaligned step, a null buffer of non-zero size and negative sizes with cv::Exception; a copy past
// kMaxMatrixBytes or one the allocator refuses gives false and leaves out alone.
bool packedCopy(const void* data, int step, int rows, int cols, int type, cv::Mat& out);

// rows x cols zeros of the type into out; false, leaving out alone, for sizes below 1, past kMaxMatrixBytes
// or refused by the allocator.
bool zeroMatrix(int rows, int cols, int type, cv::Mat& out);

// A cleared rows x cols 8-bit matrix in out, reusing its buffer when it has that shape; false, leaving out
// alone, for negative sizes, past kMaxMatrixBytes or refused by the allocator.
bool clearedMask(int rows, int cols, cv::Mat& out);

} // namespace lyx_vision
