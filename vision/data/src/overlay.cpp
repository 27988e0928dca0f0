// ILyxOverlay: parameter layouts and checks of every overlay kind, pen and brush, and the handle.
#include "visiondata/overlay.h"

#include <initializer_list>
#include <iterator>

namespace {

// Keeps one drawable shape as a kind code plus a flat list of values, with pen and brush stored
// beside it. Setters first fall back to OVERLAY_NONE where they have something to check, then
// store kind and values together through accept or setPoints. Getters ask readable for the exact
// kind and enough values, unpack by index and check the geometry again, because FromROI copies
// values without checking them. Points are stored y before x, except for arcs and images, so each
// setter and its getter must change together. LyxOverlay owns one such record and copies it whole.
bool differ(const LyxPoint& a, const LyxPoint& b)
{
    return a.x != b.x || a.y != b.y;
}
// Rectangles take direction codes 0 to 3 and spokeOk takes 4 and 5, so a code valid for a torus is
// refused for a rectangle. Both need a count of at least 2.
bool rakeOk(int direction, int count)
{
    return direction >= 0 && direction <= 3 && count >= 2;
}
bool spokeOk(int direction, int count)
{
    return (direction == 4 || direction == 5) && count >= 2;
}

// Overlay kind of each ROI shape code 0..11.
constexpr int kKindOfRoi[] = {
    OVERLAY_RECT1,
    OVERLAY_CIRCLE,
    OVERLAY_TORUS,
    OVERLAY_NONE,
    OVERLAY_POLYGON,
    OVERLAY_IRREGULAR,
    OVERLAY_RECT2,
    OVERLAY_LINE,
    OVERLAY_ELLIPSE,
    OVERLAY_ARC,
    OVERLAY_POINT,
    OVERLAY_REGION,
};

} // namespace

// Only the kind and the values are replaced here. Image, region data, pen and brush survive, so a
// getter must test the kind before it uses them.
void ILyxOverlay::start(int kind)
{
    kind_ = kind;
    params_.Clear();
}

// Sets the kind and its parameters; callers have already reset to None when a check failed.
void ILyxOverlay::accept(int kind, std::initializer_list<LyxVar> values)
{
    start(kind);
    for (const LyxVar& v : values)
        params_.Append(v);
}

// The count protects the fixed indexes used by the getters: a list copied from an ROI may be
// shorter than its kind needs. The kind must match exactly, so the plain GetRect1 refuses a rake
// rectangle.
bool ILyxOverlay::readable(int kind, int count) const
{
    return kind_ == kind && params_.Length() > 0 && params_.Length() >= count;
}

// Every position is accepted. The point x = 5, y = 8 is stored as {8, 5}, and GetPoint takes x
// from index 1 and y from index 0.
void ILyxOverlay::SetPoint(const LyxPoint& p)
{
    accept(OVERLAY_POINT, { p.y, p.x });
}

void ILyxOverlay::SetLine(const LyxPoint& p1, const LyxPoint& p2)
{
    // Resetting before the check means that two equal points leave an empty overlay, not the shape
    // set earlier.
    start(OVERLAY_NONE);
    if (differ(p1, p2))
        accept(OVERLAY_LINE, { p1.y, p1.x, p2.y, p2.x });
}

void ILyxOverlay::SetArrowLine(const LyxPoint& p1, const LyxPoint& p2)
{
    start(OVERLAY_NONE);
    if (differ(p1, p2))
        accept(OVERLAY_ARROW_LINE, { p1.y, p1.x, p2.y, p2.x });
}

void ILyxOverlay::SetRect1(const LyxPoint& p1, const LyxPoint& p2)
{
    start(OVERLAY_NONE);
    // The corners are not reordered: p2 must lie strictly beyond p1 on both axes. From (10, 10) to
    // (5, 20) the x test fails and the overlay stays None.
    if (p2.x > p1.x && p2.y > p1.y)
        accept(OVERLAY_RECT1, { p1.y, p1.x, p2.y, p2.x });
}

void ILyxOverlay::SetRect1(const LyxPoint& p1, const LyxPoint& p2, int direction, int count)
{
    start(OVERLAY_NONE);
    if (p2.x > p1.x && p2.y > p1.y && rakeOk(direction, count)) {
        // Direction and count follow the corners at indexes 4 and 5, where the six-value GetRect1
        // reads them as integers.
        accept(OVERLAY_RAKE_RECT1, { p1.y, p1.x, p2.y, p2.x, direction, count });
    }
}

void ILyxOverlay::SetCircle(const LyxPoint& c, double radius)
{
    start(OVERLAY_NONE);
    // Written as a positive test, so a NaN radius is refused together with zero and negative ones.
    if (radius > 0)
        accept(OVERLAY_CIRCLE, { c.y, c.x, radius });
}

void ILyxOverlay::SetEllipse(const LyxPoint& c, double radius1, double radius2, double angle)
{
    start(OVERLAY_NONE);
    // The radii may come in either order and the angle is stored as given, with no range check.
    if (radius1 > 0 && radius2 > 0)
        accept(OVERLAY_ELLIPSE, { c.y, c.x, radius1, radius2, angle });
}

void ILyxOverlay::SetArc(const LyxPoint& c, double radius, double startAngle, double angleExtent)
{
    start(OVERLAY_NONE);
    // The centre goes in x first here, unlike the circle and the ellipse; GetArc reads index 0 as
    // x to match.
    if (radius > 0 && angleExtent >= 0)
        accept(OVERLAY_ARC, { c.x, c.y, radius, startAngle, angleExtent });
}

void ILyxOverlay::setPoints(int kind, const LyxPointArray& points)
{
    start(OVERLAY_NONE);
    // The minimum of three points holds for polylines as well as closed shapes. Three points
    // become six values, y and x alternating.
    if (points.Length() < 3)
        return;
    start(kind);
    for (const LyxPoint& p : points.Items()) {
        params_.Append(LyxVar(p.y));
        params_.Append(LyxVar(p.x));
    }
}

void ILyxOverlay::SetPolygon(const LyxPointArray& points)
{
    setPoints(OVERLAY_POLYGON, points);
}
void ILyxOverlay::SetPolyLine(const LyxPointArray& points)
{
    setPoints(OVERLAY_POLYLINE, points);
}
void ILyxOverlay::SetIrregular(const LyxPointArray& points)
{
    setPoints(OVERLAY_IRREGULAR, points);
}

void ILyxOverlay::SetRect2(const LyxPoint& c, double length1, double length2, double angle)
{
    start(OVERLAY_NONE);
    // Both lengths must be positive; the angle is kept unchecked.
    if (length1 > 0 && length2 > 0)
        accept(OVERLAY_RECT2, { c.y, c.x, length1, length2, angle });
}

void ILyxOverlay::SetRect2(const LyxPoint& c, double length1, double length2, double angle, int direction, int count)
{
    start(OVERLAY_NONE);
    if (length1 > 0 && length2 > 0 && rakeOk(direction, count)) {
        accept(OVERLAY_RAKE_RECT2, { c.y, c.x, length1, length2, angle, direction, count });
    }
}

void ILyxOverlay::SetTorus(
    const LyxPoint& c, double innerRadius, double outerRadius, double startAngle, double angleExtent)
{
    start(OVERLAY_NONE);
    // The inner radius must lie strictly between zero and the outer one, so a full disc with inner
    // radius 0 is refused, as are equal radii.
    if (innerRadius > 0 && outerRadius > innerRadius && angleExtent >= 0) {
        accept(OVERLAY_TORUS, { c.y, c.x, innerRadius, outerRadius, startAngle, angleExtent });
    }
}

void ILyxOverlay::SetTorus(const LyxPoint& c, double innerRadius, double outerRadius, double startAngle,
    double angleExtent, int direction, int count)
{
    start(OVERLAY_NONE);
    // The same ring checks as the plain torus apply, plus the spoke codes; direction and count
    // land at indexes 6 and 7.
    if (innerRadius > 0 && outerRadius > innerRadius && angleExtent >= 0 && spokeOk(direction, count)) {
        accept(OVERLAY_SPOKE_TORUS, { c.y, c.x, innerRadius, outerRadius, startAngle, angleExtent, direction, count });
    }
}

void ILyxOverlay::setText(const LyxPoint& pos, const LyxVar& text, const LyxFont& font)
{
    // The nine values keep a fixed order that GetText relies on: position at 0 and 1, text at 2,
    // size and weight at 3 and 4, the three style flags at 5 to 7, face name at 8.
    accept(OVERLAY_TEXT,
        { pos.y, pos.x, text, LyxVar(static_cast<long>(font.size)), LyxVar(static_cast<long>(font.weight)),
            LyxVar(font.italic), LyxVar(font.underline), LyxVar(font.strikeOut), font.faceName });
}

void ILyxOverlay::SetText(const LyxPoint& pos, const char* text, const LyxFont& font)
{
    setText(pos, LyxVar(text), font);
}
void ILyxOverlay::SetText(const LyxPoint& pos, const wchar_t* text, const LyxFont& font)
{
    setText(pos, LyxVar(text), font);
}

void ILyxOverlay::SetImage(const LyxPoint& pos, const LyxImage& image)
{
    // The pixels are cloned so later changes to the caller's image do not show in the overlay.
    // Cloning before accept also means that a failed allocation leaves the previous kind and
    // values in place.
    image_.mat = image.Mat().clone();
    // An image position is stored x first, and GetImage reads it in that order.
    accept(OVERLAY_IMAGE, { pos.x, pos.y });
}

void ILyxOverlay::SetRegion(const LyxRegion& region)
{
    start(OVERLAY_REGION);
    regionWidth_ = region.Width();
    regionHeight_ = region.Height();
    // Only the size and the runs are taken over; the region's contours and hierarchy are not kept.
    // The value list stays empty, which is why GetRegion tests the kind directly instead of
    // calling readable.
    regionRuns_.Items() = region.Record().runs;
}

void ILyxOverlay::FromROI(const LyxROI& roi)
{
    const ILyxROIPara& r = roi.Record();
    const int code = r.ROIType();
    // The bounds test comes before the table lookup, so a code such as -1 or 12 gives None instead
    // of reading outside the table. Code 3 is inside the table but also maps to None.
    const int kind = code >= 0 && code < static_cast<int>(std::size(kKindOfRoi)) ? kKindOfRoi[code] : OVERLAY_NONE;
    start(kind);
    if (kind == OVERLAY_NONE)
        return;
    // The ROI's values are copied as they stand, so they must already follow the order the getters
    // expect; too short a list or bad geometry is only noticed on reading.
    params_ = r.params;
    if (r.IsMask()) {
        regionWidth_ = r.maskWidth;
        regionHeight_ = r.maskHeight;
        regionRuns_ = r.mask;
    }
}

void ILyxOverlay::FromContour(const LyxContour& contour)
{
    // No minimum is applied here: a contour of two points is stored as four values, and
    // GetIrregular then fills in both points but returns false.
    start(OVERLAY_IRREGULAR);
    for (const cv::Point2d& p : contour.Points()) {
        params_.Append(LyxVar(p.y));
        params_.Append(LyxVar(p.x));
    }
}

bool ILyxOverlay::GetPoint(LyxPoint* p) const
{
    if (!readable(OVERLAY_POINT, 2) || p == nullptr)
        return false;
    p->Reset(at(1), at(0));
    return true;
}

namespace {

bool twoPoints(const LyxVarArray& params, LyxPoint* p1, LyxPoint* p2)
{
    // The caller must have checked for four values. {2, 1, 4, 3} yields the points (1, 2) and (3,
    // 4).
    p1->Reset(params[1].D(), params[0].D());
    p2->Reset(params[3].D(), params[2].D());
    return true;
}

} // namespace

bool ILyxOverlay::GetLine(LyxPoint* p1, LyxPoint* p2) const
{
    if (!readable(OVERLAY_LINE, 4) || p1 == nullptr || p2 == nullptr)
        return false;
    twoPoints(params_, p1, p2);
    // The outputs are already written when this check runs, so false does not mean that they are
    // unchanged. The other shape getters that check geometry last behave the same way.
    return differ(*p1, *p2);
}

bool ILyxOverlay::GetArrowLine(LyxPoint* p1, LyxPoint* p2) const
{
    if (!readable(OVERLAY_ARROW_LINE, 4) || p1 == nullptr || p2 == nullptr)
        return false;
    twoPoints(params_, p1, p2);
    return differ(*p1, *p2);
}

bool ILyxOverlay::GetRect1(LyxPoint* p1, LyxPoint* p2) const
{
    if (!readable(OVERLAY_RECT1, 4) || p1 == nullptr || p2 == nullptr)
        return false;
    twoPoints(params_, p1, p2);
    return p1->x < p2->x && p1->y < p2->y;
}

bool ILyxOverlay::GetRect1(LyxPoint* p1, LyxPoint* p2, int* direction, int* count) const
{
    if (!readable(OVERLAY_RAKE_RECT1, 6) || p1 == nullptr || p2 == nullptr || direction == nullptr
        || count == nullptr) {
        return false;
    }
    twoPoints(params_, p1, p2);
    *direction = params_[4].I();
    *count = params_[5].I();
    // Values that came through the setter pass again here; the direction and count are checked
    // after they have been handed out.
    return p1->x < p2->x && p1->y < p2->y && rakeOk(*direction, *count);
}

bool ILyxOverlay::GetCircle(LyxPoint* c, double* radius) const
{
    if (!readable(OVERLAY_CIRCLE, 3) || c == nullptr || radius == nullptr)
        return false;
    c->Reset(at(1), at(0));
    *radius = at(2);
    return *radius > 0;
}

bool ILyxOverlay::GetEllipse(LyxPoint* c, double* radius1, double* radius2, double* angle) const
{
    if (!readable(OVERLAY_ELLIPSE, 5) || c == nullptr || radius1 == nullptr || radius2 == nullptr || angle == nullptr) {
        return false;
    }
    c->Reset(at(1), at(0));
    *radius1 = at(2);
    *radius2 = at(3);
    *angle = at(4);
    return *radius1 > 0 && *radius2 > 0;
}

bool ILyxOverlay::GetArc(LyxPoint* c, double* radius, double* startAngle, double* angleExtent) const
{
    if (!readable(OVERLAY_ARC, 5) || c == nullptr || radius == nullptr || startAngle == nullptr
        || angleExtent == nullptr) {
        return false;
    }
    // Index 0 is x for an arc, mirroring SetArc.
    c->Reset(at(0), at(1));
    *radius = at(2);
    *startAngle = at(3);
    *angleExtent = at(4);
    return *radius > 0 && *angleExtent > 0;
}

bool ILyxOverlay::getPoints(int kind, LyxPointArray* points) const
{
    if (!readable(kind, 1) || points == nullptr)
        return false;
    auto& out = points->Items();
    // Old points are dropped only once the kind and pointer have been accepted, so a mismatch
    // leaves the caller's array alone.
    out.clear();
    // Values are taken in pairs and a trailing odd one is ignored: seven values give pairs at 0, 2
    // and 4, hence three points.
    for (int i = 0; i + 1 < params_.Length(); i += 2)
        out.emplace_back(at(i + 1), at(i));
    return out.size() >= 3;
}

bool ILyxOverlay::GetPolygon(LyxPointArray* points) const
{
    return getPoints(OVERLAY_POLYGON, points);
}
bool ILyxOverlay::GetPolyLine(LyxPointArray* points) const
{
    return getPoints(OVERLAY_POLYLINE, points);
}
bool ILyxOverlay::GetIrregular(LyxPointArray* points) const
{
    return getPoints(OVERLAY_IRREGULAR, points);
}

bool ILyxOverlay::GetRect2(LyxPoint* c, double* length1, double* length2, double* angle) const
{
    if (!readable(OVERLAY_RECT2, 5) || c == nullptr || length1 == nullptr || length2 == nullptr || angle == nullptr) {
        return false;
    }
    c->Reset(at(1), at(0));
    *length1 = at(2);
    *length2 = at(3);
    *angle = at(4);
    return *length1 > 0 && *length2 > 0;
}

bool ILyxOverlay::GetRect2(
    LyxPoint* c, double* length1, double* length2, double* angle, int* direction, int* count) const
{
    // Seven values are needed because direction and count follow the five values of the plain
    // rectangle.
    if (!readable(OVERLAY_RAKE_RECT2, 7) || c == nullptr || length1 == nullptr || length2 == nullptr || angle == nullptr
        || direction == nullptr || count == nullptr) {
        return false;
    }
    c->Reset(at(1), at(0));
    *length1 = at(2);
    *length2 = at(3);
    *angle = at(4);
    *direction = params_[5].I();
    *count = params_[6].I();
    return *length1 > 0 && *length2 > 0 && rakeOk(*direction, *count);
}

bool ILyxOverlay::GetTorus(
    LyxPoint* c, double* innerRadius, double* outerRadius, double* startAngle, double* angleExtent) const
{
    if (!readable(OVERLAY_TORUS, 6) || c == nullptr || innerRadius == nullptr || outerRadius == nullptr
        || startAngle == nullptr || angleExtent == nullptr) {
        return false;
    }
    c->Reset(at(1), at(0));
    *innerRadius = at(2);
    *outerRadius = at(3);
    *startAngle = at(4);
    *angleExtent = at(5);
    return *innerRadius > 0 && *innerRadius<*outerRadius&& * angleExtent> 0;
}

bool ILyxOverlay::GetTorus(LyxPoint* c, double* innerRadius, double* outerRadius, double* startAngle,
    double* angleExtent, int* direction, int* count) const
{
    if (!readable(OVERLAY_SPOKE_TORUS, 8) || c == nullptr || innerRadius == nullptr || outerRadius == nullptr
        || startAngle == nullptr || angleExtent == nullptr || direction == nullptr || count == nullptr) {
        return false;
    }
    c->Reset(at(1), at(0));
    *innerRadius = at(2);
    *outerRadius = at(3);
    *startAngle = at(4);
    *angleExtent = at(5);
    *direction = params_[6].I();
    *count = params_[7].I();
    return *innerRadius > 0 && *innerRadius<*outerRadius&& * angleExtent> 0 && spokeOk(*direction, *count);
}

bool ILyxOverlay::GetText(LyxPoint* pos, LyxVarArray* text, LyxFont* font) const
{
    // The text output may be null, but position and font are required at this level.
    if (!readable(OVERLAY_TEXT, 9) || pos == nullptr || font == nullptr)
        return false;
    pos->Reset(at(1), at(0));
    const LyxVar& t = params_[2];
    // The text is handed over only when the stored value is a narrow or wide string. Otherwise the
    // caller's array is left alone and the call still succeeds.
    if (text != nullptr && (t.ValType() == LyxVar::Narrow || t.ValType() == LyxVar::Wide))
        *text = LyxVarArray(t);
    font->size = params_[3].L();
    font->weight = params_[4].L();
    font->italic = static_cast<unsigned char>(params_[5].I());
    font->underline = static_cast<unsigned char>(params_[6].I());
    font->strikeOut = static_cast<unsigned char>(params_[7].I());
    font->faceName = params_[8];
    return true;
}

bool ILyxOverlay::GetImage(LyxPoint* pos, LyxImage* image) const
{
    if (kind_ != OVERLAY_IMAGE || pos == nullptr || image == nullptr)
        return false;
    if (params_.Length() >= 2)
        pos->Reset(at(0), at(1));
    // A clone is returned so that edits to the caller's image cannot reach the stored pixels.
    image->Mat() = image_.mat.clone();
    return true;
}

bool ILyxOverlay::GetRegion(LyxRegion* region) const
{
    if (kind_ != OVERLAY_REGION || region == nullptr)
        return false;
    region->SetWidth(regionWidth_);
    region->SetHeight(regionHeight_);
    region->SetRuns(regionRuns_);
    return true;
}

namespace {

void storeFour(std::array<int32_t, 4>& to, long a, long b, long c, long d)
{
    // Values are narrowed to 32 bits with no colour or width range check, so where long is 64 bits
    // a larger value does not survive the round trip.
    to = { static_cast<int32_t>(a), static_cast<int32_t>(b), static_cast<int32_t>(c), static_cast<int32_t>(d) };
}

int readFour(const std::array<int32_t, 4>& from, long* a, long* b, long* c, long* d)
{
    long* outs[] = { a, b, c, d };
    for (size_t i = 0; i < 4; ++i) {
        // A null output is skipped, letting callers ask for just some of the four values.
        if (outs[i] != nullptr)
            *outs[i] = from[i];
    }
    return 0;
}

} // namespace

void ILyxOverlay::SetPen(long red, long green, long blue, long width)
{
    storeFour(pen_, red, green, blue, width);
    // The flag records that a pen was given. GetPen does not consult it and returns the stored
    // numbers either way.
    penSet_ = true;
}

void ILyxOverlay::SetBrush(long red, long green, long blue, long alpha)
{
    storeFour(brush_, red, green, blue, alpha);
    brushSet_ = true;
}

int ILyxOverlay::GetPen(long* red, long* green, long* blue, long* width) const
{
    return readFour(pen_, red, green, blue, width);
}

int ILyxOverlay::GetBrush(long* red, long* green, long* blue, long* alpha) const
{
    return readFour(brush_, red, green, blue, alpha);
}

void ILyxOverlay::Reset()
{
    // Beyond what start clears, the image pixels and region runs are released here. Pen and brush,
    // with their flags, and the region's width and height are kept.
    start(OVERLAY_NONE);
    image_.mat.release();
    regionRuns_.Clear();
}

LyxOverlay::LyxOverlay()
    : rec_(std::make_unique<ILyxOverlay>())
{
}
// Each handle owns its own record, so setting a new shape on the copy does not change the
// original's kind or values.
LyxOverlay::LyxOverlay(const LyxOverlay& other)
    : rec_(std::make_unique<ILyxOverlay>(*other.rec_))
{
}
LyxOverlay& LyxOverlay::operator=(const LyxOverlay& other)
{
    *rec_ = *other.rec_;
    return *this;
}
LyxOverlay::~LyxOverlay() = default;

bool LyxOverlay::GetText(LyxPoint* pos, LyxVar* text, LyxFont* font) const
{
    LyxFont scratch;
    LyxVarArray texts;
    // The record's GetText requires a font, so a scratch one stands in when the caller passes
    // null. A null position still fails.
    if (!rec_->GetText(pos, &texts, font != nullptr ? font : &scratch))
        return false;
    // The array stays empty when the stored value was no string, and the caller's text is then
    // untouched.
    if (text != nullptr && texts.Length() == 1)
        *text = texts[0];
    return true;
}
