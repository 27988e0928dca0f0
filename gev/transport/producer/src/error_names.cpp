// Error code names, one table.
#include "error_names.h"

#include <utility>

namespace GenTL {
namespace {

// Turns a GenTL error code into the spelling of its constant by searching a compile-time table,
// whose entries this macro writes from a single token so that value and text cannot differ.
#define GENTL_ERROR_NAME(name)                                                                                         \
    std::pair<GC_ERROR, const char*>                                                                                   \
    {                                                                                                                  \
        name, #name                                                                                                    \
    }
// The search compares values, so the order is free and a new code needs just one more line here.
constexpr std::pair<GC_ERROR, const char*> kNames[] = {
    GENTL_ERROR_NAME(GC_ERR_ERROR),
    GENTL_ERROR_NAME(GC_ERR_NOT_INITIALIZED),
    GENTL_ERROR_NAME(GC_ERR_NOT_IMPLEMENTED),
    GENTL_ERROR_NAME(GC_ERR_RESOURCE_IN_USE),
    GENTL_ERROR_NAME(GC_ERR_ACCESS_DENIED),
    GENTL_ERROR_NAME(GC_ERR_INVALID_HANDLE),
    GENTL_ERROR_NAME(GC_ERR_INVALID_ID),
    GENTL_ERROR_NAME(GC_ERR_NO_DATA),
    GENTL_ERROR_NAME(GC_ERR_INVALID_PARAMETER),
    GENTL_ERROR_NAME(GC_ERR_IO),
    GENTL_ERROR_NAME(GC_ERR_TIMEOUT),
    GENTL_ERROR_NAME(GC_ERR_ABORT),
    GENTL_ERROR_NAME(GC_ERR_INVALID_BUFFER),
    GENTL_ERROR_NAME(GC_ERR_NOT_AVAILABLE),
    GENTL_ERROR_NAME(GC_ERR_INVALID_ADDRESS),
    GENTL_ERROR_NAME(GC_ERR_BUFFER_TOO_SMALL),
    GENTL_ERROR_NAME(GC_ERR_INVALID_INDEX),
    GENTL_ERROR_NAME(GC_ERR_PARSING_CHUNK_DATA),
    GENTL_ERROR_NAME(GC_ERR_INVALID_VALUE),
    GENTL_ERROR_NAME(GC_ERR_RESOURCE_EXHAUSTED),
    GENTL_ERROR_NAME(GC_ERR_OUT_OF_MEMORY),
    GENTL_ERROR_NAME(GC_ERR_BUSY),
};
#undef GENTL_ERROR_NAME

} // namespace

std::string ErrorName(GC_ERROR code)
{
    // GC_ERR_TIMEOUT, for example, passes ten entries, matches the eleventh and returns the text
    // "GC_ERR_TIMEOUT".
    for (const auto& [value, name] : kNames) {
        if (value == code) {
            return name;
        }
    }
    // GC_ERR_SUCCESS has no entry and ends here too, so CGL::GCGetLastError reports an empty text
    // when no reason is stored.
    return std::string();
}

} // namespace GenTL
