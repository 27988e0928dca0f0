// Console trace lines, wall-clock ticks and the layer's own folder.
#include <RODIDEZORI/simple_log.h>
#include <cinttypes>
#include <cstdio>
#include <lyx/log_sink.h>
#include <lyx/paths.h>
#include <mutex>
#include <sys/time.h>
#include <utility>

// Writes trace lines to standard output and supplies the clock and folder helpers. The SimpleLog
// overloads with numbers build one line in SimpleLogNumbers and pass it to the plain SimpleLog,
// which adds the microseconds since the previous line and hands it to _log. That step holds the
// mutex, as the buffer and last tick are shared. A g_nSimpleLogType of 0 silences all of them, but
// a refusal text is still kept for its thread.
int g_nSimpleLogType = 3;
char g_SimpleLogBuf[1024] = {};
std::uint64_t g_SimpleLogLastTick = 0;

namespace {
// The shared buffer and tick would interleave when two threads trace at once.
std::mutex g_simpleLogMutex;
} // namespace

void _log(const char* text)
{
    if (g_nSimpleLogType == 0 || text == nullptr) {
        return;
    }
    std::string record(text);
    record += '\n';
    lyx::standard_output().write(record);
}

namespace {
// Static TLS: the layer is loaded and unloaded with dlopen, and a dynamic block leaves the leak checker reading
// a thread's stale TLS vector at exit.
thread_local std::string t_openRefusal __attribute__((tls_model("initial-exec")));
} // namespace

void _log_refusal(const char* text)
{
    if (text == nullptr) {
        return;
    }
    // Stored before _log checks the trace type, so TakeOpenRefusal finds it with tracing off. A
    // later refusal on the same thread replaces it.
    t_openRefusal = text;
    _log(text);
}

std::string TakeOpenRefusal()
{
    // Taking also clears: a second call on this thread gives an empty string.
    return std::exchange(t_openRefusal, std::string());
}

void SimpleLog(const char* text)
{
    if (g_nSimpleLogType == 0 || text == nullptr) {
        return;
    }
    std::lock_guard lock(g_simpleLogMutex);
    const std::uint64_t now = _get_tick();
    // The first line shows 0. The signed cast gives a negative number when the wall clock was set
    // back.
    const long long elapsed = g_SimpleLogLastTick == 0 ? 0 : static_cast<long long>(now - g_SimpleLogLastTick);
    g_SimpleLogLastTick = now;
    // Text beyond the 1024-byte buffer is cut, not overrun.
    std::snprintf(g_SimpleLogBuf, sizeof g_SimpleLogBuf, "%s.[%lld].%s", "RODIDEZORI", elapsed, text);
    _log(g_SimpleLogBuf);
}

namespace {
void SimpleLogNumbers(const char* text, std::initializer_list<std::uint64_t> numbers)
{
    if (g_nSimpleLogType == 0 || text == nullptr) {
        return;
    }
    std::string line = text;
    for (auto n : numbers) {
        // Room for a space, the 20 digits of the largest 64-bit value and the terminator.
        char part[32];
        std::snprintf(part, sizeof part, " %" PRIu64, n);
        line += part;
    }
    SimpleLog(line.c_str());
}
} // namespace

void SimpleLog(const char* text, std::uint64_t a)
{
    SimpleLogNumbers(text, { a });
}
void SimpleLog(const char* text, std::uint64_t a, std::uint64_t b)
{
    SimpleLogNumbers(text, { a, b });
}
void SimpleLog(const char* text, std::uint64_t a, std::uint64_t b, std::uint64_t c)
{
    SimpleLogNumbers(text, { a, b, c });
}
void SimpleLog(const char* text, std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t d)
{
    SimpleLogNumbers(text, { a, b, c, d });
}
void SimpleLog(const char* text, std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t d, std::uint64_t e,
    std::uint64_t f, std::uint64_t g)
{
    SimpleLogNumbers(text, { a, b, c, d, e, f, g });
}

std::uint64_t _get_tick()
{
    timeval tv {};
    gettimeofday(&tv, nullptr);
    return static_cast<std::uint64_t>(tv.tv_sec) * 1000000u + static_cast<std::uint64_t>(tv.tv_usec);
}

std::uint64_t GetTickCount64()
{
    timeval tv {};
    gettimeofday(&tv, nullptr);
    // Milliseconds rounded down: 2 s and 1999 us give 2001.
    return static_cast<std::uint64_t>(tv.tv_sec) * 1000u + static_cast<std::uint64_t>(tv.tv_usec) / 1000u;
}

std::string GetModulePath()
{
    // The function's own address tells which loaded module this code lies in.
    auto dir = lyx::module_dir(reinterpret_cast<const void*>(&GetModulePath));
    if (dir.empty()) {
        dir = lyx::executable_dir();
    }
    std::string path = dir.string();
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    return path;
}
