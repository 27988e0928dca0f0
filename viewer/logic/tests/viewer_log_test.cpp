// The viewer log: record text, levels, forwarding of marked lines, rolling.
#include "listener_mocks.h"
#include "module_globals.h"
#include "temp_dir.h"
#include "utilities.h"
#include "viewer_log.h"

#include <gtest/gtest.h>
#include <lyx/regex.h>

namespace viewerlogic {
namespace {

using namespace viewerlogic::testing;
using ::testing::StrictMock;

// Writes records through the Utilities functions and checks both places they go to: the log file
// in a fresh folder and the registered listener. The fixture registers a strict mock, so a
// forwarded record that a test did not announce fails it. A last argument of 1 forwards the
// record, 0 keeps it to the file. Each test calls StartViewerLog itself, because one of them needs
// a record from before that call.
class ViewerLog : public ::testing::Test {
protected:
    ViewerLog() { m_event.RegisterLoggerUpdateListener(&m_listener); }
    ~ViewerLog() override
    {
        // The listener is a member, so it has to be unregistered before it is destroyed. The log
        // is stopped here too, before m_dir removes the folder it writes to.
        m_event.UnRegisterLoggerUpdateListener(&m_listener);
        StopViewerLog();
    }
    std::string LogText() const { return m_dir.Read("Log/ZUBViewerLog.txt"); }

    TempDir m_dir;
    StrictMock<MockLogger> m_listener;
};

TEST_F(ViewerLog, BeforeSetUpOnlyTheListenersHearOfIt)
{
    // Expectations have to be set before the call that meets them.
    EXPECT_CALL(m_listener, OnUpdate("cam(1)", "Warning", Text("early")));
    Utilities::LogWarning("cam(1)", "early", 1);
    StartViewerLog(m_dir.path().string());
    // A record from before the start is not kept and written later.
    EXPECT_EQ(LogText().find("early"), std::string::npos);
}

TEST_F(ViewerLog, EveryWriterWritesItsRecordAndForwardsItsLevelWord)
{
    StartViewerLog(m_dir.path().string());
    using Writer = void (*)(const std::string&, const std::string&, int);
    // The listener gets the word in the second column, while the file carries the severity in the
    // third, such as Deadly and FATAL.
    const std::vector<std::tuple<Writer, std::string, std::string>> writers
        = { { &Utilities::LogDebug, "Debug", "DEBUG" }, { &Utilities::LogInfo, "Info", "INFO" },
              { &Utilities::LogWarning, "Warning", "WARN" }, { &Utilities::LogError, "Error", "ERROR" },
              { &Utilities::LogDeadly, "Deadly", "FATAL" } };
    for (const auto& [writer, word, severity] : writers) {
        const std::string message = "message of " + word;
        EXPECT_CALL(m_listener, OnUpdate("src", word, Text(message)));
        writer("src", message, 1);
        writer("quiet", message, 0); // the file only
        const std::string text = LogText();
        const auto line = text.find("source = src, message = " + message);
        ASSERT_NE(line, std::string::npos) << word;
        EXPECT_NE(text.find("source = quiet, message = " + message), std::string::npos) << word;
        // Finds the end of the previous line, so only this record's prefix is searched for its
        // severity. For the first record rfind returns npos, and npos + 1 wraps to 0, the start of
        // the text.
        const auto start = text.rfind('\n', line);
        EXPECT_NE(text.substr(start + 1, line - start).find(severity), std::string::npos) << word;
    }
}

TEST_F(ViewerLog, RecordLineCarriesTimeSeverityThreadAndWritingFunctionWithItsLine)
{
    StartViewerLog(m_dir.path().string());
    Utilities::LogInfo("cam(1)", "opened", 0);
    const std::string text = LogText();
    // regex_match compares the whole text, so the file must hold this one record and nothing else.
    // The level is padded to five characters, hence two blanks after INFO.
    const std::regex record(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} INFO  \[\d+\] \[Utilities::LogInfo@[1-9]\d*\] )"
                            R"(source = cam\(1\), message = opened\n)");
    EXPECT_TRUE(std::regex_match(text, record)) << text;
}

TEST_F(ViewerLog, EmptyTextsAreWrittenAsTheyAre)
{
    StartViewerLog(m_dir.path().string());
    Utilities::LogError("", "", 0);
    EXPECT_NE(LogText().find("source = , message = \n"), std::string::npos);
}

TEST_F(ViewerLog, TheFileRollsAtItsSizeAndKeepsTwentyFiles)
{
    // 1000 records of more than 100 characters make over 100000 bytes, enough for at least 48
    // files of 2048 bytes, so old files must have been dropped.
    StartViewerLog(m_dir.path().string(), 2048, kViewerLogFiles);
    const std::string filler(100, 'x');
    for (int i = 0; i < 1000; ++i) {
        Utilities::LogDebug("roll", filler + std::to_string(i), 0);
    }
    EXPECT_TRUE(m_dir.Exists("Log/ZUBViewerLog.txt"));
    // The current file and the numbers 1 to 19 make twenty.
    for (int n = 1; n < 20; ++n) {
        const std::string name = "Log/ZUBViewerLog." + std::to_string(n) + ".txt";
        ASSERT_TRUE(m_dir.Exists(name)) << name;
        EXPECT_LE(std::filesystem::file_size(m_dir.path() / name), 2048u) << name;
    }
    EXPECT_FALSE(m_dir.Exists("Log/ZUBViewerLog.20.txt"));
    // The newest record is in the file without a number.
    EXPECT_NE(LogText().find(filler + "999"), std::string::npos);
}

} // namespace
} // namespace viewerlogic
