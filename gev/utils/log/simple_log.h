// SIMPLE_LOG: the IP libraries' own INI-configured line logger (standard output and rolling files in _log/).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <lyx/log_sink.h>
#include <mutex>
#include <string>

namespace SIMPLE_LOG {

enum LogLevel { kTrace = 0, kDebug = 1, kInfo = 2, kWarning = 3, kError = 4, kFatal = 5 };

constexpr unsigned kOutFile = 0x1;
constexpr unsigned kOutConsole = 0x2;

class Env {
public:
    // Configured from <module dir><module name>.ini; an empty directory means the defaults only.
    Env(std::string module_dir, std::string module_name);
    ~Env();
    Env(const Env&) = delete;
    Env& operator=(const Env&) = delete;

    // The process-wide logger of the library that holds this code.
    static Env& instance();

    bool IsOpen(int level) const;
    void Log(int level, const std::string& line);
    // Applies one INI line; false when it matched no key or its value was refused.
    bool ParseLine(const std::string& line);
    std::string GetLogFilePathName() const;
    // Creates the next log file under the name GetLogFilePathName gives, or under its first free counter: never one
    // that exists (another process's file, or a link someone placed). Empty when none could be made.
    std::string CreateLogFile() const;

    // Atomic: a thread whose file cannot be opened switches file output off while others are logging.
    std::atomic<unsigned> output { kOutFile };
    int lowest_level = kError;
    bool time_on = true;
    bool source_file_on = false;
    bool function_on = false;
    bool line_number_on = false;
    bool level_tag_on = true;
    std::string file_dir;
    std::string file_prefix;
    uint64_t file_capacity = 64ull << 20;
    size_t max_len_string = 256;
    size_t max_len_hex_string = 256;
    int file_level = kError;
    int console_level = kError;
    bool file_level_explicit = false;
    bool console_level_explicit = false;

private:
    void ReadConfig(const std::string& module_dir, const std::string& module_name);

    std::mutex mutex_;
    // Each file is named when it is opened, and holds up to the capacity set at that time.
    lyx::CappedFileSink file_ { [this] { return CreateLogFile(); }, [this] { return file_capacity; } };
};

// True when a line of `level` would be written somewhere; test it before building the line.
bool IsSimpleLogOpen(int level);

// One line under construction: prefixes at construction, pieces appended, written at destruction.
class LOG_LINE {
public:
    LOG_LINE(int level, const char* file, const char* function, int line, Env& env = Env::instance());
    ~LOG_LINE();
    LOG_LINE(const LOG_LINE&) = delete;
    LOG_LINE& operator=(const LOG_LINE&) = delete;

    LOG_LINE& log(const char* text);
    LOG_LINE& log(const std::string& text) { return log(text.c_str()); }
    LOG_LINE& operator<<(unsigned long long value);
    LOG_LINE& logHex(const void* data, size_t count);
    const std::string& text() const { return text_; }

private:
    Env& env_;
    int level_;
    std::string text_;
};

} // namespace SIMPLE_LOG

#define SIMPLE_LOG_LINE(level)                                                                                         \
    if (SIMPLE_LOG::IsSimpleLogOpen(level))                                                                            \
    SIMPLE_LOG::LOG_LINE(level, __FILE__, __func__, __LINE__)
