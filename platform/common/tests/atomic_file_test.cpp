// AtomicFile: a target is replaced only by a complete file, and every failure reaches the caller.
#include "full_disk.h"
#include "lyx/atomic_file.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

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

TEST_F(AtomicFileTest, DanglingLinksAreFollowedAndBadLinksRefused)
{
    fs::create_symlink("made.ini", dir_ / "dangling.ini");
    ASSERT_FALSE(lyx::saveFileAtomically(dir_ / "dangling.ini", "created"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "dangling.ini"));
    EXPECT_EQ(readFile(dir_ / "made.ini"), "created");
    // A chain of links, one of them absolute, ends at the file the last one names.
    fs::create_directories(dir_ / "sub");
    fs::create_symlink(dir_ / "sub" / "end.ini", dir_ / "sub" / "second.ini");
    fs::create_symlink("sub/second.ini", dir_ / "first.ini");
    ASSERT_FALSE(lyx::saveFileAtomically(dir_ / "first.ini", "chained"));
    EXPECT_EQ(readFile(dir_ / "sub" / "end.ini"), "chained");

    fs::create_symlink("missing/x.ini", dir_ / "into-missing.ini");
    fs::create_symlink("loop-b.ini", dir_ / "loop-a.ini");
    fs::create_symlink("loop-a.ini", dir_ / "loop-b.ini");
    const std::size_t before = count();
    EXPECT_EQ(lyx::saveFileAtomically(dir_ / "into-missing.ini", "x"),
        std::make_error_code(std::errc::no_such_file_or_directory));
    EXPECT_EQ(lyx::saveFileAtomically(dir_ / "loop-a.ini", "x"),
        std::make_error_code(std::errc::too_many_symbolic_link_levels));
    EXPECT_EQ(count(), before);
    EXPECT_TRUE(fs::is_symlink(dir_ / "into-missing.ini"));
    EXPECT_TRUE(fs::is_symlink(dir_ / "loop-a.ini"));
}

TEST_F(AtomicFileTest, ReplaceKeepsOwnerAndLeavesOtherHardLinksWithTheOldContent)
{
    const fs::path target = dir_ / "owned.bin";
    writeFile(target, "old");
    fs::create_hard_link(target, dir_ / "second-name.bin");
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
    }
    ::chmod(target.c_str(), 02640);
    ASSERT_FALSE(lyx::saveFileAtomically(target, "new"));
    struct stat st { };
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 02640u) << "the owner change must not clear the set-group-id bit";
    if (root) {
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
    }
    EXPECT_EQ(st.st_nlink, 1u);
    EXPECT_EQ(readFile(dir_ / "second-name.bin"), "old");
}

// Every length of name the file system takes, in bytes, also with characters of several bytes.
TEST_F(AtomicFileTest, LongestNamesSave)
{
    const std::string cjk = "\xe4\xb8\xad"; // three bytes
    for (const std::size_t length :
        { std::size_t { 235 }, std::size_t { 240 }, std::size_t { 254 }, std::size_t { 255 } }) {
        for (const bool multiByte : { false, true }) {
            std::string stem;
            while (stem.size() + (multiByte ? 3 : 1) <= length - 4)
                stem += multiByte ? cjk : "n";
            stem.append(length - 4 - stem.size(), 'x');
            const std::string name = stem + ".bmp";
            SCOPED_TRACE(std::to_string(length) + (multiByte ? " multi-byte" : ""));
            ASSERT_EQ(name.size(), length);
            const fs::path target = dir_ / name;
            writeFile(target, "old");
            EXPECT_FALSE(lyx::saveFileAtomically(target, "new"));
            lyx::AtomicFile named(target);
            ASSERT_FALSE(named.open());
            EXPECT_LE(named.temporaryPath().filename().native().size(), 64u);
            EXPECT_EQ(named.temporaryPath().extension(), ".bmp") << "writers choose the format by it";
            writeFile(named.temporaryPath(), "by name");
            EXPECT_FALSE(named.commit());
            EXPECT_EQ(readFile(target), "by name");
            fs::remove(target);
            EXPECT_EQ(count(), 0u);
        }
    }
    // An extension too long for the temporary name is left off it.
    const fs::path target = dir_ / ("a." + std::string(253, 'e'));
    EXPECT_FALSE(lyx::saveFileAtomically(target, "long extension"));
    EXPECT_EQ(readFile(target), "long extension");
}

// Runs `work` in a child process; its answer, or false when it died.
bool inChild(const std::function<bool()>& work)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(work() ? 0 : 1);
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Saves killed at any moment leave hidden files behind; the first save of a later process into the folder
// removes them, whatever target they were for, but never the file of a save that is still running.
TEST_F(AtomicFileTest, SavesOfKilledProcessesAreClearedByTheNextSave)
{
    const fs::path target = dir_ / "picture.bmp";
    writeFile(target, "old");
    lyx::AtomicFile running(target);
    ASSERT_FALSE(running.open());
    ASSERT_TRUE(running.write("still being written"));

    constexpr int kChildren = 3;
    pid_t children[kChildren];
    int k = 0;
    for (pid_t& child : children) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            // One of the same target, the others of other names.
            lyx::AtomicFile file(k == 0 ? target : dir_ / ("series-" + std::to_string(k) + ".bmp"));
            const bool opened = !file.open() && file.write(std::string(100000, 'c'));
            const char answer = opened ? 'y' : 'n';
            [[maybe_unused]] const ssize_t told = ::write(ready[1], &answer, 1);
            ::pause();
            ::_exit(0);
        }
        ++k;
        ::close(ready[1]);
        char answer = 0;
        EXPECT_EQ(::read(ready[0], &answer, 1), 1);
        EXPECT_EQ(answer, 'y');
        ::close(ready[0]);
    }
    // Left by an earlier build, which took numbered slots, and a name not of that form.
    writeFile(dir_ / ".lyx-0badc0de-3.tmp.bmp", "old slot");
    writeFile(dir_ / ".lyx-notours.tmp", "not one of ours");
    EXPECT_EQ(count(), 4u + kChildren) << "the target, the running save, the two others and each child's";
    for (const pid_t child : children) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    EXPECT_EQ(count(), 4u + kChildren) << "killed saves leave their files";

    EXPECT_TRUE(inChild([&] { return !lyx::saveFileAtomically(dir_ / "another.bmp", "new"); }));
    EXPECT_EQ(readFile(dir_ / "another.bmp"), "new");
    EXPECT_EQ(count(), 4u) << "the target, the running save, the one not ours and the new file";
    EXPECT_TRUE(fs::exists(dir_ / ".lyx-notours.tmp"));
    ASSERT_FALSE(running.commit());
    EXPECT_EQ(readFile(target), "still being written");
    EXPECT_EQ(count(), 3u);
}

// Temporary names have a random part made with O_EXCL: names made first by someone else do not block a
// save, and saves of one target at once each get their own.
TEST_F(AtomicFileTest, TemporaryNamesCannotBeForeseenOrBlocked)
{
    const fs::path target = dir_ / "shot.png";
    // Every name of the fixed form the earlier build used, made first as another user would.
    for (int slot = 0; slot < 16; ++slot) {
        lyx::AtomicFile probe(target);
        ASSERT_FALSE(probe.open());
        const std::string name = probe.temporaryPath().filename().string();
        writeFile(dir_ / (name.substr(0, 14) + std::to_string(slot) + ".tmp.png"), "in the way");
    }
    std::vector<std::unique_ptr<lyx::AtomicFile>> saves;
    std::set<fs::path> names;
    for (int k = 0; k < 40; ++k) {
        saves.push_back(std::make_unique<lyx::AtomicFile>(target));
        ASSERT_FALSE(saves.back()->open()) << k;
        EXPECT_TRUE(names.insert(saves.back()->temporaryPath()).second);
        EXPECT_EQ(saves.back()->temporaryPath().extension(), ".png");
    }
    for (auto& save : saves)
        EXPECT_FALSE(save->commit());
}

// A replace carries what the process may set of the old file: its user attributes and access ACL, and a
// read-only mode, which a writer taking the temporary's name meets only after it is done.
TEST_F(AtomicFileTest, ReplaceKeepsExtendedAttributesAclsAndReadOnlyMode)
{
    const fs::path target = dir_ / "kept.avi";
    writeFile(target, "old");
    if (::setxattr(target.c_str(), "user.origin", "camera 7", 8, 0) != 0)
        GTEST_SKIP() << "no user attributes here: " << std::strerror(errno);
    // user::rw- user:65534:r-- group::r-- mask::r-- other::---
    const std::uint32_t acl[] = { 2, 0x00060001, 0xffffffff, 0x00040002, 65534, 0x00040004, 0xffffffff, 0x00040010,
        0xffffffff, 0x00000020, 0xffffffff };
    const bool acls = ::setxattr(target.c_str(), "system.posix_acl_access", acl, sizeof acl, 0) == 0;
    ::chmod(target.c_str(), 0440);

    lyx::AtomicFile named(target);
    ASSERT_FALSE(named.open());
    struct stat st { };
    ASSERT_EQ(::stat(named.temporaryPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u)
        << "writable by the owner for the writer by name, no more open than the old file";
    writeFile(named.temporaryPath(), "new");
    ASSERT_FALSE(named.commit());
    EXPECT_EQ(readFile(target), "new");
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0440u);
    char value[32] = {};
    EXPECT_EQ(::getxattr(target.c_str(), "user.origin", value, sizeof value), 8);
    EXPECT_STREQ(value, "camera 7");
    if (acls) {
        std::uint32_t back[16] = {};
        EXPECT_EQ(::getxattr(target.c_str(), "system.posix_acl_access", back, sizeof back), ssize_t { sizeof acl });
        EXPECT_EQ(back[4], 65534u) << "the named user's entry";
    }
    // Saves through the other path, with a read-only file of the user's own, replace it alike.
    EXPECT_FALSE(lyx::saveFileAtomically(target, "again"));
    EXPECT_EQ(readFile(target), "again");
    EXPECT_EQ(::getxattr(target.c_str(), "user.origin", value, sizeof value), 8);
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
