// Each save that replaces a file, run on a full file system: it reports the failure and the old file is whole.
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
#include <visioncommon/vision_result_codes.h>
#include <visiondata/image.h>

namespace {

namespace fs = std::filesystem;
using lyx::testing::readFile;
using lyx::testing::writeFile;

constexpr int kRows = 240;
constexpr int kCols = 320;

std::vector<unsigned char> pattern()
{
    std::vector<unsigned char> pixels(static_cast<std::size_t>(kRows) * kCols);
    for (std::size_t k = 0; k < pixels.size(); ++k)
        pixels[k] = static_cast<unsigned char>((k * 7919) >> 3);
    return pixels;
}

bool saveVisionImage(const fs::path& path)
{
    std::vector<unsigned char> pixels = pattern();
    LyxImage image(pixels.data(), kCols, kRows, kCols, 1, LyxImageType(0));
    return image.SaveImage(path.c_str(), 3);
}

bool saveBridgeImage(const fs::path& path)
{
    const std::vector<unsigned char> pixels = pattern();
    return LyxSaveImage(path.c_str(), kRows, kCols, 0x01080001, pixels.data()) == 0;
}

bool recordVideo(const fs::path& path)
{
    std::unique_ptr<LyxIVideoRecorder, void (*)(LyxIVideoRecorder*)> recorder(
        LyxCreateVideoRecorder(), &LyxReleaseVideoRecorder);
    if (!recorder->StartRecording(path.c_str(), kCols, kRows, 25, 90, false))
        return false;
    const std::vector<unsigned char> pixels = pattern();
    for (int k = 0; k < 10; ++k)
        recorder->WriteFrame(pixels.data());
    return recorder->StopRecording();
}

bool saveAttributeFile(const fs::path& path)
{
    attrfile::NodeMapItem root;
    for (int k = 0; k < 40; ++k) {
        auto* item = root.addChild(std::make_unique<attrfile::NodeMapItem>());
        item->setNodeName("Feature" + std::to_string(k));
        item->setNodeValue(std::to_string(k * 1000));
    }
    return attrfile::XMLUtils().generateExportXML(root, path.string()) == 0;
}

// The SDK's feature-file save: a node map exported as an attribute file.
bool saveFeatureFile(const fs::path& path)
{
    attrfile_test::AttrDevice device;
    attrfile_test::giveValues(device.port);
    LYXSDK::capi::AttributeFiles files([](auto) {});
    return files.Export(device.root(), path.c_str()) == 0;
}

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
    return settings.saveIniFile(path.parent_path());
}

bool saveVisionSetting(const fs::path& path)
{
    return visionconfig::WriteInt(QString::fromStdString(path.string()), visionconfig::Key::Tbb, 123456)
        == VisionCode::Success;
}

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
    { "ini file", "CameraParameters.ini", saveIni },
    { "viewer settings", "Configuration.ini", saveViewerSettings },
    { "vision settings", "LyxSetting.ini", saveVisionSetting },
};

// Old content every saver can read back: an INI text that is also opaque bytes for the image savers.
const std::string kOld = "[User]\nLayout=1\n[Setting]\nTBBSpeedType=4\n" + std::string(6000, ';') + "\n";

TEST(FullDiskSaves, EverySaverReportsTheFailureAndKeepsTheOldFile)
{
    std::string why;
    const auto disk = lyx::testing::FullDisk::make(&why, 512 * 1024);
    if (!disk)
        GTEST_SKIP() << why;
    std::vector<Saver> savers(std::begin(kSavers), std::end(kSavers));
    for (Saver& saver : widgetSavers())
        savers.push_back(std::move(saver));
    for (const Saver& saver : savers) {
        SCOPED_TRACE(saver.name);
        const fs::path target = disk->dir() / saver.file;
        // With room, the save works; the file it writes is larger than what is left once the disk is full.
        writeFile(target, kOld);
        ASSERT_TRUE(saver.save(target));
        ASSERT_NE(readFile(target), kOld);

        writeFile(target, kOld);
        disk->fill();
        EXPECT_FALSE(saver.save(target));
        EXPECT_EQ(readFile(target), kOld);
        EXPECT_EQ(disk->entries(), std::vector<std::string> { saver.file });
        disk->drain();
        fs::remove(target);
    }
}

} // namespace
