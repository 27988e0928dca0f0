// The settings store: defaults, Configuration.ini and CameraParameters.ini.
#include "parameter_manager.h"

#include "event_manager.h"
#include "ini_file.h"
#include "program_dir.h"
#include "result_codes.h"

#include <cctype>
#include <charconv>

namespace viewerlogic {

namespace {

// Keeps the program settings as texts in memory and moves them to and from two INI files, driven
// by the key tables. The constructor fills in initial values, loadIniFile replaces them, and
// saveIniFile writes the current ones back. SetLayoutType and SetLanguage tell the listeners,
// whereas loading writes the fields directly and notifies nobody. Camera parameters are not held
// here: they pass between the file and the camera through CameraInfoItems. The overloads without a
// folder use LibraryPath, so FillLibraryPath has to run before them.
constexpr char kSection[] = "User";
constexpr char kLayoutKey[] = "Layout";
// Passed as the fallback to Get, so an absent key and a stored "NULL" are treated alike.
constexpr char kMissing[] = "NULL";
constexpr char kConfigFile[] = "Configuration.ini";
constexpr char kCameraFile[] = "CameraParameters.ini";

// Leading blanks, an optional sign and digits, as atoi reads them; anything unreadable or out of
// the int range is 0.
int LeadingInt(const std::string& text)
{
    std::size_t pos = 0;
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) {
        ++pos;
    }
    // from_chars accepts a minus sign but neither a plus sign nor leading blanks, so those are
    // skipped by hand.
    if (pos < text.size() && text[pos] == '+') {
        ++pos;
    }
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data() + pos, text.data() + text.size(), value);
    (void)end;
    // "12abc" gives 12, because only the conversion's error code counts and not where it stopped.
    return ec == std::errc() ? value : 0;
}

// Something is there under the name (a link is followed): a settings file that cannot be read whole, which a
// save would replace with the few keys it knows.
bool Present(const std::filesystem::path& path)
{
    std::error_code error;
    // An error, such as a folder that may not be searched, counts as present, so the save reports
    // failure instead of a missing file.
    return std::filesystem::exists(path, error) || error;
}

// Only the exact text "./" is replaced, and by the working directory, not the program directory:
// from /home/op, "/Pictures" gives /home/op/Pictures.
std::string ReplaceDotPath(const std::string& path, const char* folder)
{
    return path == "./" ? WorkingDirectory() + folder : path;
}

} // namespace

ParameterManager::ParameterManager(EventManager& events)
    : m_events(events)
{
    for (const SettingKey& row : kSettingKeys) {
        Slot(row.id) = row.initial;
    }
}

// There is no range check: row must be an id from kSettingKeys, where kLanguageRow (-1) selects
// m_language.
std::string& ParameterManager::Slot(int row)
{
    return row == kLanguageRow ? m_language : m_settings[static_cast<std::size_t>(row)];
}

int ParameterManager::SetParamterInfo(ZuvozaVuv3::PARAMETER_INFO id, std::string value)
{
    // This also refuses kLanguageRow, so the language is reached through SetLanguage and
    // GetLanguage.
    if (id < 0 || id >= kSettingCount) {
        return result::kUnknownId;
    }
    m_settings[static_cast<std::size_t>(id)] = std::move(value);
    return 0;
}

std::string ParameterManager::GetParamterInfo(ZuvozaVuv3::PARAMETER_INFO id) const
{
    if (id < 0 || id >= kSettingCount) {
        return {};
    }
    return m_settings[static_cast<std::size_t>(id)];
}

void ParameterManager::SetLayoutType(ZuvozaVuv3::LAYOUT_TYPE layout)
{
    // Stored before the notification, so a listener that asks GetLayoutType sees the new layout.
    m_layout = layout;
    m_events.NotifyLayoutUpdateListener(layout);
}

ZuvozaVuv3::LAYOUT_TYPE ParameterManager::GetLayoutType() const
{
    return m_layout;
}

void ParameterManager::SetLanguage(std::string language)
{
    m_language = std::move(language);
    // The parameter has been moved from, so the member is what gets passed on.
    m_events.NotifyLangUpdateListener(m_language);
}

std::string ParameterManager::GetLanguage() const
{
    return m_language;
}

void ParameterManager::loadIniFile()
{
    loadIniFile(LibraryPath());
}

bool ParameterManager::saveIniFile()
{
    return saveIniFile(LibraryPath());
}

void ParameterManager::loadIniFile(const std::filesystem::path& dir)
{
    IniFile ini;
    if (!ini.Load(dir / kConfigFile)) {
        return;
    }
    const int layout = LeadingInt(ini.Get(kSection, kLayoutKey, kMissing));
    // A missing, unreadable or zero layout all arrive as 0 and become 1.
    m_layout = static_cast<ZuvozaVuv3::LAYOUT_TYPE>(layout == 0 ? 1 : layout);
    for (const SettingKey& row : kSettingKeys) {
        std::string text = ini.Get(kSection, row.key, kMissing);
        if (text == kMissing) {
            // This can differ from the constructor's value: ImageSaveCount starts as 100 but loads
            // as 20 when its key is missing.
            text = row.loadDefault;
        }
        if (row.id == kImagePathId) {
            text = ReplaceDotPath(text, "/Pictures");
        } else if (row.id == kVideoPathId) {
            text = ReplaceDotPath(text, "/Videos");
        }
        // The resolved path is what is stored, so the next save writes the full folder in place of
        // "./".
        Slot(row.id) = std::move(text);
    }
}

bool ParameterManager::saveIniFile(const std::filesystem::path& dir)
{
    // Only a file that is already there is rewritten; the build ships one next to the program.
    IniFile ini;
    const std::filesystem::path path = dir / kConfigFile;
    if (!ini.Load(path)) {
        // A missing file counts as success with nothing to write; one that exists but did not load
        // gives false.
        return !Present(path);
    }
    ini.Set(kSection, kLayoutKey, std::to_string(static_cast<int>(m_layout)));
    for (const SettingKey& row : kSettingKeys) {
        ini.Set(kSection, row.key, Slot(row.id));
    }
    return ini.Save(path);
}

void ParameterManager::loadCameraParameters(CameraInfoItems& camera)
{
    loadCameraParameters(camera, LibraryPath());
}

bool ParameterManager::saveCameraParameters(CameraInfoItems& camera)
{
    return saveCameraParameters(camera, LibraryPath());
}

namespace {
constexpr auto kKindItem = static_cast<ZuvozaVuv3::CAM_INFO>(6);
constexpr auto kIdItem = static_cast<ZuvozaVuv3::CAM_INFO>(0);
constexpr char kLineProfileKind[] = "1";
} // namespace

void ParameterManager::loadCameraParameters(CameraInfoItems& camera, const std::filesystem::path& dir)
{
    if (camera.GetInfo(kKindItem) != kLineProfileKind) {
        return;
    }
    IniFile ini;
    if (!ini.Load(dir / kCameraFile)) {
        return;
    }
    const std::string section = camera.GetInfo(kIdItem);
    for (const CameraParameterKey& row : kCameraParameterKeys) {
        const std::string text = ini.Get(section, row.key, kMissing);
        // A missing key leaves the camera's current value; unlike the program settings, there is
        // no default here.
        if (text != kMissing) {
            camera.StoreInfo(static_cast<ZuvozaVuv3::CAM_INFO>(row.camInfo), text);
        }
    }
}

bool ParameterManager::saveCameraParameters(CameraInfoItems& camera, const std::filesystem::path& dir)
{
    if (camera.GetInfo(kKindItem) != kLineProfileKind) {
        // Other kinds have nothing to save, which is not a failure.
        return true;
    }
    IniFile ini;
    const std::filesystem::path path = dir / kCameraFile;
    if (!ini.Load(path)) {
        return !Present(path);
    }
    const std::string section = camera.GetInfo(kIdItem);
    for (const CameraParameterKey& row : kCameraParameterKeys) {
        ini.Set(section, row.key, camera.GetInfo(static_cast<ZuvozaVuv3::CAM_INFO>(row.camInfo)));
    }
    return ini.Save(path);
}

} // namespace viewerlogic
