// The logger's files with several threads and several processes writing at once and rolling over meanwhile.
#include "full_disk.h"
#include "simple_log.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kLines = 300;

class LogWriters : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path()
            / ("gevlogw_" + std::to_string(::getpid()) + "_"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "_log");
    }
    void TearDown() override { fs::remove_all(dir); }

    // A file logger into the test's folder that rolls over after every few lines.
    void configure(SIMPLE_LOG::Env& env) const
    {
        env.output = SIMPLE_LOG::kOutFile;
        env.file_level = env.console_level = env.lowest_level = SIMPLE_LOG::kTrace;
        env.time_on = false;
        env.file_dir = (dir / "_log").string() + "/";
        env.file_prefix = "libgevip";
        env.file_capacity = 200;
    }
    static std::string line_of(int writer, int n)
    {
        return "writer " + std::to_string(writer) + " line " + std::to_string(n) + " " + std::string(40, 'a' + n % 26);
    }
    // Every line of every file, counted; a line that is not one a writer wrote counts under its own text.
    std::map<std::string, int> lines_found() const
    {
        std::map<std::string, int> found;
        for (const auto& e : fs::directory_iterator(dir / "_log")) {
            std::ifstream in(e.path());
            for (std::string line; std::getline(in, line);) {
                ++found[line];
            }
        }
        return found;
    }
    void expect_every_line_once(int writers) const
    {
        auto found = lines_found();
        int missing = 0;
        for (int w = 0; w < writers; ++w) {
            for (int n = 0; n < kLines; ++n) {
                const auto it = found.find("[I] " + line_of(w, n));
                if (it == found.end()) {
                    ++missing;
                    continue;
                }
                EXPECT_EQ(it->second, 1) << it->first;
                found.erase(it);
            }
        }
        EXPECT_EQ(missing, 0);
        for (const auto& [line, count] : found) {
            ADD_FAILURE() << "not a line of any writer (" << count << "x): " << line;
        }
    }

    fs::path dir;
};

TEST_F(LogWriters, ThreadsRollingOverLoseAndMixNoLine)
{
    constexpr int kThreads = 8;
    SIMPLE_LOG::Env env("", "");
    configure(env);
    std::atomic<bool> go { false };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            while (!go) {
                std::this_thread::yield();
            }
            for (int n = 0; n < kLines; ++n) {
                SIMPLE_LOG::LOG_LINE(SIMPLE_LOG::kInfo, "f", "g", 1, env).log(line_of(t, n));
            }
        });
    }
    go = true;
    for (auto& t : threads) {
        t.join();
    }
    expect_every_line_once(kThreads);
}

// Processes that load the library at the same time share its log folder; files they start within one millisecond
// must not be the same file.
TEST_F(LogWriters, ProcessesStartingFilesAtOnceLoseNoLine)
{
    constexpr int kProcesses = 6;
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    std::vector<pid_t> children;
    for (int w = 0; w < kProcesses; ++w) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(gate[1]);
            char c;
            (void)!::read(gate[0], &c, 1); // all start when the gate closes
            SIMPLE_LOG::Env env("", "");
            configure(env);
            for (int n = 0; n < kLines; ++n) {
                SIMPLE_LOG::LOG_LINE(SIMPLE_LOG::kInfo, "f", "g", 1, env).log(line_of(w, n));
            }
            std::_Exit(0);
        }
        ASSERT_GT(pid, 0);
        children.push_back(pid);
    }
    ::close(gate[0]);
    ::close(gate[1]);
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    expect_every_line_once(kProcesses);
}

// A folder that goes while threads log: file output ends once, for all of them, and nothing else happens.
TEST_F(LogWriters, AFolderGoneWhileThreadsLogEndsFileOutput)
{
    constexpr int kThreads = 4;
    SIMPLE_LOG::Env env("", "");
    configure(env);
    std::atomic<int> written { 0 };
    std::atomic<bool> stop { false };
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int n = 0; !stop; ++n) {
                SIMPLE_LOG::LOG_LINE(SIMPLE_LOG::kInfo, "f", "g", 1, env).log(line_of(t, n % kLines));
                ++written;
            }
        });
    }
    while (written < kLines) {
        std::this_thread::yield();
    }
    fs::rename(dir / "_log", dir / "gone"); // at once, whatever the threads are making in it
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while ((env.output & SIMPLE_LOG::kOutFile) != 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::yield();
    }
    const int at_end = written;
    while (written < at_end + kLines && std::chrono::steady_clock::now() < until) {
        std::this_thread::yield();
    }
    stop = true;
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(env.output & SIMPLE_LOG::kOutFile, 0u);
    EXPECT_GE(written, at_end + kLines); // the callers went on
    EXPECT_FALSE(fs::exists(dir / "_log"));
}

// Links placed under the names the next files would take (by another user, in a folder they may write) are never
// followed: the lines go to a file of the logger's own and the link's target is not made.
TEST_F(LogWriters, ALinkUnderTheNextNameIsNotFollowed)
{
    const fs::path target = dir / "made_through_a_link";
    const auto now = std::chrono::system_clock::now();
    for (int ms = 0; ms < 3000; ++ms) {
        const auto at = now + std::chrono::milliseconds(ms);
        const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
        std::tm tm {};
        localtime_r(&seconds, &tm);
        const auto milli = std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count() % 1000;
        char name[96];
        std::snprintf(name, sizeof name, "libgevip_%04d_%02d_%02d_%02d_%02d_%02d_%03d.txt", tm.tm_year + 1900,
            tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(milli));
        std::error_code error;
        fs::create_symlink(target, dir / "_log" / name, error);
    }
    SIMPLE_LOG::Env env("", "");
    configure(env);
    SIMPLE_LOG::LOG_LINE(SIMPLE_LOG::kInfo, "f", "g", 1, env).log("mine");
    EXPECT_FALSE(fs::exists(target));
    int regular = 0;
    for (const auto& e : fs::directory_iterator(dir / "_log")) {
        if (e.is_regular_file() && !e.is_symlink()) {
            ++regular;
            std::ifstream in(e.path());
            std::string line;
            std::getline(in, line);
            EXPECT_EQ(line, "[I] mine");
        }
    }
    EXPECT_EQ(regular, 1);
}

} // namespace

// A disk that fills up while the logger writes: the lines that went in are whole, the first that does not fit ends
// file output (it would otherwise start a new file for every line), and no trail of empty files is left.
TEST(LogFullDisk, TheFirstLineThatDoesNotFitEndsFileOutput)
{
    std::string why;
    const auto disk = lyx::testing::FullDisk::make(&why);
    if (!disk) {
        GTEST_SKIP() << why;
    }
    for (const std::size_t room : { std::size_t { 0 }, std::size_t { 4096 } }) {
        SCOPED_TRACE(room);
        for (const auto& name : disk->entries()) {
            fs::remove_all(disk->dir() / name);
        }
        disk->drain();
        fs::create_directories(disk->dir() / "_log");
        disk->fill(room);
        SIMPLE_LOG::Env env("", "");
        env.output = SIMPLE_LOG::kOutFile;
        env.file_level = env.lowest_level = SIMPLE_LOG::kTrace;
        env.time_on = false;
        env.file_dir = (disk->dir() / "_log").string() + "/";
        env.file_prefix = "libgevip";
        env.file_capacity = 1 << 20;
        const std::string text(100, 'x');
        for (int n = 0; n < 100; ++n) {
            SIMPLE_LOG::LOG_LINE(SIMPLE_LOG::kInfo, "f", "g", 1, env).log(text);
        }
        EXPECT_EQ(env.output & SIMPLE_LOG::kOutFile, 0u) << "a full disk went unnoticed";
        int files = 0;
        for (const auto& e : fs::directory_iterator(disk->dir() / "_log")) {
            ++files;
            std::ifstream in(e.path());
            for (std::string line; std::getline(in, line);) {
                EXPECT_EQ(line, "[I] " + text);
            }
        }
        EXPECT_LE(files, 1);
    }
}
