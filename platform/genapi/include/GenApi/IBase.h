// IBase: the root of every GenApi interface, it tells the access mode.
#pragma once

#include "GenApi/Types.h"

namespace GenApi_3_4 {

struct GENAPI_EXPORT IBase {
    virtual EAccessMode GetAccessMode() const = 0;
    virtual ~IBase() = default;
};

} // namespace GenApi_3_4
