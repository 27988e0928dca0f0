// AtomicFile: a target is replaced only by a complete file, and every failure reaches the caller.
#include "full_disk.h"
#include "lyx/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using lyx::testing::readFile;
using lyx::testing::writeFile;
namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("atomic-file-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::size_t count() const
    {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
    }
    fs::path dir_;
};

TEST_F(AtomicFileTest, ReplacesKeepingPermissionsAndSavesThroughLinks)
{
    const fs::path target = dir_ / "a.ini";
    writeFile(target, "old");
    ::chmod(target.c_str(), 0640);
    ASSERT_FALSE(lyx::saveFileAtomically(target, "new content"));
    EXPECT_EQ(readFile(target), "new content");
    struct stat st { };
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    fs::create_symlink("a.ini", dir_ / "link.ini");
    ASSERT_FALSE(lyx::saveFileAtomically(dir_ / "link.ini", "through the link"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.ini"));
    EXPECT_EQ(readFile(target), "through the link");
    EXPECT_EQ(count(), 2u);
}

TEST_F(AtomicFileTest, FailuresKeepTheTargetAndLeaveNoTemporaryFile)
{
    fs::create_directories(dir_ / "folder");
    struct Case {
        const char* name;
        fs::path target;
        std::errc expected;
    };
    const Case cases[] = {
        { "missing folder", dir_ / "missing" / "a.bin", std::errc::no_such_file_or_directory },
        { "folder as target", dir_ / "folder", std::errc::is_a_directory },
        { "no file name", dir_ / "", std::errc::invalid_argument },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lyx::saveFileAtomically(c.target, "data"), std::make_error_code(c.expected));
        EXPECT_TRUE(fs::is_directory(dir_ / "folder"));
        EXPECT_EQ(count(), 1u);
    }
}

TEST_F(AtomicFileTest, UncommittedSaveAndNamedWriterOnlyCountWhenCommitted)
{
    const fs::path target = dir_ / "video.avi";
    writeFile(target, "old");
    {
        lyx::AtomicFile file(target);
        ASSERT_FALSE(file.open());
        EXPECT_TRUE(file.write("partial"));
    }
    EXPECT_EQ(readFile(target), "old");
    EXPECT_EQ(count(), 1u);

    lyx::AtomicFile named(target);
    ASSERT_FALSE(named.open());
    writeFile(named.temporaryPath(), "written by name");
    EXPECT_EQ(readFile(target), "old");
    ASSERT_FALSE(named.commit());
    EXPECT_EQ(readFile(target), "written by name");
    EXPECT_EQ(count(), 1u);
}

TEST(AtomicFileFullDisk, FullDiskKeepsTheOldFileAndReportsNoSpace)
{
    std::string why;
    const auto disk = lyx::testing::FullDisk::make(&why);
    if (!disk)
        GTEST_SKIP() << why;
    const fs::path target = disk->dir() / "settings.ini";
    const std::string old(5000, 'o');
    writeFile(target, old);
    disk->fill();
    for (const std::size_t size : { std::size_t { 1 }, std::size_t { 3000 }, std::size_t { 1 } << 20 }) {
        SCOPED_TRACE(size);
        EXPECT_EQ(lyx::saveFileAtomically(target, std::string(size, 'n')),
            std::make_error_code(std::errc::no_space_on_device));
        EXPECT_EQ(readFile(target), old);
        EXPECT_EQ(disk->entries(), std::vector<std::string> { "settings.ini" });
    }
    disk->drain();
    EXPECT_FALSE(lyx::saveFileAtomically(target, "fits"));
    EXPECT_EQ(readFile(target), "fits");
}

} // namespace
