// Small plane-geometry classes on LyxPoint: segments, rotated rectangles, point rotation.
#pragma once

#include "roiconvert_export.h"
#include "visiondata/point.h"

class LyxROI;

// Geometry helpers of the rasteriser and the ROI algorithm class; holds no data.
class m_Math {
public:
    ROICONVERT_EXPORT m_Math();
    ROICONVERT_EXPORT ~m_Math();

    // Cross product of (p1 - p0) and (p2 - p0).
    double multi3(LyxPoint p0, LyxPoint p1, LyxPoint p2);
    // Straddle test with a 1e-6 tolerance: touching ends meet, collinear segments always meet.
    bool segCrashSegP(LyxPoint const* a, LyxPoint const* b, LyxPoint const* c, LyxPoint const* d);
    // Distance from p to the closed segment a-b.
    double pointToSegT(LyxPoint p, LyxPoint a, LyxPoint b);
    // True when p lies inside or on the ellipse ROI (sum of focus distances).
    bool isInEllipse(LyxPoint p, LyxROI roi);
};

class ROICONVERT_EXPORT m_warpAffine {
public:
    m_warpAffine();
    ~m_warpAffine();
};

class ROICONVERT_EXPORT m_Geometry {
public:
    m_Geometry();
    ~m_Geometry();

    // A segment with its length and the direction from the second point to the first (radians).
    class ROICONVERT_EXPORT MLine {
    public:
        MLine();
        MLine(LyxPoint first, LyxPoint second);
        ~MLine();

        double Lenth();
        double angle();
        LyxPoint p1();
        LyxPoint p2();
        void getLineInfo(LyxPoint& first, LyxPoint& second, double unused1, double unused2) const;
        double angle(MLine& l1, MLine& l2) const;
        // Intersection of the two lines, taken on l1; unchecked for parallel or vertical l1.
        LyxPoint Node(MLine& l1, MLine& l2) const;
        // Whether the intersection lies strictly inside both segments; a set flag waives one test.
        bool IsInnerNode(MLine& l1, MLine& l2, bool skip1, bool skip2, LyxPoint& out) const;
        double vecProduct(LyxPoint& u, LyxPoint& v) const;

    private:
        LyxPoint first_;
        LyxPoint second_;
        double length_ = 0;
        double angle_ = 0;
    };

    // A rotated rectangle with its four corners; corners 1-4 and 2-3 are diagonally opposite.
    class ROICONVERT_EXPORT MRect {
    public:
        MRect();
        MRect(LyxPoint& c1, LyxPoint& c2, LyxPoint& c3, LyxPoint& c4);
        MRect(LyxPoint& centre, double angle, double len1, double len2);
        ~MRect();

        double size();
        void getMRectInfo(LyxPoint* c1, LyxPoint* c2, LyxPoint* c3, LyxPoint* c4) const;
        void getMRectInfo(LyxPoint* centre, double unused1, double unused2, double unused3) const;
        // Whether p lies inside, borders included; p becomes its position in the rectangle's frame.
        bool innerPoint(LyxPoint& p) const;

    private:
        LyxPoint centre_;
        double angle_ = 0;
        double len1_ = 0;
        double len2_ = 0;
        LyxPoint c1_;
        LyxPoint c2_;
        LyxPoint c3_;
        LyxPoint c4_;
    };
};

// Writes p rotated about centre by angle degrees (clockwise on the image for a positive angle).
ROICONVERT_EXPORT void calRotaPoints(LyxPoint p, LyxPoint centre, double angle, LyxPoint* out);
