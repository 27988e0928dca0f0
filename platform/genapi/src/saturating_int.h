// Doubles as 64-bit integers without undefined behaviour: a description's or a caller's float may lie past them.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace GenApi_3_4::detail {

// Not a number is 0; values past the range are its ends; the rest truncated toward zero, as a cast.
inline int64_t saturatingInt(double d)
{
    if (std::isnan(d))
        return 0;
    if (d >= 9.2233720368547758e18)
        return std::numeric_limits<int64_t>::max();
    if (d <= -9.2233720368547758e18)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(d);
}

} // namespace GenApi_3_4::detail
