// FixedLimit: a node's Min, Max or Inc element, parsed once at load instead of at every use.
#pragma once

#include "node.h"

#include <string>
#include <type_traits>

namespace GenApi_3_4::detail {

// A malformed element throws where it is used, as parsing it there would.
template <class V> struct FixedLimit {
    const char* key = nullptr;
    bool present = false;
    bool valid = false;
    V value = 0;

    void read(const Node& owner, const char* name)
    {
        key = name;
        if (const auto* p = owner.prop(name)) {
            present = true;
            valid = parse(p->text, value);
        }
    }
    V get(const Node& owner) const
    {
        if (valid)
            return value;
        if constexpr (std::is_same_v<V, double>)
            return owner.number(key, 0);
        else
            return owner.integer(key, 0);
    }

private:
    static bool parse(const std::string& text, int64_t& v) { return parseInteger(text, v); }
    static bool parse(const std::string& text, double& v) { return parseNumber(text, v); }
};

} // namespace GenApi_3_4::detail
