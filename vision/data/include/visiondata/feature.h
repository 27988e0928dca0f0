// Feature results: LyxFeaturePoint with its array, and LyxFeatureDescriptor over one OpenCV matrix.
#pragma once

#include "visiondata/array_core.h"

#include <memory>
#include <opencv2/core/mat.hpp>

// Seven floats and one integer; members no constructor sets start zero.
class VISIONDATA1_EXPORT LyxFeaturePoint {
public:
    float x = 0;
    float y = 0;
    float size = 0;
    float angle = 0;
    float response = 0;
    float spare = 0;
    float score = 0;
    int32_t octave = 0;

    LyxFeaturePoint() = default;
    LyxFeaturePoint(float a, float b, float c)
        : x(a)
        , y(b)
        , score(c)
    {
    }
    LyxFeaturePoint(float a, float b, float c, int n, float d)
        : x(a)
        , y(b)
        , response(c)
        , score(d)
        , octave(n)
    {
    }
    LyxFeaturePoint(float a, float b, float c, float d, float e, int n, float f)
        : x(a)
        , y(b)
        , size(c)
        , angle(d)
        , response(e)
        , score(f)
        , octave(n)
    {
    }
};

class VISIONDATA1_EXPORT LyxFeaturePointArray : public lyx_vision::ArrayCore<LyxFeaturePointArray, LyxFeaturePoint> { };

// Copies hold their own clone of the descriptor values; a failed clone leaves an empty matrix.
class VISIONDATA1_EXPORT LyxFeatureDescriptor {
public:
    LyxFeatureDescriptor();
    LyxFeatureDescriptor(const LyxFeatureDescriptor& other);
    LyxFeatureDescriptor& operator=(const LyxFeatureDescriptor& other);
    ~LyxFeatureDescriptor();

    int Row() const { return mat_->rows; }
    int Col() const { return mat_->cols; }
    void* MatData() { return mat_->empty() ? nullptr : mat_->data; }

    cv::Mat& Mat() { return *mat_; }
    const cv::Mat& Mat() const { return *mat_; }

private:
    std::unique_ptr<cv::Mat> mat_;
};
