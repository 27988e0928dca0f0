// RegisterNode: a Register (or ConfRom) element, raw bytes through IRegister with a hexadecimal text form.
#pragma once

#include "register_backed.h"
#include "value_node.h"

namespace GenApi_3_4::detail {

class RegisterNode : public RegisterBacked<ValueNode<IValue>> {
public:
    RegisterNode(NodeContext& map, NodeDesc desc)
        : RegisterBacked(map, std::move(desc), intfIRegister)
    {
    }

    void resolve() override;
    std::string getText(bool verify, bool ignoreCache) override;
    void setText(const std::string& text, bool verify) override;
};

} // namespace GenApi_3_4::detail
