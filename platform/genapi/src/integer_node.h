// IntegerNode: the Integer element, a value of its own or behind pValue, with limits.
#pragma once

#include "integer_base.h"
#include "value_source.h"

namespace GenApi_3_4::detail {

// An integer whose value, access mode and cache state all come from one ValueSource, while
// IntegerBase does the checking and the locking. Only limits and representation need logic of
// their own.
class IntegerNode : public IntegerBase {
public:
    IntegerNode(NodeContext& map, NodeDesc desc)
        : IntegerBase(map, std::move(desc), intfIInteger)
    {
    }

    void resolve() override;
    EAccessMode baseAccess() const override { return source_.access(); }
    bool ownCacheValid() const override { return source_.cacheValid(); }

protected:
    int64_t readValue(bool verify, bool ignoreCache) override { return source_.getInt(verify, ignoreCache); }
    // Passes verify on, so the source receives the caller's choice as well.
    void writeValue(int64_t value, bool verify) override { source_.setInt(value, verify); }
    int64_t naturalMin() override;
    int64_t naturalMax() override;
    int64_t naturalInc() override;
    ERepresentation naturalRepresentation() override;

private:
    ValueSource source_;
};

} // namespace GenApi_3_4::detail
