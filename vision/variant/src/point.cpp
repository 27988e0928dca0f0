// KwoPoint with its record, and KwoPointArray over the data library's point list.
#include "variantdata/point.h"

#include "lyx_array.h"
#include "visiondata/point_array.h"

// Keeps a point in two nested records: KwoPoint owns a KwoPointPrivate, which owns the LyxPoint
// with the coordinates and holds a maximum, minimum and step for each axis. Calls on KwoPoint are
// forwarded inward, and setting a coordinate does not compare it with the limits. The array stores
// plain LyxPoint values, so limits and steps do not travel through a list.
KwoPointPrivate::KwoPointPrivate()
    : point_(std::make_unique<LyxPoint>())
{
}
// Delegating to the default constructor allocates point_ first; the assignment dereferences it.
KwoPointPrivate::KwoPointPrivate(const KwoPointPrivate& other)
    : KwoPointPrivate()
{
    *this = other;
}
// Copies the LyxPoint's contents rather than the pointer, so each record keeps its own. The fields
// are listed by hand: one added to the class has to be added here too, or copies lose it.
KwoPointPrivate& KwoPointPrivate::operator=(const KwoPointPrivate& other)
{
    *point_ = *other.point_;
    xMax_ = other.xMax_;
    xMin_ = other.xMin_;
    xStep_ = other.xStep_;
    yMax_ = other.yMax_;
    yMin_ = other.yMin_;
    yStep_ = other.yStep_;
    return *this;
}
KwoPointPrivate::~KwoPointPrivate() = default;
double KwoPointPrivate::getXVal() const
{
    return point_->x;
}
void KwoPointPrivate::setXVal(double v)
{
    point_->x = v;
}
double KwoPointPrivate::getYVal() const
{
    return point_->y;
}
void KwoPointPrivate::setYVal(double v)
{
    point_->y = v;
}

KwoPoint::KwoPoint()
    : d_(std::make_unique<KwoPointPrivate>())
{
}
KwoPoint::KwoPoint(double x, double y)
    : KwoPoint()
{
    d_->setXVal(x);
    d_->setYVal(y);
}
KwoPoint::KwoPoint(const KwoPoint& other)
    : d_(std::make_unique<KwoPointPrivate>(*other.d_))
{
}
KwoPoint& KwoPoint::operator=(const KwoPoint& other)
{
    *d_ = *other.d_;
    return *this;
}
KwoPoint::~KwoPoint() = default;

void KwoPoint::setX(double v)
{
    d_->setXVal(v);
}
void KwoPoint::setY(double v)
{
    d_->setYVal(v);
}
double KwoPoint::x() const
{
    return d_->getXVal();
}
double KwoPoint::y() const
{
    return d_->getYVal();
}

// Name is pasted into both method names, so XMaxVal defines getXMaxVal and setXMaxVal, which
// forward to the methods of the same names in KwoPointPrivate.
#define KWO_POINT_RANGE(Name)                                                                                          \
    double KwoPoint::get##Name() const                                                                                 \
    {                                                                                                                  \
        return d_->get##Name();                                                                                        \
    }                                                                                                                  \
    void KwoPoint::set##Name(double v)                                                                                 \
    {                                                                                                                  \
        d_->set##Name(v);                                                                                              \
    }
KWO_POINT_RANGE(XMaxVal)
KWO_POINT_RANGE(XMinVal)
KWO_POINT_RANGE(XStepVal)
KWO_POINT_RANGE(YMaxVal)
KWO_POINT_RANGE(YMinVal)
KWO_POINT_RANGE(YStepVal)
#undef KWO_POINT_RANGE

template <> struct kwo_detail::LyxTraits<KwoPoint> {
    using Store = LyxPointArray;
    static LyxPoint in(const KwoPoint& p) { return { p.x(), p.y() }; }
    // Only the coordinates of an existing point are overwritten; its limits and steps stay. The
    // out call below instead builds a new point, which has the default ones.
    static void load(const LyxPoint& p, KwoPoint& out)
    {
        out.setX(p.x);
        out.setY(p.y);
    }
    static KwoPoint out(const LyxPoint& p) { return KwoPoint(p.x, p.y); }
};

KWO_DEFINE_LYX_ARRAY(KwoPointArray, KwoPoint)
