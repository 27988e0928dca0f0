// ILyxROIPara: shape generators with their checks, typed readers, and the ROI handle and array.
#include "visiondata/roi.h"

#include <initializer_list>

namespace {

// Appends the values in list order, and that order is the storage format: the readers below fetch
// each parameter by its position.
void appendReals(LyxVarArray& params, std::initializer_list<double> values)
{
    for (double v : values)
        params.Append(LyxVar(v));
}

bool differ(const LyxPoint& a, const LyxPoint& b)
{
    return a.x != b.x || a.y != b.y;
}

} // namespace

// Each generator except GenMask calls this first, so a refused shape leaves an empty record of
// type ROI_NONE, not the previous shape.
void ILyxROIPara::reset()
{
    type = ROI_NONE;
    params.Clear();
    mask.Clear();
    maskWidth = 0;
    maskHeight = 0;
}

void ILyxROIPara::Reset()
{
    type = ROI_NONE;
    params.Clear();
    mask.Clear();
}

// A reader needs its shape and at least the parameters it reads.
bool ILyxROIPara::readable(int shape, int count) const
{
    return type == shape && params.Length() >= count && params.Length() > 0;
}

void ILyxROIPara::GenPoint(const LyxPoint& p)
{
    reset();
    type = ROI_POINT;
    // y goes before x, as in most shapes here; a point with x 3 and y 7 is kept as 7, 3, and
    // GetPoint swaps it back.
    appendReals(params, { p.y, p.x });
}

void ILyxROIPara::GenRect1(const LyxPoint& p1, const LyxPoint& p2)
{
    reset();
    // The comparisons are negated as a whole so that NaN, which fails each of them, is refused
    // too. Both sides need a positive extent: corners (0, 0) and (5, 0) leave ROI_NONE.
    if (!(p2.x > p1.x && p2.y > p1.y))
        return;
    type = ROI_RECT1;
    appendReals(params, { p1.y, p1.x, p2.y, p2.x });
}

void ILyxROIPara::GenCircle(const LyxPoint& c, double r)
{
    reset();
    if (!(r > 0))
        return;
    type = ROI_CIRCLE;
    appendReals(params, { c.y, c.x, r });
}

void ILyxROIPara::GenTorus(const LyxPoint& c, double r1, double r2, double a1, double a2)
{
    reset();
    if (!(r1 >= 0 && r2 > 0 && r2 >= r1 && a2 >= 0))
        return;
    type = ROI_TORUS;
    appendReals(params, { c.y, c.x, r1, r2, a1, a2 });
}

void ILyxROIPara::GenRect2(const LyxPoint& c, double len1, double len2, double angle)
{
    reset();
    if (!(len1 > 0 && len2 > 0))
        return;
    type = ROI_RECT2;
    appendReals(params, { c.y, c.x, len1, len2, angle });
}

void ILyxROIPara::GenLine(const LyxPoint& p1, const LyxPoint& p2)
{
    reset();
    // The ends may come in any order or share one coordinate, unlike the corners of GenRect1; only
    // coinciding ends are refused.
    if (!differ(p1, p2))
        return;
    type = ROI_LINE;
    appendReals(params, { p1.y, p1.x, p2.y, p2.x });
}

void ILyxROIPara::GenEllipse(const LyxPoint& c, double a, double b, double angle)
{
    reset();
    if (!(a > 0 && b > 0))
        return;
    type = ROI_ELLIPSE;
    appendReals(params, { c.y, c.x, a, b, angle });
}

void ILyxROIPara::GenArc(const LyxPoint& c, double r, double a1, double a2)
{
    reset();
    if (!(r > 0 && a2 >= 0))
        return;
    type = ROI_ARC;
    // The arc keeps x before y, the reverse of the other shapes here, and GetArc reads it back in
    // that order, so change the two together. Centre (3, 7) with radius 2 is stored as 3, 7, 2,
    // a1, a2.
    appendReals(params, { c.x, c.y, r, a1, a2 });
}

// Flattens the points to y, x pairs for both point shapes; (1, 2), (3, 4), (5, 6) become 2, 1, 4,
// 3, 6, 5. With fewer than three points the record stays ROI_NONE.
void ILyxROIPara::genPoints(int shape, const LyxPointArray& points)
{
    reset();
    if (points.Length() < 3)
        return;
    type = shape;
    for (const LyxPoint& p : points.Items())
        appendReals(params, { p.y, p.x });
}

void ILyxROIPara::GenPolygon(const LyxPointArray& points)
{
    genPoints(ROI_POLYGON, points);
}
void ILyxROIPara::GenIrregular(const LyxPointArray& points)
{
    genPoints(ROI_IRREGULAR, points);
}

void ILyxROIPara::GenPolygon(const LyxVarArray& ys, const LyxVarArray& xs)
{
    reset();
    const int n = xs.Length();
    // The lists must pair up one to one, so unequal lengths are refused before ys is indexed with
    // a position taken from xs.
    if (n < 3 || ys.Length() != n)
        return;
    type = ROI_POLYGON;
    // D() reads elements that are not numbers as 0.0, so text in a list becomes a coordinate of 0.
    for (int i = 0; i < n; ++i)
        appendReals(params, { ys[i].D(), xs[i].D() });
}

void ILyxROIPara::GenMask(const LyxRunArray& runs, int width, int height)
{
    type = ROI_MASK;
    mask = runs;
    maskWidth = width;
    maskHeight = height;
}

bool ILyxROIPara::GetPoint(LyxPoint* p) const
{
    if (!readable(ROI_POINT, 2) || p == nullptr)
        return false;
    p->Reset(at(1), at(0));
    return true;
}

bool ILyxROIPara::GetRect1(LyxPoint* p1, LyxPoint* p2) const
{
    if (!readable(ROI_RECT1, 4) || p1 == nullptr || p2 == nullptr)
        return false;
    p1->Reset(at(1), at(0));
    p2->Reset(at(3), at(2));
    // The generator's rule is checked again on the stored numbers. When it fails here the outputs
    // have already been written, so callers must go by the result.
    return p1->x < p2->x && p1->y < p2->y;
}

bool ILyxROIPara::GetCircle(LyxPoint* c, double* r) const
{
    if (!readable(ROI_CIRCLE, 3) || c == nullptr || r == nullptr)
        return false;
    c->Reset(at(1), at(0));
    *r = at(2);
    return *r > 0;
}

bool ILyxROIPara::GetTorus(LyxPoint* c, double* r1, double* r2, double* a1, double* a2) const
{
    if (!readable(ROI_TORUS, 6) || c == nullptr || r1 == nullptr || r2 == nullptr || a1 == nullptr || a2 == nullptr) {
        return false;
    }
    c->Reset(at(1), at(0));
    *r1 = at(2);
    *r2 = at(3);
    *a1 = at(4);
    *a2 = at(5);
    return 0 <= *r1 && *r1 <= *r2 && *a2 > 0;
}

bool ILyxROIPara::GetRect2(LyxPoint* c, double* len1, double* len2, double* angle) const
{
    if (!readable(ROI_RECT2, 5) || c == nullptr || len1 == nullptr || len2 == nullptr || angle == nullptr)
        return false;
    c->Reset(at(1), at(0));
    *len1 = at(2);
    *len2 = at(3);
    *angle = at(4);
    return *len1 > 0 && *len2 > 0;
}

bool ILyxROIPara::GetLine(LyxPoint* p1, LyxPoint* p2) const
{
    if (!readable(ROI_LINE, 4) || p1 == nullptr || p2 == nullptr)
        return false;
    p1->Reset(at(1), at(0));
    p2->Reset(at(3), at(2));
    return differ(*p1, *p2);
}

bool ILyxROIPara::GetEllipse(LyxPoint* c, double* a, double* b, double* angle) const
{
    if (!readable(ROI_ELLIPSE, 5) || c == nullptr || a == nullptr || b == nullptr || angle == nullptr)
        return false;
    c->Reset(at(1), at(0));
    *a = at(2);
    *b = at(3);
    *angle = at(4);
    return *a > 0 && *b > 0;
}

bool ILyxROIPara::GetArc(LyxPoint* c, double* r, double* a1, double* a2) const
{
    if (!readable(ROI_ARC, 5) || c == nullptr || r == nullptr || a1 == nullptr || a2 == nullptr)
        return false;
    c->Reset(at(0), at(1));
    *r = at(2);
    *a1 = at(3);
    *a2 = at(4);
    return *r > 0 && *a2 > 0;
}

// Replaces the contents of the output with the stored pairs, turned back into x, y; a null output
// or another shape returns before anything is cleared.
bool ILyxROIPara::readPoints(int shape, LyxPointArray* points) const
{
    if (!readable(shape, 1) || points == nullptr)
        return false;
    auto& out = points->Items();
    out.clear();
    // Stops at the last full pair, so an odd trailing value is ignored: five parameters give two
    // points and thus false.
    for (int i = 0; i + 1 < params.Length(); i += 2)
        out.emplace_back(at(i + 1), at(i));
    return out.size() >= 3;
}

bool ILyxROIPara::GetPolygon(LyxPointArray* points) const
{
    return readPoints(ROI_POLYGON, points);
}
bool ILyxROIPara::GetIrregular(LyxPointArray* points) const
{
    return readPoints(ROI_IRREGULAR, points);
}

bool ILyxROIPara::GetPolygon(LyxVarArray* ys, LyxVarArray* xs) const
{
    if (!readable(ROI_POLYGON, 1) || ys == nullptr || xs == nullptr)
        return false;
    ys->Clear();
    xs->Clear();
    for (int i = 0; i + 1 < params.Length(); i += 2) {
        ys->Append(LyxVar(at(i)));
        xs->Append(LyxVar(at(i + 1)));
    }
    return ys->Length() == xs->Length() && xs->Length() >= 3;
}

bool ILyxROIPara::GetMask(LyxRunArray* runs, int* width, int* height) const
{
    // A mask without runs counts as unreadable even when its type is ROI_MASK.
    if (type != ROI_MASK || mask.Length() < 1 || runs == nullptr || width == nullptr || height == nullptr)
        return false;
    *runs = mask;
    *width = maskWidth;
    *height = maskHeight;
    return true;
}

LyxROI::LyxROI()
    : para_(std::make_unique<ILyxROIPara>())
{
}
LyxROI::LyxROI(int)
    : LyxROI()
{
}
// Copies the record itself, not the pointer, so a change through one handle does not show in the
// other.
LyxROI::LyxROI(const LyxROI& other)
    : para_(std::make_unique<ILyxROIPara>(*other.para_))
{
}
LyxROI& LyxROI::operator=(const LyxROI& other)
{
    if (this != &other)
        *para_ = *other.para_;
    return *this;
}
LyxROI::~LyxROI() = default;

namespace lyx_vision {
namespace {

// A mask carries its runs and size, any other shape its parameters; both records name them alike.
template <class From, class To> void copyShape(const From& from, To& to)
{
    to.type = from.type;
    if (from.IsMask()) {
        to.mask = from.mask;
        to.maskWidth = from.maskWidth;
        to.maskHeight = from.maskHeight;
    } else {
        to.params = from.params;
    }
}

} // namespace

StoreRoiRecord::Stored StoreRoiRecord::store(const LyxROI& roi)
{
    Stored s;
    copyShape(roi.Record(), s);
    return s;
}

// Takes the stored numbers as they are; the checks of the generators are not run, and the readers
// apply theirs on each read.
void StoreRoiRecord::load(const Stored& s, LyxROI& out)
{
    copyShape(s, out.Record());
}

} // namespace lyx_vision
