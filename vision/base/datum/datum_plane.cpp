// Datum-plane fit settings: defaults, copies, numeric views of their variables, and display shapes.
#include "variantdata/variantdata.h"
#include "visionbasics/kwo_datum_plane.h"

namespace {

// Gives a variable that belongs to no operator and starts with an int value; the cast states which
// kind of null pointer the constructor gets.
KwoVariable number(int value)
{
    KwoVariable v(static_cast<KwoOperator*>(nullptr));
    v.setValue(KwoVariant(value));
    return v;
}

// Works on its own copy of the variable, so const getters can pass their members. A value that
// does not convert to double gives 0.0.
double asDouble(KwoVariable v)
{
    KwoVariant value;
    v.getValue(&value);
    double d = 0.0;
    return value.toDouble(&d) ? d : 0.0;
}

} // namespace

// Method 1 describes areas and method 2 describes points, each through lists that are matched by
// position. The lists are filled separately, so their lengths can differ until they are read;
// dealMatrix and getGraphicsShape check them there.
struct KwoOperator3DFitDatumPlanePrivate {
    int method = 0;
    bool useReference = false;
    bool visible = false;
    int pointRangeSize = 5;
    int pointSource = 0;
    bool matrixFlag = false;
    int matrixShape = 0;
    double innerOrWidth = 0.0;
    double outerOrHeight = 0.0;
    double angleRect = 0.0;
    bool limitFlag = false;
    double limitNum = 0.0;
    // Holds only the constant areas, taken in order; it is not indexed by area number.
    KwoShapeArray shapes1;
    // Its length is the number of areas in method 1. A true entry sends the area's shapes to the
    // second output list.
    KwoBoolArray masks1;
    // Takes precedence over matrices1 where both flags are set for an area.
    KwoBoolArray refs1;
    KwoBoolArray matrices1;
    // Unlike shapes1, indexed by the same position as flags2, so an entry is needed even where the
    // flag points to a reference.
    KwoShapeArray shapes2;
    KwoBoolArray flags2;
    // 1 builds a matrix of rectangles and 0 a matrix of circles; other values leave an empty
    // shape.
    KwoNumberArray matrixKinds;
    KwoBoolArray limitFlags;
    KwoROIAlignment baseAlignment;
    KwoVariable disturbUp = number(100);
    KwoVariable disturbLow = number(100);
    KwoVariable offset = number(0);
    KwoVariable sampleRate = number(1);
    KwoVariable roiRefer = number(0);
    KwoVariable pointsRef2 = number(0);
    KwoVariable fitPlane = number(0);
    // The inner, outer, angle, limit and centre lists hold one entry per matrix and must stay
    // equally long. roiRefs is consumed in order by the reference areas, while pointRefs2 follows
    // the positions of flags2.
    KwoVariableArray innerRefs, outerRefs, angleRefs, limitRefs, centreRefs, roiRefs, pointRefs2, shapeRefs1;
    KwoStringArray innerTexts, outerTexts, angleTexts, limitTexts;
    // Derived from the reference lists by dealMatrix, so it is out of date after a change to them
    // until the next rebuild.
    KwoShapeArray matrixShapes;
};

KwoOperator3DFitDatumPlane::KwoOperator3DFitDatumPlane()
    : d_(std::make_unique<KwoOperator3DFitDatumPlanePrivate>())
{
}

// Defined here because the unique_ptr needs the complete private struct to delete it.
KwoOperator3DFitDatumPlane::~KwoOperator3DFitDatumPlane() = default;

// Everything but the matrix shapes (rebuilt on request) and the reference texts.
KwoOperator3DFitDatumPlane& KwoOperator3DFitDatumPlane::operator=(const KwoOperator3DFitDatumPlane& other)
{
    if (this == &other)
        return *this;
    // Set aside because the copy of the whole struct overwrites them. A field added to the struct
    // is copied from other unless it is saved and restored in the same way.
    KwoShapeArray matrices = d_->matrixShapes;
    KwoStringArray texts[4] = { d_->innerTexts, d_->outerTexts, d_->angleTexts, d_->limitTexts };
    *d_ = *other.d_;
    d_->matrixShapes = matrices;
    d_->innerTexts = texts[0];
    d_->outerTexts = texts[1];
    d_->angleTexts = texts[2];
    d_->limitTexts = texts[3];
    return *this;
}

// Turns one entry of the value list into a setter and getter pair. The field named in an entry
// must exist in the private struct, and its type must convert to and from T.
#define KWO_DATUM_DEFINE(T, setter, getter, field)                                                                     \
    void KwoOperator3DFitDatumPlane::setter(T v)                                                                       \
    {                                                                                                                  \
        d_->field = v;                                                                                                 \
    }                                                                                                                  \
    T KwoOperator3DFitDatumPlane::getter() const                                                                       \
    {                                                                                                                  \
        return d_->field;                                                                                              \
    }
KWO_DATUM_VALUES(KWO_DATUM_DEFINE)
#undef KWO_DATUM_DEFINE

#define KWO_DATUM_REFERENCE_DEFINE(setter, listGetter, single, field, texts)                                           \
    void KwoOperator3DFitDatumPlane::setter(KwoVariable v, KwoString text)                                             \
    {                                                                                                                  \
        d_->field.push_back(v);                                                                                        \
        d_->texts.push_back(text);                                                                                     \
    }                                                                                                                  \
    void KwoOperator3DFitDatumPlane::listGetter(KwoVariableArray** out)                                                \
    {                                                                                                                  \
        *out = &d_->field;                                                                                             \
    }                                                                                                                  \
    KwoVariable KwoOperator3DFitDatumPlane::single() const                                                             \
    {                                                                                                                  \
        return KwoVariable(static_cast<KwoOperator*>(nullptr));                                                        \
    }
KWO_DATUM_REFERENCES(KWO_DATUM_REFERENCE_DEFINE)
#undef KWO_DATUM_REFERENCE_DEFINE

void KwoOperator3DFitDatumPlane::setCenterPointReferVar(KwoVariable v)
{
    // Appends instead of replacing, so each call adds one matrix. The inner, outer, angle and
    // limit references, the kinds and the limit flags need a matching entry, or dealMatrix builds
    // nothing.
    d_->centreRefs.push_back(v);
}
// Hands out the member list itself, not a copy: the pointer is good only while this object lives,
// and edits through it count at the next dealMatrix.
void KwoOperator3DFitDatumPlane::getCenterPointReferVarArray(KwoVariableArray** out)
{
    *out = &d_->centreRefs;
}
KwoVariable KwoOperator3DFitDatumPlane::getCenterPointReferVar() const
{
    return KwoVariable(static_cast<KwoOperator*>(nullptr));
}
void KwoOperator3DFitDatumPlane::getReferRoiVarArray(KwoVariableArray** out)
{
    *out = &d_->roiRefs;
}
// Entries are looked up at the position of their flag in flags2, so removing one shifts the
// references of the points behind it.
void KwoOperator3DFitDatumPlane::getShapeArrRefMethod3(KwoVariableArray** out)
{
    *out = &d_->pointRefs2;
}

void KwoOperator3DFitDatumPlane::setFitPlane(const KwoVariable& v)
{
    d_->fitPlane = v;
}
void KwoOperator3DFitDatumPlane::getFitPlane(KwoVariable* out) const
{
    *out = d_->fitPlane;
}

void KwoOperator3DFitDatumPlane::setDisturb(double up, double low)
{
    // Stores doubles where the defaults are ints; the getters read both through asDouble.
    d_->disturbUp.setValue(KwoVariant(up));
    d_->disturbLow.setValue(KwoVariant(low));
}
double KwoOperator3DFitDatumPlane::getDisturbUp() const
{
    return asDouble(d_->disturbUp);
}
double KwoOperator3DFitDatumPlane::getDisturbLow() const
{
    return asDouble(d_->disturbLow);
}
void KwoOperator3DFitDatumPlane::setOffset(double v)
{
    d_->offset.setValue(KwoVariant(v));
}
double KwoOperator3DFitDatumPlane::getOffset() const
{
    return asDouble(d_->offset);
}

// Returns the result of the last rebuild. Call dealMatrix first after changing references;
// getGraphicsShape does so itself, but only for method 1.
KwoShapeArray KwoOperator3DFitDatumPlane::matrixShapes() const
{
    return d_->matrixShapes;
}

// A parameter that cannot be read counts as 0 rather than as whatever was left in memory.
void KwoOperator3DFitDatumPlane::dealMatrix()
{
    KwoOperator3DFitDatumPlanePrivate& d = *d_;
    // Emptied before the length check, so lists that do not match leave no shapes from an earlier
    // run behind.
    d.matrixShapes.clear();
    const int n = d.centreRefs.length();
    // The seven lists are read by one common index; with unequal lengths the entries could not be
    // paired, so no matrix is built at all.
    for (int len : { d.innerRefs.length(), d.outerRefs.length(), d.angleRefs.length(), d.limitRefs.length(),
             d.matrixKinds.length(), d.limitFlags.length() })
        if (len != n)
            return;
    for (int i = 0; i < n; ++i) {
        KwoVariant v;
        KwoPointArray centres;
        KwoVariable centre = d.centreRefs[i];
        centre.getValue(&v);
        v.toPointArray(&centres);
        const double a = asDouble(d.innerRefs[i]), b = asDouble(d.outerRefs[i]), c = asDouble(d.angleRefs[i]);
        KwoVariant lv;
        KwoVariable limitVar = d.limitRefs[i];
        limitVar.getValue(&lv);
        int limit = 0;
        lv.toInt(&limit);
        bool limited = false;
        d.limitFlags.select(i, &limited);
        // The limit can only lower the count: with 12 centres a limit of 5 gives 5, a limit of 20
        // gives 12, and a cleared flag gives 12 whatever the limit is.
        const int count = limited && limit < centres.length() ? limit : centres.length();
        KwoShape shape;
        // The first two parameters serve both kinds; the angle is passed on for rectangles only.
        const int kind = d.matrixKinds.at(i).toInt();
        if (kind == 1)
            shape.fromRect2Matrix(centres, a, b, c, count);
        else if (kind == 0)
            shape.fromCircleMatrix(centres, a, b, count);
        // Pushed for an unknown kind as well, so that positions keep matching centreRefs and the
        // total compared in getGraphicsShape stays right.
        d.matrixShapes.push_back(shape);
    }
}

// Expands a matrix shape into its single shapes; the null arguments are outputs not wanted here. A
// shape of another type gives an empty list.
KwoShapeArray KwoOperator3DFitDatumPlane::matrixToShapeArr(KwoShape& matrix)
{
    KwoShapeArray out;
    if (matrix.shapeType() == KwoShape::CircleMatrix)
        matrix.toCircleMatrix(&out, nullptr, nullptr, nullptr, nullptr);
    else if (matrix.shapeType() == KwoShape::Rect2Matrix)
        matrix.toRect2Matrix(&out, nullptr, nullptr, nullptr, nullptr, nullptr);
    return out;
}

void KwoOperator3DFitDatumPlane::shapeAlignment(KwoShapeArray& shapes, KwoShapeArray* out)
{
    out->push_back(shapes);
}

// Sorts the display shapes into two lists. Method 1 puts areas into first and masked areas into
// second, method 2 puts points into first only, and other methods leave both empty.
void KwoOperator3DFitDatumPlane::getGraphicsShape(KwoRangeImage&, KwoShapeArray* first, KwoShapeArray* second)
{
    // Both lists are emptied ahead of the early returns, so settings that do not fit together show
    // nothing instead of old shapes.
    first->clear();
    second->clear();
    KwoOperator3DFitDatumPlanePrivate& d = *d_;
    if (d.method == 1) {
        // Has to run before the length check, which counts the rebuilt matrix shapes. When
        // dealMatrix gives up on unequal lists, the total falls short and no area is shown.
        dealMatrix();
        const int n = d.masks1.length();
        // Every flag list must hold an entry for every area: shorter lists show nothing.
        if (n == 0 || d.shapes1.length() + d.roiRefs.length() + d.matrixShapes.length() != n || d.refs1.length() < n
            || d.matrices1.length() < n)
            return;
        // One cursor per source, since each list holds only its own kind of area. With refs1 0, 1,
        // 0 and matrices1 0, 0, 1 the three areas take shapes1[0], roiRefs[0] and matrixShapes[0].
        int ref = 0, matrix = 0, constant = 0;
        for (int i = 0; i < n; ++i) {
            KwoShape shape;
            KwoShapeArray list;
            bool isRef = false, isMatrix = false, isMask = false;
            d.refs1.select(i, &isRef);
            d.matrices1.select(i, &isMatrix);
            d.masks1.select(i, &isMask);
            KwoShapeArray& target = *(isMask ? second : first);
            if (isRef) {
                KwoVariant v;
                KwoVariable source = ref < d.roiRefs.length() ? d.roiRefs[ref] : KwoVariable();
                // The cursor moves on even if the value cannot be read, so the next reference area
                // still gets its own entry.
                const bool exists = ref++ < d.roiRefs.length();
                if (!exists || !source.getValue(&v))
                    continue;
                // The value may be one shape or an array, so both conversions are tried; a
                // non-empty array is used in place of the single shape.
                v.toShape(&shape);
                v.toShapeArray(&list);
            } else if (isMatrix) {
                if (!d.matrixShapes.select(matrix++, &shape))
                    continue;
            } else if (!d.shapes1.select(constant++, &shape))
                continue;
            // Tested first, so a matrix shape that came through a reference is expanded like one
            // built here.
            if (shape.shapeType() == KwoShape::CircleMatrix || shape.shapeType() == KwoShape::Rect2Matrix)
                target.push_back(matrixToShapeArr(shape));
            else if (list.length() > 0)
                target.push_back(list);
            else
                target.push_back(shape);
        }
    } else if (d.method == 2) {
        if (d.pointSource == 1) {
            KwoVariant v;
            KwoPointArray points;
            if (!d.pointsRef2.getValue(&v))
                return;
            // A variable of another type adds no points, even if its value could be read.
            if (d.pointsRef2.variableType() == KwoVariable::PointArray) {
                if (!v.toPointArray(&points))
                    return;
                for (int i = 0; i < points.length(); ++i) {
                    KwoShape s;
                    s.fromPoint(points[i]);
                    first->push_back(s);
                }
            }
        } else if (d.pointSource == 0) {
            // flags2 sets the number of points, and both sources are read at the same index: flags
            // 0, 1 use shapes2[0] and pointRefs2[1]. An unusable point is left out without
            // shifting the others.
            for (int i = 0; i < d.flags2.length(); ++i) {
                bool fromRef = false;
                d.flags2.select(i, &fromRef);
                KwoPoint p;
                bool usable = false;
                if (fromRef && i < d.pointRefs2.length()) {
                    KwoVariable source = d.pointRefs2[i];
                    KwoVariant v;
                    usable = source.variableType() == KwoVariable::Point && source.getValue(&v) && v.toPoint(&p);
                } else if (!fromRef) {
                    KwoShape s;
                    usable = d.shapes2.select(i, &s) && s.shapeType() == KwoShape::Point && s.toPoint(&p);
                }
                if (usable) {
                    KwoShape s;
                    s.fromPoint(p);
                    first->push_back(s);
                }
            }
        }
    }
    for (KwoShapeArray* list : { first, second })
        if (list->length() > 0) {
            // A separate list is needed because shapeAlignment appends to its output while the
            // input is still its source.
            KwoShapeArray aligned;
            shapeAlignment(*list, &aligned);
            *list = aligned;
        }
}

double KwoOperator3DFitDatumPlane::getHeightValue(KwoRangeImage& image, int row, int column)
{
    // Outside the image the height is 0.0, which a caller cannot tell from a real height of 0.
    if (row < 0 || row >= image.height() || column < 0 || column >= image.width())
        return 0.0;
    const double v = image.getValue(row, column);
    // Data types up to 4 are scaled, the others returned as they are. A stored 1200 with offset
    // 1000 and resolution 0.01 gives 2.0.
    return image.dataType() <= 4 ? (v - image.offsetZ()) * image.resolutionZ() : v;
}

int KwoOperator3DFitDatumPlane::planeToShape(KwoPlane3D* plane, KwoShape*)
{
    (void)plane->a();
    return 0;
}
