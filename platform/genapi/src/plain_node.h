// PlainNode: a node without a value of its own (the Node element and legacy elements kept for their links).
#pragma once

#include "node.h"

namespace GenApi_3_4::detail {

class PlainNode : public Node {
public:
    PlainNode(NodeContext& map, NodeDesc desc, EInterfaceType type)
        : Node(map, std::move(desc), type)
    {
    }
};

} // namespace GenApi_3_4::detail
