// The INI-configured logger: keys and their limits, line pieces, and when files are written.
#include "simple_log.h"
#include "stream_channel.h"

#include <filesystem>
#include <fstream>
#include <gev/address.h>
#include <gev/gvcp.h>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Exercises the logger from its INI text to the bytes in its files. Each test gets an empty folder
// that plays the library's own: write_ini puts the settings there, an Env built on that folder
// reads them, and LOG_LINE objects write through the Env. Results are read from the Env's fields,
// from a line's text() or from the files under _log. The last test instead borrows the
// process-wide Env through LibraryLogger and lets a stream channel with a fake device do the
// logging.
class SimpleLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name keep test programs that run side by side out of each other's
        // folders.
        dir = fs::temp_directory_path()
            / ("gevlog_" + std::to_string(::getpid()) + "_"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string module_dir() const { return dir.string() + "/"; }
    // The temporary stream closes at the end of the statement, so the text is complete before an
    // Env reads it. Opening truncates, so a second call replaces the first INI.
    void write_ini(const std::string& text) const { std::ofstream(dir / "libgevip.ini") << text; }
    std::vector<fs::path> log_files() const
    {
        std::vector<fs::path> files;
        // directory_iterator throws on a missing folder, and several tests expect that there is
        // none.
        if (fs::exists(dir / "_log")) {
            for (const auto& e : fs::directory_iterator(dir / "_log")) {
                files.push_back(e.path());
            }
        }
        return files;
    }

    fs::path dir;
};

TEST_F(SimpleLog, LevelKeysGiveTheSameResultInEitherOrder)
{
    // log_level sets the file level and log_level2 the console level; lowest_level is the smaller
    // of the two, here min(3, 1) = 1.
    for (const char* ini : { "log_level2 = 1\nlog_level = 3\n", "log_level = 3\nlog_level2=1\n" }) {
        write_ini(ini);
        SIMPLE_LOG::Env env(module_dir(), "libgevip");
        EXPECT_EQ(env.file_level, 3) << ini;
        EXPECT_EQ(env.console_level, 1) << ini;
        EXPECT_EQ(env.lowest_level, 1) << ini;
    }
}

TEST_F(SimpleLog, ValuesOutsideTheirRangeAreIgnored)
{
    // A refused value leaves the default in place. The capacity counts in MiB: 0 and 4096 are both
    // refused, so 64 << 20 bytes remain, while 2048 is accepted below.
    write_ini("[section]\nmax_len_string = 20\nfile_capacity = 0\nfile_capacity=4096\nlog_level = 6\n"
              "max_len_hex_string = 99999999999999999999999\n; comment\nunknown = 3\n");
    SIMPLE_LOG::Env env(module_dir(), "libgevip");
    EXPECT_EQ(env.max_len_string, 256u);
    EXPECT_EQ(env.file_capacity, 64ull << 20);
    EXPECT_EQ(env.file_level, 4);
    EXPECT_EQ(env.max_len_hex_string, 256u);

    write_ini("max_len_string = 32\nfile_capacity = 2048\nmax_len_hex_string = 0\nlog = 2\nlog_time=0\n");
    SIMPLE_LOG::Env accepted(module_dir(), "libgevip");
    EXPECT_EQ(accepted.max_len_string, 32u);
    EXPECT_EQ(accepted.file_capacity, 2048ull << 20);
    EXPECT_EQ(accepted.max_len_hex_string, 0u);
    EXPECT_EQ(accepted.output, SIMPLE_LOG::kOutConsole);
    EXPECT_FALSE(accepted.time_on);
}

TEST_F(SimpleLog, FolderAndPrefixKeepInnerBlanks)
{
    write_ini("  file_dir  =  /var/tmp/two words  \nfile_prefix = my log\n");
    SIMPLE_LOG::Env env(module_dir(), "libgevip");
    // Blanks around the value go, the one inside stays, and a closing slash is added. The
    // backslash case below already ends in a separator and gets none.
    EXPECT_EQ(env.file_dir, "/var/tmp/two words/");
    EXPECT_EQ(env.file_prefix, "my log");

    write_ini("file_dir = C:\\logs\\\n");
    SIMPLE_LOG::Env backslash(module_dir(), "libgevip");
    EXPECT_EQ(backslash.file_dir, "C:\\logs\\");
}

TEST_F(SimpleLog, LinePiecesAreCutAndHexDumped)
{
    SIMPLE_LOG::Env env("", "");
    env.time_on = false;
    env.output = 0; // build only
    {
        SIMPLE_LOG::LOG_LINE line(SIMPLE_LOG::kWarning, "file.cpp", "fn", 7, env);
        line.log(std::string(300, 'x'));
        EXPECT_EQ(line.text(), "[W] " + std::string(256, 'x') + "...");
    }
    {
        // The null text adds nothing, so the blank logged before it is all that separates FF from
        // 42.
        SIMPLE_LOG::LOG_LINE line(9, "file.cpp", "fn", 7, env); // above fatal: no tag
        const uint8_t bytes[] = { 1, 171, 255 };
        line.logHex(bytes, 3).log(" ").log(nullptr) << 42ull;
        EXPECT_EQ(line.text(), "01 AB FF 42");
    }
    // The limit counts bytes, not characters: of three bytes two are printed, then the dots.
    env.max_len_hex_string = 2;
    env.source_file_on = env.function_on = env.line_number_on = true;
    {
        SIMPLE_LOG::LOG_LINE line(SIMPLE_LOG::kTrace, "file.cpp", "fn", 7, env);
        const uint8_t bytes[] = { 1, 171, 255 };
        line.logHex(bytes, 3);
        EXPECT_EQ(line.text(), "[file.cpp] [fn] [7] [T] 01 AB...");
    }
}

TEST_F(SimpleLog, NoIniMeansDefaultsAndNoFile)
{
    SIMPLE_LOG::Env env(module_dir(), "libgevip");
    EXPECT_EQ(env.file_dir, "");
    // The default file level is above kTrace, so this line has no output to go to and no folder
    // appears.
    EXPECT_FALSE(env.IsOpen(SIMPLE_LOG::kTrace));
    {
        SIMPLE_LOG::LOG_LINE(SIMPLE_LOG::kTrace, "f", "AcqusitionThread", 1, env).log("AcqusitionThread start!");
    }
    EXPECT_FALSE(fs::exists(dir / "_log"));
    EXPECT_TRUE(log_files().empty());
}

TEST_F(SimpleLog, TraceLinesGoToANamedFileThatRollsBySize)
{
    write_ini("log_level = 0\nlog_time = 0\nfile_capacity = 1\n");
    SIMPLE_LOG::Env env(module_dir(), "libgevip");
    ASSERT_TRUE(fs::is_directory(dir / "_log"));
    EXPECT_TRUE(env.IsOpen(SIMPLE_LOG::kTrace));
    {
        // Both pieces belong to one temporary that ends with the statement, hence a single tag and
        // a single newline in the file.
        SIMPLE_LOG::LOG_LINE(SIMPLE_LOG::kTrace, "f", "g", 1, env).log("AcqusitionThread").log(" start!");
    }
    auto files = log_files();
    ASSERT_EQ(files.size(), 1u);
    const std::string name = files[0].filename().string();
    EXPECT_EQ(name.rfind("libgevip_", 0), 0u) << name;
    // The time stamp differs from run to run, so just its length is compared.
    EXPECT_EQ(name.size(), std::string("libgevip_2026_12_15_06_00_00_000.txt").size()) << name;
    std::stringstream content;
    content << std::ifstream(files[0]).rdbuf();
    EXPECT_EQ(content.str(), "[T] AcqusitionThread start!\n");

    // A file that reached the capacity is closed; the next line starts another one.
    {
        SIMPLE_LOG::LOG_LINE(SIMPLE_LOG::kTrace, "f", "g", 1, env).log(std::string(200, 'y'));
    }
    // With the default limit of 256 the next text would be cut and the file would stay far below
    // its capacity of 1 MiB.
    env.max_len_string = 1u << 21;
    {
        SIMPLE_LOG::LOG_LINE(SIMPLE_LOG::kError, "f", "g", 1, env).log(std::string(1u << 20, 'z'));
    }
    {
        SIMPLE_LOG::LOG_LINE(SIMPLE_LOG::kError, "f", "g", 1, env).log("next");
    }
    EXPECT_EQ(log_files().size(), 2u);
}

TEST_F(SimpleLog, AnUnwritableFolderSwitchesFileOutputOff)
{
    write_ini("log_level = 0\nfile_dir = /nonexistent/gevlog\n");
    SIMPLE_LOG::Env env(module_dir(), "libgevip");
    {
        SIMPLE_LOG::LOG_LINE(SIMPLE_LOG::kError, "f", "g", 1, env).log("lost");
    }
    // The mask picks out the file bit, so the check says nothing about console output.
    EXPECT_EQ(env.output & SIMPLE_LOG::kOutFile, 0u);
}

// A device that answers every register: what was never written reads 0 (no source port, so no firewall
// traversal), the stream channel's packet size 1500.
class Registers : public gev::IControlChannel {
public:
    int ReadRegister(unsigned address, unsigned& value) override
    {
        // operator[] adds a missing address with the value 0. Scps reads 1500 even after something
        // else was written to it.
        value = address == gev::reg::Scps ? 1500u : values[address];
        return 0;
    }
    int WriteRegister(unsigned address, unsigned value) override
    {
        values[address] = value;
        return 0;
    }
    int ReadRegisterBatch(unsigned*, unsigned*, int*, unsigned) override { return 0; }
    int WriteRegisterBatch(unsigned* addresses, unsigned* v, int*, unsigned count) override
    {
        for (unsigned i = 0; i < count; ++i) {
            values[addresses[i]] = v[i];
        }
        return int(count);
    }
    int ReadMemory(unsigned, unsigned char*, unsigned) override { return 0; }
    int WriteMemory(unsigned, unsigned char*, unsigned) override { return 0; }
    int PacketResend(unsigned long long, unsigned, unsigned, bool) override { return 0; }
    std::map<unsigned, unsigned> values;
};

// The library's own logger, as its INI file would set it, for one test; the defaults come back after.
class LibraryLogger {
public:
    explicit LibraryLogger(const std::string& folder)
        : env(SIMPLE_LOG::Env::instance())
        , saved { env.output, env.file_level, env.console_level, env.lowest_level, env.time_on, env.source_file_on,
            env.function_on, env.line_number_on, env.file_dir, env.file_prefix }
    {
        env.output = SIMPLE_LOG::kOutFile;
        env.file_level = env.console_level = env.lowest_level = SIMPLE_LOG::kTrace;
        env.time_on = false;
        env.source_file_on = env.function_on = env.line_number_on = true;
        env.file_dir = folder;
        env.file_prefix = "libgevip";
    }
    // Also runs when a failed ASSERT leaves the test early, so later tests do not inherit these
    // settings.
    ~LibraryLogger()
    {
        env.output = saved.output;
        env.file_level = saved.file_level;
        env.console_level = saved.console_level;
        env.lowest_level = saved.lowest_level;
        env.time_on = saved.time_on;
        env.source_file_on = saved.source_file_on;
        env.function_on = saved.function_on;
        env.line_number_on = saved.line_number_on;
        env.file_dir = saved.file_dir;
        env.file_prefix = saved.file_prefix;
    }

private:
    SIMPLE_LOG::Env& env;
    // Initialised from env, so it must stay declared after it, and its fields must keep the order
    // of the constructor's list.
    struct {
        unsigned output;
        int file_level, console_level, lowest_level;
        bool time_on, source_file_on, function_on, line_number_on;
        std::string file_dir, file_prefix;
    } saved;
};

TEST_F(SimpleLog, ReceiveThreadTracesItsStartAndFinishAtLevelZero)
{
    // LibraryLogger sets the fields of an existing Env, so the test makes the folder itself.
    fs::create_directories(dir / "_log");
    const gev::AddressWord loopback = gev::stoi4("127.0.0.1");
    {
        // Declared before the channel and therefore destroyed after it: the receive thread's last
        // line is still written with these settings.
        LibraryLogger logger(module_dir() + "_log/");
        Registers device;
        gev::CStreamChannel channel(device, loopback, loopback, 1 << 16);
        ASSERT_EQ(channel.Open(0), 0);
        ASSERT_EQ(channel.Start(), 0);
        EXPECT_TRUE(channel.Close());
    }
    const auto files = log_files();
    ASSERT_EQ(files.size(), 1u);
    std::stringstream content;
    content << std::ifstream(files[0]).rdbuf();
    std::vector<std::string> lines;
    for (std::string line; std::getline(content, line);) {
        lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 2u) << content.str();
    const std::pair<const std::string*, const char*> expected[]
        = { { &lines[0], " start!" }, { &lines[1], " finish!" } };
    for (auto [line, end] : expected) {
        // The prefix stops at the bracket before the line number, so edits to stream_channel.cpp
        // do not break the test.
        EXPECT_EQ(line->rfind("[stream_channel.cpp] [AcqusitionThread] [", 0), 0u) << *line;
        EXPECT_NE(line->find("] [T] AcqusitionThread" + std::string(end)), std::string::npos) << *line;
        // Proves that the line ends with the text: for " start!" the last match must begin 7
        // characters before the end.
        EXPECT_EQ(line->size() - line->rfind(end), std::string(end).size()) << *line;
    }
}

} // namespace
