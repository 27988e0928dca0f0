// BooleanNode: an on/off feature over a value with OnValue and OffValue.
#pragma once

#include "value_node.h"
#include "value_source.h"

namespace GenApi_3_4::detail {

// Presents an integer source as an on/off feature. Access mode and cache state come straight from
// the source, while numbers and text are reduced to 0 and 1. Outside callers use SetValue and
// GetValue, which lock; the lower-case methods work on the node without locking.
class BooleanNode : public ValueNode<IBoolean> {
public:
    BooleanNode(NodeContext& map, NodeDesc desc)
        : ValueNode(map, std::move(desc), intfIBoolean)
    {
    }

    void resolve() override;
    EAccessMode baseAccess() const override { return source_.access(); }
    bool ownCacheValid() const override { return source_.cacheValid(); }
    bool hasNumericValue() const override { return true; }
    int64_t getInt(bool verify, bool ignoreCache) override;
    void setInt(int64_t value, bool verify) override;
    // The limits describe the logical value, so they stay 0 and 1 whatever OnValue and OffValue
    // are.
    int64_t intMin() override { return 0; }
    int64_t intMax() override { return 1; }
    std::string getText(bool verify, bool ignoreCache) override;
    void setText(const std::string& text, bool verify) override;

    void SetValue(bool Value, bool Verify = true) override;
    bool GetValue(bool Verify = false, bool IgnoreCache = false) const override;

private:
    // Gives true for on_, false for off_ and throws for any other source value.
    bool read(bool verify, bool ignoreCache);
    ValueSource source_;
    // Raw source values for on and off; resolve() replaces these initial values.
    int64_t on_ = 1;
    int64_t off_ = 0;
};

} // namespace GenApi_3_4::detail
