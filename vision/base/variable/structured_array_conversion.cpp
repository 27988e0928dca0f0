// Reading array variables through their references: single elements, element spans and whole arrays.
#include "option_items.h"
#include "typed_values.h"
#include "variantdata/variantdata.h"
#include "visionbasics/kwo_variable_private.h"

namespace {

using visionbase::take;

// The span of a that items 0 and 1 ("indexStart", "num") select, appended through add(element).
template <class E, class A, class Add> bool appendSpan(const A& a, const OptionItems& items, Add add)
{
    // The options must give the range in items 0 and 1, so this serves sources whose layout has
    // nothing ahead of "indexStart".
    LayoutValues lv;
    int first = 0, last = 0;
    if (!lv.read(items, { "indexStart", "num" })
        || !visionbase::elementSpan(lv.integer("indexStart"), lv.integer("num"), a.length(), first, last))
        return false;
    // Both ends are included: first 2 and last 4 add elements 2, 3 and 4. The loop uses the bounds
    // elementSpan has set, not the raw option values.
    for (int i = first; i <= last; ++i) {
        // Elements are handed to add as they are read, so those before a failing one are already
        // in the list when false is returned. Callers must go by the result, not by the list's
        // size.
        E e {};
        if (!a.select(i, &e))
            return false;
        add(e);
    }
    return true;
}

// A source of the element type appends its value, one of the array type its span.
template <class E, class A>
bool elementOrSpan(int type, int elemType, int arrType, KwoVariant& v, const KwoString& options, A& list)
{
    // A single value has nothing to select, so its options are not read and cannot make it fail.
    if (type == elemType) {
        E e {};
        if (!take(v, &e))
            return false;
        list.push_back(e);
        return true;
    }
    // The type is compared before the array is taken, so a source of an unrelated type fails
    // without a conversion being tried.
    A a;
    return type == arrType && take(v, &a)
        && appendSpan<E>(a, OptionItems(options), [&](const E& e) { list.push_back(e); });
}

} // namespace

// Arrays whose aggregating entries convert one element with the element conversion.
#define VISIONBASE_GATHER_AGGREGATE(Name, Elem, Array, ElemType, ArrType, Convert, Store)                              \
    bool KwoVariablePrivate::getRefVal##Name(KwoVariant& out)                                                          \
    {                                                                                                                  \
        return gather(out, &KwoVariant::Store, [&](Array& list, KwoVariablePrivate* s, KwoString& o, bool aggregate) { \
            if (aggregate) {                                                                                           \
                Elem e {};                                                                                             \
                if (!Convert(s, o, e))                                                                                 \
                    return false;                                                                                      \
                list.push_back(e);                                                                                     \
                return true;                                                                                           \
            }                                                                                                          \
            const int type = s->variableType();                                                                        \
            KwoVariant v;                                                                                              \
            return fetch(s, v) && elementOrSpan<Elem>(type, ElemType, ArrType, v, o, list);                            \
        });                                                                                                            \
    }
// For these four arrays the aggregate flag changes what the options mean. An aggregating entry
// goes through the single-value conversion and adds exactly one element: a point array with
// "index" 3 adds its element 3. Without the flag the options give a span, and bounds 1 to 3 add
// three elements. The element type and array type passed here must belong together, because
// elementOrSpan takes the value as whichever of the two the source reports.
VISIONBASE_GATHER_AGGREGATE(
    BoolArr, bool, KwoBoolArray, KwoVariable::Bool, KwoVariable::BoolArray, getRefValBool, fromBoolArray)
VISIONBASE_GATHER_AGGREGATE(
    PtArr, KwoPoint, KwoPointArray, KwoVariable::Point, KwoVariable::PointArray, getRefValPoint, fromPointArray)
VISIONBASE_GATHER_AGGREGATE(Pt3dArr, KwoPoint3D, KwoPoint3DArray, KwoVariable::Point3D, KwoVariable::Point3DArray,
    getRefValPoint3D, from3DPointArray)
VISIONBASE_GATHER_AGGREGATE(Plane3DArr, KwoPlane3D, KwoPlane3DArray, KwoVariable::Plane3D, KwoVariable::Plane3DArray,
    getRefValPlane3D, from3DPlaneArray)
#undef VISIONBASE_GATHER_AGGREGATE

// Arrays that look only at the source's type.
#define VISIONBASE_GATHER_BY_TYPE(Name, Elem, Array, ElemType, ArrType, Store)                                         \
    bool KwoVariablePrivate::getRefVal##Name(KwoVariant& out)                                                          \
    {                                                                                                                  \
        return gather(out, &KwoVariant::Store, [&](Array& list, KwoVariablePrivate* s, KwoString& o, bool) {           \
            const int type = s->variableType();                                                                        \
            KwoVariant v;                                                                                              \
            return fetch(s, v) && elementOrSpan<Elem>(type, ElemType, ArrType, v, o, list);                            \
        });                                                                                                            \
    }
VISIONBASE_GATHER_BY_TYPE(ImgArr, KwoImage, KwoImageArray, KwoVariable::Image, KwoVariable::ImageArray, fromImageArray)
VISIONBASE_GATHER_BY_TYPE(RangeImgArr, KwoRangeImage, KwoRangeImageArray, KwoVariable::RangeImage,
    KwoVariable::RangeImageArray, fromRangeImageArray)
VISIONBASE_GATHER_BY_TYPE(
    ContArr, KwoContour, KwoContourArray, KwoVariable::Contour, KwoVariable::ContourArray, fromContourArray)
#undef VISIONBASE_GATHER_BY_TYPE

bool KwoVariablePrivate::getRefValShapeArr(KwoVariant& out)
{
    // The aggregate flag is ignored for shapes; the option string alone decides whether a shape
    // array gives all, some or one of its shapes.
    return gather(
        out, &KwoVariant::fromShapeArray, [&](KwoShapeArray& list, KwoVariablePrivate* s, KwoString& o, bool) {
            const int type = s->variableType();
            KwoVariant v;
            // Other types are turned away here, so the code after the single-shape branch can rely
            // on having a shape array.
            if (!fetch(s, v) || (type != KwoVariable::Shape && type != KwoVariable::ShapeArray))
                return false;
            if (type == KwoVariable::Shape)
                return elementOrSpan<KwoShape>(type, KwoVariable::Shape, KwoVariable::ShapeArray, v, o, list);
            KwoShapeArray a;
            if (!take(v, &a))
                return false;
            const OptionItems items(o);
            // The empty string has to be handled before the keys are looked at, since it has none
            // and would otherwise end in the failing "index" lookup.
            if (o.isEmpty()) {
                list.push_back(a); // the whole array
                return true;
            }
            // A range adds its shapes one by one, and a wrong or missing "num" fails inside
            // appendSpan.
            if (items.keyIs(0, "indexStart"))
                return appendSpan<KwoShape>(a, items, [&](const KwoShape& e) { list.push_back(e); });
            KwoShape shape;
            int index = 0;
            // Anything else must name one element by "index"; an index that select refuses fails
            // the entry and adds nothing.
            if (!items.intAt(0, "index", index) || !a.select(index, &shape))
                return false;
            list.push_back(shape);
            return true;
        });
}

bool KwoVariablePrivate::getRefValVariantArr(KwoVariant& out)
{
    // No type is refused and neither options nor flag are used. Each source adds one entry holding
    // its value as fetched, so an array source stays one nested entry and is not spread out.
    return gather(
        out, &KwoVariant::fromVariantArray, [&](KwoVariantArray& list, KwoVariablePrivate* s, KwoString&, bool) {
            KwoVariant v;
            if (!fetch(s, v))
                return false;
            list.push_back(v);
            return true;
        });
}

bool KwoVariablePrivate::getRefValNumArr(KwoVariant& out)
{
    return gather(out, &KwoVariant::fromNumberArray,
        [&](KwoNumberArray& list, KwoVariablePrivate* s, KwoString& o, bool aggregate) {
            // An aggregating entry leaves the whole choice to the single-number conversion, so the
            // types it accepts are not limited by the switch below.
            if (aggregate) {
                KwoNumber n;
                if (!getRefValNumber(s, o, n))
                    return false;
                list.push_back(n);
                return true;
            }
            const int type = s->variableType();
            KwoVariant v;
            if (!fetch(s, v))
                return false;
            const OptionItems items(o);
            // Shared by the two lambdas below, which capture it by reference and fill it from item
            // 0 before using it.
            int dim = 0;
            // The argument only tells the generic lambda which array type to use; the empty array
            // passed in is replaced by the source's value.
            const auto points = [&](auto a) {
                // The range comes before the dim key: either defect alone fails.
                if (!take(v, &a))
                    return false;
                LayoutValues lv;
                int first = 0, last = 0;
                // Reading starts at item 1 because "dim" occupies item 0, giving the order "dim",
                // "indexStart", "num". This differs from appendSpan, where the range starts at
                // item 0.
                if (!lv.read(items, { "indexStart", "num" }, 1)
                    || !visionbase::elementSpan(lv.integer("indexStart"), lv.integer("num"), a.length(), first, last)
                    || !items.intAt(0, "dim", dim))
                    return false;
                // Each point gives one number, the chosen coordinate, so bounds 1 to 3 add three
                // numbers. Nothing is added until the range and "dim" have both been accepted.
                for (int i = first; i <= last; ++i)
                    list.push_back(KwoNumber(visionbase::component(a[i], dim)));
                return true;
            };
            // A single point has no range, but it still needs "dim" to say which coordinate
            // becomes the number; without it the entry fails.
            const auto point = [&](auto p) {
                if (!take(v, &p) || !items.intAt(0, "dim", dim))
                    return false;
                list.push_back(KwoNumber(visionbase::component(p, dim)));
                return true;
            };
            // Without aggregation a single Bool has no case and fails, while a BoolArray is
            // accepted. Planes and plane arrays are not read as numbers either.
            switch (type) {
            // A number is added as it is, with its options unread.
            case KwoVariable::Number: {
                KwoNumber n;
                if (!take(v, &n))
                    return false;
                list.push_back(n);
                return true;
            }
            case KwoVariable::Point:
                return point(KwoPoint());
            case KwoVariable::Point3D:
                return point(KwoPoint3D());
            case KwoVariable::NumberArray: {
                KwoNumberArray a;
                return take(v, &a) && appendSpan<KwoNumber>(a, items, [&](const KwoNumber& n) { list.push_back(n); });
            }
            // Flags become numbers, so a span of true, false, true adds 1, 0, 1.
            case KwoVariable::BoolArray: {
                KwoBoolArray a;
                return take(v, &a) && appendSpan<bool>(a, items, [&](bool b) { list.push_back(KwoNumber(b ? 1 : 0)); });
            }
            case KwoVariable::PointArray:
                return points(KwoPointArray());
            case KwoVariable::Point3DArray:
                return points(KwoPoint3DArray());
            default:
                return false;
            }
        });
}
