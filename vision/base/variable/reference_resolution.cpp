// Reading a variable through its references: the dispatch by type and the Bool and Number conversions.
#include "option_items.h"
#include "typed_values.h"
#include "variantdata/variantdata.h"
#include "visionbasics/kwo_variable_private.h"

#include <cmath>
#include <shared_mutex>

// Reader type, whether it needs exactly one entry, and its per-type operation.
#define VISIONBASE_READERS(X)                                                                                          \
    X(Bool, true, getRefValBool)                                                                                       \
    X(Number, true, getRefValNumber)                                                                                   \
    X(String, true, getRefValString)                                                                                   \
    X(Point, true, getRefValPoint)                                                                                     \
    X(Image, true, getRefValImg)                                                                                       \
    X(Shape, true, getRefValShape)                                                                                     \
    X(Contour, true, getRefValCont)                                                                                    \
    X(Point3D, true, getRefValPoint3D)                                                                                 \
    X(RangeImage, true, getRefValRangeImg)                                                                             \
    X(ROIAlignment, false, getRefValAlignment)                                                                         \
    X(Matrix, false, getRefValMatrix)                                                                                  \
    X(Plane3D, false, getRefValPlane3D)                                                                                \
    X(Buffer, false, getRefValBuffer)                                                                                  \
    X(StringArray, false, getRefValStringArr)                                                                          \
    X(BufferArray, false, getRefValBufferArray)                                                                        \
    X(BoolArray, false, getRefValBoolArr)                                                                              \
    X(NumberArray, false, getRefValNumArr)                                                                             \
    X(PointArray, false, getRefValPtArr)                                                                               \
    X(ImageArray, false, getRefValImgArr)                                                                              \
    X(RangeImageArray, false, getRefValRangeImgArr)                                                                    \
    X(ShapeArray, false, getRefValShapeArr)                                                                            \
    X(ContourArray, false, getRefValContArr)                                                                           \
    X(Point3DArray, false, getRefValPt3dArr)                                                                           \
    X(VariantArray, false, getRefValVariantArr)                                                                        \
    X(Plane3DArray, false, getRefValPlane3DArr)

namespace {

using visionbase::component;

// The dim-selected component of a single point or plane held by v.
template <class T>
bool singleComponent(KwoVariant& v, bool (KwoVariant::*get)(T*), const OptionItems& items, double& out)
{
    T value;
    int dim = 0;
    // out is set only after both the value and dim have been read, so a failure leaves the
    // caller's number alone.
    if (!(v.*get)(&value) || !items.intAt(0, "dim", dim))
        return false;
    out = component(value, dim);
    return true;
}
// The same steps for getters declared const. A pointer to a const member function is a different
// type, so one signature cannot take both kinds.
template <class T>
bool singleComponent(KwoVariant& v, bool (KwoVariant::*get)(T*) const, const OptionItems& items, double& out)
{
    T value;
    int dim = 0;
    if (!(v.*get)(&value) || !items.intAt(0, "dim", dim))
        return false;
    out = component(value, dim);
    return true;
}

// The component of the indexed element of an array of points or planes ("dim", then "index").
template <class A, class E, class G> bool arrayComponent(KwoVariant& v, G get, const OptionItems& items, double& out)
{
    A array;
    E element;
    int dim = 0, index = 0;
    // The getter's type is a template parameter here, so const and non-const getters both fit. The
    // items are read by position: "dim" must be item 0 and "index" item 1.
    if (!(v.*get)(&array) || !items.intAt(0, "dim", dim) || !items.intAt(1, "index", index))
        return false;
    // select doubles as the bounds check: an index with no element makes the conversion fail
    // instead of giving a default value.
    if (!array.select(index, &element))
        return false;
    out = component(element, dim);
    return true;
}

template <class A, class E>
bool indexed(KwoVariant& v, bool (KwoVariant::*get)(A*) const, const OptionItems& items, E& out)
{
    A array;
    int index = 0;
    // Arrays of plain values have no dim, so "index" is item 0 here, not item 1 as for arrays of
    // points.
    return (v.*get)(&array) && items.intAt(0, "index", index) && array.select(index, &out);
}

} // namespace

bool KwoVariablePrivate::fetch(KwoVariablePrivate* source, KwoVariant& out)
{
    if (source->useReference_) {
        // Every source read through its own references nests the reading once more: a chain longer than
        // any flow builds is refused rather than allowed to exhaust the stack. The readers in between
        // turn a failed source into their default value, so the outermost read drops what came back.
        thread_local int depth = 0;
        // Both variables are per thread, so reads running at the same time on different threads do
        // not count against each other.
        thread_local bool tooDeep = false;
        // Reaching the limit is recorded in tooDeep as well as returned, because a reader further
        // out may ignore the false result.
        if (depth >= kMaxReferenceDepth) {
            tooDeep = true;
            return false;
        }
        // Taken before the nesting is counted. Only the call that finds depth at 0 may judge and
        // reset the flag for the entire chain.
        const bool outermost = depth == 0;
        // The destructor lowers the depth on every way out, including an exception; a lost
        // decrement would shorten the permitted chain for all later reads on this thread.
        struct Nesting {
            int& depth;
            explicit Nesting(int& d)
                : depth(++d)
            {
            }
            ~Nesting() { --depth; }
        };
        bool read = false;
        {
            // The inner block ends the nesting before the check that follows, so depth is back at
            // its old value by then.
            const Nesting nesting(depth);
            read = source->getReferenceValue(out);
        }
        // Here a read that seemed to succeed is still thrown away if some inner step hit the
        // limit. The flag is cleared so that the next read on this thread starts afresh.
        if (outermost && tooDeep) {
            tooDeep = false;
            out = KwoVariant();
            return false;
        }
        return read;
    }
    // The shared lock lets several readers copy the value at once while keeping out anyone who
    // holds it exclusively.
    std::shared_lock lock(source->valueLock_);
    out = source->value_;
    // out receives the stored value even when the result is false. Callers that ignore the result
    // therefore still work with the value of an invalid or disabled variable.
    return source->valid_ && source->enabled_;
}

bool KwoVariablePrivate::getReferenceValue(KwoVariant& out)
{
    // With no references there is nothing to read, whatever the type.
    if (refs_.empty())
        return false;
    // Readers of one value use entry 0 and only when it is the one entry; the others every entry.
    const bool one = refs_.size() == 1;
    switch (variableType()) {
// Each row of the table becomes one case. For a type marked true, the operation is not even called
// unless there is exactly one reference: a Bool variable with two references simply fails.
#define VISIONBASE_READ(type, single, operation)                                                                       \
    case KwoVariable::type:                                                                                            \
        return (!(single) || one) && operation(out);
        VISIONBASE_READERS(VISIONBASE_READ)
#undef VISIONBASE_READ
    default:
        return false;
    }
}

bool KwoVariablePrivate::getRefValBool(KwoVariablePrivate* source, KwoString& options, bool& result)
{
    const OptionItems items(options);
    KwoVariant v;
    fetch(source, v); // lenient: a failed resolution leaves v empty
    double c = 0.0;
    KwoNumber n;
    bool b = false;
    // The declared type of the source picks the case, and the getter then checks what v really
    // holds. An empty v is thus left to the getter to refuse.
    switch (source->variableType()) {
    case KwoVariable::Bool:
        if (!v.toBool(&b))
            return false;
        result = b;
        return true;
    case KwoVariable::Number:
        if (!v.toNumber(&n))
            return false;
        // Numbers are judged by their whole-number value, while coordinates below are compared as
        // reals. A coordinate of 0.5 therefore counts as true.
        result = n.toLongLong() != 0;
        return true;
    case KwoVariable::Point:
        if (!singleComponent(v, &KwoVariant::toPoint, items, c))
            return false;
        // The comparison is exact, without tolerance: even a tiny rounding remainder is true, and
        // so is NaN, since it is unequal to zero.
        result = c != 0.0;
        return true;
    case KwoVariable::Point3D:
        if (!singleComponent(v, &KwoVariant::to3DPoint, items, c))
            return false;
        result = c != 0.0;
        return true;
    case KwoVariable::BoolArray:
        // On a missing or bad index the method returns before result is assigned, so the caller
        // keeps the earlier value.
        if (!indexed(v, &KwoVariant::toBoolArray, items, b))
            return false;
        result = b;
        return true;
    case KwoVariable::NumberArray:
        if (!indexed(v, &KwoVariant::toNumberArray, items, n))
            return false;
        result = n.toLongLong() != 0;
        return true;
    case KwoVariable::PointArray:
        // The array and element types must be spelled out, as they cannot be deduced from the
        // getter's type alone.
        if (!arrayComponent<KwoPointArray, KwoPoint>(v, &KwoVariant::toPointArray, items, c))
            return false;
        result = c != 0.0;
        return true;
    case KwoVariable::Point3DArray:
        if (!arrayComponent<KwoPoint3DArray, KwoPoint3D>(v, &KwoVariant::to3DPointArray, items, c))
            return false;
        result = c != 0.0;
        return true;
    // Planes and plane arrays end up here: they have no Bool reading, although getRefValNumber
    // accepts both.
    default:
        return false;
    }
}

bool KwoVariablePrivate::getRefValNumber(KwoVariablePrivate* source, KwoString& options, KwoNumber& result)
{
    const OptionItems items(options);
    KwoVariant v;
    // The result is ignored on purpose of the same leniency as in the Bool reader: the getters
    // below decide whether v is usable.
    fetch(source, v);
    double c = 0.0;
    bool b = false;
    KwoNumber n;
    switch (source->variableType()) {
    case KwoVariable::Bool:
        if (!v.toBool(&b))
            return false;
        // A flag becomes the whole number 1 or 0 and returns directly, without passing through the
        // double c.
        result = KwoNumber(b ? 1 : 0);
        return true;
    case KwoVariable::Number:
        if (!v.toNumber(&n))
            return false;
        // The number is handed over as a KwoNumber, not through c, so a large whole number does
        // not lose digits in a double.
        result = n;
        return true;
    case KwoVariable::Point:
        if (!singleComponent(v, &KwoVariant::toPoint, items, c))
            return false;
        // Cases that break have put a coordinate into c and share the conversion at the end; the
        // others set result themselves and return.
        break;
    case KwoVariable::Point3D:
        if (!singleComponent(v, &KwoVariant::to3DPoint, items, c))
            return false;
        break;
    case KwoVariable::Plane3D:
        if (!singleComponent(v, &KwoVariant::to3DPlane, items, c))
            return false;
        break;
    case KwoVariable::BoolArray:
        if (!indexed(v, &KwoVariant::toBoolArray, items, b))
            return false;
        result = KwoNumber(b ? 1 : 0);
        return true;
    case KwoVariable::NumberArray:
        // n is filled only if the index exists, so result is never overwritten with the default
        // number.
        if (!indexed(v, &KwoVariant::toNumberArray, items, n))
            return false;
        result = n;
        return true;
    case KwoVariable::PointArray:
        if (!arrayComponent<KwoPointArray, KwoPoint>(v, &KwoVariant::toPointArray, items, c))
            return false;
        break;
    case KwoVariable::Point3DArray:
        if (!arrayComponent<KwoPoint3DArray, KwoPoint3D>(v, &KwoVariant::to3DPointArray, items, c))
            return false;
        break;
    case KwoVariable::Plane3DArray:
        if (!arrayComponent<KwoPlane3DArray, KwoPlane3D>(v, &KwoVariant::to3DPlaneArray, items, c))
            return false;
        break;
    default:
        return false;
    }
    // Reached only by the point and plane cases, each of which has filled c by now. A new case
    // that breaks must do so too, or the initial 0.0 would be returned as a valid number.
    result = KwoNumber(c);
    return true;
}
