// The GenTL function table as C++ data: index, name and required flag of each entry point, in table order.
#pragma once

#include <GenTL/GenTL.h>
#include <array>
#include <cstddef>
#include <string_view>

namespace gentl {

// One enumerator per entry point, so a slot of a resolved-function array is named, not counted.
enum class Function : std::size_t {
#define GENTL_FUNCTION(name, required, params, args) name,
#include <GenTL/gentl_functions.def>
#undef GENTL_FUNCTION
};

struct FunctionEntry {
    std::string_view name;
    bool required;
};

inline constexpr std::array kFunctions = {
#define GENTL_FUNCTION(name, required, params, args) FunctionEntry { #name, (required) != 0 },
#include <GenTL/gentl_functions.def>
#undef GENTL_FUNCTION
};

inline constexpr std::size_t kFunctionCount = kFunctions.size();

constexpr std::size_t index_of(Function f)
{
    return static_cast<std::size_t>(f);
}

} // namespace gentl
