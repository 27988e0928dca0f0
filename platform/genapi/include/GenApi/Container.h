// Lists that the GenApi interfaces fill: nodes, features and plain values.
#pragma once

#include "Base/GCStringVector.h"

#include <cstdint>
#include <vector>

namespace GenApi_3_4 {

struct INode;
struct IValue;

using GenICam_3_4::gcstring;
using GenICam_3_4::gcstring_vector;

using node_vector = std::vector<INode*>;
using value_vector = std::vector<IValue*>;
using NodeList_t = node_vector;
using FeatureList_t = value_vector;
using StringList_t = gcstring_vector;
using int64_autovector_t = std::vector<int64_t>;
using double_autovector_t = std::vector<double>;

} // namespace GenApi_3_4
