// LyxMatrix and LyxMatrixArray: single-channel numeric matrices read and written as tagged values.
#pragma once

#include "visiondata/array_core.h"
#include "visiondata/image.h"
#include "visiondata/var.h"

#include <memory>
#include <opencv2/core/mat.hpp>

// Element type codes; equal to the image depth codes.
enum LyxDataType : int {
    LYX_DATA_8U = 0,
    LYX_DATA_8S = 1,
    LYX_DATA_16U = 2,
    LYX_DATA_16S = 3,
    LYX_DATA_32S = 4,
    LYX_DATA_32F = 5,
    LYX_DATA_64F = 6,
};

class VISIONDATA1_EXPORT LyxMatrix {
public:
    LyxMatrix();
    // Packed copy of rows x cols elements read row after row; a code above 6 and copies of more than
    // 1 TiB or that cannot be allocated give an empty matrix. Negative sizes and a null buffer of non-zero
    // size raise cv::Exception.
    LyxMatrix(const void* data, int rows, int cols, LyxDataType type);
    // Zeros when rows >= 1, cols >= 1, the code is 0..6 and the matrix fits 1 TiB and the allocator;
    // otherwise empty.
    LyxMatrix(int rows, int cols, LyxDataType type);
    // Shares the other matrix's elements.
    LyxMatrix(const LyxMatrix& other);
    LyxMatrix& operator=(const LyxMatrix& other);
    ~LyxMatrix();

    // As the size-and-type constructor; invalid arguments change nothing.
    void SetMatrix(int rows, int cols, LyxDataType type);
    // Integer matrices up to 16 bits take the truncated integer, the others the real; OpenCV rounds
    // and saturates.
    void SetTo(LyxVar value);
    // Positions outside the matrix do nothing.
    void Select(int r, int c, LyxVar* out) const;
    // Stores the value converted and clamped to the element type.
    void Replace(int r, int c, const LyxVar& value);

    int Rows() const;
    int Cols() const;
    int Type() const;
    void* MatrixData() const;
    void Clear();

    LyxMatrix DeepCopy() const;
    LyxMatrix ShallowCopy() const { return *this; }

    // Direct access to the matrix for the conversion libraries.
    cv::Mat& Mat() { return *mat_; }
    const cv::Mat& Mat() const { return *mat_; }

private:
    bool holds(int r, int c) const;
    std::unique_ptr<cv::Mat> mat_;
};

class VISIONDATA1_EXPORT LyxMatrixArray
    : public lyx_vision::ArrayCore<LyxMatrixArray, LyxMatrix, lyx_vision::StoreOwnedMatrix<LyxMatrix>> { };
