// Texts of the result codes of a delivered buffer.
#include "gev/payload_buffer.h"

namespace gev {

const char* buffer_result_text(uint32_t code)
{
    switch (code) {
#define GEV_X(value, name, text)                                                                                       \
    case value:                                                                                                        \
        return text;
        GEV_BUFFER_RESULTS(GEV_X)
#undef GEV_X
    }
    return "unknown";
}

} // namespace gev
