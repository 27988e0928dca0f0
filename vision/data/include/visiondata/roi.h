// LyxROI, its record ILyxROIPara and LyxROIArray: one shape or mask with validated parameters.
#pragma once

#include "visiondata/array_core.h"
#include "visiondata/contour.h"
#include "visiondata/point_array.h"
#include "visiondata/run_array.h"
#include "visiondata/var_array.h"

#include <memory>
#include <opencv2/core/mat.hpp>
#include <vector>

// Shape codes held by a ROI record.
enum RoiShape : int {
    ROI_RECT1 = 0,
    ROI_CIRCLE = 1,
    ROI_TORUS = 2,
    ROI_NONE = 3,
    ROI_POLYGON = 4,
    ROI_IRREGULAR = 5,
    ROI_RECT2 = 6,
    ROI_LINE = 7,
    ROI_ELLIPSE = 8,
    ROI_ARC = 9,
    ROI_POINT = 10,
    ROI_MASK = 11,
};

// Parameters are reals stored y before x for every point, except the arc centre (x, y).
// Every shape generator first makes the ROI None and leaves it None when its checks fail.
class VISIONDATA1_EXPORT ILyxROIPara {
public:
    LyxVarArray params;
    int32_t type = ROI_NONE;
    int32_t maskWidth = 0;
    int32_t maskHeight = 0;
    LyxRunArray mask;

    void GenPoint(const LyxPoint& p);
    void GenRect1(const LyxPoint& p1, const LyxPoint& p2);
    void GenCircle(const LyxPoint& c, double r);
    void GenTorus(const LyxPoint& c, double r1, double r2, double a1, double a2);
    void GenRect2(const LyxPoint& c, double len1, double len2, double angle);
    void GenLine(const LyxPoint& p1, const LyxPoint& p2);
    void GenEllipse(const LyxPoint& c, double a, double b, double angle);
    void GenArc(const LyxPoint& c, double r, double a1, double a2);
    void GenPolygon(const LyxPointArray& points);
    // Rows first, then columns: ys and xs of equal length, at least 3 entries.
    void GenPolygon(const LyxVarArray& ys, const LyxVarArray& xs);
    void GenIrregular(const LyxPointArray& points);
    // Does not reset: stores the runs and the image size unchecked, keeping the parameters.
    void GenMask(const LyxRunArray& runs, int width, int height);

    // Each reader gives false without writing for another shape or missing parameters; otherwise it
    // writes every output and returns the shape's check.
    bool GetPoint(LyxPoint* p) const;
    bool GetRect1(LyxPoint* p1, LyxPoint* p2) const;
    bool GetCircle(LyxPoint* c, double* r) const;
    bool GetTorus(LyxPoint* c, double* r1, double* r2, double* a1, double* a2) const;
    bool GetRect2(LyxPoint* c, double* len1, double* len2, double* angle) const;
    bool GetLine(LyxPoint* p1, LyxPoint* p2) const;
    bool GetEllipse(LyxPoint* c, double* a, double* b, double* angle) const;
    bool GetArc(LyxPoint* c, double* r, double* a1, double* a2) const;
    bool GetPolygon(LyxPointArray* points) const;
    bool GetPolygon(LyxVarArray* ys, LyxVarArray* xs) const;
    bool GetIrregular(LyxPointArray* points) const;
    // True for a mask with at least one run; writes nothing otherwise.
    bool GetMask(LyxRunArray* runs, int* width, int* height) const;

    int ROIType() const { return type; }
    bool IsRect1() const { return type == ROI_RECT1; }
    bool IsMask() const { return type == ROI_MASK; }
    void Reset();

    // Raster helpers that do not touch the record.
    // Paints the filled contours (or the runs, clipped) as 255 on a cleared height x width 8-bit image.
    // Negative sizes and masks of more than 1 TiB or that cannot be allocated give false and keep out.
    bool ToMAT(const LyxContourArray& contours, int width, int height, cv::Mat& out) const;
    bool ToMAT(const LyxRunArray& runs, int width, int height, cv::Mat& out) const;
    // Rounds to the nearest integer, halves to even.
    void VectorD2I(std::vector<std::vector<cv::Point2d>> in, std::vector<std::vector<cv::Point>>& out) const;
    void VectorI2D(std::vector<std::vector<cv::Point>> in, std::vector<std::vector<cv::Point2d>>& out) const;
    // Mode 0: single channel to 8-bit; mode 2: 8-bit to 16-bit (v * 257). True when dst was set.
    bool ImageDataCovert(const cv::Mat& src, cv::Mat* dst, int mode) const;

private:
    void reset();
    bool readable(int shape, int count) const;
    double at(int i) const { return params[i].D(); }
    bool readPoints(int shape, LyxPointArray* points) const;
    void genPoints(int shape, const LyxPointArray& points);
};

class VISIONDATA1_EXPORT LyxROI {
public:
    LyxROI();
    // The int is not used.
    explicit LyxROI(int);
    LyxROI(const LyxROI& other);
    LyxROI& operator=(const LyxROI& other);
    ~LyxROI();

    void GenPoint(const LyxPoint& p) { para_->GenPoint(p); }
    void GenRect1(const LyxPoint& p1, const LyxPoint& p2) { para_->GenRect1(p1, p2); }
    void GenCircle(const LyxPoint& c, double r) { para_->GenCircle(c, r); }
    void GenTorus(const LyxPoint& c, double r1, double r2, double a1, double a2) { para_->GenTorus(c, r1, r2, a1, a2); }
    void GenRect2(const LyxPoint& c, double l1, double l2, double angle) { para_->GenRect2(c, l1, l2, angle); }
    void GenLine(const LyxPoint& p1, const LyxPoint& p2) { para_->GenLine(p1, p2); }
    void GenEllipse(const LyxPoint& c, double a, double b, double angle) { para_->GenEllipse(c, a, b, angle); }
    void GenArc(const LyxPoint& c, double r, double a1, double a2) { para_->GenArc(c, r, a1, a2); }
    void GenPolygon(const LyxPointArray& points) { para_->GenPolygon(points); }
    // At the handle the first list holds the columns (x), the second the rows (y).
    void GenPolygon(const LyxVarArray& xs, const LyxVarArray& ys) { para_->GenPolygon(ys, xs); }
    void GenIrregular(const LyxPointArray& points) { para_->GenIrregular(points); }
    void GenMask(const LyxRunArray& runs, int width, int height) { para_->GenMask(runs, width, height); }
    void Reset() { para_->Reset(); }
    int ROIType() const { return para_->ROIType(); }

    bool GetPoint(LyxPoint* p) const { return para_->GetPoint(p); }
    bool GetRect1(LyxPoint* p1, LyxPoint* p2) const { return para_->GetRect1(p1, p2); }
    bool GetCircle(LyxPoint* c, double* r) const { return para_->GetCircle(c, r); }
    bool GetTorus(LyxPoint* c, double* r1, double* r2, double* a1, double* a2) const
    {
        return para_->GetTorus(c, r1, r2, a1, a2);
    }
    bool GetRect2(LyxPoint* c, double* l1, double* l2, double* angle) const
    {
        return para_->GetRect2(c, l1, l2, angle);
    }
    bool GetLine(LyxPoint* p1, LyxPoint* p2) const { return para_->GetLine(p1, p2); }
    bool GetEllipse(LyxPoint* c, double* a, double* b, double* angle) const
    {
        return para_->GetEllipse(c, a, b, angle);
    }
    bool GetArc(LyxPoint* c, double* r, double* a1, double* a2) const { return para_->GetArc(c, r, a1, a2); }
    bool GetPolygon(LyxPointArray* points) const { return para_->GetPolygon(points); }
    // The first list receives x, the second y.
    bool GetPolygon(LyxVarArray* xs, LyxVarArray* ys) const { return para_->GetPolygon(ys, xs); }
    bool GetIrregular(LyxPointArray* points) const { return para_->GetIrregular(points); }
    bool GetMask(LyxRunArray* runs, int* width, int* height) const { return para_->GetMask(runs, width, height); }

    // Direct access to the record for the conversion libraries.
    ILyxROIPara& Record() { return *para_; }
    const ILyxROIPara& Record() const { return *para_; }

private:
    std::unique_ptr<ILyxROIPara> para_;
};

// The compact element record of LyxROIArray: a mask keeps its runs and size, a shape its parameters.
class VISIONDATA1_EXPORT ILyxROIArrayPara {
public:
    LyxVarArray params;
    int32_t maskWidth = 0;
    int32_t maskHeight = 0;
    LyxRunArray mask;
    int32_t type = ROI_NONE;

    bool IsMask() const { return type == ROI_MASK; }
};

namespace lyx_vision {

struct VISIONDATA1_EXPORT StoreRoiRecord {
    using Stored = ILyxROIArrayPara;
    static Stored store(const LyxROI& roi);
    static void load(const Stored& s, LyxROI& out);
    static LyxROI make(const Stored& s)
    {
        LyxROI roi;
        load(s, roi);
        return roi;
    }
    static Stored copy(const Stored& s) { return s; }
};

} // namespace lyx_vision

class VISIONDATA1_EXPORT LyxROIArray : public lyx_vision::ArrayCore<LyxROIArray, LyxROI, lyx_vision::StoreRoiRecord> {
};
