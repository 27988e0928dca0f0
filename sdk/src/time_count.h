// TimeCount: a named scope timer kept for its call sites; it measures nothing.
#pragma once

#include <string>

namespace LYXSDK {

class TimeCount {
public:
    TimeCount() = default;
    TimeCount(const std::string&, double) { }
    void startStatistical() { }
    double stopStatistical() { return 0.0; }
};

} // namespace LYXSDK
