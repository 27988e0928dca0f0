// Reading single-value variables through their first reference: whole values and elements picked by index.
#include "option_items.h"
#include "typed_values.h"
#include "variantdata/variantdata.h"
#include "visionbasics/kwo_variable_private.h"

#include <type_traits>

namespace {

using visionbase::take;

// The element at item 0's "index" of the array in v; false, target untouched, when out of range.
template <class A, class E> bool pickByIndex(KwoVariant& v, const KwoString& options, E& out)
{
    A a;
    int index = 0;
    return take(v, &a) && OptionItems(options).intAt(0, "index", index) && a.select(index, &out);
}

// The source's value as the element type, or picked from its array type (void: none).
template <class E, class A>
bool wholeOrPicked(int type, int elemType, int arrType, KwoVariant& v, const KwoString& options, E& out)
{
    if (type == elemType)
        return take(v, &out);
    if constexpr (!std::is_void_v<A>)
        if (type == arrType)
            return pickByIndex<A>(v, options, out);
    return false;
}

// The first source into a fresh value, stored into out whatever the conversion gave.
template <class E, class Convert, class Store>
bool intoDefault(KwoVariablePrivate* source, KwoString options, KwoVariant& out, Convert convert, Store store)
{
    if (!source)
        return false;
    E value {};
    const bool ok = convert(source, options, value);
    store(out, value);
    return ok;
}

// Image, range image, contour and shape: the same type is shared whole; from the array, the indexed
// element through its writer, out untouched on failure.
template <class E, class A, class Store>
bool sharedOrPicked(
    int type, int elemType, int arrType, KwoVariant& v, const KwoString& options, KwoVariant& out, Store store)
{
    if (type == elemType) {
        out = v;
        return true;
    }
    E e;
    if (type != arrType || !pickByIndex<A>(v, options, e))
        return false;
    store(out, e);
    return true;
}

} // namespace

KwoVariablePrivate* KwoVariablePrivate::firstSource() const
{
    KwoVariablePrivate* source = refs_.empty() ? nullptr : refs_[0];
    return source && source->inUse_ && source->valid_ ? source : nullptr;
}

bool KwoVariablePrivate::forEachEntry(const std::function<bool(KwoVariablePrivate*, KwoString&, bool)>& entry)
{
    if (refs_.empty())
        return false;
    for (size_t i = 0; i < refs_.size(); ++i) {
        KwoVariablePrivate* source = refs_[i];
        if (!source || !source->inUse_ || !source->valid_)
            return false;
        KwoString options = options_[static_cast<int>(i)];
        if (!entry(source, options, aggregate_[static_cast<int>(i)]))
            return false;
    }
    return true;
}

// One source: strict reads fail when the source cannot be read; matrix and alignment read leniently,
// consulting neither the resolution's result nor the flags.
#define VISIONBASE_ONE_SOURCE(Name, Type, Array, elemType, arrType, strict)                                            \
    bool KwoVariablePrivate::getRefVal##Name(KwoVariablePrivate* source, KwoString& options, Type& out)                \
    {                                                                                                                  \
        const int type = source->variableType();                                                                       \
        KwoVariant v;                                                                                                  \
        const bool read = fetch(source, v);                                                                            \
        return ((strict) ? read : !refs_.empty())                                                                      \
            && wholeOrPicked<Type, Array>(type, KwoVariable::elemType, arrType, v, options, out);                      \
    }
VISIONBASE_ONE_SOURCE(Point, KwoPoint, KwoPointArray, Point, KwoVariable::PointArray, true)
VISIONBASE_ONE_SOURCE(Point3D, KwoPoint3D, KwoPoint3DArray, Point3D, KwoVariable::Point3DArray, true)
VISIONBASE_ONE_SOURCE(Plane3D, KwoPlane3D, KwoPlane3DArray, Plane3D, KwoVariable::Plane3DArray, true)
VISIONBASE_ONE_SOURCE(Matrix, KwoMatrix, KwoMatrixArray, Matrix, KwoVariable::MatrixArray, false)
VISIONBASE_ONE_SOURCE(Alignment, KwoROIAlignment, void, ROIAlignment, 0, false)
#undef VISIONBASE_ONE_SOURCE

// Readers of one value: the first source into the type's default value, which the read gives even
// when the conversion fails.
#define VISIONBASE_INTO_DEFAULT(Name, Type, Store)                                                                     \
    bool KwoVariablePrivate::getRefVal##Name(KwoVariant& out)                                                          \
    {                                                                                                                  \
        return intoDefault<Type>(                                                                                      \
            firstSource(), refs_.empty() ? KwoString() : options_[0], out,                                             \
            [this](KwoVariablePrivate* s, KwoString& o, Type& v) { return getRefVal##Name(s, o, v); },                 \
            [](KwoVariant& o, const Type& v) { o.Store(v); });                                                         \
    }
VISIONBASE_INTO_DEFAULT(Bool, bool, fromBool)
VISIONBASE_INTO_DEFAULT(Number, KwoNumber, fromNumber)
VISIONBASE_INTO_DEFAULT(String, KwoString, fromString)
VISIONBASE_INTO_DEFAULT(Point, KwoPoint, fromPoint)
VISIONBASE_INTO_DEFAULT(Point3D, KwoPoint3D, from3DPoint)
VISIONBASE_INTO_DEFAULT(Plane3D, KwoPlane3D, from3DPlane)
VISIONBASE_INTO_DEFAULT(Matrix, KwoMatrix, fromMatrix)
VISIONBASE_INTO_DEFAULT(Alignment, KwoROIAlignment, fromROIAlignment)
#undef VISIONBASE_INTO_DEFAULT

// Shapes are read strictly like the others: a source that cannot be read fails the read.
#define VISIONBASE_SHARED_OR_PICKED(Name, Type, ArrayType, elemType, arrType, Store)                                   \
    bool KwoVariablePrivate::getRefVal##Name(KwoVariant& out)                                                          \
    {                                                                                                                  \
        KwoVariablePrivate* source = firstSource();                                                                    \
        if (!source)                                                                                                   \
            return false;                                                                                              \
        const int type = source->variableType();                                                                       \
        KwoVariant v;                                                                                                  \
        return fetch(source, v)                                                                                        \
            && sharedOrPicked<Type, ArrayType>(type, KwoVariable::elemType, KwoVariable::arrType, v, options_[0], out, \
                [](KwoVariant& o, const Type& e) { o.Store(e); });                                                     \
    }
VISIONBASE_SHARED_OR_PICKED(Img, KwoImage, KwoImageArray, Image, ImageArray, fromImage)
VISIONBASE_SHARED_OR_PICKED(RangeImg, KwoRangeImage, KwoRangeImageArray, RangeImage, RangeImageArray, fromRangeImage)
VISIONBASE_SHARED_OR_PICKED(Cont, KwoContour, KwoContourArray, Contour, ContourArray, fromContour)
VISIONBASE_SHARED_OR_PICKED(Shape, KwoShape, KwoShapeArray, Shape, ShapeArray, fromShape)
#undef VISIONBASE_SHARED_OR_PICKED
