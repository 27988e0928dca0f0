// ValueNode: the IValue face (text form, cache state) of a node over its typed interface.
#pragma once

#include "node.h"

namespace GenApi_3_4::detail {

template <class Interface> class ValueNode : public Node, public virtual Interface {
public:
    using Node::Node;

    INode* GetNode() override { return this; }
    gcstring ToString(bool Verify = false, bool IgnoreCache = false) override
    {
        auto lk = lock();
        return getText(Verify, IgnoreCache);
    }
    void FromString(const gcstring& ValueStr, bool Verify = true) override
    {
        auto lk = lock();
        setText(ValueStr, Verify);
    }
    bool IsValueCacheValid() const override
    {
        auto lk = lock();
        return ownCacheValid();
    }
};

} // namespace GenApi_3_4::detail
