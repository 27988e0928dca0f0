// readWholeFile: what is read is what was checked, and nothing a path can name makes it wait or read unbounded.
#include "full_disk.h"
#include "lyx/bounded_read.h"

#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using lyx::ReadResult;
namespace fs = std::filesystem;

class BoundedRead : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps two runs of the suite at once out of each other's folder. Removing
        // it first clears what an earlier process with the same id may have left.
        dir_ = fs::temp_directory_path() / ("bounded-read-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(BoundedRead, EveryKindOfPathGetsItsAnswerAtOnce)
{
    // The bound is inclusive: the 64-byte file must read as Ok, while the 65-byte one is TooLarge
    // and hands back no bytes.
    constexpr std::uint64_t kBound = 64;
    lyx::testing::writeFile(dir_ / "at", std::string(kBound, 'a'));
    lyx::testing::writeFile(dir_ / "past", std::string(kBound + 1, 'p'));
    lyx::testing::writeFile(dir_ / "empty", "");
    lyx::testing::writeFile(dir_ / "locked", "x");
    ::chmod((dir_ / "locked").c_str(), 0);
    ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0600), 0);
    fs::create_directory(dir_ / "folder");
    // The link names itself, so resolving it can never end and the open fails.
    fs::create_symlink("loop", dir_ / "loop");
    struct Case {
        const char* name;
        fs::path path;
        ReadResult result;
        std::size_t bytes;
    };
    const Case cases[] = {
        { "at the bound", dir_ / "at", ReadResult::Ok, kBound },
        { "one byte past the bound", dir_ / "past", ReadResult::TooLarge, 0 },
        { "empty", dir_ / "empty", ReadResult::Ok, 0 },
        { "missing", dir_ / "missing", ReadResult::CannotOpen, 0 },
        // root reads it all the same
        { "no read access", dir_ / "locked", ::geteuid() == 0 ? ReadResult::Ok : ReadResult::CannotOpen,
            ::geteuid() == 0 ? 1u : 0u },
        { "a pipe nobody writes", dir_ / "pipe", ReadResult::NotRegular, 0 },
        { "a folder", dir_ / "folder", ReadResult::NotRegular, 0 },
        { "a link loop", dir_ / "loop", ReadResult::CannotOpen, 0 },
        { "a device", "/dev/zero", ReadResult::NotRegular, 0 },
        // Its size says 0 and its read gives more: a file that grew after the open.
        { "grows while read", "/proc/self/status", ReadResult::Changed, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Old content shows whether the read replaces its output. The failing cases expect size 0,
        // so a refused read must clear the string too, not leave these five bytes in it.
        std::string out = "stale";
        // Opening a pipe without a writer can block forever, so the read runs on its own thread
        // and a wait becomes a failed assertion after ten seconds.
        auto read = std::async(std::launch::async, [&] { return lyx::readWholeFile(c.path, kBound, out); });
        ASSERT_EQ(read.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "the read waits";
        EXPECT_EQ(read.get(), c.result);
        EXPECT_EQ(out.size(), c.bytes);
    }
}

TEST_F(BoundedRead, BytesComeBackAsWritten)
{
    // Since 7 is odd, i * 7 cut to a byte takes all 256 values in every 256 steps, zero bytes and
    // line ends among them; i = 37 gives 259, stored as 3. A read that stops at a zero byte or
    // translates line ends would be seen.
    std::string all;
    for (int i = 0; i < 70000; ++i)
        all += static_cast<char>(i * 7);
    lyx::testing::writeFile(dir_ / "f", all);
    std::string text;
    std::vector<unsigned char> bytes;
    // The bound equals the file's size, so this also covers a larger file exactly at its limit,
    // for both output types.
    ASSERT_EQ(lyx::readWholeFile(dir_ / "f", all.size(), text), ReadResult::Ok);
    ASSERT_EQ(lyx::readWholeFile(dir_ / "f", all.size(), bytes), ReadResult::Ok);
    EXPECT_EQ(text, all);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), all);
}

} // namespace
