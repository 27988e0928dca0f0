// Microsecond tick, the core's console log line, the receive thread's trace hook and the load banner.
#pragma once

#include <cstdint>

namespace gev {

// Wall clock in microseconds since the epoch.
uint64_t getTick();
// printf-style line to standard output, cut at 1024 characters; formats carry their own line end.
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// One trace line: source file, function, line number and text.
using TraceSink = void (*)(const char* file, const char* function, int line, const char* text);
// Where the receive thread's start and finish lines go; none while no sink is set. The IP libraries set
// their INI-configured logger here when they are loaded.
void SetReceiveTrace(TraceSink sink);
void ReceiveTrace(const char* file, const char* function, int line, const char* text);
inline bool isLittleEndian()
{
    return true;
}

// Writes the load and unload lines; a deliverable that carries the core defines one static instance.
class Global_Test {
public:
    Global_Test();
    ~Global_Test();
    Global_Test(const Global_Test&) = delete;
    Global_Test& operator=(const Global_Test&) = delete;
};

} // namespace gev
