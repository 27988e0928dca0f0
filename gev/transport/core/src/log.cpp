// The core's console log line, its microsecond tick and the load banner.
#include "gev/log.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <lyx/log_sink.h>

namespace gev {

uint64_t getTick()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<microseconds>(system_clock::now().time_since_epoch()).count());
}

void Log(const char* format, ...)
{
    if (format == nullptr) {
        return;
    }
    char line[1025];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
#ifndef LYX_FUZZING
    lyx::standard_output().write(line);
#endif
}

Global_Test::Global_Test()
{
    std::puts("gevproducer.cti loaded");
}
Global_Test::~Global_Test()
{
    std::puts("gevproducer.cti unloaded");
}

} // namespace gev
