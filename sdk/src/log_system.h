// LyxLogSystem: the API call log's settings filter, line parts and queue; its writeLog has no effect.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <list>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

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

    template <class... Values> void writeLog(int /*level*/, const char* /*format*/, Values&&...) { }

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
    // Starts the writer; nothing of the SDK calls it.
    void startWriter();

private:
    std::thread m_writer;
    std::condition_variable m_ready;
    std::mutex m_mutex;
    std::list<std::string> m_lines;
    std::map<std::string, std::string> m_settings;
    std::time_t m_modified = 0;
    bool m_stop = false;
};

} // namespace LYXSDK
