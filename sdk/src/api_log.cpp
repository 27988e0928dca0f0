// The library's one API log object.
#include "api_log.h"

namespace LYXSDK {

ApiLog& ApiLogSystem()
{
    static ApiLog log;
    return log;
}

} // namespace LYXSDK
