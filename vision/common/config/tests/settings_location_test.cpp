// Finding the settings file from a memory map listing.
#include "settings_location.h"
#include "visioncommon/vision_result_codes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Each test writes a small listing with Maps and hands its path to the locator, which steers the
// search without loading the library. Only the middle line varies; the lines around it, a
// non-executable mapping and an entry without a file path, must be passed over.
class SettingsLocation : public ::testing::Test {
protected:
    // A maps listing whose executable line for libvisionconfig.so points into the temporary folder.
    std::string Maps(const QString& dir, const char* flags = "r-xp", const char* lib = "libvisionconfig.so")
    {
        const QString maps = dir_.filePath("maps");
        QFile f(maps);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("7f00-7f10 r--p 00000000 08:01 11 /usr/lib/libc.so.6\n");
        f.write(QString("7f10-7f20 %1 00001000 08:01 12 %2/%3\n").arg(flags, dir, lib).toUtf8());
        f.write("7f20-7f30 r-xp 00000000 00:00 0 [vdso]\n");
        return maps.toStdString();
    }
    QTemporaryDir dir_;
};

// Nothing creates the settings file here, yet the result is 0: LoadLibraryDirectory only joins the
// library's folder and the given name, while GetLanguagePathLanguage also checks the file.
TEST_F(SettingsLocation, TakesTheDirectoryOfTheExecutableMapping)
{
    const std::string maps = Maps("/opt/lyx/bin");
    QString path = "unchanged";
    EXPECT_EQ(visionconfig::LoadLibraryDirectory("LyxSetting.ini", &path, maps.c_str()), 0);
    EXPECT_EQ(path, "/opt/lyx/bin/LyxSetting.ini");
}

TEST_F(SettingsLocation, LinesThatDoNotQualifyLeaveThePathAlone)
{
    // Each pair breaks one condition: the right library without execute permission, then an
    // executable mapping of another library.
    for (auto [flags, lib] : { std::pair { "r--p", "libvisionconfig.so" }, std::pair { "r-xp", "libother.so" } }) {
        const std::string maps = Maps("/opt/lyx/bin", flags, lib);
        QString path = "unchanged";
        EXPECT_EQ(visionconfig::LoadLibraryDirectory("LyxSetting.ini", &path, maps.c_str()),
            VisionCode::SettingsFileNotFound);
        EXPECT_EQ(path, "unchanged");
    }
    QString path = "unchanged";
    // A listing that cannot be opened gives the same code as one without a match, and the path
    // stays untouched too.
    EXPECT_EQ(visionconfig::LoadLibraryDirectory("x", &path, "/nonexistent/maps"), VisionCode::SettingsFileNotFound);
    EXPECT_EQ(path, "unchanged");
}

TEST_F(SettingsLocation, OnlyARegularFileCounts)
{
    // The same path is tried as absent, as a folder and as an empty regular file. Only the last is
    // accepted, so the content plays no part in finding it.
    const std::string maps = Maps(dir_.path());
    QString path = "unchanged";
    EXPECT_EQ(visionconfig::GetLanguagePathLanguage(&path, maps.c_str()), VisionCode::SettingsFileNotFound);
    ASSERT_TRUE(QDir(dir_.path()).mkdir("LyxSetting.ini"));
    EXPECT_EQ(visionconfig::GetLanguagePathLanguage(&path, maps.c_str()), VisionCode::SettingsFileNotFound);
    EXPECT_EQ(path, "unchanged");
    // The folder has to go first, since a file cannot be created under a name that a folder holds.
    ASSERT_TRUE(QDir(dir_.path()).rmdir("LyxSetting.ini"));
    QFile f(dir_.filePath("LyxSetting.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(visionconfig::GetLanguagePathLanguage(&path, maps.c_str()), 0);
    EXPECT_EQ(path, dir_.filePath("LyxSetting.ini"));
}

} // namespace
