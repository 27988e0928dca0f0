// IntRegNode and MaskedIntRegNode: integers held in device registers, whole or as a bit field.
#pragma once

#include "integer_base.h"
#include "register_backed.h"

namespace GenApi_3_4::detail {

class IntRegNode : public RegisterBacked<IntegerBase> {
public:
    IntRegNode(NodeContext& map, NodeDesc desc)
        : RegisterBacked(map, std::move(desc), intfIInteger)
    {
    }

    void resolve() override;

protected:
    int64_t readValue(bool verify, bool ignoreCache) override;
    void writeValue(int64_t value, bool verify) override;
    int64_t naturalMin() override;
    int64_t naturalMax() override;
    // The bit field within the register: lowest bit (counted from the least significant) and width.
    virtual unsigned shift() const { return 0; }
    virtual unsigned width() const { return static_cast<unsigned>(8 * length_); }
    bool isMasked() const { return width() < 64 && width() < 8 * static_cast<unsigned>(length_); }

    int64_t length_ = 4;
    bool signed_ = false;
};

class MaskedIntRegNode : public IntRegNode {
public:
    using IntRegNode::IntRegNode;
    void resolve() override;

protected:
    unsigned shift() const override { return shift_; }
    unsigned width() const override { return width_; }

private:
    unsigned shift_ = 0;
    unsigned width_ = 1;
};

} // namespace GenApi_3_4::detail
