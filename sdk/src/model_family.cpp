// Model-family lookup over the prefix table.
#include "model_family.h"

namespace LYXSDK {
namespace {

// Tells from the beginning of a model name whether a camera is 3D and whether it uses structured
// light. Both questions go through one table built from LYX_MODEL_FAMILIES, and a name without a
// matching row answers false to both.
struct Family {
    std::string_view prefix;
    bool is3D;
    bool isStructuredLight;
};

constexpr Family kFamilies[] = {
#define LYX_MODEL_FAMILY_ROW(prefix, is3D, isSL) { prefix, is3D, isSL },
    LYX_MODEL_FAMILIES(LYX_MODEL_FAMILY_ROW)
#undef LYX_MODEL_FAMILY_ROW
};

const Family* FamilyOf(std::string_view model)
{
    // The first match wins, so a prefix that extends another would have to come before it.
    for (const auto& family : kFamilies) {
        if (model.starts_with(family.prefix)) {
            return &family;
        }
    }
    return nullptr;
}

} // namespace

bool IsModel3D(std::string_view model)
{
    const Family* family = FamilyOf(model);
    return family != nullptr && family->is3D;
}

bool IsModelStructuredLight(std::string_view model)
{
    const Family* family = FamilyOf(model);
    return family != nullptr && family->isStructuredLight;
}

} // namespace LYXSDK
