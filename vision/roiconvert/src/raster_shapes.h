// Rasteriser cases, one per ROI shape, on plain numbers; the dispatch reads the ROI and calls them.
#pragma once

#include "raster_frame.h"

#include <span>

namespace roiconv {

Code rasterRect1(RasterOut& out, double x1, double y1, double x2, double y2);
Code rasterRect2(RasterOut& out, double cx, double cy, double len1, double len2, double angle);
Code rasterPoint(RasterOut& out, double x, double y);
Code rasterLine(RasterOut& out, double x1, double y1, double x2, double y2);
Code rasterMask(RasterOut& out, std::span<const Run> stored);
Code rasterPolygon(RasterOut& out, std::span<const float> xs, std::span<const float> ys);
Code rasterIrregular(RasterOut& out, std::span<const double> xs, std::span<const double> ys);
Code rasterCircle(RasterOut& out, double cx, double cy, double r);
Code rasterEllipse(RasterOut& out, double cx, double cy, double a, double b, double angle);
Code rasterArc(RasterOut& out, double cx, double cy, double r, double start, double extent);
Code rasterTorus(RasterOut& out, double cx, double cy, double ri, double ro, double start, double extent);
// Pairs one annular-sector row's sorted crossings (one to six) into runs and marks.
void torusRow(RasterOut& out, int row, std::span<const float> sorted, double cx);

} // namespace roiconv
