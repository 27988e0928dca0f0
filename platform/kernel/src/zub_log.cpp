// Leveled log lines: a leading "[n]" with n from 1 to 7 is the line's level.
#include "lyx/zub.h"

#include <atomic>
#include <cstdio>

namespace {

// Formats log lines and hands them to a replaceable sink, dropping those whose level number is
// above the threshold. Threshold and sink are atomics, so either can change while other threads
// print.
std::atomic<uint32_t> g_level { 5 };

void to_stderr(const char* line)
{
    std::fputs(line, stderr);
}

std::atomic<zub_log_sink> g_sink { to_stderr };

} // namespace

int zub_set_print_level(uint32_t level)
{
    if (level < 1 || level > 7) {
        return -1;
    }
    g_level = level;
    return 0;
}

uint32_t zub_get_print_level()
{
    return g_level;
}

void zub_set_log_sink(zub_log_sink sink)
{
    g_sink = sink != nullptr ? sink : to_stderr;
}

uint32_t zub_line_level(const char* format)
{
    // A line without a marker gets 0 and passes every threshold; "[6]" gives 6, which the initial
    // threshold of 5 drops.
    return format != nullptr && format[0] == '[' && format[1] >= '1' && format[1] <= '7'
        ? static_cast<uint32_t>(format[1] - '0')
        : 0;
}

int zub_vprint_within(uint32_t level, const char* format, va_list args)
{
    if (format == nullptr || zub_line_level(format) > level) {
        return -1;
    }
    char line[512];
    // Text beyond 511 characters is cut; the marker stays in the line.
    std::vsnprintf(line, sizeof line, format, args);
    g_sink.load()(line);
    return 0;
}

int zub_print(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int printed = zub_vprint_within(g_level.load(), format, args);
    va_end(args);
    return printed;
}
