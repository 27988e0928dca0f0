// Test helpers that build ROIs through their generators.
#pragma once

#include "visiondata/roi.h"

#include <initializer_list>
#include <utility>

namespace roiconv::test {

// Builds polygon and rectangle ROIs for the tests through the ROI's own generators; polygon
// vertices go in as listed, and a rectangle takes its two corners in order.
inline LyxROI polygonRoi(std::initializer_list<std::pair<double, double>> xy)
{
    LyxPointArray pts;
    for (auto [x, y] : xy) {
        pts.Append(LyxPoint(x, y));
    }
    LyxROI roi;
    roi.GenPolygon(pts);
    return roi;
}

inline LyxROI rect1Roi(double x1, double y1, double x2, double y2)
{
    LyxROI roi;
    roi.GenRect1(LyxPoint(x1, y1), LyxPoint(x2, y2));
    return roi;
}

} // namespace roiconv::test
