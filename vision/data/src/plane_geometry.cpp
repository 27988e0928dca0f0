// LyxLine: length, angles to the axes and mid point; LyxMorphStructure: element creation.
#include "visiondata/plane_geometry.h"

#include "matrix_buffer.h"
#include "visiondata/morph_structure.h"

#include <cmath>
#include <new>

namespace {

// Measures line segments and describes morphology elements. The two angle methods share angleTo,
// passing it the components along and across their own axis together with the length.
// CreateElement checks and stores a shape, copying caller values only for the custom type, and
// QueryInfo hands the stored fields back.
constexpr double kPi = 3.1415926;

// Angle between the segment and one axis, from the component along that axis.
double angleTo(double along, double across, double alongDelta, double length)
{
    // A segment square to the axis gives exactly 90 without going through acos and the rounded
    // kPi.
    if (along == 0.0 && across != 0.0)
        return 90.0;
    // A zero-length segment has no direction; returning here avoids dividing by zero.
    if (length == 0.0)
        return 0.0;
    // The result depends on direction: from (0, 0) to (3, 4) the horizontal angle is acos(3 / 5),
    // about 53.13 degrees, and the reversed segment gives about 126.87.
    return std::acos(alongDelta / length) * 180.0 / kPi;
}

} // namespace

LyxLine::LyxLine(const LyxPoint& s, const LyxPoint& e)
{
    // Coincident end points are not stored; both members keep their default initialisation.
    if (s.x == e.x && s.y == e.y)
        return;
    start = s;
    end = e;
}

double LyxLine::Length() const
{
    return std::sqrt((start.x - end.x) * (start.x - end.x) + (start.y - end.y) * (start.y - end.y));
}

double LyxLine::VerticalAngle() const
{
    return angleTo(start.y - end.y, start.x - end.x, end.y - start.y, Length());
}

double LyxLine::HorizonalAngle() const
{
    return angleTo(start.x - end.x, start.y - end.y, end.x - start.x, Length());
}

void LyxLine::MidPoint(LyxPoint* out) const
{
    if (out != nullptr)
        out->Reset((start.x + end.x) * 0.5, (start.y + end.y) * 0.5);
}

int LyxMorphStructure::CreateElement(
    int height, int width, int anchorX, int anchorY, LyxMorphStructureType type, const int* data)
{
    // These checks run before anything is stored, so a refusal by them keeps the previous element.
    // An anchor of -1 is accepted on either axis.
    if (height < 1 || width < 1 || anchorX < -1 || anchorY < -1 || type < 0)
        return LYX_MORPH_BAD_ARGUMENT;
    if (anchorY >= height)
        return LYX_MORPH_BAD_ANCHOR_Y;
    if (anchorX >= width)
        return LYX_MORPH_BAD_ANCHOR_X;
    height_ = height;
    width_ = width;
    anchorX_ = anchorX;
    anchorY_ = anchorY;
    type_ = type;
    data_.clear();
    if (type != kCustom)
        return LYX_MORPH_OK;
    // No caller holds a buffer of more than a matrix's bound, and its count must not wrap.
    const std::size_t bytes = lyx_vision::matrixBytes(height, static_cast<long long>(width) * 4);
    if (data == nullptr || bytes == 0)
        return LYX_MORPH_BAD_ARGUMENT;
    try {
        // A 3 by 3 element has 36 bytes, so nine integers are read from data.
        data_.assign(data, data + bytes / sizeof(int32_t));
    } catch (const std::bad_alloc&) {
        return LYX_MORPH_BAD_ARGUMENT;
    }
    return LYX_MORPH_OK;
}

int LyxMorphStructure::QueryInfo(
    int* height, int* width, int* anchorX, int* anchorY, LyxMorphStructureType* type, int** data)
{
    if (height != nullptr)
        *height = height_;
    if (width != nullptr)
        *width = width_;
    if (anchorX != nullptr)
        *anchorX = anchorX_;
    if (anchorY != nullptr)
        *anchorY = anchorY_;
    if (type != nullptr)
        *type = type_;
    // The pointer leads into this object's own storage, so a later CreateElement can invalidate
    // it.
    if (data != nullptr)
        *data = data_.empty() ? nullptr : data_.data();
    return LYX_MORPH_OK;
}
