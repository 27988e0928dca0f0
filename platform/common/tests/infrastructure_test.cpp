/*
 * Checks three small helpers: the descriptor owner, the lookup of executable and module paths, and
 * the rolling logger. The logger tests write through the real file system, once into a temporary
 * folder and once to a place where no file can be made.
 */
#include "lyx/paths.h"
#include "lyx/rolling_log.h"
#include "lyx/unique_fd.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(UniqueFd, ClosesOnceAndMovesOwnership)
{
    int raw = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(raw, 0);
    lyx::UniqueFd a(raw);
    lyx::UniqueFd b(std::move(a));
    EXPECT_FALSE(a.valid());
    EXPECT_EQ(b.get(), raw);
    b.reset();
    // F_GETFD fails on a number that is not an open descriptor, which shows the close without
    // touching the owner.
    EXPECT_EQ(::fcntl(raw, F_GETFD), -1) << "descriptor must be closed";
}

TEST(Paths, ExecutableAndModuleAreFound)
{
    EXPECT_EQ(lyx::executable_path().filename(), "lyxcommon_tests");
    // This test is linked statically with the helper, so its module is the executable itself.
    EXPECT_EQ(lyx::module_path(reinterpret_cast<const void*>(&lyx::module_path)), lyx::executable_path());
    EXPECT_TRUE(lyx::module_path(nullptr).empty());
}

TEST(RollingLog, RollsOverAtSizeAndKeepsFileCount)
{
    // One folder per process: two runs of the suite at once must not roll each other's files.
    fs::path dir = fs::temp_directory_path() / ("lyx_rolling_log_test_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    auto log = lyx::make_rolling_log("roll", { .file = dir / "sub" / "Test.txt", .max_bytes = 1024, .max_files = 2 });
    // Each message has at least 49 characters, so 200 of them pass 9800 bytes and roll the
    // 1024-byte file several times.
    for (int i = 0; i < 200; ++i) {
        log->info("line {} with some padding to fill the file quickly", i);
    }
    log->flush();
    int files = 0;
    for (auto& e : fs::directory_iterator(dir / "sub")) {
        EXPECT_LE(fs::file_size(e.path()), 1024u + 128u);
        ++files;
    }
    // The file being written plus max_files = 2 rolled ones.
    EXPECT_EQ(files, 3);
    fs::remove_all(dir);
}

TEST(RollingLog, UnwritablePlaceGivesSilentLogger)
{
    // Folders cannot be created under /proc, even by root, so the logger gets its null sink.
    auto log = lyx::make_rolling_log("nowhere", { .file = "/proc/no/such/place/log.txt" });
    ASSERT_NE(log, nullptr);
    log->error("dropped");
}
