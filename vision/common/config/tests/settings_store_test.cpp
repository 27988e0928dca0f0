// Getters and setters of the group "Setting" on explicit files.
#include "settings_store.h"
#include "visioncommon/vision_result_codes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <full_disk.h>
#include <future>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

using visionconfig::Key;

namespace {

// Every WriteFile call truncates and rewrites the same file in the test's own folder, so a path
// returned earlier then refers to the newest text.
class SettingsStore : public ::testing::Test {
protected:
    QString WriteFile(const char* text)
    {
        QString path = dir_.filePath("LyxSetting.ini");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }
    QTemporaryDir dir_;
};

// `value` is what the destination must hold after the call, also where `result` is an error.
struct IntCase {
    const char* file;
    Key key;
    int value;
    long result;
};

TEST_F(SettingsStore, IntKeysReadAsTheFileSays)
{
    // Text that is no number, such as abc, counts as a present key and reads as 0 with Success,
    // while a number outside the int range counts as missing. 4294967297 is 2^32 + 1 and would
    // wrap to 1, which is also MemType's default, so only the result code tells the two apart. The
    // last two rows show that a key in another group, or above the group's header, is not read.
    const IntCase cases[] = {
        { "[Setting]\n", Key::Tbb, 0, VisionCode::SettingsKeyMissing },
        { "[Setting]\n", Key::MemType, 1, VisionCode::SettingsKeyMissing },
        { "[Setting]\n", Key::MemEfficiency, 0, VisionCode::SettingsKeyMissing },
        { "[Setting]\nTBBSpeedType=-4\n", Key::Tbb, -4, VisionCode::Success },
        { "[Setting]\nTBBSpeedType=abc\n", Key::Tbb, 0, VisionCode::Success },
        { "[Setting]\nMemType=3\n", Key::MemType, 3, VisionCode::Success },
        // Numbers an int cannot hold read as not set, with the key's default, never wrapped.
        { "[Setting]\nMemType=2147483647\n", Key::MemType, 2147483647, VisionCode::Success },
        { "[Setting]\nMemType=-2147483648\n", Key::MemType, -2147483647 - 1, VisionCode::Success },
        { "[Setting]\nMemType=2147483648\n", Key::MemType, 1, VisionCode::SettingsKeyMissing },
        { "[Setting]\nMemType=-2147483649\n", Key::MemType, 1, VisionCode::SettingsKeyMissing },
        { "[Setting]\nMemType=4294967297\n", Key::MemType, 1, VisionCode::SettingsKeyMissing },
        { "[Setting]\nTBBSpeedType=99999999999999999999999\n", Key::Tbb, 0, VisionCode::SettingsKeyMissing },
        { "[Setting]\nMemEfficiencyMode=+2147483648\n", Key::MemEfficiency, 0, VisionCode::SettingsKeyMissing },
        { "[Setting]\nTBBSpeedType= 12 \n", Key::Tbb, 12, VisionCode::Success },
        { "[Other]\nTBBSpeedType=5\nMemType=7\n", Key::Tbb, 0, VisionCode::SettingsKeyMissing },
        { "TBBSpeedType=5\n[Setting]\n", Key::Tbb, 0, VisionCode::SettingsKeyMissing },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = WriteFile(c.file);
        // No row expects 99, so a getter that leaves the destination unwritten fails on every row.
        int value = 99;
        EXPECT_EQ(visionconfig::ReadInt(path, c.key, &value), c.result);
        EXPECT_EQ(value, c.value);
    }
}

TEST_F(SettingsStore, GpuSwitchReadsBooleanText)
{
    bool gpu = false;
    EXPECT_EQ(visionconfig::ReadBool(WriteFile("[Setting]\nisGPU=true\n"), Key::Gpu, &gpu), 0);
    EXPECT_TRUE(gpu);
    // The variable is still true from the read before, so the false below shows that the default
    // was written along with the error code.
    EXPECT_EQ(visionconfig::ReadBool(WriteFile("[Setting]\n"), Key::Gpu, &gpu), VisionCode::SettingsKeyMissing);
    EXPECT_FALSE(gpu);
}

// Without a file the value is a plain zero and not the key's default: MemType gives 0 here but 1
// when the file exists and lacks the key.
TEST_F(SettingsStore, NoFileGivesNotFoundAndZero)
{
    int value = 7;
    bool gpu = true;
    for (Key key : { Key::Tbb, Key::MemType, Key::MemEfficiency }) {
        EXPECT_EQ(visionconfig::ReadInt(QString(), key, &value), VisionCode::SettingsFileNotFound);
        EXPECT_EQ(value, 0);
    }
    EXPECT_EQ(visionconfig::ReadBool(QString(), Key::Gpu, &gpu), VisionCode::SettingsFileNotFound);
    EXPECT_FALSE(gpu);
}

// Two writes in a row, so the second must also keep what the first one added. MemType is never
// written and has to survive both.
TEST_F(SettingsStore, SettersWriteIntoTheGroupAndKeepOtherKeys)
{
    const QString path = WriteFile("[Setting]\nMemType=2\n");
    EXPECT_EQ(visionconfig::WriteInt(path, Key::Tbb, 8), 0);
    EXPECT_EQ(visionconfig::WriteBool(path, Key::Gpu, true), 0);
    int tbb = 0, memType = 0;
    bool gpu = false;
    EXPECT_EQ(visionconfig::ReadInt(path, Key::Tbb, &tbb), 0);
    EXPECT_EQ(visionconfig::ReadInt(path, Key::MemType, &memType), 0);
    EXPECT_EQ(visionconfig::ReadBool(path, Key::Gpu, &gpu), 0);
    EXPECT_EQ(tbb, 8);
    EXPECT_EQ(memType, 2);
    EXPECT_TRUE(gpu);
}

// A setter rewrites only a regular file it could read whole: a pipe under the name must not block it.
TEST_F(SettingsStore, SetterRefusesWhatIsNoSettingsFileWithoutWaiting)
{
    // Opening a pipe for reading normally waits until some writer opens it, so a setter that
    // opened it plainly would hang.
    const QString pipe = dir_.filePath("pipe.ini");
    ASSERT_EQ(::mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
    const QString folder = dir_.filePath("folder.ini");
    ASSERT_TRUE(QDir().mkdir(folder));
    // Ten bytes of header and 4194304 semicolons: a regular file, but one too large for the setter
    // to accept.
    const QString large = dir_.filePath("large.ini");
    {
        QFile f(large);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("[Setting]\n") + QByteArray(4 << 20, ';'));
    }
    for (const QString& path : { pipe, folder, large }) {
        SCOPED_TRACE(path.toStdString());
        // Run on another thread so that a setter that hangs becomes a failure after ten seconds
        // instead of stopping the whole test program.
        auto write = std::async(std::launch::async, [&] { return visionconfig::WriteInt(path, Key::Tbb, 8); });
        if (write.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // Let the blocked open go before failing.
            QFile writer(path);
            // Opening the write end releases a reader stuck in open. Without it the return inside
            // FAIL would hang too, because the destructor of a future from std::async waits for
            // its task.
            writer.open(QIODevice::WriteOnly);
            FAIL() << "the setter waits on the file";
        }
        EXPECT_EQ(write.get(), VisionCode::SettingsNotWritten);
    }
    // The size is still 4194314 bytes, so the refused write neither cut nor extended the file.
    EXPECT_EQ(QFileInfo(large).size(), (4 << 20) + 10);
}

TEST_F(SettingsStore, SetterWithoutFileReportsNotFound)
{
    EXPECT_EQ(visionconfig::WriteInt(QString(), Key::Tbb, 8), VisionCode::SettingsFileNotFound);
    EXPECT_EQ(visionconfig::WriteBool(QString(), Key::Gpu, true), VisionCode::SettingsFileNotFound);
}

// The file lacks the two memory keys and the last call has no file at all, yet the code is the
// same each time: the null check outranks both a missing key and a missing file.
TEST_F(SettingsStore, NullDestinationIsRefused)
{
    const QString path = WriteFile("[Setting]\nTBBSpeedType=3\nisGPU=true\n");
    for (Key key : { Key::Tbb, Key::MemType, Key::MemEfficiency })
        EXPECT_EQ(visionconfig::ReadInt(path, key, nullptr), VisionCode::InvalidArgument1);
    EXPECT_EQ(visionconfig::ReadBool(path, Key::Gpu, nullptr), VisionCode::InvalidArgument1);
    EXPECT_EQ(visionconfig::ReadInt(QString(), Key::Tbb, nullptr), VisionCode::InvalidArgument1);
}

// On a full or nearly full disk a setter reports the failure and the old file stays whole, with nothing
// left beside it; where the new file fits it replaces the old one.
TEST(SettingsStoreDisk, FullAndNearlyFullDisk)
{
    std::string why;
    // Where such a disk cannot be set up, the test is skipped with the reason and does not fail.
    const auto disk = lyx::testing::FullDisk::make(&why);
    if (!disk)
        GTEST_SKIP() << why;
    // A file of more than one page, so that one free page is too little for its rewrite.
    const std::string old = "[Setting]\nTBBSpeedType=3\n" + std::string(6000, ';') + "\nMemType=2\n";
    // The old text is 10 + 15 + 6000 + 11 = 6036 bytes. A rewrite therefore does not fit into 4096
    // free bytes but easily fits into 65536.
    const std::filesystem::path file = disk->dir() / "LyxSetting.ini";
    const QString path = QString::fromStdString(file.string());
    struct Case {
        std::size_t leave;
        long result;
    } cases[] = { { 0, VisionCode::SettingsNotWritten }, { 4096, VisionCode::SettingsNotWritten },
        { 64 * 1024, VisionCode::Success } };
    // Each round restores the old file before filling the disk, so no round depends on the outcome
    // of the one before. The disk is drained again before the checks.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.leave);
        lyx::testing::writeFile(file, old);
        disk->fill(c.leave);
        EXPECT_EQ(visionconfig::WriteInt(path, Key::Tbb, 12345678), c.result);
        disk->drain();
        // A single entry shows that no temporary file stays behind, whether the write failed or
        // succeeded.
        EXPECT_EQ(disk->entries(), std::vector<std::string> { "LyxSetting.ini" });
        int tbb = 0, memType = 0;
        EXPECT_EQ(visionconfig::ReadInt(path, Key::Tbb, &tbb), VisionCode::Success);
        // MemType stands after the 6000 bytes of filler, so reading it back shows that the end of
        // the file survived as well.
        EXPECT_EQ(visionconfig::ReadInt(path, Key::MemType, &memType), VisionCode::Success);
        EXPECT_EQ(tbb, c.result == VisionCode::Success ? 12345678 : 3);
        EXPECT_EQ(memType, 2);
        if (c.result != VisionCode::Success) {
            EXPECT_EQ(lyx::testing::readFile(file), old);
        }
    }
}

// Compares each pair of codes once. NameOf returns the first match, so a duplicate value would
// also show up as a wrong name for the later entry.
TEST(VisionResultCodes, TableIsUniqueAndStructured)
{
    for (size_t i = 0; i < VisionCode::kAll.size(); ++i) {
        const auto& e = VisionCode::kAll[i];
        EXPECT_EQ(VisionCode::NameOf(e.value), e.name);
        // Success is 0 and is the one value exempt from the eight-digit minimum.
        if (e.value != 0) {
            EXPECT_GE(e.value, 10000000) << e.name;
        }
        for (size_t j = i + 1; j < VisionCode::kAll.size(); ++j)
            EXPECT_NE(e.value, VisionCode::kAll[j].value);
    }
    // FamilyOf divides by 10000 as integers, which drops the last four digits: any code of the
    // form 1160xxxx gives 1160.
    EXPECT_EQ(VisionCode::FamilyOf(VisionCode::SettingsKeyMissing), 1160);
    EXPECT_EQ(VisionCode::FamilyOf(VisionCode::InvalidArgument3), 1120);
    EXPECT_TRUE(VisionCode::NameOf(12345).empty());
}

} // namespace
