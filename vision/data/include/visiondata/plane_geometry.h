// LyxCircle and LyxLine: the plane values of the vision data types.
#pragma once

#include "visiondata/point.h"

class VISIONDATA1_EXPORT LyxCircle {
public:
    LyxPoint center;
    double radius = 1.0;

    LyxCircle() = default;
    LyxCircle(const LyxPoint& c, double r)
        : center(c)
        , radius(r)
    {
    }
    LyxCircle(double x, double y, double r)
        : center(x, y)
        , radius(r)
    {
    }

    // Any radius, zero and negative included, is used as it is.
    double Perimeter() const { return radius * 6.2831852; }
    double Area() const { return 3.1415926 * radius * radius; }
};

// Two equal end points are refused: such a line stays (0, 0)-(0, 0).
class VISIONDATA1_EXPORT LyxLine {
public:
    LyxPoint start;
    LyxPoint end;

    LyxLine() = default;
    LyxLine(const LyxPoint& s, const LyxPoint& e);
    LyxLine(double x1, double y1, double x2, double y2)
        : LyxLine(LyxPoint(x1, y1), LyxPoint(x2, y2))
    {
    }

    double Length() const;
    // Degrees from the vertical (or horizontal) axis; exactly 90 for the perpendicular axis, 0 for a point.
    double VerticalAngle() const;
    double HorizonalAngle() const;
    void MidPoint(LyxPoint* out) const;
};
