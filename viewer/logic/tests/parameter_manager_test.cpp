// The settings store: both sets of defaults, the key order, the byte-order mark, camera sections.
#include "event_manager.h"
#include "listener_mocks.h"
#include "lyx/paths.h"
#include "parameter_manager.h"
#include "program_dir.h"
#include "temp_dir.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <sys/stat.h>

namespace viewerlogic {
namespace {

using namespace viewerlogic::testing;

// Lets the tests name a setting by its number, including numbers outside the table such as -1 and
// 34.
ZuvozaVuv3::PARAMETER_INFO Id(int n)
{
    return static_cast<ZuvozaVuv3::PARAMETER_INFO>(n);
}

// Spelling and order are both compared exactly, so renaming or moving a key in the store fails the
// test. The order is not that of the ids: ImagePath is id 1 and ImageFileSavePrefix id 2, yet many
// keys stand between them. Layout and Language have no id; the other 34 keys match ids 0 to 33.
const std::vector<std::string> kKeysInFileOrder
    = { "Layout", "Language", "ImagePathAuto", "ImagePath", "Image2DSaveForamt", "Image2DSaveQuality",
          "Image2DMultiSaveStrategy", "Image2DMultiSaveIntervalFrameCount", "Image2DMultiSaveIntervalTime",
          "Image2DMultiSaveTimeLimitEnable", "Image2DMultiSaveTimeLimit", "Image2DMultiSaveLimitNumberEnable",
          "Image2DMultiSaveLimitNumber", "ImageContourHighFormatEnable", "ImageContourHighFormat",
          "ImageContourBrightnessFormatEnable", "ImageContourBrightnessFormat", "Image3DHighFormatEnable",
          "Image3DHighFormat", "Image3DBrightnessFormatEnable", "Image3DBrightnessFormat", "ImageFileSavePrefix",
          "ImageFileSaveFormat", "ImageSaveCount", "AcquireBufferCacheCount", "ImageSaveBufferCacheCount",
          "AttributeVisualLevel", "VideoPathAuto", "VideoPath", "VideoFileSavePrefix", "VideoFileSaveFormat",
          "VideoSaveFormat", "VideoSaveQuality", "VideoRateMode", "VideoRecordRate", "SLImageShowMode" };

// The keys of a written file in the order they appear, with their values.
std::vector<std::pair<std::string, std::string>> KeysOf(const std::string& text)
{
    std::vector<std::pair<std::string, std::string>> keys;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        // Section headings have no '=' and drop out here, so keys of all sections end up in one
        // list. The test for '=' comes first, which means line[0] is read only on a line that is
        // not empty. A comment is skipped even if it contains '='.
        if (eq == std::string::npos || line[0] == ';') {
            continue;
        }
        const auto trim = [](std::string s) {
            // Strips carriage returns as well, so files with either line ending read alike. On a
            // blank text the first erase removes everything, and the second then starts at npos +
            // 1, which is 0, and has nothing left to do.
            s.erase(0, s.find_first_not_of(" \r"));
            s.erase(s.find_last_not_of(" \r") + 1);
            return s;
        };
        // Only the first '=' separates, so a value may contain more of them.
        keys.emplace_back(trim(line.substr(0, eq)), trim(line.substr(eq + 1)));
    }
    return keys;
}

class Settings : public ::testing::Test {
protected:
    // Must stay above m_settings, which is constructed with a reference to it; members are built
    // in this order and destroyed in reverse.
    EventManager m_events;
    ParameterManager m_settings { m_events };
    TempDir m_dir;
};

TEST_F(Settings, WithoutAFileTheConstructorDefaultsStandAndNothingIsCreated)
{
    m_settings.loadIniFile(m_dir.path());
    EXPECT_EQ(m_settings.GetLayoutType(), 1);
    EXPECT_EQ(m_settings.GetLanguage(), "English");
    // These differ from the defaults a load applies: id 3 is "0" here but "2" after loading an
    // empty file, and id 10 is "300" rather than "1200.00". A missing file must therefore not be
    // treated as an empty one.
    const std::map<int, std::string> expected = { { 1, "./" }, { 3, "0" }, { 5, "100" }, { 8, "1" }, { 10, "300" },
        { 12, "1000" }, { 21, "100" }, { 26, "" }, { 27, "" }, { 33, "" } };
    for (const auto& [id, text] : expected) {
        EXPECT_EQ(m_settings.GetParamterInfo(Id(id)), text) << "id " << id;
    }
    // Saving does not create the file; it has to exist before settings are kept.
    m_settings.saveIniFile(m_dir.path());
    EXPECT_FALSE(m_dir.Exists("Configuration.ini"));
}

TEST_F(Settings, AnEmptyFileLoadsTheLoadDefaultsAndIsWrittenWithAllKeysInOrder)
{
    // An existing file without any content is enough to switch to the load defaults.
    m_dir.Write("Configuration.ini", "");
    m_settings.loadIniFile(m_dir.path());
    // The default picture and video folders are built from the working directory, so the expected
    // texts are too.
    const std::string cwd = WorkingDirectory();
    const std::map<int, std::string> expected = { { 1, cwd + "/Pictures" }, { 2, "PIC" }, { 3, "2" }, { 4, "3" },
        { 5, "26" }, { 8, "1.00" }, { 10, "1200.00" }, { 12, "20" }, { 14, "3" }, { 18, "4" }, { 21, "20" },
        { 26, cwd + "/Videos" }, { 27, "Video" }, { 32, "1" }, { 33, "0" } };
    for (const auto& [id, text] : expected) {
        EXPECT_EQ(m_settings.GetParamterInfo(Id(id)), text) << "id " << id;
    }

    m_settings.saveIniFile(m_dir.path());
    const std::string text = m_dir.Read("Configuration.ini");
    // An empty file gets a byte-order mark on its first save, whereas a file with content keeps
    // the start it had.
    EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(text.find("[User]"), std::string::npos);
    std::vector<std::string> keys;
    for (const auto& [key, value] : KeysOf(text)) {
        keys.push_back(key);
    }
    // Comparing whole lists catches a missing, repeated or misplaced key at once.
    EXPECT_EQ(keys, kKeysInFileOrder);
}

TEST_F(Settings, LayoutValues)
{
    // Zero, text, a missing key and a number too large for an int all fall back to 1. One store is
    // reloaded for each row, so the order matters: the last row follows 16 and shows that a bad
    // value does not leave the previous layout in place.
    const std::vector<std::pair<std::string, int>> cases = { { "Layout = 0\n", 1 }, { "Layout = abc\n", 1 }, { "", 1 },
        { "Layout = 3\n", 3 }, { "Layout = 16\n", 16 }, { "Layout = 99999999999999\n", 1 } };
    for (const auto& [line, layout] : cases) {
        m_dir.Write("Configuration.ini", "[User]\n" + line);
        m_settings.loadIniFile(m_dir.path());
        EXPECT_EQ(m_settings.GetLayoutType(), layout) << line;
    }
}

TEST_F(Settings, NullMeansMissingWhileAnEmptyValueStays)
{
    // The text NULL counts as if the key were absent and brings the default back, while nothing
    // after '=' is a real, empty value.
    m_dir.Write("Configuration.ini", "[User]\nImagePath = NULL\nVideoPath =\nImageFileSavePrefix = Shot\n");
    m_settings.loadIniFile(m_dir.path());
    EXPECT_EQ(m_settings.GetParamterInfo(Id(1)), WorkingDirectory() + "/Pictures");
    EXPECT_EQ(m_settings.GetParamterInfo(Id(26)), "");
    EXPECT_EQ(m_settings.GetParamterInfo(Id(2)), "Shot");
}

TEST_F(Settings, IdsOutsideTheTableAreRefused)
{
    // Valid ids run from 0 to 33. Outside them a set returns -1 and a get returns an empty text;
    // 33 below checks the upper edge from the inside.
    EXPECT_EQ(m_settings.SetParamterInfo(Id(34), "x"), -1);
    EXPECT_EQ(m_settings.SetParamterInfo(Id(-1), "x"), -1);
    EXPECT_EQ(m_settings.GetParamterInfo(Id(34)), "");
    EXPECT_EQ(m_settings.SetParamterInfo(Id(33), "2"), 0);
    EXPECT_EQ(m_settings.GetParamterInfo(Id(33)), "2");
}

TEST_F(Settings, ChangesReachTheFileOnlyWhenSavedAndOtherEntriesAreKept)
{
    const std::string original = "; kept comment\n[Other]\nkey = value\n[User]\nImagePathAuto = 1\n";
    m_dir.Write("Configuration.ini", original);
    m_settings.loadIniFile(m_dir.path());
    // Setters change memory only, so the file must still equal the original text until the save.
    m_settings.SetParamterInfo(Id(24), "2");
    m_settings.SetLayoutType(ZuvozaVuv3::LAYOUT_9);
    EXPECT_EQ(m_dir.Read("Configuration.ini"), original);

    m_settings.saveIniFile(m_dir.path());
    const std::string text = m_dir.Read("Configuration.ini");
    // The original had no byte-order mark, and saving must not add one.
    EXPECT_NE(text.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(text.find("; kept comment"), std::string::npos);
    const auto keys = KeysOf(text);
    // Building the map drops repeated keys, so the count further down is taken from the list,
    // where a key written twice would show.
    const std::map<std::string, std::string> values(keys.begin(), keys.end());
    EXPECT_EQ(values.at("key"), "value");
    EXPECT_EQ(values.at("Layout"), "9");
    EXPECT_EQ(values.at("ImagePathAuto"), "1");
    EXPECT_EQ(values.at("AttributeVisualLevel"), "2");
    // The store's own 36 keys plus the one from [Other]: keys the file lacked are added and
    // foreign ones stay.
    EXPECT_EQ(keys.size(), kKeysInFileOrder.size() + 1);

    // A file that began with a byte-order mark keeps it; key names match in any case.
    m_dir.Write("Configuration.ini", "\xEF\xBB\xBF[user]\nimagefilesaveprefix = Low\n");
    m_settings.loadIniFile(m_dir.path());
    EXPECT_EQ(m_settings.GetParamterInfo(Id(2)), "Low");
    m_settings.saveIniFile(m_dir.path());
    EXPECT_EQ(m_dir.Read("Configuration.ini").substr(0, 3), "\xEF\xBB\xBF");
}

TEST_F(Settings, LayoutAndLanguageChangesAreAnnounced)
{
    MockLayout layout;
    MockLang lang;
    m_events.RegisterLayoutUpdateListener(&layout);
    m_events.RegisterLangUpdateListener(&lang);
    // The expectations have to be set before the setters run. Each allows exactly one call, so a
    // second announcement of the same change would fail as well.
    EXPECT_CALL(layout, OnUpdate(ZuvozaVuv3::LAYOUT_4));
    EXPECT_CALL(lang, OnUpdate("Chinese"));
    m_settings.SetLayoutType(ZuvozaVuv3::LAYOUT_4);
    m_settings.SetLanguage("Chinese");
    EXPECT_EQ(m_settings.GetLayoutType(), ZuvozaVuv3::LAYOUT_4);
    EXPECT_EQ(m_settings.GetLanguage(), "Chinese");
}

TEST_F(Settings, TheShippedFileLoadsTheLoadDefaults)
{
    const std::filesystem::path bin = lyx::executable_dir();
    // Checks that both settings files lie beside the test program; the content compared below
    // comes from the source folder instead.
    ASSERT_TRUE(std::filesystem::exists(bin / "Configuration.ini")) << bin;
    ASSERT_TRUE(std::filesystem::exists(bin / "CameraParameters.ini")) << bin;
    std::filesystem::copy_file(
        std::filesystem::path(LYX_SHIPPED_SETTINGS_DIR) / "Configuration.ini", m_dir.path() / "Configuration.ini");
    // What an empty file gives is the reference.
    const std::filesystem::path empty = m_dir.path() / "empty";
    std::filesystem::create_directories(empty);
    // Opening and closing creates the empty file. Without it the reference would keep the
    // constructor defaults and the comparison would fail.
    std::ofstream(empty / "Configuration.ini").close();
    EventManager events;
    ParameterManager reference(events);
    // Both stores load in the same process, so paths taken from the working directory come out
    // equal.
    reference.loadIniFile(empty);
    m_settings.loadIniFile(m_dir.path());
    for (int id = 0; id < kSettingCount; ++id) {
        EXPECT_EQ(m_settings.GetParamterInfo(Id(id)), reference.GetParamterInfo(Id(id))) << "id " << id;
    }
    EXPECT_EQ(m_settings.GetLayoutType(), 1);
    EXPECT_EQ(m_settings.GetLanguage(), "English");
}

// A camera as the settings store sees it.
class FakeCamera : public CameraInfoItems {
public:
    // Item 0 names the camera's section in the file and item 6 is its kind, where "1" marks a line
    // profile camera. The other items are starting values that a load may replace.
    explicit FakeCamera(const std::string& kind)
    {
        m_items[0] = "LP(F123)";
        m_items[6] = kind;
        m_items[50] = "16";
        m_items[51] = "4";
        m_items[52] = "0.002";
        m_items[53] = "0";
    }
    // Indexing the map creates an absent item, so one that was never stored reads as an empty
    // text.
    std::string GetInfo(ZuvozaVuv3::CAM_INFO item) override { return m_items[item]; }
    void StoreInfo(ZuvozaVuv3::CAM_INFO item, const std::string& text) override { m_items[item] = text; }
    std::map<int, std::string> m_items;
};

TEST_F(Settings, LineProfileCamerasKeepTheirDisplayParameters)
{
    // One row for each outcome: imageBits replaces item 50, NULL leaves item 51 as it was, item 52
    // has no key and also stays, and zupSizeInfo fills item 55, which the camera did not have.
    m_dir.Write("CameraParameters.ini",
        "[LP(F123)]\nimageBits = 8\nsamplingRatio = NULL\nzupSizeInfo = 5.5\n[Other(1)]\nimageBits = 12\n");
    FakeCamera camera("1");
    m_settings.loadCameraParameters(camera, m_dir.path());
    EXPECT_EQ(camera.m_items[50], "8");
    EXPECT_EQ(camera.m_items[51], "4");
    EXPECT_EQ(camera.m_items[52], "0.002");
    EXPECT_EQ(camera.m_items[55], "5.5");

    camera.m_items[53] = "1";
    camera.m_items[56] = "-9";
    m_settings.saveCameraParameters(camera, m_dir.path());
    // A fresh camera starts with "0" in item 53 and nothing in item 56, so matching values can
    // only have come through the file.
    FakeCamera reread("1");
    m_settings.loadCameraParameters(reread, m_dir.path());
    for (int item : { 50, 51, 52, 53, 55, 56 }) {
        EXPECT_EQ(reread.m_items[item], camera.m_items[item]) << "item " << item;
    }
    // Saving one camera must not drop the sections of others.
    EXPECT_NE(m_dir.Read("CameraParameters.ini").find("[Other(1)]"), std::string::npos);
}

TEST_F(Settings, OtherCamerasAndMissingFilesLeaveTheCameraFileAlone)
{
    FakeCamera lineProfile("1");
    // As with the general settings, saving does not create a missing file.
    m_settings.saveCameraParameters(lineProfile, m_dir.path());
    EXPECT_FALSE(m_dir.Exists("CameraParameters.ini"));

    const std::string original = "[LP(F123)]\nimageBits = 8\n";
    m_dir.Write("CameraParameters.ini", original);
    // Has the same section name as the camera in the file, so the kind alone keeps its values from
    // being loaded or saved.
    FakeCamera areaScan("0");
    m_settings.loadCameraParameters(areaScan, m_dir.path());
    EXPECT_EQ(areaScan.m_items[50], "16");
    m_settings.saveCameraParameters(areaScan, m_dir.path());
    EXPECT_EQ(m_dir.Read("CameraParameters.ini"), original);
}

// What stands where a settings file should be and cannot be read whole is kept as it is, and the save says it
// failed: a save that rewrote it would lose what it did not read. A file that is simply not there stays away.
TEST_F(Settings, SettingsFilesThatCannotBeReadWholeAreKeptAndTheirSaveFails)
{
    namespace fs = std::filesystem;
    // An octal escape takes at most three digits, so \0002 is a NUL followed by the digit 2.
    static constexpr char kUtf16[] = "\xFF\xFE[\0U\0s\0e\0r\0]\0\n\0L\0a\0y\0o\0u\0t\0=\0002\0\n\0";
    static constexpr char kNulInside[] = "[User]\nLayout=2\n\0\n[LP(F1)]\nimageBits = 8\n[Kept]\nkey=1\n";
    // The length is passed because a string built from the pointer alone would end at the first
    // NUL; the 1 taken off is the literal's own terminator.
    const std::string utf16(kUtf16, sizeof kUtf16 - 1);
    const std::string nulInside(kNulInside, sizeof kNulInside - 1);
    // One byte over 4 MiB: 7 for the heading line, 4194304 - 7 semicolons and the final line break
    // make 4194305.
    const std::string huge = "[User]\n" + std::string((4u << 20) - 7, ';') + "\n";
    // The flag is what the save must return. Absence is no failure, and a link whose target does
    // not exist counts as absent.
    const struct {
        const char* name;
        std::function<void(const fs::path&)> make;
        bool saved;
    } cases[] = {
        { "missing", [](const fs::path&) {}, true },
        { "a folder", [](const fs::path& p) { fs::create_directory(p); }, false },
        { "a pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, false },
        { "UTF-16", [&](const fs::path& p) { std::ofstream(p, std::ios::binary) << utf16; }, false },
        { "a NUL byte inside", [&](const fs::path& p) { std::ofstream(p, std::ios::binary) << nulInside; }, false },
        { "past the size bound", [&](const fs::path& p) { std::ofstream(p, std::ios::binary) << huge; }, false },
        { "a link to nowhere", [](const fs::path& p) { fs::create_symlink(p.parent_path() / "nowhere.ini", p); },
            true },
    };
    // Uses the section name that also stands after the NUL in the text above. Stored values are
    // discarded, so loading in one case cannot affect the next.
    struct FakeLineProfile final : CameraInfoItems {
        std::string GetInfo(ZuvozaVuv3::CAM_INFO item) override { return item == 6 ? "1" : item == 0 ? "LP(F1)" : "7"; }
        void StoreInfo(ZuvozaVuv3::CAM_INFO, const std::string&) override { }
    } camera;
    const struct {
        const char* file;
        std::function<bool()> save;
    } savers[] = {
        { "Configuration.ini", [&] { return m_settings.saveIniFile(m_dir.path()); } },
        { "CameraParameters.ini", [&] { return m_settings.saveCameraParameters(camera, m_dir.path()); } },
    };
    // Runs every case against both files, 14 combinations in all; the other settings file is
    // absent each time.
    for (const auto& saver : savers) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(saver.file) + ", " + c.name);
            const fs::path path = m_dir.path() / saver.file;
            fs::remove_all(path);
            c.make(path);
            // symlink_status looks at the link itself. Following it would report the link to
            // nowhere as not found, and a save that replaced the link would go unnoticed.
            const auto type = fs::symlink_status(path).type();
            // Only regular files are read, since opening a pipe that has no writer would block the
            // test.
            const std::string before = fs::is_regular_file(fs::symlink_status(path)) ? m_dir.Read(saver.file) : "";
            // Both loads run before the save, as they would in use, and must return even when a
            // pipe stands in the file's place.
            m_settings.loadIniFile(m_dir.path());
            m_settings.loadCameraParameters(camera, m_dir.path());
            EXPECT_EQ(saver.save(), c.saved);
            EXPECT_EQ(fs::symlink_status(path).type(), type);
            if (fs::is_regular_file(fs::symlink_status(path))) {
                // A plain comparison keeps a failure from printing more than 4 MiB of text, which
                // EXPECT_EQ would do.
                EXPECT_TRUE(m_dir.Read(saver.file) == before) << "the file changed";
            }
            // Writing through the link would have created its target.
            EXPECT_FALSE(fs::exists(m_dir.path() / "nowhere.ini"));
            fs::remove_all(path);
        }
    }
}

} // namespace
} // namespace viewerlogic
