// Guarded: runs one export's work so that no exception crosses the C interface.
#pragma once

#include "sdk_codes.h"

#include <cstdint>
#include <cstring>

namespace LYXSDK::capi {

template <class Operation> unsigned int Guarded(Operation operation)
{
    try {
        return operation();
    } catch (...) {
        return kCameraException;
    }
}

// A C caller may pass any int where an export declares an enumeration, and C++ may not load a value outside the
// enumeration's range: its bits are read as an integer before anything else looks at it.
template <class Enum> std::uint32_t RawValue(const Enum& value)
{
    static_assert(sizeof(Enum) == sizeof(std::uint32_t));
    std::uint32_t raw = 0;
    std::memcpy(&raw, &value, sizeof raw);
    return raw;
}

} // namespace LYXSDK::capi
