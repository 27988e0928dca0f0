// Referenced values of ROI shape texts: path texts, numbers and shapes of a variable's first reference.
#include "visionbasics/roi_references.h"

#include "typed_values.h"
#include "variantdata/variantdata.h"
#include "visionbasics/kwo_operator.h"

namespace visionbase {

namespace {

// The format's option values by position; what it does not supply is -1.
struct Selection {
    // Counts all values the format supplies, including those that are not integers, so a count of
    // 2 does not prove that first and second are set.
    int count = 0;
    int first = -1;
    int second = -1;
};

// Reads the format once for all users below. What the two values mean depends on the variable
// type: an index for a number array, a coordinate for a point, and coordinate then element index
// for an array of points.
Selection selection(KwoRefFormat& format)
{
    KwoStringArray keys;
    KwoVariantArray values;
    format.getFormatInfo(&keys, &values);
    Selection s;
    s.count = values.length();
    int v = 0;
    // A value that does not convert to an integer leaves its field at -1, the same as a value that
    // is not there.
    if (s.count > 0 && values[0].toInt(&v))
        s.first = v;
    if (s.count > 1 && values[1].toInt(&v))
        s.second = v;
    return s;
}

QString q(const KwoString& s)
{
    return QString::fromUtf8(s.toUtf8().constData());
}

// The coordinate of a point-like value, or the fail value for a code it has none for.
template <class T> double coordinate(const T& value, int dim, int dims)
{
    // The -1 of a missing selection fails the lower bound, so a format without a coordinate gives
    // the fail value and not x.
    return dim >= 0 && dim < dims ? component(value, dim) : kFailValue;
}

// Picks one coordinate of one array element. The order is coordinate first, element second: values
// {1, 3} select y of element 3.
template <class A> double elementCoordinate(KwoVariant& v, const Selection& s, int dims, bool exactlyTwo)
{
    A a;
    // take has to come first, since it fills the array whose length the last condition tests.
    // exactlyTwo only matters for formats with more than two values, because with fewer second is
    // -1 and fails anyway.
    if (!take(v, &a) || (exactlyTwo && s.count != 2) || s.second < 0 || s.second >= a.length())
        return kFailValue;
    return coordinate(a[s.second], s.first, dims);
}

} // namespace

// Builds a dotted name for display of the reference. A point P of an operator with section name S
// and name N gives "S.N.P", and format value 1 makes it "S.N.P.y".
void variablePath(KwoVariable& source, QString& path, KwoRefFormat& format)
{
    QString base;
    // A variable without a parent operator is named under "Env" or "Vars" instead.
    if (KwoOperator* op = source.parent())
        base = q(op->secName()) + QLatin1Char('.') + q(op->name());
    else
        base = source.isEnv() ? QStringLiteral("Env") : QStringLiteral("Vars");
    path = base + QLatin1Char('.') + q(source.name());
    const Selection s = selection(format);
    const auto axis = [&](int dim) {
        if (dim == 0 || dim == 1)
            path += dim == 0 ? QStringLiteral(".x") : QStringLiteral(".y");
    };
    switch (source.variableType()) {
    case KwoVariable::Point:
        // A coordinate code other than 0 or 1, including the -1 of a missing one, adds no suffix.
        axis(s.first);
        break;
    case KwoVariable::NumberArray:
        path += QStringLiteral("[%1]").arg(s.first);
        break;
    case KwoVariable::PointArray:
        // Values {1, 3} give "[3].y", in line with the element that elementCoordinate reads. With
        // any other count the path ends at the variable's name.
        if (s.count == 2) {
            path += QStringLiteral("[%1]").arg(s.second);
            axis(s.first);
        }
        break;
    default:
        break;
    }
}

// Every failure gives kFailValue: no value, a value of another type, an index or coordinate out of
// range, or a variable type without a case here.
double referencedNumber(KwoVariable source, KwoRefFormat& format)
{
    KwoVariant v;
    if (!source.getValue(&v))
        return kFailValue;
    const Selection s = selection(format);
    switch (source.variableType()) {
    case KwoVariable::Number: {
        KwoNumber n;
        // A plain number needs no selection, so the format is ignored.
        return take(v, &n) ? n.toDouble() : kFailValue;
    }
    case KwoVariable::Point: {
        KwoPoint p;
        return take(v, &p) ? coordinate(p, s.first, 2) : kFailValue;
    }
    case KwoVariable::Point3D: {
        KwoPoint3D p;
        return take(v, &p) ? coordinate(p, s.first, 3) : kFailValue;
    }
    case KwoVariable::Plane3D: {
        KwoPlane3D p;
        return take(v, &p) ? coordinate(p, s.first, 4) : kFailValue;
    }
    case KwoVariable::NumberArray: {
        KwoNumberArray a;
        return take(v, &a) && s.first >= 0 && s.first < a.length() ? a.at(s.first).toDouble() : kFailValue;
    }
    case KwoVariable::PointArray:
        // Unlike the 3D arrays below, a point array accepts a format with more than two values and
        // uses the first two.
        return elementCoordinate<KwoPointArray>(v, s, 2, false);
    case KwoVariable::Point3DArray:
        return elementCoordinate<KwoPoint3DArray>(v, s, 3, true);
    case KwoVariable::Plane3DArray:
        return elementCoordinate<KwoPlane3DArray>(v, s, 4, true);
    default:
        return kFailValue;
    }
}

// Appends to out without clearing it. False means nothing was added: the source is invalid or not
// in use, is neither a shape nor a shape array, or lacks the selected index.
bool referencedShapes(KwoVariable& source, KwoRefFormat& format, KwoShapeArray& out)
{
    if (!source.valid() || !source.isInUse())
        return false;
    KwoVariant v;
    source.getValue(&v);
    if (source.variableType() == KwoVariable::Shape) {
        KwoShape shape;
        take(v, &shape);
        out.push_back(shape);
        return true;
    }
    if (source.variableType() != KwoVariable::ShapeArray)
        return false;
    KwoShapeArray all;
    take(v, &all);
    const int index = selection(format).first;
    // A negative index, which is also what a format without an integer gives, stands for the whole
    // array.
    if (index < 0) {
        out.push_back(all);
        return true;
    }
    KwoShape one;
    if (!all.select(index, &one))
        return false;
    out.push_back(one);
    return true;
}

// Finds what the value variable at index refers to. Only its first reference counts; a variable
// without one yields false, just like an index outside the list.
bool ValueVariables::source(int index, KwoVariable& src, KwoRefFormat& format) const
{
    if (index < 0 || index >= values_.length())
        return false;
    KwoVariable value = values_[index];
    return value.referenceCount() >= 1 && value.getReferenceInfo(0, src, &format);
}

// Two results stand for trouble here: 0.0 when there is no reference to follow, and kFailValue
// from referencedNumber when there is one that cannot be read.
double ValueVariables::number(int index) const
{
    KwoVariable src(static_cast<KwoOperator*>(nullptr));
    // The initial format is just something for source() to overwrite with the format of the
    // reference.
    KwoRefFormat format = KwoRefFormat::BToB();
    return source(index, src, format) ? referencedNumber(src, format) : 0.0;
}

KwoPointArray ValueVariables::points(int index) const
{
    KwoVariable src(static_cast<KwoOperator*>(nullptr));
    KwoRefFormat format = KwoRefFormat::BToB();
    KwoPointArray points;
    KwoVariant v;
    // A missing reference or a variable without a value leaves the list empty.
    if (source(index, src, format) && src.getValue(&v))
        v.toPointArray(&points);
    return points;
}

KwoShapeArray ValueVariables::shapes(int index) const
{
    KwoVariable src(static_cast<KwoOperator*>(nullptr));
    KwoRefFormat format = KwoRefFormat::BToB();
    KwoShapeArray shapes;
    if (source(index, src, format))
        referencedShapes(src, format, shapes);
    return shapes;
}

// A contour, or the contour of a contour list at the position the format's first value gives.
KwoPointArray ValueVariables::contourPoints(int index) const
{
    KwoVariable src(static_cast<KwoOperator*>(nullptr));
    KwoRefFormat format = KwoRefFormat::BToB();
    KwoPointArray points;
    KwoVariant v;
    if (!source(index, src, format))
        return points;
    src.getValue(&v);
    KwoContour contour;
    // A single contour ignores the format. The two type tests exclude each other, so at most one
    // of the branches fills the points.
    if (src.variableType() == KwoVariable::Contour && v.toContour(&contour))
        contour.ToPointArray(&points);
    KwoContourArray contours;
    if (src.variableType() == KwoVariable::ContourArray && v.toContourArray(&contours)
        && contours.select(selection(format).first, &contour))
        contour.ToPointArray(&points);
    return points;
}

} // namespace visionbase
