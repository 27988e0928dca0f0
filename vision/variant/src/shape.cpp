// KwoShape: the shared geometry record with its locked count, the kinds' calls, and the shape lists.
#include "variantdata/shape.h"

#include "annotated_mutex.h"
#include "list_array.h"

#include <algorithm>
#include <initializer_list>
#include <mutex>

// The record that shapes share. Its lock guards the count only; the geometry is not locked.
class KwoShapePrivate {
public:
    // Decides which of the fields below have meaning, and the readers test it before they copy
    // anything. Fields that the current kind does not use may still hold values from an earlier
    // one, because a record with a single holder is refilled in place.
    int kind = KwoShape::None;
    // The point itself, a first corner or end, a centre or a text anchor, depending on kind.
    KwoPoint first;
    KwoPoint second;
    KwoVector3d position;
    // The meaning of a to d depends on kind: a circle has its radius in a, a torus uses all four
    // for inner, outer, start and extent, and a rotated rectangle has two lengths and an angle in
    // a to c. Each reader must take them in the order the matching from call stored them.
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
    double d = 0.0;
    KwoFont font;
    KwoString text;
    // Vertices for the polygon kinds, centres for the matrix kinds, and the three points of a
    // curve line.
    KwoPointArray points;
    KwoRegion region;
    KwoContourArray contours;
    KwoNumberArray values;

    // The kind's scalar parameters, in order; the numbers after them keep what they held.
    void setNumbers(std::initializer_list<double> numbers)
    {
        // There are four slots and the loop does not check the index, so a call may pass at most
        // four numbers.
        double* slots[] = { &a, &b, &c, &d };
        int i = 0;
        for (double v : numbers)
            *slots[i++] = v;
    }

    int refCount()
    {
        // The answer is a snapshot: the lock is released on return, and another holder may change
        // the count afterwards.
        std::lock_guard<kwo_detail::AnnotatedMutex> lock(mutex_);
        return count_;
    }
    int addRef()
    {
        std::lock_guard<kwo_detail::AnnotatedMutex> lock(mutex_);
        return ++count_;
    }
    // The last holder frees the record: shapes own it jointly through this count.
    void decRef()
    {
        // The old count is carried out of the inner block so that the lock is released before the
        // delete, since the mutex is a member of the record being destroyed. A count of 2 drops to
        // 1 and the record stays; a count of 1 drops to 0 and it is freed.
        int before;
        {
            std::lock_guard<kwo_detail::AnnotatedMutex> lock(mutex_);
            before = count_--;
        }
        if (before <= 1)
            delete this;
    }

private:
    // Starts at 1 for the shape that creates the record, which therefore does not call addRef.
    int count_ = 1;
    kwo_detail::AnnotatedMutex mutex_;
};

namespace {

// A null output means the caller does not want that value, so the readers can be asked for just
// some of their results.
template <class T> void put(T* out, const T& value)
{
    if (out != nullptr)
        *out = value;
}

// Matrix shapes: one shape per centre, appended; -1 takes every centre, any other count at most
// that many (none for 0 or less).
template <class Make> void appendPerCentre(KwoShapeArray* shapes, const KwoPointArray& centres, int count, Make make)
{
    if (shapes == nullptr)
        return;
    // With five centres, -1 and 9 both give five shapes and 3 gives the first three; for -2 the
    // loop never runs.
    const int n = count == -1 ? centres.length() : std::min(count, centres.length());
    for (int i = 0; i < n; ++i) {
        // A new shape has a record with one holder, so the from call inside make fills it in place
        // instead of allocating another.
        KwoShape one;
        make(one, centres[i]);
        shapes->push_back(one);
    }
}

} // namespace

KwoShape::KwoShape()
    : d_(new KwoShapePrivate)
{
}
KwoShape::KwoShape(const KwoShape& other)
    : d_(other.d_)
{
    // Copying a shape shares the record and raises its count; the geometry itself is not
    // duplicated. The two part only when one of them is given new geometry through own().
    d_->addRef();
}
KwoShape& KwoShape::operator=(const KwoShape& other)
{
    // The count is raised before the old record is let go, which makes self-assignment work: a
    // sole holder goes 1, 2, 1. In the opposite order the record would be deleted and then used
    // again.
    other.d_->addRef();
    d_->decRef();
    d_ = other.d_;
    return *this;
}
KwoShape::~KwoShape()
{
    d_->decRef();
}

// Gives a record that this shape may write without changing the shapes it was copied from or to. A
// shared record is swapped for a blank one, not for a copy, so the old geometry is gone from this
// shape and the caller has to set the kind and every field that kind reads. A sole holder gets its
// existing record back with the old contents.
KwoShapePrivate& KwoShape::own()
{
    if (d_->refCount() >= 2) {
        KwoShapePrivate* fresh = new KwoShapePrivate;
        // Gives up this shape's share only; the remaining holders go on using the old record.
        d_->decRef();
        d_ = fresh;
    }
    return *d_;
}

int KwoShape::shapeType() const
{
    return d_->kind;
}

void KwoShape::fromPoint(const KwoPoint& p)
{
    // own() has to come before the first write, or the change would show in each shape that shares
    // the record. The other from calls follow the same order, directly or through the call they
    // build on.
    KwoShapePrivate& r = own();
    r.kind = Point;
    r.first = p;
}
// The corners are kept in the order given and are not sorted, so toRect1 returns them exactly as
// passed.
void KwoShape::fromRect1(const KwoPoint& corner1, const KwoPoint& corner2)
{
    KwoShapePrivate& r = own();
    r.kind = Rect1;
    r.first = corner1;
    r.second = corner2;
}
void KwoShape::fromCircle(const KwoPoint& centre, double radius)
{
    KwoShapePrivate& r = own();
    r.kind = Circle;
    r.first = centre;
    r.a = radius;
}
void KwoShape::fromTorus(const KwoPoint& centre, double inner, double outer, double start, double extent)
{
    KwoShapePrivate& r = own();
    r.kind = Torus;
    r.first = centre;
    // Fills a to d in this order, and toTorus reads them back the same way.
    r.setNumbers({ inner, outer, start, extent });
}
void KwoShape::fromRect2(const KwoPoint& centre, double length1, double length2, double angle)
{
    KwoShapePrivate& r = own();
    r.kind = Rect2;
    r.first = centre;
    r.setNumbers({ length1, length2, angle });
}
void KwoShape::fromLine(const KwoPoint& start, const KwoPoint& end)
{
    // fromRect1 has already detached the record, so writing through d_ afterwards touches this
    // shape alone. The kind must be set second, because fromRect1 sets it to Rect1.
    fromRect1(start, end);
    d_->kind = Line;
}
void KwoShape::fromArrow(const KwoPoint& start, const KwoPoint& end)
{
    fromRect1(start, end);
    d_->kind = Arrow;
}
void KwoShape::fromEllipse(const KwoPoint& centre, double radius1, double radius2, double angle)
{
    // Shares the rectangle's layout: the radii go to a and b and the angle to c. The kind is then
    // replaced, so toRect2 refuses the shape and toEllipse accepts it.
    fromRect2(centre, radius1, radius2, angle);
    d_->kind = Ellipse;
}
void KwoShape::fromArc(const KwoPoint& centre, double radius, double start, double extent)
{
    // Here the three slots mean radius, start and extent, not two lengths and an angle.
    fromRect2(centre, radius, start, extent);
    d_->kind = Arc;
}
void KwoShape::fromPolygon(const KwoPointArray& vertices)
{
    KwoShapePrivate& r = own();
    r.kind = Polygon;
    r.points = vertices;
}
void KwoShape::fromIrregular(const KwoPointArray& points)
{
    fromPolygon(points);
    d_->kind = Irregular;
}
void KwoShape::fromIrregular(const KwoContour& contour)
{
    // Only the contour's points are stored, so a shape made from a contour and one made from a
    // point list are read in the same ways.
    KwoPointArray points;
    contour.ToPointArray(&points);
    fromIrregular(points);
}
void KwoShape::fromPolyLine(const KwoPointArray& points)
{
    fromPolygon(points);
    d_->kind = PolyLine;
}
void KwoShape::fromRegion(const KwoRegion& region)
{
    KwoShapePrivate& r = own();
    r.kind = Region;
    r.region = region;
}
void KwoShape::fromText(const KwoPoint& anchor, const KwoString& text, const KwoFont& font)
{
    KwoShapePrivate& r = own();
    r.kind = Text;
    r.first = anchor;
    r.text = text;
    r.font = font;
}
void KwoShape::fromContours(const KwoContourArray& contours)
{
    KwoShapePrivate& r = own();
    r.kind = Contours;
    r.contours = contours;
}
void KwoShape::fromRect2Matrix(const KwoPointArray& centres, double length1, double length2, double angle, int count)
{
    KwoShapePrivate& r = own();
    r.kind = Rect2Matrix;
    r.points = centres;
    // The count travels as a double in d, and every int value, -1 included, survives the trip
    // unchanged. All centres are stored whatever the count; it limits only the shapes that
    // toRect2Matrix builds.
    r.setNumbers({ length1, length2, angle, static_cast<double>(count) });
}
void KwoShape::fromCircleMatrix(const KwoPointArray& centres, double inner, double outer, int count)
{
    KwoShapePrivate& r = own();
    r.kind = CircleMatrix;
    r.points = centres;
    // With just two sizes ahead of it, the count lands in c here, not in d as for the rectangle
    // matrix, and toCircleMatrix reads it from there.
    r.setNumbers({ inner, outer, static_cast<double>(count) });
}
void KwoShape::fromCurveLine(const KwoPoint& p1, const KwoPoint& p2, const KwoPoint& p3)
{
    // The points take indexes 0, 1 and 2 in argument order, which toCurveLine relies on to hand
    // them back.
    KwoPointArray three;
    three.push_back(p1);
    three.push_back(p2);
    three.push_back(p3);
    fromPolygon(three);
    d_->kind = CurveLine;
}
void KwoShape::fromAnyPolygon(const KwoPointArray& vertices, const KwoNumberArray& values)
{
    // This has to run before the values are written, since it is the call that detaches the
    // record; writing them first could change other shapes.
    fromPolygon(vertices);
    d_->kind = AnyPolygon;
    d_->values = values;
}
void KwoShape::from3DText(const KwoVector3d& position, const KwoString& text, const KwoFont& font)
{
    KwoShapePrivate& r = own();
    r.kind = Text3D;
    // Placed by the 3D position; first is not written, unlike for flat text, so the two text kinds
    // have separate readers.
    r.position = position;
    r.text = text;
    r.font = font;
}

bool KwoShape::toPoint(KwoPoint* p) const
{
    // On a different kind the outputs are left untouched and the result is false. With null
    // outputs the call serves as a plain test of the kind, as the put calls skip them.
    if (d_->kind != Point)
        return false;
    put(p, d_->first);
    return true;
}
// Two-point kinds: rectangle corners, line and arrow ends.
#define KWO_SHAPE_TWO_POINTS(Name)                                                                                     \
    bool KwoShape::to##Name(KwoPoint* p1, KwoPoint* p2) const                                                          \
    {                                                                                                                  \
        if (d_->kind != Name)                                                                                          \
            return false;                                                                                              \
        put(p1, d_->first);                                                                                            \
        put(p2, d_->second);                                                                                           \
        return true;                                                                                                   \
    }
// The argument names both the method and the enumerator it is compared with: Line defines toLine,
// which accepts kind Line only, although the three kinds store their points alike.
KWO_SHAPE_TWO_POINTS(Rect1)
KWO_SHAPE_TWO_POINTS(Line)
KWO_SHAPE_TWO_POINTS(Arrow)
#undef KWO_SHAPE_TWO_POINTS
bool KwoShape::toCircle(KwoPoint* centre, double* radius) const
{
    if (d_->kind != Circle)
        return false;
    put(centre, d_->first);
    put(radius, d_->a);
    return true;
}
bool KwoShape::toTorus(KwoPoint* centre, double* inner, double* outer, double* start, double* extent) const
{
    if (d_->kind != Torus)
        return false;
    put(centre, d_->first);
    put(inner, d_->a);
    put(outer, d_->b);
    put(start, d_->c);
    put(extent, d_->d);
    return true;
}
// Centre and three numbers: rotated rectangle, ellipse, arc.
#define KWO_SHAPE_CENTRE_THREE(Name)                                                                                   \
    bool KwoShape::to##Name(KwoPoint* centre, double* v1, double* v2, double* v3) const                                \
    {                                                                                                                  \
        if (d_->kind != Name)                                                                                          \
            return false;                                                                                              \
        put(centre, d_->first);                                                                                        \
        put(v1, d_->a);                                                                                                \
        put(v2, d_->b);                                                                                                \
        put(v3, d_->c);                                                                                                \
        return true;                                                                                                   \
    }
// v1 to v3 are lengths and angle for Rect2, radii and angle for Ellipse, and radius, start and
// extent for Arc.
KWO_SHAPE_CENTRE_THREE(Rect2)
KWO_SHAPE_CENTRE_THREE(Ellipse)
KWO_SHAPE_CENTRE_THREE(Arc)
#undef KWO_SHAPE_CENTRE_THREE
// Point-list kinds.
#define KWO_SHAPE_POINTS(Name)                                                                                         \
    bool KwoShape::to##Name(KwoPointArray* points) const                                                               \
    {                                                                                                                  \
        if (d_->kind != Name)                                                                                          \
            return false;                                                                                              \
        put(points, d_->points);                                                                                       \
        return true;                                                                                                   \
    }
KWO_SHAPE_POINTS(Polygon)
KWO_SHAPE_POINTS(Irregular)
KWO_SHAPE_POINTS(PolyLine)
#undef KWO_SHAPE_POINTS
bool KwoShape::toIrregular(KwoContour* contour) const
{
    if (d_->kind != Irregular)
        return false;
    if (contour != nullptr) {
        // The contour is given a local list rather than the one in the record, which other shapes
        // may share.
        KwoPointArray points = d_->points;
        contour->FromPointArray(points);
    }
    return true;
}
bool KwoShape::toRegion(KwoRegion* region) const
{
    if (d_->kind != Region)
        return false;
    put(region, d_->region);
    return true;
}
bool KwoShape::toText(KwoPoint* anchor, KwoString* text, KwoFont* font) const
{
    if (d_->kind != Text)
        return false;
    put(anchor, d_->first);
    put(text, d_->text);
    put(font, d_->font);
    return true;
}
bool KwoShape::toContours(KwoContourArray* contours) const
{
    if (d_->kind != Contours)
        return false;
    put(contours, d_->contours);
    return true;
}
bool KwoShape::toRect2Matrix(
    KwoShapeArray* shapes, KwoPointArray* centres, double* length1, double* length2, double* angle, int* count) const
{
    if (d_->kind != Rect2Matrix)
        return false;
    const KwoShapePrivate& r = *d_;
    put(length1, r.a);
    put(length2, r.b);
    put(angle, r.c);
    // Reports the count as it was set, not the number of shapes built: with five centres and a
    // count of -1, the caller reads -1 and gets five shapes.
    put(count, static_cast<int>(r.d));
    put(centres, r.points);
    // The new shapes go after whatever the list already holds. The lambda refers to r by
    // reference, which is enough because it is called only before appendPerCentre returns.
    appendPerCentre(shapes, r.points, static_cast<int>(r.d),
        [&r](KwoShape& one, const KwoPoint& c) { one.fromRect2(c, r.a, r.b, r.c); });
    return true;
}
bool KwoShape::toCircleMatrix(
    KwoShapeArray* shapes, KwoPointArray* centres, double* inner, double* outer, int* count) const
{
    if (d_->kind != CircleMatrix)
        return false;
    const KwoShapePrivate& r = *d_;
    put(inner, r.a);
    put(outer, r.b);
    put(count, static_cast<int>(r.c));
    put(centres, r.points);
    // Each circle is built as a torus that starts at 0 and extends over 360, a full ring between
    // the inner and outer radius. The resulting shapes therefore answer to toTorus and not to
    // toCircle.
    appendPerCentre(shapes, r.points, static_cast<int>(r.c),
        [&r](KwoShape& one, const KwoPoint& c) { one.fromTorus(c, r.a, r.b, 0.0, 360.0); });
    return true;
}
bool KwoShape::toCurveLine(KwoPoint* p1, KwoPoint* p2, KwoPoint* p3) const
{
    if (d_->kind != CurveLine)
        return false;
    // Outputs are matched to points by index, and fromCurveLine, which alone sets this kind,
    // stores exactly three.
    KwoPoint* outs[] = { p1, p2, p3 };
    for (int i = 0; i < 3; ++i)
        d_->points.select(i, outs[i]);
    return true;
}
bool KwoShape::toAnyPolygon(KwoPointArray* vertices, KwoNumberArray* values) const
{
    if (d_->kind != AnyPolygon)
        return false;
    put(vertices, d_->points);
    put(values, d_->values);
    return true;
}
bool KwoShape::to3DText(KwoVector3d* position, KwoString* text, KwoFont* font) const
{
    if (d_->kind != Text3D)
        return false;
    put(position, d_->position);
    put(text, d_->text);
    put(font, d_->font);
    return true;
}

#define KWO_SHAPE_3D_FROM(name, params)                                                                                \
    void KwoShape::from3D##name params                                                                                 \
    {                                                                                                                  \
        own();                                                                                                         \
    }
KWO_SHAPE_3D_CALLS(KWO_SHAPE_3D_FROM)
#undef KWO_SHAPE_3D_FROM
#define KWO_SHAPE_3D_TO(name, params)                                                                                  \
    bool KwoShape::to3D##name params const                                                                             \
    {                                                                                                                  \
        return false;                                                                                                  \
    }
KWO_SHAPE_3D_READERS(KWO_SHAPE_3D_TO)
#undef KWO_SHAPE_3D_TO

KWO_DEFINE_LIST_ARRAY(KwoShapeArray, KwoShape, false)
KWO_DEFINE_LIST_INDEX(KwoShapeArray, KwoShape)
KWO_DEFINE_LIST_ARRAY(KwoShape3DArray, KwoShape3D, false)
KWO_DEFINE_LIST_INDEX(KwoShape3DArray, KwoShape3D)
