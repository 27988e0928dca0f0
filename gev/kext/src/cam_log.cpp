// Log lines about one camera context: its client's own level and a bounded number of lines a second.
#include "engine.h"

#include <cstdarg>

namespace gevfilter {

namespace {
thread_local _cam_* t_working_for = nullptr;
}

CamLogScope::CamLogScope(_cam_* c)
    : previous(t_working_for)
{
    t_working_for = c;
}

CamLogScope::~CamLogScope()
{
    t_working_for = previous;
}

namespace {

int cam_vlog(_cam_* c, bool limited, const char* format, va_list args)
{
    if (c == nullptr) {
        c = t_working_for;
    }
    if (c == nullptr) {
        return zub_vprint_within(zub_get_print_level(), format, args);
    }
    const uint32_t own = c->log_level.load(std::memory_order_relaxed);
    const uint32_t level = own != 0 ? own : zub_get_print_level();
    if (zub_line_level(format) > level) {
        return -1;
    }
    if (limited) {
        // Counted in whole seconds of the engine's clock: the first line of a new second reports what the last left
        // out.
        const uint64_t second = zub_get_tick() / 1000;
        uint64_t window = c->log_window.load();
        if (window != second && c->log_window.compare_exchange_strong(window, second)) {
            c->log_lines = 0;
            cam_log_flush(c);
        }
        if (++c->log_lines > kLogLinesPerSecond) {
            ++c->log_dropped;
            return -1;
        }
    }
    return zub_vprint_within(level, format, args);
}

} // namespace

int cam_log(_cam_* c, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int printed = cam_vlog(c, true, format, args);
    va_end(args);
    return printed;
}

int cam_note(_cam_* c, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // A member's (pooled) context counts them in its cap: a member that starts and stops in a loop writes no more.
    const _cam_* of = c != nullptr ? c : t_working_for;
    const int printed = cam_vlog(c, of != nullptr && of->pooled, format, args);
    va_end(args);
    return printed;
}

void cam_log_flush(_cam_* c)
{
    if (const uint64_t dropped = c->log_dropped.exchange(0); dropped != 0) {
        zub_print("[3]gevfilter : <%d> %llu log lines left out (more than %u a second).\n", c->id,
            static_cast<unsigned long long>(dropped), kLogLinesPerSecond);
    }
}

} // namespace gevfilter
