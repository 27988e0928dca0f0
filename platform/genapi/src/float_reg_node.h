// FloatRegNode: an IEEE float of 4 or 8 bytes held in a device register.
#pragma once

#include "float_base.h"
#include "register_backed.h"

namespace GenApi_3_4::detail {

class FloatRegNode : public RegisterBacked<FloatBase> {
public:
    FloatRegNode(NodeContext& map, NodeDesc desc)
        : RegisterBacked(map, std::move(desc), intfIFloat)
    {
    }

    void resolve() override;

protected:
    double readValue(bool verify, bool ignoreCache) override;
    void writeValue(double value, bool verify) override;

private:
    int64_t length_ = 4;
};

} // namespace GenApi_3_4::detail
