// Guarded: runs one export's work so that no exception crosses the C interface.
#pragma once

#include "sdk_codes.h"

namespace LYXSDK::capi {

template <class Operation> unsigned int Guarded(Operation operation)
{
    try {
        return operation();
    } catch (...) {
        return kCameraException;
    }
}

} // namespace LYXSDK::capi
