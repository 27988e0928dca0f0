// The keys of the configuration file in file order, and the keys of the camera file.
#pragma once

#include <array>

namespace viewerlogic {

constexpr int kSettingCount = 34; // PARAMETER_INFO ids 0 to 33
constexpr int kLanguageRow = -1; // the language has no PARAMETER_INFO id

struct SettingKey {
    int id; // PARAMETER_INFO id, or kLanguageRow
    const char* key;
    const char* initial; // stands when the file cannot be loaded at all
    const char* loadDefault; // replaces a missing key or the text "NULL"
};

// Every key of section "User" after "Layout", in the order they are read and written.
inline constexpr std::array<SettingKey, 35> kSettingKeys { {
    { kLanguageRow, "Language", "English", "English" },
    { 0, "ImagePathAuto", "0", "0" },
    { 1, "ImagePath", "./", "./" },
    { 4, "Image2DSaveForamt", "0", "3" },
    { 5, "Image2DSaveQuality", "100", "26" },
    { 6, "Image2DMultiSaveStrategy", "1", "1" },
    { 7, "Image2DMultiSaveIntervalFrameCount", "0", "0" },
    { 8, "Image2DMultiSaveIntervalTime", "1", "1.00" },
    { 9, "Image2DMultiSaveTimeLimitEnable", "1", "1" },
    { 10, "Image2DMultiSaveTimeLimit", "300", "1200.00" },
    { 11, "Image2DMultiSaveLimitNumberEnable", "1", "1" },
    { 12, "Image2DMultiSaveLimitNumber", "1000", "20" },
    { 13, "ImageContourHighFormatEnable", "1", "1" },
    { 14, "ImageContourHighFormat", "0", "3" },
    { 15, "ImageContourBrightnessFormatEnable", "0", "0" },
    { 16, "ImageContourBrightnessFormat", "0", "0" },
    { 17, "Image3DHighFormatEnable", "1", "1" },
    { 18, "Image3DHighFormat", "0", "4" },
    { 19, "Image3DBrightnessFormatEnable", "0", "0" },
    { 20, "Image3DBrightnessFormat", "0", "0" },
    { 2, "ImageFileSavePrefix", "PIC", "PIC" },
    { 3, "ImageFileSaveFormat", "0", "2" },
    { 21, "ImageSaveCount", "100", "20" },
    { 22, "AcquireBufferCacheCount", "8", "8" },
    { 23, "ImageSaveBufferCacheCount", "8", "8" },
    { 24, "AttributeVisualLevel", "0", "0" },
    { 25, "VideoPathAuto", "", "0" },
    { 26, "VideoPath", "", "./" },
    { 27, "VideoFileSavePrefix", "", "Video" },
    { 28, "VideoFileSaveFormat", "", "0" },
    { 29, "VideoSaveFormat", "", "0" },
    { 30, "VideoSaveQuality", "", "0" },
    { 31, "VideoRateMode", "", "0" },
    { 32, "VideoRecordRate", "", "1" },
    { 33, "SLImageShowMode", "", "0" },
} };

constexpr int kImagePathId = 1;
constexpr int kVideoPathId = 26;

struct CameraParameterKey {
    const char* key;
    int camInfo; // CAM_INFO item the key holds
};

// Display parameters of a line-profile camera, one section per camera id.
inline constexpr std::array<CameraParameterKey, 6> kCameraParameterKeys { {
    { "imageBits", 50 },
    { "samplingRatio", 51 },
    { "contourSpacer", 52 },
    { "realColor", 53 },
    { "zupSizeInfo", 55 },
    { "zdownSizeInfo", 56 },
} };

} // namespace viewerlogic
