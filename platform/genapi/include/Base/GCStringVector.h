// gcstring_vector: a list of gcstrings as the GenICam interfaces hand them out.
#pragma once

#include <vector>

#include "Base/GCString.h"

namespace GenICam_3_4 {

using gcstring_vector = std::vector<gcstring>;

}  // namespace GenICam_3_4
