// FloatRegNode: an IEEE float of 4 or 8 bytes held in a device register.
#pragma once

#include "float_base.h"
#include "register_core.h"

namespace GenApi_3_4::detail {

class FloatRegNode : public FloatBase {
public:
    FloatRegNode(NodeMapImpl& map, NodeDesc desc) : FloatBase(map, std::move(desc), intfIFloat) {}

    void resolve() override;
    EAccessMode baseAccess() const override { return reg_.access(); }
    void dropCache() override { reg_.drop(); }
    bool ownCacheValid() const override { return reg_.valid(); }

protected:
    double readValue(bool verify, bool ignoreCache) override;
    void writeValue(double value, bool verify) override;

private:
    RegisterCore reg_;
    int64_t length_ = 4;
};

}  // namespace GenApi_3_4::detail
