// The logger's configuration keys, line building and size-rolled log files.
#include "simple_log.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gev/log.h>
#include <iostream>
#include <lyx/paths.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace SIMPLE_LOG {

namespace {

// Reads logger settings from an INI file beside the module, builds lines piece by piece and writes
// them to the console, a file or both. Env::instance holds the shared settings, and
// configured_at_load forces them to be read early. A LOG_LINE gathers prefixes and text in its own
// string, and its destructor hands the finished line to Env::Log, which tests each output's level
// separately. The file sink calls back into CreateLogFile for names. lowest_level is the smaller
// of the two levels and must be recomputed whenever either changes, since IsOpen looks only at it.
constexpr const char* kLevelTags[] = { "[T] ", "[D] ", "[I] ", "[W] ", "[E] ", "[F] " };

std::string trim(const std::string& s)
{
    // The cast matters: isspace is undefined for negative values, which a plain char above 127 may
    // have. It also strips the '\r' of files with Windows line ends.
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    size_t b = 0, e = s.size();
    while (b < e && blank(s[b])) {
        ++b;
    }
    while (e > b && blank(s[e - 1])) {
        --e;
    }
    return s.substr(b, e - b);
}

// A decimal value that fits 64 bits, or false.
bool decimal(const std::string& text, uint64_t& value)
{
    // Nineteen digits reach at most 9999999999999999999, below 2^64, so the sum below cannot
    // overflow. Longer texts are refused even when they only have leading zeros.
    if (text.empty() || text.size() > 19) {
        return false;
    }
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return true;
}

struct LocalTime {
    std::tm tm {};
    int millisecond = 0;
};

LocalTime local_now()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    LocalTime t;
    localtime_r(&seconds, &t.tm);
    // Taken from the same instant as the seconds, so the two always belong together: 1700000000123
    // ms gives 123.
    t.millisecond = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    return t;
}

using NumberKey = std::function<void(Env&, uint64_t)>;

// Both bounds are inclusive. ParseLine checks them before calling apply, so apply may cast or
// shift without checks of its own.
struct NumberRule {
    const char* key;
    uint64_t min, max;
    NumberKey apply;
};

// The largest signed 64-bit value, 9223372036854775807; decimal can return more, and ParseLine
// then refuses it.
constexpr uint64_t kAny = ~uint64_t { 0 } >> 1;

// The value of "log" is a bit mask of kOutFile and kOutConsole, so 3 turns on both. file_capacity
// is given in MiB: 2048 << 20 is 2147483648 bytes.
const NumberRule kNumberRules[] = {
    { "log", 0, 0xFFFFFFFFu, [](Env& e, uint64_t v) { e.output = static_cast<unsigned>(v); } },
    { "log_level", 0, 5,
        [](Env& e, uint64_t v) {
            // The explicit flags make the order of the INI lines irrelevant: log_level2=1 followed
            // by log_level=3 leaves the console at 1 and sets the file to 3.
            if (!e.file_level_explicit) {
                e.file_level = static_cast<int>(v);
            }
            if (!e.console_level_explicit) {
                e.console_level = static_cast<int>(v);
            }
        } },
    { "log_level1", 0, 5,
        [](Env& e, uint64_t v) {
            e.file_level = static_cast<int>(v);
            e.file_level_explicit = true;
        } },
    { "log_level2", 0, 5,
        [](Env& e, uint64_t v) {
            e.console_level = static_cast<int>(v);
            e.console_level_explicit = true;
        } },
    { "log_level_info", 0, kAny, [](Env& e, uint64_t v) { e.level_tag_on = v != 0; } },
    { "log_time", 0, kAny, [](Env& e, uint64_t v) { e.time_on = v != 0; } },
    { "log_source_file_name", 0, kAny, [](Env& e, uint64_t v) { e.source_file_on = v != 0; } },
    { "log_function_name", 0, kAny, [](Env& e, uint64_t v) { e.function_on = v != 0; } },
    { "log_line_number", 0, kAny, [](Env& e, uint64_t v) { e.line_number_on = v != 0; } },
    { "max_len_string", 32, 1073741824, [](Env& e, uint64_t v) { e.max_len_string = v; } },
    { "max_len_hex_string", 0, 1073741824, [](Env& e, uint64_t v) { e.max_len_hex_string = v; } },
    { "file_capacity", 1, 2048, [](Env& e, uint64_t v) { e.file_capacity = v << 20; } },
};

std::string default_module_path()
{
    // Its address lies inside the module holding this code, which is how the module's path is
    // found.
    static const int anchor = 0;
    return lyx::module_path(&anchor).string();
}

} // namespace

Env::Env(std::string module_dir, std::string module_name)
{
    if (!module_dir.empty()) {
        ReadConfig(module_dir, module_name);
    }
    lowest_level = std::min(file_level, console_level);
}

Env::~Env() = default;

Env& Env::instance()
{
    // Built when the library is loaded, before callers can log.
    static Env env = [] {
        const std::string path = default_module_path();
        const size_t slash = path.rfind('/');
        if (slash == std::string::npos) {
            return Env("", "");
        }
        std::string name = path.substr(slash + 1);
        if (const size_t dot = name.rfind('.'); dot != std::string::npos) {
            name.erase(dot);
        }
        // For /opt/gev/libgev.so this passes "/opt/gev/" and "libgev", so the settings come from
        // /opt/gev/libgev.ini. The directory keeps its slash because ReadConfig simply joins the
        // strings. Env cannot be copied, so it is built in place.
        return Env(path.substr(0, slash + 1), name);
    }();
    return env;
}

void Env::ReadConfig(const std::string& module_dir, const std::string& module_name)
{
    std::ifstream ini(module_dir + module_name + ".ini");
    // Without an INI file the defaults stay, including an empty file_dir and file_prefix.
    if (!ini) {
        return;
    }
    // Set before parsing, so that file_dir and file_prefix keys in the file can replace them.
    file_dir = module_dir + "_log/";
    file_prefix = module_name;
    const std::string default_dir = file_dir;
    std::string line;
    while (std::getline(ini, line)) {
        ParseLine(line);
    }
    lowest_level = std::min(file_level, console_level);
    // Only the default folder is created here; one named in the INI file has to exist already. A
    // failing mkdir is ignored, as the folder is often there from an earlier run.
    if ((output & kOutFile) && file_dir == default_dir) {
        ::mkdir(file_dir.c_str(), 0755);
    }
}

bool Env::ParseLine(const std::string& line)
{
    // Split at the first '=', so a value may itself contain one: "file_dir=/a=b" gives "/a=b".
    // Section headers have no '=' and are passed over.
    const size_t eq = line.find('=');
    if (eq == std::string::npos) {
        return false;
    }
    const std::string key = trim(line.substr(0, eq));
    const std::string value = trim(line.substr(eq + 1));
    if (key == "file_dir" || key == "file_prefix") {
        if (value.empty()) {
            return false;
        }
        if (key == "file_prefix") {
            file_prefix = value;
        } else {
            file_dir = value;
            if (value.back() != '/' && value.back() != '\\') {
                file_dir += '/';
            }
        }
        return true;
    }
    for (const auto& rule : kNumberRules) {
        if (key != rule.key) {
            continue;
        }
        uint64_t v = 0;
        // A refused value leaves the earlier setting untouched: file_capacity=0 lies below the
        // minimum of 1 and changes nothing.
        if (!decimal(value, v) || v < rule.min || v > rule.max) {
            return false;
        }
        rule.apply(*this, v);
        lowest_level = std::min(file_level, console_level);
        return true;
    }
    return false;
}

bool Env::IsOpen(int level) const
{
    // A quick test without a lock; Log still compares the level with that of each output.
    return lowest_level <= level && (output & (kOutFile | kOutConsole)) != 0;
}

namespace {

constexpr int kNamesPerMillisecond = 1000;

std::string stamped_name(const std::string& dir, const std::string& prefix)
{
    const LocalTime t = local_now();
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "_%04d_%02d_%02d_%02d_%02d_%02d_%03d.txt", t.tm.tm_year + 1900, t.tm.tm_mon + 1,
        t.tm.tm_mday, t.tm.tm_hour, t.tm.tm_min, t.tm.tm_sec, t.millisecond);
    // The name ends in ".txt", and counted_name relies on that when it cuts off the last four
    // characters.
    return dir + prefix + stamp;
}

// The n-th name of files started within one millisecond; the first has no counter.
std::string counted_name(const std::string& base, int n)
{
    // With n = 2, "gev_042.txt" becomes "gev_042_2.txt".
    return n == 0 ? base : base.substr(0, base.size() - 4) + "_" + std::to_string(n) + ".txt";
}

} // namespace

std::string Env::GetLogFilePathName() const
{
    const std::string base = stamped_name(file_dir, file_prefix);
    // Two files started within one millisecond get a counter, so the second never empties the first.
    std::string name = base;
    std::error_code error;
    // This only looks and reserves nothing, so another process may take the name afterwards;
    // CreateLogFile is the one that claims it. An error from exists counts as free and ends the
    // search.
    for (int n = 1; std::filesystem::exists(name, error) && n < kNamesPerMillisecond; ++n) {
        name = counted_name(base, n);
    }
    return name;
}

std::string Env::CreateLogFile() const
{
    const std::string base = stamped_name(file_dir, file_prefix);
    // Made exclusively: other processes of the library log into the same folder, and a name that is taken (by them,
    // or by a link placed there) is never opened and emptied.
    for (int n = 0; n < kNamesPerMillisecond; ++n) {
        const std::string name = counted_name(base, n);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        // Other errors, such as a missing folder or no permission, would hit the next names too,
        // so the search stops at once.
        if (errno != EEXIST) {
            return {};
        }
    }
    // All 1000 names of this millisecond were taken.
    return {};
}

void Env::Log(int level, const std::string& line)
{
    if ((output & kOutConsole) && level >= console_level) {
        lyx::standard_output(lyx::Flush::each_record).write(line);
    }
    if ((output & kOutFile) && level >= file_level) {
        // The file bit is tested again under the lock, because another thread may have cleared it
        // while this one waited. Clearing it leaves the console bit as it was.
        std::lock_guard guard(mutex_);
        // A line that cannot be written (no file, a full disk) ends file output.
        if ((output & kOutFile) && !file_.write(line)) {
            output &= ~kOutFile;
        }
    }
}

bool IsSimpleLogOpen(int level)
{
    return Env::instance().IsOpen(level);
}

namespace {

void trace_receive_thread(const char* file, const char* function, int line, const char* text)
{
    if (IsSimpleLogOpen(kTrace)) {
        LOG_LINE(kTrace, file, function, line).log(text);
    }
}

// The library's logger is configured when the library is loaded, not at its first line, and takes the
// stream channel's receive-thread trace from then on.
[[maybe_unused]] const bool configured_at_load = (Env::instance(), gev::SetReceiveTrace(&trace_receive_thread), true);

} // namespace

// Prefixes appear in a fixed order: time, source file, function, line number, level tag. The level
// is not tested here, so callers check IsSimpleLogOpen first, as SIMPLE_LOG_LINE does.
LOG_LINE::LOG_LINE(int level, const char* file, const char* function, int line, Env& env)
    : env_(env)
    , level_(level)
{
    if (env_.time_on) {
        const LocalTime t = local_now();
        char stamp[64];
        std::snprintf(stamp, sizeof stamp, "[%04d-%02d-%02d %02d:%02d:%02d.%03d] ", t.tm.tm_year + 1900,
            t.tm.tm_mon + 1, t.tm.tm_mday, t.tm.tm_hour, t.tm.tm_min, t.tm.tm_sec, t.millisecond);
        log(stamp);
    }
    if (env_.source_file_on) {
        log("[").log(file).log("] ");
    }
    if (env_.function_on) {
        log("[").log(function).log("] ");
    }
    if (env_.line_number_on) {
        log("[").log(std::to_string(line)).log("] ");
    }
    // The range test guards the index into kLevelTags; a level outside 0 to 5 gets no tag.
    if (env_.level_tag_on && level >= 0 && level <= kFatal) {
        log(kLevelTags[level]);
    }
}

// The line goes out as one string with its newline, so pieces from different threads cannot mix
// while it is being built. With SIMPLE_LOG_LINE the object is a temporary, and this runs at the
// end of the statement.
LOG_LINE::~LOG_LINE()
{
    text_ += '\n';
    env_.Log(level_, text_);
}

LOG_LINE& LOG_LINE::log(const char* text)
{
    if (text == nullptr || *text == '\0') {
        return *this;
    }
    const size_t length = std::strlen(text);
    // The limit holds for each piece, not for the whole line: at 256, a text of 300 characters
    // adds 256 and "...", 259 in all.
    if (length > env_.max_len_string) {
        text_.append(text, env_.max_len_string).append("...");
    } else {
        text_.append(text, length);
    }
    return *this;
}

LOG_LINE& LOG_LINE::operator<<(unsigned long long value)
{
    text_ += std::to_string(value);
    return *this;
}

LOG_LINE& LOG_LINE::logHex(const void* data, size_t count)
{
    if (data == nullptr || count == 0 || env_.max_len_hex_string == 0) {
        return *this;
    }
    const auto* bytes = static_cast<const unsigned char*>(data);
    const size_t shown = std::min(count, env_.max_len_hex_string);
    // Holds the longest piece exactly: a space, two hex digits and the closing zero.
    char pair[4];
    for (size_t i = 0; i < shown; ++i) {
        std::snprintf(pair, sizeof pair, i == 0 ? "%02X" : " %02X", bytes[i]);
        text_ += pair;
    }
    // The dots mark left-out bytes: 0A FF 00 with a limit of 2 gives "0A FF...".
    if (count > shown) {
        text_ += "...";
    }
    return *this;
}

} // namespace SIMPLE_LOG
