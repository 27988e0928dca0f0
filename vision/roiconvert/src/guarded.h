// Boundary of every exported call: no exception leaves the library, it becomes the internal-error code.
#pragma once

#include "raster_types.h"

namespace roiconv {

template <class F> Code guarded(F&& f) noexcept
{
    try {
        return f();
    } catch (...) {
        return kException;
    }
}

} // namespace roiconv
