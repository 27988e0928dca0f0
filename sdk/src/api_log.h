// The SDK's diagnostic log requests with a level and a printf format, handed to the API call log.
#pragma once

#include "log_system.h"

namespace LYXSDK {

class ApiLog {
public:
    template <class... Args> void Write(int level, const char* format, const Args&... values)
    {
        m_logSystem.writeLog(level, format, values...);
    }
};

// The library's one log object.
ApiLog& ApiLogSystem();

} // namespace LYXSDK
