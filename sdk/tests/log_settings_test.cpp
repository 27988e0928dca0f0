// The API call log's settings filter and the rolling-log settings, read from ./LyxCamera/config.ini.
#include "log_roll.h"
#include "log_system.h"

#include <LYXSDK/LyxTypes.h>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <temp_dir.h>
#include <vector>

namespace {

// Runs a test inside its own working directory with a LyxCamera folder.
class LogSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The settings and log files are named relative to the working directory, so the test
        // moves into its own folder. The old directory has to be noted before the move for
        // TearDown to find its way back.
        m_previous = std::filesystem::current_path();
        // Made before the first write, as an ofstream creates a file but not its folder and would
        // fail without a word.
        std::filesystem::create_directories(dir.path() / "LyxCamera");
        std::filesystem::current_path(dir.path());
    }
    void TearDown() override { std::filesystem::current_path(m_previous); }
    void WriteConfig(const std::string& text)
    {
        // The unnamed stream closes at the end of this statement, so the text is in the file
        // before the time stamp is read and changed. A stream still open could write later and
        // undo the new stamp.
        std::ofstream(LYXSDK::LyxLogSystem::kConfigFile, std::ios::trunc) << text;
        // A new modification second, so the filter reads the file again.
        const auto stamp = std::filesystem::last_write_time(LYXSDK::LyxLogSystem::kConfigFile);
        // The bump grows with each call: two writes within second 100 are stamped 101 and 102 and
        // stay apart, where a fixed bump of one would stamp both 101.
        std::filesystem::last_write_time(LYXSDK::LyxLogSystem::kConfigFile, stamp + std::chrono::seconds(++m_bumps));
    }

    // The rolling log's settings as read from the settings file.
    struct Rolling {
        bool read;
        // Starts at the not-set value, so a file without a usable level line shows as unchanged.
        std::uint32_t level = LYXSDK::CLog4Roll::kNotSet;
        std::string path;
        std::uint32_t size = 0;
    };
    // Reads with a new CLog4Roll on each call, so no setting carries over from an earlier case. It
    // touches no member of the fixture, which lets another thread call it, but it finds the file
    // through the process's working directory.
    static Rolling ReadRolling()
    {
        // Gives just the first field; the others take their default initialisers, which are the
        // starting values handed to ReadCfg.
        Rolling r { false };
        LYXSDK::CLog4Roll roll;
        r.read = roll.ReadCfg(nullptr, LYXSDK::LyxLogSystem::kConfigFile, r.level, r.path, r.size);
        return r;
    }

    viewerlogic::testing::TempDir dir;
    LYXSDK::LyxLogSystem log;

private:
    std::filesystem::path m_previous;
    int m_bumps = 0;
};

// SetUp has made the folder, so the absent log file comes from the filter's refusal and not from a
// path that cannot be written.
TEST_F(LogSettings, WithoutASettingsFileNothingPassesAndWriteLogWritesNothing)
{
    for (int level = 0; level < 4; ++level) {
        EXPECT_FALSE(log.determineToWriteLog(level, "API: LyxCamera::Open"));
    }
    log.writeLog(3, "API: %s", "x");
    EXPECT_FALSE(std::filesystem::exists(LYXSDK::LyxLogSystem::kLogFile));
}

// The level is matched exactly and is no threshold: L_Warning lets 2 through, but neither 1 below
// it nor 3 above it.
TEST_F(LogSettings, TheLevelSettingLetsOneLevelOrAllThrough)
{
    WriteConfig("[global]\nInfoLevel = L_Warning\n");
    EXPECT_FALSE(log.determineToWriteLog(1, "request"));
    EXPECT_TRUE(log.determineToWriteLog(2, "request"));
    EXPECT_FALSE(log.determineToWriteLog(3, "request"));
    // Blanks inside the key and the value do not count, so this reads as InfoLevel = L_All. The
    // same log object has to notice the new file stamp to change its answers.
    WriteConfig("[global]\nInfo Level = L _All\n");
    for (int level = 0; level < 4; ++level) {
        EXPECT_TRUE(log.determineToWriteLog(level, "request")) << level;
    }
}

// A name set to off is looked for as plain text within the request, so switching off
// LyxCamera::Open also silences LyxCamera::OpenSomething.
TEST_F(LogSettings, OffSilencesEveryRequestThatHoldsTheName)
{
    // L_All takes the level out of play, so a refusal below can come from the names alone.
    WriteConfig("[global]\nInfoLevel=L_All\n[others]\nLyxCamera::Open = off\nLyxCamera::Close=on\n");
    EXPECT_FALSE(log.determineToWriteLog(1, "[S1] API: LyxCamera::Open, file: a, return: 0 ."));
    EXPECT_FALSE(log.determineToWriteLog(1, "[S1] API: LyxCamera::OpenSomething, return: 0 ."));
    EXPECT_TRUE(log.determineToWriteLog(1, "[S1] API: LyxCamera::Close, return: 0 ."));
}

// Keys are stored as section::key. The unclosed [broken has no equals sign and is dropped without
// ending the global section, while [key=1 counts as an ordinary key named [key. A ends as z, so
// the line with two equals signs leaves nothing behind.
TEST_F(LogSettings, SettingsGrammar)
{
    WriteConfig("; comment\n[global]\n[broken\n[key=1\nA = x = y\nA=z\n");
    const auto settings = log.readINIFile();
    EXPECT_EQ(settings, (std::map<std::string, std::string> { { "global::A", "z" }, { "global::[key", "1" } }));
}

TEST_F(LogSettings, RollingLogLevelsBecomePriorities)
{
    struct Case {
        const char* text;
        std::uint32_t priority;
    };
    // The priority is (level - 1) * 100: 3 gives 200 and 7 gives 600. The later 5 does not replace
    // the 3, but a 0 is passed over for the 7 after it. 12 gives 700 and not 1100, so high levels
    // are capped, and without a level line the result is 800.
    for (const Case& c : { Case { "level=3\nlevel=5\n", 200 }, Case { "level = 0\nlevel=7;\n", 600 },
             Case { "level=12\n", 700 }, Case { "max_size = 10,\n", 800 } }) {
        WriteConfig(c.text);
        std::uint32_t level = LYXSDK::CLog4Roll::kNotSet;
        std::string path;
        std::uint32_t size = 0;
        LYXSDK::CLog4Roll roll;
        ASSERT_TRUE(roll.ReadCfg(nullptr, LYXSDK::LyxLogSystem::kConfigFile, level, path, size));
        EXPECT_EQ(level, c.priority) << c.text;
    }
    // A blank and a comma after the number are accepted, the later abc does not disturb the 4096,
    // and the path keeps its two trailing blanks.
    WriteConfig("max_size = 4096 ,\nmax_size=abc\npath_name = logs/sdk.log  \n");
    std::uint32_t level = LYXSDK::CLog4Roll::kNotSet;
    std::string path;
    std::uint32_t size = 0;
    LYXSDK::CLog4Roll roll;
    ASSERT_TRUE(roll.ReadCfg(nullptr, LYXSDK::LyxLogSystem::kConfigFile, level, path, size));
    EXPECT_EQ(size, 4096u);
    EXPECT_EQ(path, "logs/sdk.log  ");
    // Settings that ReadCfg accepts are not enough for Open, which answers false for the very file
    // just read.
    EXPECT_FALSE(roll.Open(nullptr, LYXSDK::LyxLogSystem::kConfigFile));
    EXPECT_FALSE(roll.Open(nullptr, "missing.ini"));
    EXPECT_EQ(LYXSDK::GetDeviceSnString(nullptr), "[--------] ");
}

// Each setting's line as the settings grammar takes it, long lines among them (the matcher that read them
// recursed once a character and a line of 10,000 blanks overflowed the stack).
TEST_F(LogSettings, RollingLogSettingsOfEveryShapeAndLength)
{
    const std::string blanks(100'000, ' ');
    struct Case {
        std::string text;
        std::uint32_t priority;
        std::uint32_t size;
        std::string path;
    };
    // One semicolon may end a number, two spoil the line, and levels is not taken for level. A
    // carriage return before the line feed is dropped, though the blanks before it stay in a path.
    // Neither the path with a carriage return inside nor the one without a value keeps the later c
    // from being taken. A number followed by x is refused whatever its length.
    const Case cases[] = {
        { "\t level\t=\t3 ; \n", 200, 0, "" },
        { "level=3;;\n", LYXSDK::CLog4Roll::kNotSet, 0, "" },
        { "level=\nlevel=x\nlevels=3\n", LYXSDK::CLog4Roll::kNotSet, 0, "" },
        { "max_size=12\r\n", LYXSDK::CLog4Roll::kNotSet, 12, "" },
        { "path_name = a b  \r\n", LYXSDK::CLog4Roll::kNotSet, 0, "a b  " },
        { "path_name = a\rb\npath_name=\npath_name=c\n", LYXSDK::CLog4Roll::kNotSet, 0, "c" },
        { "level" + blanks + "=" + blanks + "3" + blanks + "\n", 200, 0, "" },
        { "max_size=" + std::string(100'000, '7') + "x\n", LYXSDK::CLog4Roll::kNotSet, 0, "" },
        { "path_name=" + std::string(100'000, 'p') + "\n", LYXSDK::CLog4Roll::kNotSet, 0, std::string(100'000, 'p') },
        { blanks + "\n" + "level=5\n", 400, 0, "" },
    };
    for (const Case& c : cases) {
        // Cut to 40 characters because the longest case runs to more than 300,000.
        SCOPED_TRACE(c.text.substr(0, 40));
        WriteConfig(c.text);
        const Rolling read = ReadRolling();
        ASSERT_TRUE(read.read);
        EXPECT_EQ(read.level, c.priority);
        EXPECT_EQ(read.size, c.size);
        EXPECT_EQ(read.path, c.path);
    }
}

// A settings file that is no file (a pipe, a folder) or is past its bound lets nothing through, and no logged
// call waits on it.
TEST_F(LogSettings, SettingsThatAreNoFileLetNothingThroughWithoutWaiting)
{
    const auto config = std::filesystem::path(LYXSDK::LyxLogSystem::kConfigFile);
    // 0 is a pipe, 1 a folder and 2 a regular file past the bound.
    for (const int kind : { 0, 1, 2 }) {
        SCOPED_TRACE(kind);
        // Clears what the previous round left: mkfifo fails on an existing path, a folder cannot
        // be made over a pipe, and a text file cannot be written over a folder.
        std::filesystem::remove_all(config);
        if (kind == 0) {
            ASSERT_EQ(::mkfifo(config.c_str(), 0600), 0);
        } else if (kind == 1) {
            std::filesystem::create_directory(config);
        } else {
            // The 25 bytes in front would let every level through if they were read, so a false
            // answer comes from the 1,048,576 semicolons behind them, that is, from the size.
            WriteConfig("[global]\nInfoLevel=L_All\n" + std::string(1 << 20, ';'));
        }
        // A new object for each kind, so no answer rests on settings remembered from the last one.
        LYXSDK::LyxLogSystem fresh;
        // Asked on another thread, because opening a pipe for reading can block until a writer
        // comes, and the test thread must stay free to give up.
        auto asked = std::async(std::launch::async,
            [&] { return std::make_pair(fresh.determineToWriteLog(1, "request"), ReadRolling().read); });
        // FAIL returns from the test, and the destructor of a future from std::async waits for its
        // task. The pipe therefore needs a writer first, or the test would hang instead of
        // failing.
        if (asked.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            std::ofstream writer(config); // lets a blocked open go
            std::ofstream again(config);
            FAIL() << "the settings are waited on";
        }
        EXPECT_EQ(asked.get(), std::make_pair(false, false));
    }
    std::filesystem::remove_all(config);
}

// Flush the log before calling this, or queued lines may be absent. A missing file gives an empty
// list, since the first getline fails.
std::vector<std::string> LogLines()
{
    std::ifstream in(LYXSDK::LyxLogSystem::kLogFile);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Two of the three requests are written: the second is silenced by its name, while the third is
// kept although no value is given for its %d. Level 3 shows as Error and level 1 as Debug.
TEST_F(LogSettings, RequestsThatPassAreWrittenWithTimeLevelAndThread)
{
    WriteConfig("[global]\nInfoLevel = L_All\n[others]\nLyxCamera::Open = off\n");
    log.writeLog(3, "[%s] API: LyxCamera::StartGrab, [in]grabStrategy: %d, return: %d .", std::string("S1"), 1,
        std::int64_t { 100100016 });
    log.writeLog(1, "[%s] API: LyxCamera::Open, file: %s, return: %d .", "S1", "", 0);
    log.writeLog(1, "API: LyxSDKInit, return %d .");
    log.flush();
    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("[Error] Thread ID: "), std::string::npos) << lines[0];
    EXPECT_NE(
        lines[0].find(" [S1] API: LyxCamera::StartGrab, [in]grabStrategy: 1, return: 100100016 ."), std::string::npos)
        << lines[0];
    // A dash after four characters stands for a leading year, which checks the time stamp without
    // knowing the time.
    EXPECT_EQ(lines[0][4], '-');
    EXPECT_NE(lines[1].find("[Debug] "), std::string::npos);
}

// These calls log through the library's global m_logSystem and not the fixture's log. Its relative
// paths lead to this test's folder because SetUp moved there.
TEST_F(LogSettings, HandleOperationsHandTheirCallsToTheLibrarysLog)
{
    WriteConfig("[global]\nInfoLevel = L_Error\n");
    LYXSDK::LyxCamera empty;
    EXPECT_EQ(empty.Open(nullptr), 100100001);
    EXPECT_EQ(empty.SetGrabTimeout(300), 100100001);
    EXPECT_TRUE(empty.IsOpen() == false);
    LYXSDK::LyxNode node;
    EXPECT_EQ(node.SetInt(5), 100100001);
    LYXSDK::LyxCameraAttribute attribute;
    EXPECT_FALSE(attribute.IsNetSegmentConsistent());
    LYXSDK::m_logSystem.flush();
    const std::vector<std::string> lines = LogLines();
    // The lines stand in call order: three from the camera, then the node, then the attribute.
    // IsOpen leaves one too, although it answers a plain false and no code.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_NE(lines[3].find("API: LyxNode::SetInt, nodename: , [in]val: 5, return: 100100001 ."), std::string::npos);
    EXPECT_NE(lines[4].find("API: LyxCameraAttribute::IsNetSegmentConsistent, return: false ."), std::string::npos);
    EXPECT_NE(lines[0].find("[NULL] API: LyxCamera::Open, file: , return: 100100001 ."), std::string::npos);
    EXPECT_NE(lines[1].find("[NULL] API: LyxCamera::SetGrabTimeout, [in]timeout: 300, return: 100100001 ."),
        std::string::npos);
    EXPECT_NE(lines[2].find("[NULL] API: LyxCamera::IsOpen, return: false ."), std::string::npos);
}

// The sizes come from the objects the caller passes in, so they are logged even though the camera
// is empty and nothing was grabbed. A null object counts as 0.
TEST_F(LogSettings, GrabRequestsLogTheSizesOfWhatTheyHold)
{
    WriteConfig("[global]\nInfoLevel = L_Error\n");
    // 60 bytes cover 12 by 5 pixels at a step of 12; the 6 by 2 grey image needs just the first 12
    // of them.
    const std::vector<std::uint8_t> pixels(12 * 5, 0);
    LYXSDK::LyxImage image(pixels.data(), 12, 5, 12, 1, LYXSDK::LyxImageType_8U);
    LYXSDK::LyxImage gray(pixels.data(), 6, 2, 6, 1, LYXSDK::LyxImageType_8U);
    const std::int32_t values[3] = { 1, 2, 3 };
    LYXSDK::Lyx3DIntArray profile(values, 3);
    LYXSDK::LyxRangeImage range;
    range.SetSize(7, 4, LYXSDK::LyxImageType_16U);
    LYXSDK::Lyx3DCamera none;
    EXPECT_EQ(none.GrabData(&image, &profile, &gray), 100100001);
    EXPECT_EQ(none.GrabContour(nullptr, &gray), 100100001);
    EXPECT_EQ(none.GrabBatchData(&range, nullptr), 100100001);
    LYXSDK::m_logSystem.flush();
    const std::vector<std::string> lines = LogLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("[NULL] API: Lyx3DCamera::GrabData, [out]imgW: 12, imgH: 5, [out]profile len: 3, "
                            "[out]grayW: 6, grayH: 2, return: 100100001 ."),
        std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find("API: Lyx3DCamera::GrabContour, [out]profile len: 0, [out]grayW: 6, grayH: 2, return"),
        std::string::npos)
        << lines[1];
    EXPECT_NE(lines[2].find("API: Lyx3DCamera::GrabBatchData, [out]profilesW: 7, profilesH: 4, [out]intensitysW: 0, "
                            "intensitysH: 0, return"),
        std::string::npos)
        << lines[2];
}

TEST_F(LogSettings, TheWriterEndsWhenDestroyedWhileWaiting)
{
    auto writer = std::make_unique<LYXSDK::LyxLogSystem>();
    writer->startWriter();
    // Goes to the queue as it stands: the line is written without a level or time, and no settings
    // file is needed to let it pass.
    writer->putReadyItem("one line");
    // Destruction has to wake the waiting thread, write what is still queued and end. A writer
    // that missed the stop would hang the test here, and no flush comes before the file is read.
    writer.reset();
    std::ifstream in(LYXSDK::LyxLogSystem::kLogFile);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "one line");
}

} // namespace
