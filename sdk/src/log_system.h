// LyxLogSystem: the API call log: settings filter, line parts, queue and the writer of ./LyxCamera/sdkLog.log.
#pragma once

#include "camsdk_export.h"

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <list>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <type_traits>

namespace LYXSDK {

class LyxLogSystem {
public:
    enum InfoLevel : std::int32_t { L_All = 0, L_Debug = 1, L_Warning = 2, L_Error = 3 };

    // Relative to the working directory.
    static constexpr const char* kConfigFile = "./LyxCamera/config.ini";
    static constexpr const char* kLogFile = "./LyxCamera/sdkLog.log";

    LyxLogSystem() = default;
    virtual ~LyxLogSystem();
    LyxLogSystem(const LyxLogSystem&) = delete;
    LyxLogSystem& operator=(const LyxLogSystem&) = delete;

    // Formats the request, asks the filter and queues the line for the writer thread, which starts with the
    // first line that passes. Without a settings file nothing passes.
    template <class... Values> void writeLog(int level, const char* format, const Values&... values)
    {
        if (format == nullptr) {
            return;
        }
        if constexpr (sizeof...(Values) == 0) {
            submit(level, format);
        } else {
            char text[2048];
            std::snprintf(text, sizeof text, format, LogValue(values)...);
            submit(level, text);
        }
    }

    bool configFileExists() const;
    bool isIniFileModified();
    std::map<std::string, std::string> readINIFile() const;
    static std::string removeSpaces(const std::string& text);
    bool determineToWriteLog(int level, const std::string& request);

    void putReadyItem(const std::string& line);
    std::string getReadyItem();
    void writeFileThread();
    void writeLogToFile(const std::string& path, const std::ostringstream& text);
    static void addCurrentTimeString(std::ostringstream& out);
    static void addLevelString(int level, std::ostringstream& out);
    static void addThreadIdString(std::ostringstream& out);
    // Starts the writer once.
    void startWriter();
    // Waits until every queued line is in the file (or the writer was never started).
    void flush();

private:
    // Every format of the SDK prints numbers with %d and texts with %s.
    template <class T> static auto LogValue(const T& value)
    {
        if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
            return static_cast<int>(value);
        } else if constexpr (std::is_floating_point_v<T>) {
            return static_cast<double>(value);
        } else if constexpr (std::is_same_v<T, std::string>) {
            return value.c_str();
        } else {
            return static_cast<const char*>(value);
        }
    }
    void submit(int level, const std::string& request);

    std::mutex m_filterMutex;
    std::thread m_writer;
    std::condition_variable m_ready;
    std::mutex m_mutex;
    std::list<std::string> m_lines;
    std::condition_variable m_written;
    std::size_t m_unwritten = 0;
    std::map<std::string, std::string> m_settings;
    std::time_t m_modified = 0;
    bool m_stop = false;
};

// The library's API call log; exported, as customer programs of the library may name it.
extern CAMSDK_EXPORT LyxLogSystem m_logSystem;

} // namespace LYXSDK
