// Message lookup over the status-code table.
#include "sdk_codes.h"

namespace LYXSDK {

// Returns a string literal, which lives as long as the program and must not be freed by the
// caller.
const char* SdkCodeMessage(std::int64_t code)
{
    switch (code) {
#define LYX_SDK_CODE_CASE(name, value, message)                                                                        \
    case value:                                                                                                        \
        return message;
        // Each table row becomes one case, so 100100024 returns "Grab image timeout". Two rows
        // with the same value would not compile.
        LYX_SDK_CODES(LYX_SDK_CODE_CASE)
#undef LYX_SDK_CODE_CASE
    default:
        // Callers must be ready for null, for instance when they pass an untranslated negative
        // result.
        return nullptr;
    }
}

} // namespace LYXSDK
