// RegisterNode: a Register (or ConfRom) element, raw bytes through IRegister.
#pragma once

#include "value_node.h"

#include "register_core.h"

namespace GenApi_3_4::detail {

class RegisterNode : public ValueNode<IRegister> {
public:
    RegisterNode(NodeMapImpl& map, NodeDesc desc) : ValueNode(map, std::move(desc), intfIRegister) {}

    void resolve() override;
    EAccessMode baseAccess() const override { return reg_.access(); }
    void dropCache() override { reg_.drop(); }
    bool ownCacheValid() const override { return reg_.valid(); }
    std::string getText(bool verify, bool ignoreCache) override;
    void setText(const std::string& text, bool verify) override;

    void Set(const uint8_t* pBuffer, int64_t Length, bool Verify = true) override;
    void Get(uint8_t* pBuffer, int64_t Length, bool Verify = false, bool IgnoreCache = false) override;
    int64_t GetLength() override;
    int64_t GetAddress() override;

private:
    RegisterCore reg_;
};

}  // namespace GenApi_3_4::detail
