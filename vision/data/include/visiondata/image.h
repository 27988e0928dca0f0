// LyxImage and LyxImageArray: images over OpenCV matrices, shared by copies, cloned on DeepCopy.
#pragma once

#include "visiondata/array_core.h"

#include <memory>
#include <opencv2/core/mat.hpp>

// Depth codes of one channel; equal to OpenCV's depth codes.
enum LyxImageType : int {
    LYX_IMAGE_8U = 0,
    LYX_IMAGE_8S = 1,
    LYX_IMAGE_16U = 2,
    LYX_IMAGE_16S = 3,
    LYX_IMAGE_32S = 4,
    LYX_IMAGE_32F = 5,
    LYX_IMAGE_64F = 6,
};

class VISIONDATA1_EXPORT LyxImage {
public:
    LyxImage();
    // Packed copy of rows x cols pixels read with the given row step (0: rows without gaps).
    // Channels other than 1 or 3, negative sizes or steps, depth codes above 6 and copies of more than
    // 1 TiB or that cannot be allocated give an empty image; a step shorter than a row or a null buffer
    // raise cv::Exception.
    LyxImage(unsigned char* data, int step, int rows, int cols, int channels, LyxImageType type);
    // Shares the other image's pixels.
    LyxImage(const LyxImage& other);
    LyxImage& operator=(const LyxImage& other);
    ~LyxImage();

    // As the buffer constructor; refused arguments give false and keep the image.
    bool CreateImage(unsigned char* data, int step, int rows, int cols, int channels, LyxImageType type);
    // Reads the file with its own depth and channels; four channels are read again as three.
    // Any failure gives false and an empty image.
    bool ReadImage(const char* path);
    // The last four characters of the path choose the format parameters; level 0..10 maps to JPEG
    // quality 100..0 and is the PNG compression. Unknown keys, empty images and encoder failures give
    // false.
    bool SaveImage(const char* path, int level) const;

    int Width() const;
    int Height() const;
    int Step() const;
    unsigned char* ImageData();
    const unsigned char* ImageData() const;
    // Depth code 0..6; OpenCV's 16-bit float reads as 0.
    int BitDepth() const;
    int Channels() const;

    LyxImage DeepCopy() const;
    LyxImage ShallowCopy() const { return *this; }

    // Direct access to the matrix for the conversion libraries.
    cv::Mat& Mat() { return *mat_; }
    const cv::Mat& Mat() const { return *mat_; }

private:
    std::unique_ptr<cv::Mat> mat_;
};

namespace lyx_vision {

// Arrays of matrices: every element that enters or leaves by copy owns its pixels;
// the by-value operator[] shares them.
template <class Handle> struct VISIONDATA1_EXPORT StoreOwnedMatrix {
    using Stored = cv::Mat;
    static Stored store(const Handle& h) { return h.Mat().clone(); }
    static void load(const Stored& s, Handle& out) { out.Mat() = s.clone(); }
    static Handle make(const Stored& s)
    {
        Handle h;
        h.Mat() = s;
        return h;
    }
    static Stored copy(const Stored& s) { return s.clone(); }
};

} // namespace lyx_vision

class VISIONDATA1_EXPORT LyxImageArray
    : public lyx_vision::ArrayCore<LyxImageArray, LyxImage, lyx_vision::StoreOwnedMatrix<LyxImage>> { };
