// Typed access to a variant for the conversions, and the coordinates that dim selects.
#pragma once

#include "variantdata/variantdata.h"

#include <array>

namespace visionbase {

// take(v, &t): the variant's typed getter for t's type, one overload per held type.
#define VISIONBASE_TAKE(tag, Type, Name, ctor, ptr, cv)                                                                \
    inline bool take(KwoVariant& v, Type* out)                                                                         \
    {                                                                                                                  \
        return v.to##Name(out);                                                                                        \
    }
KWO_VARIANT_TYPES(VISIONBASE_TAKE)
#undef VISIONBASE_TAKE

// Every coordinate written of a whole value; a plane's d is only ever selected by dim.
inline std::array<double, 2> coords(const KwoPoint& p)
{
    return { p.x(), p.y() };
}
inline std::array<double, 3> coords(const KwoPoint3D& p)
{
    return { p.x(), p.y(), p.z() };
}
inline std::array<double, 3> coords(const KwoPlane3D& p)
{
    return { p.a(), p.b(), p.c() };
}

// The coordinate that dim selects: a point's x for 0, else y; a 3D point's x, y, else z; a plane's
// a, b, d for 0, 1, 3, else c.
inline double component(const KwoPoint& p, int dim)
{
    return dim == 0 ? p.x() : p.y();
}
inline double component(const KwoPoint3D& p, int dim)
{
    return dim == 0 ? p.x() : dim == 1 ? p.y() : p.z();
}
inline double component(const KwoPlane3D& p, int dim)
{
    return dim == 0 ? p.a() : dim == 1 ? p.b() : dim == 3 ? p.d() : p.c();
}

// The element range [start, end) of an array of the given length: num negative runs to the end; never
// clipped, so an empty array always fails. num 0 passes with an empty range from index 1 on.
inline bool elementRange(int start, int num, int length, int& end)
{
    const long long e = num < 0 ? length : static_cast<long long>(start) + num;
    if (start < 0 || start >= length || e <= 0 || e > length)
        return false;
    end = static_cast<int>(e);
    return true;
}

// The element span of the structured arrays, inclusive [first, last]: num 0 and 1 both take one
// element; an empty array passes with nothing taken unless num is negative.
inline bool elementSpan(int start, int num, int length, int& first, int& last)
{
    const long long e = num < 0 ? length - 1LL : num == 0 ? start : static_cast<long long>(start) + num - 1;
    if (start < 0 || (length > 0 && start >= length) || e < 0 || (length > 0 && e >= length))
        return false;
    first = start;
    last = length > 0 ? static_cast<int>(e) : start - 1;
    return true;
}

} // namespace visionbase
