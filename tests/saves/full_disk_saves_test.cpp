// Each save that replaces a file, on a file system with no room or room for part of the file, and under the
// longest names: it writes all of the file or reports the failure and keeps the old file whole.
#include "attr_device.h"
#include "camera_values.h"
#include "capi/attribute_files.h"
#include "event_manager.h"
#include "full_disk.h"
#include "ini_file.h"
#include "parameter_manager.h"
#include "savers.h"
#include "settings_store.h"

#include <attrfile/xml_utils.h>
#include <cvbridge/LyxCvBridge.h>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <opencv2/videoio.hpp>
#include <sstream>
#include <visioncommon/vision_result_codes.h>
#include <visiondata/image.h>

namespace {

namespace fs = std::filesystem;
using lyx::testing::readFile;
using lyx::testing::writeFile;

// Runs a table of save functions on a small file system and checks what each leaves on disk. Every
// row starts from the same old content; the file afterwards must equal either a reference made
// once on the ordinary disk or that old content, depending on what the saver returned. The first
// test varies the free space, the second the length of the file name. Both need input that is the
// same on each run, because most rows are compared byte for byte.
constexpr int kRows = 240;
constexpr int kCols = 320;

// Builds a fixed 320 by 240 one-byte picture of 76,800 bytes with no random part, so that two
// saves of it can be compared byte for byte.
std::vector<unsigned char> pattern()
{
    std::vector<unsigned char> pixels(static_cast<std::size_t>(kRows) * kCols);
    // The product is shifted down and cut to its low byte: k = 1 gives 7919 >> 3 = 989, stored as
    // 221, and k = 2 gives 1979, stored as 187. Neighbouring pixels therefore differ widely.
    for (std::size_t k = 0; k < pixels.size(); ++k)
        pixels[k] = static_cast<unsigned char>((k * 7919) >> 3);
    return pixels;
}

// One function serves all four vision image rows; the rows differ just in the extension of the
// path they pass.
bool saveVisionImage(const fs::path& path)
{
    std::vector<unsigned char> pixels = pattern();
    LyxImage image(pixels.data(), kCols, kRows, kCols, 1, LyxImageType(0));
    return image.SaveImage(path.c_str(), 3);
}

bool saveBridgeImage(const fs::path& path)
{
    const std::vector<unsigned char> pixels = pattern();
    // Rows come before columns here, the reverse of the LyxImage constructor above, and 0 is the
    // result that counts as success.
    return LyxSaveImage(path.c_str(), kRows, kCols, 0x01080001, pixels.data()) == 0;
}

bool recordVideo(const fs::path& path)
{
    // The release function is the deleter, so the recorder is also given back on the early return
    // when recording does not start.
    std::unique_ptr<LyxIVideoRecorder, void (*)(LyxIVideoRecorder*)> recorder(
        LyxCreateVideoRecorder(), &LyxReleaseVideoRecorder);
    if (!recorder->StartRecording(path.c_str(), kCols, kRows, 25, 90, false))
        return false;
    const std::vector<unsigned char> pixels = pattern();
    // Nothing is checked per frame, so a write that fails for lack of room has to show in
    // StopRecording's result. The count must agree with tenFrames.
    for (int k = 0; k < 10; ++k)
        recorder->WriteFrame(pixels.data());
    return recorder->StopRecording();
}

// Decodes the file to its end and counts the pictures. A file that cannot be opened yields no
// frame and so returns false, as does one that is cut short and loses a frame.
bool tenFrames(const fs::path& path)
{
    cv::VideoCapture capture(path.string(), cv::CAP_FFMPEG);
    int frames = 0;
    for (cv::Mat image; capture.read(image) && !image.empty();)
        ++frames;
    return frames == 10;
}

bool saveAttributeFile(const fs::path& path)
{
    attrfile::NodeMapItem root;
    for (int k = 0; k < 40; ++k) {
        // The tree takes ownership of the new child; the pointer returned is only used to fill it
        // in, giving Feature0 = 0 up to Feature39 = 39000.
        auto* item = root.addChild(std::make_unique<attrfile::NodeMapItem>());
        item->setNodeName("Feature" + std::to_string(k));
        item->setNodeValue(std::to_string(k * 1000));
    }
    return attrfile::XMLUtils().generateExportXML(root, path.string()) == 0;
}

// The SDK's feature-file save: a node map exported as an attribute file.
bool saveFeatureFile(const fs::path& path)
{
    // A fresh device with the same values on every call keeps the exported file equal to its
    // reference.
    attrfile_test::AttrDevice device;
    attrfile_test::giveValues(device.port);
    LYXSDK::capi::AttributeFiles files([](auto) {});
    return files.Export(device.root(), path.c_str()) == 0;
}

// Loads the file before changing it, so the result depends on the old content, and a file that
// does not load counts as a failed save. Saving twice sets the same keys to the same values.
bool saveIni(const fs::path& path)
{
    viewerlogic::IniFile ini;
    if (!ini.Load(path))
        return false;
    for (int k = 0; k < 100; ++k)
        ini.Set("User", "Key" + std::to_string(k), std::string(20, 'v'));
    return ini.Save(path);
}

bool saveViewerSettings(const fs::path& path)
{
    viewerlogic::EventManager events;
    viewerlogic::ParameterManager settings(events);
    settings.SetParamterInfo(static_cast<ZuvozaVuv3::PARAMETER_INFO>(3), std::string(3000, 'p'));
    // Only the folder is passed on, so the name in this saver's table row must be the one
    // saveIniFile picks itself. That is why the row sets fixedName.
    return settings.saveIniFile(path.parent_path());
}

bool saveVisionSetting(const fs::path& path)
{
    return visionconfig::WriteInt(QString::fromStdString(path.string()), visionconfig::Key::Tbb, 123456)
        == VisionCode::Success;
}

// The first field also keys the reference cache, so two rows with the same name would share one
// reference. The mkv row is judged by size and decoded frames; the others here are compared byte
// for byte.
const Saver kSavers[] = {
    { "attribute file", "camera.camcfg", saveAttributeFile },
    { "SDK feature file", "features.camcfg", saveFeatureFile },
    { "vision image bmp", "image.bmp", saveVisionImage },
    { "vision image png", "image.png", saveVisionImage },
    { "vision image jpg", "image.jpg", saveVisionImage },
    { "vision image tif", "image.tif", saveVisionImage },
    { "bridge image bmp", "frame.bmp", saveBridgeImage },
    { "bridge image png", "frame.png", saveBridgeImage },
    { "bridge image jpg", "frame.jpg", saveBridgeImage },
    { "bridge image tiff", "frame.tiff", saveBridgeImage },
    { "video", "video.avi", recordVideo },
    { "video mkv", "video.mkv", recordVideo, false, tenFrames },
    { "video mp4", "video.mp4", recordVideo },
    { "ini file", "CameraParameters.ini", saveIni },
    { "viewer settings", "Configuration.ini", saveViewerSettings, true },
    { "vision settings", "LyxSetting.ini", saveVisionSetting },
};

// Old content every saver can read back: an INI text that is also opaque bytes for the image savers.
const std::string kOld = "[User]\nLayout=1\n[Setting]\nTBBSpeedType=4\n" + std::string(6000, ';') + "\n";

std::vector<Saver> allSavers()
{
    std::vector<Saver> savers(std::begin(kSavers), std::end(kSavers));
    // The returned vector lives until the loop ends, so its rows can be moved out rather than
    // copied.
    for (Saver& saver : widgetSavers())
        savers.push_back(std::move(saver));
    return savers;
}

// What a saver writes over the old content with room to spare, in a folder of its own on the ordinary disk:
// every save that reports success must leave exactly this.
class References {
public:
    // The process id keeps test runs going on at the same time out of each other's folder.
    References()
        : dir_(fs::temp_directory_path() / ("saves-reference-" + std::to_string(::getpid())))
    {
        fs::create_directories(dir_);
    }
    ~References() { fs::remove_all(dir_); }
    // Makes a reference on first use and answers later calls from memory. The returned reference
    // stays valid while more savers are added, because a std::map does not move its elements.
    const std::string& of(const Saver& saver)
    {
        auto found = files_.find(saver.name);
        if (found != files_.end())
            return found->second;
        // The number of cached files names the folder: 0 for the first saver, 1 for the second.
        // Each new saver adds one entry, so no folder is used twice.
        const fs::path folder = dir_ / std::to_string(files_.size());
        fs::create_directories(folder);
        // The old content has to be there first, as in the tests, because some savers merge their
        // values into the existing file.
        writeFile(folder / saver.file, kOld);
        EXPECT_TRUE(saver.save(folder / saver.file)) << saver.name << " with room to spare";
        return files_[saver.name] = readFile(folder / saver.file);
    }

private:
    fs::path dir_;
    std::map<std::string, std::string> files_;
};

// Compares without printing a whole file.
::testing::AssertionResult sameFile(const std::string& got, const std::string& expected, const char* what)
{
    if (got == expected)
        return ::testing::AssertionSuccess();
    // When one text is the beginning of the other, this stops at the shorter length: the first
    // 4096 bytes of a 6042-byte file report a difference at 4096, which points to a truncated
    // write.
    std::size_t first = 0;
    while (first < got.size() && first < expected.size() && got[first] == expected[first])
        ++first;
    return ::testing::AssertionFailure() << what << ": " << got.size() << " bytes, " << expected.size()
                                         << " expected, first difference at " << first;
}

// The saved file is the one the saver writes with room to spare.
::testing::AssertionResult savedFile(const Saver& saver, const fs::path& target, const std::string& reference)
{
    if (!saver.readsBack)
        return sameFile(readFile(target), reference, "saved file");
    const std::string got = readFile(target);
    // The size is compared first, so a shortened file is refused even if the part that is left can
    // be decoded.
    if (got.size() == reference.size() && saver.readsBack(target))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "saved file: " << got.size() << " bytes, " << reference.size()
                                         << " expected, or it does not read back";
}

// Every row runs whatever the rows before it gave, so that one run shows every failing saver and room.
TEST(FullDiskSaves, EverySaverWritesAllOfTheFileOrKeepsTheOldOne)
{
    std::string why;
    // The file system has 4 MiB in all, twice the largest room tried below. Where it cannot be
    // made, the test is skipped with the reason.
    const auto disk = lyx::testing::FullDisk::make(&why, 4 << 20);
    if (!disk)
        GTEST_SKIP() << why;
    References references;
    constexpr std::size_t kRooms[] = { 0, 8 << 10, 64 << 10, 1024 << 10, 2048 << 10 };
    // Allowance for what a save needs beyond the file's own bytes. A 6,042-byte file may fail with
    // 8 KiB free, since 6,042 + 16,384 is more than 8,192, but must succeed with 64 KiB.
    constexpr std::size_t kSlack = 16 << 10;
    std::ostringstream summary;
    for (const Saver& saver : allSavers()) {
        const std::string& reference = references.of(saver);
        const fs::path target = disk->dir() / saver.file;
        summary << saver.name << " (" << reference.size() << " bytes):";
        for (const std::size_t room : kRooms) {
            SCOPED_TRACE(std::string(saver.name) + ", " + std::to_string(room >> 10) + " KiB free");
            // The old file goes in before the space is filled; the other way round, it would not
            // fit itself when the room is 0.
            writeFile(target, kOld);
            disk->fill(room);
            const bool saved = saver.save(target);
            // Both results are allowed, but each binds the content: success means the whole new
            // file, failure means the old one untouched.
            EXPECT_TRUE(saved ? savedFile(saver, target, reference)
                              : sameFile(readFile(target), kOld, "old file after a failed save"));
            EXPECT_FALSE(room == 0 && saved) << "saved with no room at all";
            EXPECT_FALSE(reference.size() + kSlack <= room && !saved) << "failed although the file fits";
            // The target must be the sole entry, so a temporary file left behind by a good or a
            // failed save shows up here.
            EXPECT_EQ(disk->entries(), std::vector<std::string> { saver.file });
            summary << ' ' << (room >> 10) << (saved ? ":saved" : ":failed");
            // Gives the space back so that the next round can write the old content again.
            disk->drain();
        }
        summary << '\n';
        // Once the room is back the next save works again.
        EXPECT_TRUE(saver.save(target)) << saver.name;
        EXPECT_TRUE(savedFile(saver, target, reference)) << saver.name;
        // The next saver uses another file name, and the check of the entries allows just one
        // file.
        fs::remove(target);
    }
    std::cout << summary.str();
}

// A name of `bytes` bytes ending in `extension`, of one- or three-byte characters.
std::string nameOf(std::size_t bytes, const std::string& extension, bool multiByte)
{
    std::string name;
    // Adds whole characters while they fit, then pads with single bytes. For 240 bytes, ".bmp" and
    // three-byte characters, it stops at 234, and two x's make 234 + 2 + 4 = 240. `bytes` must be
    // at least the extension's length, or the unsigned subtraction wraps.
    while (name.size() + extension.size() + (multiByte ? 3 : 1) <= bytes)
        name += multiByte ? "\xe5\x90\x8d" : "n";
    name.append(bytes - extension.size() - name.size(), 'x');
    return name + extension;
}

// Names up to the file system's longest (255 bytes) save through every saver that takes a name.
TEST(LongNameSaves, EverySaverTakesEveryNameTheFileSystemTakes)
{
    std::string why;
    const auto disk = lyx::testing::FullDisk::make(&why, 4 << 20);
    if (!disk)
        GTEST_SKIP() << why;
    References references;
    for (const Saver& saver : allSavers()) {
        // Such a saver ignores the name it is given, so the file checked below would still hold
        // the old content.
        if (saver.fixedName)
            continue;
        const std::string& reference = references.of(saver);
        // Lengths just below the limit matter to a saver that adds a suffix for a temporary file:
        // 240 bytes plus a 16-byte suffix is already 256.
        for (const std::size_t bytes : { 235, 240, 254, 255 }) {
            for (const bool multiByte : { false, true }) {
                const std::string name = nameOf(bytes, fs::path(saver.file).extension().string(), multiByte);
                SCOPED_TRACE(std::string(saver.name) + ", " + std::to_string(bytes) + " bytes"
                    + (multiByte ? ", multi-byte" : ""));
                ASSERT_EQ(name.size(), bytes);
                const fs::path target = disk->dir() / name;
                writeFile(target, kOld);
                EXPECT_TRUE(saver.save(target));
                // The reference was saved under the row's own short name, so the content may not
                // depend on what the file is called.
                EXPECT_TRUE(savedFile(saver, target, reference));
                EXPECT_EQ(disk->entries(), std::vector<std::string> { name });
                fs::remove(target);
            }
        }
    }
}

} // namespace
