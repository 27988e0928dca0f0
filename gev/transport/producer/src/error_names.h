// The names of the GenTL error codes, as GCGetLastError reports them.
#pragma once

#include <GenTL/GenTL.h>
#include <string>

namespace GenTL {

// The constant's name for -1022 to -1001, empty for any other code.
std::string ErrorName(GC_ERROR code);

} // namespace GenTL
