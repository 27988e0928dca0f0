// ILyxOverlay and LyxOverlay: one result graphic (shape, text, image patch or region) with pen and brush.
#pragma once

#include "visiondata/contour.h"
#include "visiondata/font.h"
#include "visiondata/image.h"
#include "visiondata/point_array.h"
#include "visiondata/region.h"
#include "visiondata/roi.h"
#include "visiondata/var_array.h"

#include <array>
#include <memory>
#include <opencv2/core/mat.hpp>

// Kind codes of an overlay; 17 is not used.
enum OverlayShape : int {
    OVERLAY_POINT = 1,
    OVERLAY_ARROW_LINE = 2,
    OVERLAY_LINE = 3,
    OVERLAY_RECT1 = 4,
    OVERLAY_RAKE_RECT1 = 5,
    OVERLAY_CIRCLE = 6,
    OVERLAY_ELLIPSE = 7,
    OVERLAY_POLYGON = 8,
    OVERLAY_POLYLINE = 9,
    OVERLAY_RECT2 = 10,
    OVERLAY_RAKE_RECT2 = 11,
    OVERLAY_TORUS = 12,
    OVERLAY_SPOKE_TORUS = 13,
    OVERLAY_ARC = 14,
    OVERLAY_IRREGULAR = 15,
    OVERLAY_TEXT = 16,
    OVERLAY_IMAGE = 18,
    OVERLAY_REGION = 19,
    // A new record starts with this kind, and a refused shape or Reset goes back to it. The code
    // is 20 and not 0, so emptiness has to be tested against OVERLAY_NONE, not as a zero value.
    OVERLAY_NONE = 20,
};

namespace lyx_vision {

// Pixels that every copy clones, so overlays never share an image buffer.
struct VISIONDATA1_EXPORT ClonedPixels {
    // Copying a cv::Mat copies just the header and shares the pixel buffer, which is why this
    // member needs a wrapper with its own copy operations.
    cv::Mat mat;
    // Has to be declared because a user-written copy constructor suppresses the implicit default
    // one. The copy operations also suppress implicit moves, so even a temporary gets cloned.
    ClonedPixels() = default;
    ClonedPixels(const ClonedPixels& o)
        : mat(o.mat.clone())
    {
    }
    // The clone is complete before mat is assigned, so a clone that throws leaves the old pixels
    // in place. An empty source leaves mat empty.
    ClonedPixels& operator=(const ClonedPixels& o)
    {
        // Spares a full pixel copy on self-assignment; the resulting pixels would be the same
        // without it.
        if (this != &o)
            mat = o.mat.clone();
        return *this;
    }
};

} // namespace lyx_vision

// Parameters are stored y before x for every point except the arc centre and the image position.
// Shape setters leave kind None with no parameters when their checks fail; no setter touches the
// pen, the brush or their flags.
class VISIONDATA1_EXPORT ILyxOverlay {
public:
    // The copies can be defaulted because image_ clones its pixels through ClonedPixels. A plain
    // cv::Mat member would compile as well, but copied records would then share one buffer.
    ILyxOverlay() = default;
    ILyxOverlay(const ILyxOverlay&) = default;
    ILyxOverlay& operator=(const ILyxOverlay&) = default;
    ~ILyxOverlay() = default;

    int OverlayType() const { return kind_; }
    // Hands out the live array, not a snapshot: a later setter or Reset on this record changes
    // what the reference shows. Look at OverlayType first, because the meaning of a position
    // depends on the kind.
    const LyxVarArray& Params() const { return params_; }

    // With the row-first order, a point with x = 30 and y = 40 is kept as 40, 30. Code that reads
    // Params() directly has to swap the pair back.
    void SetPoint(const LyxPoint& p);
    void SetLine(const LyxPoint& p1, const LyxPoint& p2);
    void SetArrowLine(const LyxPoint& p1, const LyxPoint& p2);
    void SetRect1(const LyxPoint& p1, const LyxPoint& p2);
    // Direction and count make this the rake form, kind 5 instead of 4. The overloads differ just
    // in these arguments, so leaving them out selects the plain rectangle without a compile error.
    void SetRect1(const LyxPoint& p1, const LyxPoint& p2, int direction, int count);
    void SetCircle(const LyxPoint& c, double radius);
    void SetEllipse(const LyxPoint& c, double radius1, double radius2, double angle);
    void SetArc(const LyxPoint& c, double radius, double startAngle, double angleExtent);
    void SetPolygon(const LyxPointArray& points);
    void SetPolyLine(const LyxPointArray& points);
    void SetIrregular(const LyxPointArray& points);
    void SetRect2(const LyxPoint& c, double length1, double length2, double angle);
    void SetRect2(const LyxPoint& c, double length1, double length2, double angle, int direction, int count);
    void SetTorus(const LyxPoint& c, double innerRadius, double outerRadius, double startAngle, double angleExtent);
    void SetTorus(const LyxPoint& c, double innerRadius, double outerRadius, double startAngle, double angleExtent,
        int direction, int count);
    void SetText(const LyxPoint& pos, const char* text, const LyxFont& font);
    // A bare nullptr matches the char and wchar_t overloads equally well and does not compile; a
    // null text needs a typed pointer.
    void SetText(const LyxPoint& pos, const wchar_t* text, const LyxFont& font);
    // Keeps a clone of the image's pixels.
    void SetImage(const LyxPoint& pos, const LyxImage& image);
    void SetRegion(const LyxRegion& region);
    void FromROI(const LyxROI& roi);
    void FromContour(const LyxContour& contour);

    // Each getter gives false without writing for another kind or missing parameters; otherwise it
    // writes every output, values as stored, and returns the kind's check.
    bool GetPoint(LyxPoint* p) const;
    bool GetLine(LyxPoint* p1, LyxPoint* p2) const;
    bool GetArrowLine(LyxPoint* p1, LyxPoint* p2) const;
    bool GetRect1(LyxPoint* p1, LyxPoint* p2) const;
    // Plain and raked rectangles are separate kinds, so this overload gives false for a plain one
    // instead of reporting a count of zero.
    bool GetRect1(LyxPoint* p1, LyxPoint* p2, int* direction, int* count) const;
    bool GetCircle(LyxPoint* c, double* radius) const;
    bool GetEllipse(LyxPoint* c, double* radius1, double* radius2, double* angle) const;
    bool GetArc(LyxPoint* c, double* radius, double* startAngle, double* angleExtent) const;
    bool GetPolygon(LyxPointArray* points) const;
    bool GetPolyLine(LyxPointArray* points) const;
    bool GetIrregular(LyxPointArray* points) const;
    bool GetRect2(LyxPoint* c, double* length1, double* length2, double* angle) const;
    bool GetRect2(LyxPoint* c, double* length1, double* length2, double* angle, int* direction, int* count) const;
    bool GetTorus(LyxPoint* c, double* innerRadius, double* outerRadius, double* startAngle, double* angleExtent) const;
    bool GetTorus(LyxPoint* c, double* innerRadius, double* outerRadius, double* startAngle, double* angleExtent,
        int* direction, int* count) const;
    // The text array becomes one copy of the stored text; the font's bold byte is left alone.
    bool GetText(LyxPoint* pos, LyxVarArray* text, LyxFont* font) const;
    bool GetImage(LyxPoint* pos, LyxImage* image) const;
    bool GetRegion(LyxRegion* region) const;

    // Values arrive as long but are kept as 32-bit integers, so the usable range is that of
    // int32_t even where long has 64 bits.
    void SetPen(long red, long green, long blue, long width);
    void SetBrush(long red, long green, long blue, long alpha);
    int GetPen(long* red, long* green, long* blue, long* width) const;
    int GetBrush(long* red, long* green, long* blue, long* alpha) const;
    // Reports a flag, not the colours: a new record answers false although pen_ already holds its
    // default values.
    bool isRedrawPen() const { return penSet_; }
    bool isRedrawBrush() const { return brushSet_; }

    // Back to None; pen, brush, their flags and the region size stay.
    void Reset();

private:
    void start(int kind);
    void accept(int kind, std::initializer_list<LyxVar> values);
    bool readable(int kind, int count) const;
    // Converts the parameter to a real through D() and checks neither kind nor index itself, so
    // the caller has to know beforehand that parameter i exists for the current kind.
    double at(int i) const { return params_[i].D(); }
    // Polygon, polyline and irregular shapes take the same point list, so the kind code passed
    // here is what tells them apart later.
    void setPoints(int kind, const LyxPointArray& points);
    bool getPoints(int kind, LyxPointArray* points) const;
    void setText(const LyxPoint& pos, const LyxVar& text, const LyxFont& font);

    // Decides which of the fields below are meaningful, so test it before reading parameters,
    // pixels or runs.
    int32_t kind_ = OVERLAY_NONE;
    LyxVarArray params_;
    lyx_vision::ClonedPixels image_;
    // Reset keeps the size, so a non-zero width or height does not prove that the record holds a
    // region; kind_ does.
    int32_t regionWidth_ = 0;
    int32_t regionHeight_ = 0;
    LyxRunArray regionRuns_;
    // Pen: red, green, blue, width; brush: red, green, blue, alpha.
    std::array<int32_t, 4> pen_ { 0, 0, 255, 1 };
    std::array<int32_t, 4> brush_ { 227, 224, 184, 0 };
    // Kept apart from the values because 0, 0, 255, 1 can be either the untouched default pen or
    // the same pen chosen by a caller.
    bool penSet_ = false;
    bool brushSet_ = false;
};

// The public handle of one overlay; copies are deep.
class VISIONDATA1_EXPORT LyxOverlay {
public:
    // Has to create the record, because the forwarding methods below dereference rec_ without a
    // null check.
    LyxOverlay();
    // A unique_ptr cannot be copied, so the copy needs a record of its own. With the copy
    // operations declared there are no implicit moves: std::move on a handle copies too and leaves
    // the source with its record.
    LyxOverlay(const LyxOverlay& other);
    LyxOverlay& operator=(const LyxOverlay& other);
    ~LyxOverlay();

    // The handle holds one graphic, so a Gen call replaces the previous one while pen and brush
    // stay. Gen calls return nothing; a refused shape shows as OverlayType() == OVERLAY_NONE.
    void GenPoint(const LyxPoint& p) { rec_->SetPoint(p); }
    void GenLine(const LyxPoint& p1, const LyxPoint& p2) { rec_->SetLine(p1, p2); }
    void GenArrowLine(const LyxPoint& p1, const LyxPoint& p2) { rec_->SetArrowLine(p1, p2); }
    void GenCircle(const LyxPoint& c, double r) { rec_->SetCircle(c, r); }
    void GenRect1(const LyxPoint& p1, const LyxPoint& p2) { rec_->SetRect1(p1, p2); }
    // The record has no separate name for the rake form; dir and n pick the right SetRect1
    // overload.
    void GenRakeRect1(const LyxPoint& p1, const LyxPoint& p2, int dir, int n) { rec_->SetRect1(p1, p2, dir, n); }
    void GenEllipse(const LyxPoint& c, double a, double b, double angle) { rec_->SetEllipse(c, a, b, angle); }
    void GenArc(const LyxPoint& c, double r, double start, double extent) { rec_->SetArc(c, r, start, extent); }
    void GenPolygon(const LyxPointArray& points) { rec_->SetPolygon(points); }
    void GenPolyLine(const LyxPointArray& points) { rec_->SetPolyLine(points); }
    void GenIrregular(const LyxPointArray& points) { rec_->SetIrregular(points); }
    void GenTorus(const LyxPoint& c, double r1, double r2, double start, double extent)
    {
        rec_->SetTorus(c, r1, r2, start, extent);
    }
    void GenSpokeTorus(const LyxPoint& c, double r1, double r2, double start, double extent, int dir, int n)
    {
        // Dropping dir and n here would still compile but build a plain torus, kind 12 instead of
        // 13.
        rec_->SetTorus(c, r1, r2, start, extent, dir, n);
    }
    void GenRect2(const LyxPoint& c, double l1, double l2, double angle) { rec_->SetRect2(c, l1, l2, angle); }
    void GenRakeRect2(const LyxPoint& c, double l1, double l2, double angle, int dir, int n)
    {
        rec_->SetRect2(c, l1, l2, angle, dir, n);
    }
    void GenText(const LyxPoint& pos, const char* text, const LyxFont& font) { rec_->SetText(pos, text, font); }
    void GenText(const LyxPoint& pos, const wchar_t* text, const LyxFont& font) { rec_->SetText(pos, text, font); }
    void GenImage(const LyxPoint& pos, const LyxImage& image) { rec_->SetImage(pos, image); }
    void GenRegion(const LyxRegion& region) { rec_->SetRegion(region); }
    void FromROI(const LyxROI& roi) { rec_->FromROI(roi); }
    void FromContour(const LyxContour& contour) { rec_->FromContour(contour); }

    // False has two meanings: for another kind, say a circle (6), p is untouched; for a stored
    // point that fails its check, p has been written. The output alone therefore does not show
    // success.
    bool GetPoint(LyxPoint* p) const { return rec_->GetPoint(p); }
    bool GetLine(LyxPoint* p1, LyxPoint* p2) const { return rec_->GetLine(p1, p2); }
    bool GetArrowLine(LyxPoint* p1, LyxPoint* p2) const { return rec_->GetArrowLine(p1, p2); }
    bool GetCircle(LyxPoint* c, double* r) const { return rec_->GetCircle(c, r); }
    bool GetRect1(LyxPoint* p1, LyxPoint* p2) const { return rec_->GetRect1(p1, p2); }
    bool GetRakeRect1(LyxPoint* p1, LyxPoint* p2, int* dir, int* n) const { return rec_->GetRect1(p1, p2, dir, n); }
    bool GetEllipse(LyxPoint* c, double* a, double* b, double* angle) const { return rec_->GetEllipse(c, a, b, angle); }
    bool GetArc(LyxPoint* c, double* r, double* start, double* extent) const
    {
        return rec_->GetArc(c, r, start, extent);
    }
    bool GetPolygon(LyxPointArray* points) const { return rec_->GetPolygon(points); }
    bool GetPolyLine(LyxPointArray* points) const { return rec_->GetPolyLine(points); }
    bool GetIrregular(LyxPointArray* points) const { return rec_->GetIrregular(points); }
    bool GetTorus(LyxPoint* c, double* r1, double* r2, double* start, double* extent) const
    {
        return rec_->GetTorus(c, r1, r2, start, extent);
    }
    bool GetSpokeTorus(LyxPoint* c, double* r1, double* r2, double* start, double* extent, int* dir, int* n) const
    {
        return rec_->GetTorus(c, r1, r2, start, extent, dir, n);
    }
    bool GetRect2(LyxPoint* c, double* l1, double* l2, double* angle) const { return rec_->GetRect2(c, l1, l2, angle); }
    bool GetRakeRect2(LyxPoint* c, double* l1, double* l2, double* angle, int* dir, int* n) const
    {
        return rec_->GetRect2(c, l1, l2, angle, dir, n);
    }
    // A null font is allowed; text is left alone unless the overlay holds a text.
    bool GetText(LyxPoint* pos, LyxVar* text, LyxFont* font) const;
    bool GetImage(LyxPoint* pos, LyxImage* image) const { return rec_->GetImage(pos, image); }
    bool GetRegion(LyxRegion* region) const { return rec_->GetRegion(region); }

    int OverlayType() const { return rec_->OverlayType(); }
    void SetPen(long r, long g, long b, long width) { rec_->SetPen(r, g, b, width); }
    void SetBrush(long r, long g, long b, long alpha) { rec_->SetBrush(r, g, b, alpha); }
    bool GetPen(long* r, long* g, long* b, long* width) const
    {
        // The record's return code is dropped and the result is true in either case, so it does
        // not tell whether a pen was set; Record().isRedrawPen() gives that flag.
        rec_->GetPen(r, g, b, width);
        return true;
    }
    bool GetBrush(long* r, long* g, long* b, long* alpha) const
    {
        rec_->GetBrush(r, g, b, alpha);
        return true;
    }
    // Because pen and brush survive, the next Gen reuses them. Assigning a fresh LyxOverlay brings
    // back their defaults as well.
    void Reset() { rec_->Reset(); }

    // The record, for the pen and brush queries of the image view.
    ILyxOverlay& Record() { return *rec_; }
    // A unique_ptr does not pass constness on to its target, so this overload is what keeps a
    // const handle from giving out a mutable record.
    const ILyxOverlay& Record() const { return *rec_; }

private:
    // Owned by this handle alone and relied on to be non-null for the handle's whole life.
    std::unique_ptr<ILyxOverlay> rec_;
};
