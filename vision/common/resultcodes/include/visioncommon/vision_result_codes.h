// VisionErrorCode and its named constants, generated from vision_result_codes.def.
#pragma once

#include <array>
#include <string_view>

using VisionErrorCode = long;

namespace VisionCode {

#define LYX_VISION_CODE(name, value) inline constexpr VisionErrorCode name = value;
#include "visioncommon/vision_result_codes.def"
#undef LYX_VISION_CODE

struct Entry {
    std::string_view name;
    VisionErrorCode value;
};

inline constexpr std::array kAll = {
#define LYX_VISION_CODE(name, value) Entry { #name, value },
#include "visioncommon/vision_result_codes.def"
#undef LYX_VISION_CODE
};

// The symbolic name of a code, empty for a value outside the table.
constexpr std::string_view NameOf(VisionErrorCode code)
{
    for (const auto& e : kAll) {
        if (e.value == code)
            return e.name;
    }
    return {};
}

// The first four of the eight digits name the family (1100, 1120, 1130, 1140, 1160); 0 for success.
constexpr long FamilyOf(VisionErrorCode code)
{
    return code / 10000;
}

} // namespace VisionCode
