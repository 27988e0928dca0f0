// LyxMatrix: element access as tagged values with the conversions of each element type.
#include "visiondata/matrix.h"

#include "matrix_buffer.h"

#include <algorithm>
#include <cstdint>

namespace {

// OpenCV keeps the channel count in the bits above the depth, so a full type of 0 to 6 also means
// a single channel: CV_8UC3 is 16 and fails.
bool validCode(int type)
{
    return type >= 0 && type <= 6;
}

// Calls f with a value of the C++ element type of an OpenCV depth code 0..6.
template <class F> void withElementType(int depth, F&& f)
{
    switch (depth) {
    case CV_8U:
        f(uint8_t {});
        break;
    case CV_8S:
        f(int8_t {});
        break;
    case CV_16U:
        f(uint16_t {});
        break;
    case CV_16S:
        f(int16_t {});
        break;
    case CV_32S:
        f(int32_t {});
        break;
    case CV_32F:
        f(float {});
        break;
    case CV_64F:
        f(double {});
        break;
    default:
        break;
    }
}

template <class T> T narrowed(const LyxVar& v)
{
    if constexpr (std::is_same_v<T, float>) {
        return v.F();
    } else if constexpr (std::is_same_v<T, double>) {
        return v.D();
    } else if constexpr (std::is_same_v<T, int32_t>) {
        return v.I();
    } else {
        // Small integer types saturate instead of wrapping: for uint8_t, 300 becomes 255 and -5
        // becomes 0.
        return static_cast<T>(std::clamp<int>(v.I(), std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
    }
}

} // namespace

LyxMatrix::LyxMatrix()
    : mat_(std::make_unique<cv::Mat>())
{
}

// An unknown type code leaves the matrix empty.
LyxMatrix::LyxMatrix(const void* data, int rows, int cols, LyxDataType type)
    : LyxMatrix()
{
    if (!validCode(type))
        return;
    lyx_vision::packedCopy(data, 0, rows, cols, type, *mat_);
}

LyxMatrix::LyxMatrix(int rows, int cols, LyxDataType type)
    : LyxMatrix()
{
    SetMatrix(rows, cols, type);
}

// Copying a cv::Mat shares its elements, so a Replace through one copy shows in the other.
// DeepCopy separates them. Assignment behaves the same way.
LyxMatrix::LyxMatrix(const LyxMatrix& other)
    : mat_(std::make_unique<cv::Mat>(*other.mat_))
{
}

LyxMatrix& LyxMatrix::operator=(const LyxMatrix& other)
{
    if (this != &other)
        *mat_ = *other.mat_;
    return *this;
}

LyxMatrix::~LyxMatrix() = default;

// An unknown type code leaves the present contents as they are.
void LyxMatrix::SetMatrix(int rows, int cols, LyxDataType type)
{
    if (validCode(type))
        lyx_vision::zeroMatrix(rows, cols, type, *mat_);
}

void LyxMatrix::SetTo(LyxVar value)
{
    if (mat_->empty() || !validCode(mat_->type()))
        return;
    // Codes 0 to 3, the 8-bit and 16-bit integers, go through the integer conversion; 32-bit
    // integers and floating types take the double. setTo then saturates to the element type.
    const double v = mat_->type() <= CV_16S ? static_cast<double>(value.L()) : value.D();
    mat_->setTo(cv::Scalar(v));
}

// Guards each at<T> call, which checks its indices only in debug builds. An empty matrix holds no
// element.
bool LyxMatrix::holds(int r, int c) const
{
    return r >= 0 && r < mat_->rows && c >= 0 && c < mat_->cols && validCode(mat_->type());
}

void LyxMatrix::Select(int r, int c, LyxVar* out) const
{
    // On a bad position the caller's value stays as it was.
    if (out == nullptr || !holds(r, c))
        return;
    withElementType(mat_->type(), [&](auto tag) {
        using T = decltype(tag);
        const T e = mat_->at<T>(r, c);
        if constexpr (std::is_floating_point_v<T>) {
            *out = LyxVar(static_cast<double>(e));
        } else {
            *out = LyxVar(static_cast<long>(e));
        }
    });
}

void LyxMatrix::Replace(int r, int c, const LyxVar& value)
{
    if (!holds(r, c))
        return;
    withElementType(mat_->type(), [&](auto tag) {
        using T = decltype(tag);
        mat_->at<T>(r, c) = narrowed<T>(value);
    });
}

int LyxMatrix::Rows() const
{
    return mat_->rows;
}
int LyxMatrix::Cols() const
{
    return mat_->cols;
}
int LyxMatrix::Type() const
{
    return mat_->type();
}
void* LyxMatrix::MatrixData() const
{
    // Points into the elements themselves, which shallow copies share.
    return mat_->empty() ? nullptr : mat_->data;
}
void LyxMatrix::Clear()
{
    // Drops this object's reference only; copies sharing the elements keep them.
    mat_->release();
}

LyxMatrix LyxMatrix::DeepCopy() const
{
    LyxMatrix copy;
    // A failed allocation yields an empty matrix rather than an exception.
    try {
        *copy.mat_ = mat_->clone();
    } catch (...) {
        *copy.mat_ = cv::Mat();
    }
    return copy;
}
