// The viewer log: five writers over one rolling file, and forwarding of marked lines.
#include "viewer_log.h"

#include "lyx/rolling_log.h"
#include "module_globals.h"
#include "utilities.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <spdlog/pattern_formatter.h>

namespace viewerlogic {

namespace {

// Writes viewer records to a rolling file and passes those with a non-zero display on to the
// logger listeners. The Utilities writers are generated from one table and end in Write, which
// copies the current logger pointer under the mutex and logs after releasing it. StartViewerLog
// publishes a logger once it is fully set up, and StopViewerLog clears it. A writer that already
// holds a copy keeps its logger alive across either change.
std::mutex g_logMutex;
std::shared_ptr<spdlog::logger> g_log;

std::shared_ptr<spdlog::logger> CurrentLog()
{
    std::lock_guard lock(g_logMutex);
    return g_log;
}

void ReplaceLog(std::shared_ptr<spdlog::logger> log)
{
    std::lock_guard lock(g_logMutex);
    g_log = std::move(log);
}

// The severity words of the viewer's earlier log files, so old and new records read alike.
class SeverityFlag final : public spdlog::custom_flag_formatter {
public:
    void format(const spdlog::details::log_msg& msg, const std::tm&, spdlog::memory_buf_t& dest) override
    {
        const std::string_view word = Word(msg.level);
        dest.append(word.data(), word.data() + word.size());
    }
    std::unique_ptr<custom_flag_formatter> clone() const override { return std::make_unique<SeverityFlag>(); }

private:
    // The words are padded to five characters so that the columns behind them line up. Levels
    // without a case of their own, such as trace, read as "NONE ".
    static std::string_view Word(spdlog::level::level_enum level)
    {
        switch (level) {
        case spdlog::level::debug:
            return "DEBUG";
        case spdlog::level::info:
            return "INFO ";
        case spdlog::level::warn:
            return "WARN ";
        case spdlog::level::err:
            return "ERROR";
        case spdlog::level::critical:
            return "FATAL";
        default:
            return "NONE ";
        }
    }
};

void Write(spdlog::level::level_enum level, const spdlog::source_loc& writer, const char* word,
    const std::string& source, const std::string& message, int display)
{
    // Source and message go in as arguments, so braces in their text are not taken for format
    // fields.
    if (const std::shared_ptr<spdlog::logger> log = CurrentLog()) {
        log->log(writer, level, "source = {}, message = {}", source, message);
    }
    // Listeners are told whether or not a log is started, and outside the mutex, so a listener may
    // itself write a record without blocking on it.
    if (display != 0) {
        m_event.NotifyLoggerUpdateListener(source, word, message);
    }
}

} // namespace

void StartViewerLog(const std::string& dir, std::size_t fileBytes, std::size_t files)
{
    lyx::RollingLogOptions options;
    options.file = std::filesystem::path(dir) / "Log" / "ZUBViewerLog.txt";
    options.max_bytes = fileBytes;
    // The option counts only the rolled files: 20 in all means 19 beside the current one. The test
    // for 0 keeps the unsigned subtraction from wrapping.
    options.max_files = files > 0 ? files - 1 : 0;
    options.level = spdlog::level::debug;
    std::shared_ptr<spdlog::logger> log = lyx::make_rolling_log("ZUBViewerLog", options);
    auto formatter = std::make_unique<spdlog::pattern_formatter>();
    // The flag has to be added before set_pattern, which compiles the pattern and looks up custom
    // flags while doing so.
    formatter->add_flag<SeverityFlag>('*').set_pattern("%Y-%m-%d %H:%M:%S.%e %* [%t] [%!@%#] %v");
    log->set_formatter(std::move(formatter));
    // Every record reaches the file at once, so the last lines before a crash are kept.
    log->flush_on(spdlog::level::trace);
    ReplaceLog(std::move(log));
}

void StopViewerLog()
{
    ReplaceLog(nullptr);
}

// (writer, severity, level word passed to the listeners)
#define VIEWERLOGIC_LOG_WRITERS(X)                                                                                     \
    X(LogDebug, spdlog::level::debug, "Debug")                                                                         \
    X(LogInfo, spdlog::level::info, "Info")                                                                            \
    X(LogWarning, spdlog::level::warn, "Warning")                                                                      \
    X(LogError, spdlog::level::err, "Error")                                                                           \
    X(LogDeadly, spdlog::level::critical, "Deadly")

// __LINE__ is that of the table's expansion, so the writers share one line number and only the
// name, such as Utilities::LogInfo, tells them apart in a record.
#define VIEWERLOGIC_DEFINE_WRITER(Name, Level, Word)                                                                   \
    void Utilities::Name(const std::string& source, const std::string& message, int display)                           \
    {                                                                                                                  \
        Write(Level, { __FILE__, __LINE__, "Utilities::" #Name }, Word, source, message, display);                     \
    }
VIEWERLOGIC_LOG_WRITERS(VIEWERLOGIC_DEFINE_WRITER)
#undef VIEWERLOGIC_DEFINE_WRITER

} // namespace viewerlogic
