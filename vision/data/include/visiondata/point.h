// LyxPoint and Lyx3DPoint: the plain coordinate values of every shape and contour.
#pragma once

#include "visiondata1_export.h"

// x is the column (grows to the right), y the row (grows downwards); the field order matches cv::Point2d.
class VISIONDATA1_EXPORT LyxPoint {
public:
    double x = 0.0;
    double y = 0.0;

    LyxPoint() = default;
    LyxPoint(double px, double py)
        : x(px)
        , y(py)
    {
    }

    void Reset(double px, double py)
    {
        x = px;
        y = py;
    }
    LyxPoint operator+(const LyxPoint& o) const { return { x + o.x, y + o.y }; }
    LyxPoint operator-(const LyxPoint& o) const { return { x - o.x, y - o.y }; }
    bool operator==(const LyxPoint& o) const = default;
};

class VISIONDATA1_EXPORT Lyx3DPoint {
public:
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    Lyx3DPoint() = default;
    Lyx3DPoint(double px, double py, double pz)
        : x(px)
        , y(py)
        , z(pz)
    {
    }

    void Reset(double px, double py, double pz)
    {
        x = px;
        y = py;
        z = pz;
    }
    Lyx3DPoint operator+(const Lyx3DPoint& o) const { return { x + o.x, y + o.y, z + o.z }; }
    Lyx3DPoint operator-(const Lyx3DPoint& o) const { return { x - o.x, y - o.y, z - o.z }; }
    bool operator==(const Lyx3DPoint& o) const = default;
};
