// Locating the settings file through the process memory map.
#include "settings_location.h"

#include "visioncommon/vision_result_codes.h"

#include <QFileInfo>
#include <fstream>
#include <string>

namespace visionconfig {

long LoadLibraryDirectory(const QString& name, QString* path, const char* mapsFile, const char* library)
{
    std::ifstream maps(mapsFile);
    if (!maps)
        return VisionCode::SettingsFileNotFound;
    std::string line;
    while (std::getline(maps, line)) {
        // Both marks must be on one line, as a library is usually mapped several times with
        // different permissions.
        if (line.find(" r-xp ") == std::string::npos || line.find(library) == std::string::npos)
            continue;
        const auto first = line.find('/');
        if (first == std::string::npos)
            continue;
        // The directory keeps its last slash, so name follows directly:
        // "/opt/app/libvisionconfig.so" gives "/opt/app/".
        const auto last = line.rfind('/');
        *path = QString::fromStdString(line.substr(first, last - first + 1)) + name;
        return VisionCode::Success;
    }
    return VisionCode::SettingsFileNotFound;
}

long GetLanguagePathLanguage(QString* path, const char* mapsFile, const char* library)
{
    QString found;
    // The result code can be dropped: a failed search leaves found empty, which the next test
    // catches. Using a local keeps *path unchanged when the directory is found but the file is
    // not.
    LoadLibraryDirectory(kSettingsFileName, &found, mapsFile, library);
    if (found.isEmpty() || !QFileInfo(found).isFile())
        return VisionCode::SettingsFileNotFound;
    *path = found;
    return VisionCode::Success;
}

} // namespace visionconfig
