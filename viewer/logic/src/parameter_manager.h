// ParameterManager: the viewer's program settings in memory and their two INI files.
#pragma once

#include "settings_keys.h"
#include "viewerlogic/viewer_types.h"

#include <array>
#include <filesystem>
#include <string>

namespace viewerlogic {

class EventManager;

// What the settings store needs of a camera to keep its display parameters.
class CameraInfoItems {
public:
    virtual std::string GetInfo(ZuvozaVuv3::CAM_INFO item) = 0;
    // Stores an item's text without telling anyone.
    virtual void StoreInfo(ZuvozaVuv3::CAM_INFO item, const std::string& text) = 0;

protected:
    ~CameraInfoItems() = default;
};

class ParameterManager {
public:
    explicit ParameterManager(EventManager& events);

    // Ids 0 to 33 store the text (memory only) and give 0; any other id gives -1.
    int SetParamterInfo(ZuvozaVuv3::PARAMETER_INFO id, std::string value);
    std::string GetParamterInfo(ZuvozaVuv3::PARAMETER_INFO id) const;

    void SetLayoutType(ZuvozaVuv3::LAYOUT_TYPE layout);
    ZuvozaVuv3::LAYOUT_TYPE GetLayoutType() const;
    void SetLanguage(std::string language);
    std::string GetLanguage() const;

    // Configuration.ini in the program directory (libraryPath), or in `dir`.
    // The saves are false when an existing file could not be rewritten (it then stays as it was); a
    // missing or unreadable file is left alone.
    void loadIniFile();
    bool saveIniFile();
    void loadIniFile(const std::filesystem::path& dir);
    bool saveIniFile(const std::filesystem::path& dir);

    // The camera's section of CameraParameters.ini; only line-profile cameras (kind 1) use it.
    void loadCameraParameters(CameraInfoItems& camera);
    bool saveCameraParameters(CameraInfoItems& camera);
    void loadCameraParameters(CameraInfoItems& camera, const std::filesystem::path& dir);
    bool saveCameraParameters(CameraInfoItems& camera, const std::filesystem::path& dir);

private:
    std::string& Slot(int row);

    EventManager& m_events;
    ZuvozaVuv3::LAYOUT_TYPE m_layout = ZuvozaVuv3::LAYOUT_1;
    std::string m_language;
    std::array<std::string, kSettingCount> m_settings;
};

} // namespace viewerlogic
