// The core's console log line, its microsecond tick, the receive trace hook and the load banner.
#include "gev/log.h"

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>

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
    // One locked stdio write, as the console sink makes it, with no object behind it that static destruction
    // could end: devices that other libraries close from their own static destructors still log here.
    std::fputs(line, stdout);
#endif
}

namespace {
std::atomic<TraceSink> receive_trace { nullptr };
} // namespace

void SetReceiveTrace(TraceSink sink)
{
    receive_trace.store(sink);
}

void ReceiveTrace(const char* file, const char* function, int line, const char* text)
{
    if (const TraceSink sink = receive_trace.load()) {
        sink(file, function, line, text);
    }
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
