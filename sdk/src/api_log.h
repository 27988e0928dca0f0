// The SDK's API log: diagnostic requests with a level and a printf format. Its writer has no effect.
#pragma once

namespace LYXSDK {

class ApiLog {
public:
    template <class... Args> void Write(int /*level*/, const char* /*format*/, Args&&...) { }
};

// The library's one log object.
ApiLog& ApiLogSystem();

} // namespace LYXSDK
