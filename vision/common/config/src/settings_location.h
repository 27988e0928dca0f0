// Finding LyxSetting.ini in the directory the settings library was mapped from.
#pragma once

#include <QString>

namespace visionconfig {

inline constexpr const char* kSettingsFileName = "LyxSetting.ini";
inline constexpr const char* kLibraryFileName = "libvisionconfig.so";
inline constexpr const char* kProcessMaps = "/proc/self/maps";

// Directory of the first executable mapping of `library` in `mapsFile`, with `name` appended.
// 11603001 (path unchanged) when the maps file cannot be read or holds no such line, else 0.
long LoadLibraryDirectory(
    const QString& name, QString* path, const char* mapsFile = kProcessMaps, const char* library = kLibraryFileName);

// Full path of the settings file; 11603001 (path unchanged) unless it names an existing regular file.
long GetLanguagePathLanguage(
    QString* path, const char* mapsFile = kProcessMaps, const char* library = kLibraryFileName);

} // namespace visionconfig
