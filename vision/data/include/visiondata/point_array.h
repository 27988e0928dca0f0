// LyxPointArray and Lyx3DPointArray: owned lists of points under the common array contract.
#pragma once

#include "visiondata/array_core.h"
#include "visiondata/point.h"

class VISIONDATA1_EXPORT LyxPointArray : public lyx_vision::ArrayCore<LyxPointArray, LyxPoint> {
public:
    // Appends (0, 0) points or drops points from the end; a negative size raises std::length_error.
    using ArrayCore::SetSize;
};

class VISIONDATA1_EXPORT Lyx3DPointArray : public lyx_vision::ArrayCore<Lyx3DPointArray, Lyx3DPoint> { };
