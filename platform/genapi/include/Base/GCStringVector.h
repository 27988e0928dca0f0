// gcstring_vector: a list of gcstrings as the GenICam interfaces hand them out.
#pragma once

#include "Base/GCString.h"

#include <vector>

namespace GenICam_3_4 {

using gcstring_vector = std::vector<gcstring>;

} // namespace GenICam_3_4
