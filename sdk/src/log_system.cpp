// LyxLogSystem: settings file grammar, the level and "off" filter, the line parts and the writer queue.
#include "log_system.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <iomanip>
#include <lyx/bounded_read.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace LYXSDK {
namespace {

// A settings file is a few lines; a larger one is read as none.
constexpr std::uint64_t kMostConfigBytes = 1u << 20;

// X(level, settings name, line tag)
#define LYX_LOG_LEVELS(X)                                                                                              \
    X(0, "L_All", "")                                                                                                  \
    X(1, "L_Debug", "Debug")                                                                                           \
    X(2, "L_Warning", "Warning")                                                                                       \
    X(3, "L_Error", "Error")

// One row of the table below: the word that selects the level in the settings file, and the tag
// that marks it in a log line.
struct LevelNames {
    int level;
    const char* setting;
    const char* tag;
};

constexpr LevelNames kLevels[] = {
#define LYX_LOG_LEVEL_ROW(level, setting, tag) { level, setting, tag },
    LYX_LOG_LEVELS(LYX_LOG_LEVEL_ROW)
#undef LYX_LOG_LEVEL_ROW
};

// Returns null for a level outside the table, so callers must test the result before using it.
const LevelNames* LevelOf(int level)
{
    const auto it
        = std::find_if(std::begin(kLevels), std::end(kLevels), [&](const auto& row) { return row.level == level; });
    return it != std::end(kLevels) ? it : nullptr;
}

} // namespace

LyxLogSystem::~LyxLogSystem()
{
    if (m_writer.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Set under the mutex so that the writer cannot test its wait condition, miss the
            // change and then sleep through the notification. Lines still queued are written
            // before the join returns.
            m_stop = true;
        }
        m_ready.notify_all();
        m_writer.join();
    }
}

bool LyxLogSystem::configFileExists() const
{
    // By its entry, not an open: opening a pipe under the name would wait for a writer in every logged call.
    struct stat status { };
    return ::stat(kConfigFile, &status) == 0 && S_ISREG(status.st_mode) && ::access(kConfigFile, R_OK) == 0;
}

// Answering true also records the new time, so the next call answers false until the file changes
// again. A caller that gets true must therefore reread the settings at once. Any difference
// counts, including an older time after a file is restored.
bool LyxLogSystem::isIniFileModified()
{
    struct stat status { };
    if (::stat(kConfigFile, &status) != 0 || status.st_mtime == m_modified) {
        return false;
    }
    m_modified = status.st_mtime;
    return true;
}

// Drops blanks inside the text too, not just at its ends: "Info Level = L_All" becomes
// "InfoLevel=L_All".
std::string LyxLogSystem::removeSpaces(const std::string& text)
{
    std::string out;
    std::copy_if(text.begin(), text.end(), std::back_inserter(out),
        [](char c) { return !std::isspace(static_cast<unsigned char>(c)); });
    return out;
}

// Keys join section and name: "InfoLevel = L_Error" under "[global]" is stored as
// "global::InfoLevel" with the value "L_Error". A repeated key keeps its last value. If the file
// cannot be read the map is empty, and the filter then lets nothing through.
std::map<std::string, std::string> LyxLogSystem::readINIFile() const
{
    std::map<std::string, std::string> settings;
    std::string text;
    if (lyx::readWholeFile(kConfigFile, kMostConfigBytes, text) != lyx::ReadResult::Ok) {
        return settings;
    }
    std::istringstream in(text);
    std::string section;
    std::string raw;
    while (std::getline(in, raw)) {
        const std::string line = removeSpaces(raw);
        if (line.empty() || line.front() == ';') {
            continue;
        }
        if (line.front() == '[' && line.back() == ']') {
            // A lone "[" fails the test above because it does not end in "]", so the line has at
            // least two characters and the length cannot wrap.
            section = line.substr(1, line.size() - 2);
            continue;
        }
        const auto equals = line.find('=');
        if (equals != std::string::npos) {
            settings[section + "::" + line.substr(0, equals)] = line.substr(equals + 1);
        }
    }
    return settings;
}

// Reads and replaces m_settings and m_modified without locking; submit holds m_filterMutex around
// the call.
bool LyxLogSystem::determineToWriteLog(int level, const std::string& request)
{
    if (!configFileExists()) {
        return false;
    }
    const LevelNames* names = LevelOf(level);
    const std::string name = names != nullptr ? names->setting : "";
    if (isIniFileModified()) {
        m_settings = readINIFile();
    }
    const auto it = m_settings.find("global::InfoLevel");
    // Not a threshold: one level, or all of them.
    if (it == m_settings.end() || (it->second != "L_All" && it->second != name)) {
        return false;
    }
    for (const auto& [key, value] : m_settings) {
        std::string piece = key;
        if (const auto at = piece.find("others::"); at != std::string::npos) {
            // 8 is the length of "others::". An entry "Foo = off" under "[others]" thus silences
            // each request whose text contains "Foo", longer names included.
            piece.erase(at, 8);
        }
        if (request.find(piece) != std::string::npos && value == "off") {
            return false;
        }
    }
    return true;
}

void LyxLogSystem::putReadyItem(const std::string& line)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back(line);
        // Counts lines queued and also the one the writer has taken but not yet written. The
        // queue's size alone would let flush return while that line was still in hand.
        ++m_unwritten;
    }
    m_ready.notify_one();
}

std::string LyxLogSystem::getReadyItem()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The condition is tested before sleeping, so a line queued before the writer started is not
    // missed. After a stop, remaining lines are still handed out first.
    m_ready.wait(lock, [&] { return !m_lines.empty() || m_stop; });
    if (m_lines.empty()) {
        return {};
    }
    std::string line = std::move(m_lines.front());
    m_lines.pop_front();
    return line;
}

void LyxLogSystem::writeFileThread()
{
    for (;;) {
        std::string line = getReadyItem();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Both conditions are needed: after a stop the writer goes on until the queue is
            // drained. Lines from submit are never empty, since they begin with the time.
            if (m_stop && line.empty()) {
                return;
            }
        }
        std::ostringstream text;
        text << line;
        writeLogToFile(kLogFile, text);
        std::lock_guard<std::mutex> lock(m_mutex);
        // Lowered only after the write attempt, so a flush that sees 0 knows that no line is
        // pending.
        --m_unwritten;
        m_written.notify_all();
    }
}

LyxLogSystem m_logSystem;

void LyxLogSystem::flush()
{
    {
        // m_writer is set under this mutex, so it is read under it too. The lock is released
        // before the wait below, so other threads can go on logging meanwhile.
        std::lock_guard<std::mutex> started(m_filterMutex);
        if (!m_writer.joinable()) {
            return;
        }
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    m_written.wait(lock, [&] { return m_unwritten == 0; });
}

void LyxLogSystem::submit(int level, const std::string& request)
{
    // The filter's settings and the writer's start are shared by every calling thread.
    std::lock_guard<std::mutex> lock(m_filterMutex);
    if (!determineToWriteLog(level, request)) {
        return;
    }
    std::ostringstream line;
    addCurrentTimeString(line);
    addLevelString(level, line);
    addThreadIdString(line);
    line << request;
    // Queued while m_filterMutex is still held, so lines from several threads enter the queue in
    // the order in which they were stamped.
    putReadyItem(line.str());
    startWriter();
}

void LyxLogSystem::startWriter()
{
    // The thread runs until the destructor stops it, so it stays joinable once started and no
    // second one is made. The caller holds m_filterMutex.
    if (!m_writer.joinable()) {
        m_writer = std::thread([this] { writeFileThread(); });
    }
}

void LyxLogSystem::writeLogToFile(const std::string&, const std::ostringstream& text)
{
    // Opened and closed for each line, so the text has left the stream's buffer before the writer
    // counts it as done. If the file cannot be opened the line is dropped, but it is still
    // counted, so flush does not hang.
    std::ofstream out(kLogFile, std::ios::app);
    if (out) {
        out << text.str() << '\n';
    }
}

void LyxLogSystem::addCurrentTimeString(std::ostringstream& out)
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local {};
    localtime_r(&seconds, &local);
    // The width and fill pad the milliseconds to three digits, so 7 is written as ".007" and not
    // ".7".
    out << std::put_time(&local, "%Y-%m-%d %H:%M:%S") << '.' << std::setw(3) << std::setfill('0') << millis << "  ";
}

void LyxLogSystem::addLevelString(int level, std::ostringstream& out)
{
    const LevelNames* names = LevelOf(level);
    out << '[' << (names != nullptr ? names->tag : "") << "] ";
}

void LyxLogSystem::addThreadIdString(std::ostringstream& out)
{
    // Runs inside submit, so the id is that of the thread that made the logged call, not of the
    // writer.
    out << "Thread ID: " << std::this_thread::get_id() << ' ';
}

} // namespace LYXSDK
