// Versioned namespaces of the GenICam layer and their short aliases.
#pragma once

#include "genapi_export.h"

namespace GenICam_3_4 {
}
namespace GenApi_3_4 {
}
namespace GenICam = GenICam_3_4;
namespace GenApi = GenApi_3_4;

// The versioned names for code that spells them through macros.
#define GENICAM_NAMESPACE GenICam_3_4
#define GENAPI_NAMESPACE GenApi_3_4
