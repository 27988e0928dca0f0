// FloatNode: the Float element, a value of its own or behind pValue, with limits.
#pragma once

#include "float_base.h"
#include "value_source.h"

namespace GenApi_3_4::detail {

class FloatNode : public FloatBase {
public:
    FloatNode(NodeContext& map, NodeDesc desc)
        : FloatBase(map, std::move(desc), intfIFloat)
    {
    }

    void resolve() override;
    EAccessMode baseAccess() const override { return source_.access(); }
    bool ownCacheValid() const override { return source_.cacheValid(); }

protected:
    double readValue(bool verify, bool ignoreCache) override { return source_.getFloat(verify, ignoreCache); }
    void writeValue(double value, bool verify) override;
    double naturalMin() override;
    double naturalMax() override;
    bool naturalHasInc() override;
    double naturalInc() override;

private:
    ValueSource source_;
};

} // namespace GenApi_3_4::detail
