// Camera model families, decided by the beginning of the model name.
#pragma once

#include <string_view>

namespace LYXSDK {

// X(prefix, is3D, isStructuredLight); any model not listed (KX-B1 included) is neither.
#define LYX_MODEL_FAMILIES(X)                                                                                          \
    X("KX-A1", true, false)                                                                                            \
    X("KX-E1", true, false)                                                                                            \
    X("KX-F1", true, false)                                                                                            \
    X("KX-C1", true, true)                                                                                             \
    X("KX-D1", true, true)

bool IsModel3D(std::string_view model);
bool IsModelStructuredLight(std::string_view model);

} // namespace LYXSDK
