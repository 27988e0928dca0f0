// Key table and QSettings access for the group "Setting".
#include "settings_store.h"

#include "visioncommon/vision_result_codes.h"

#include <QSettings>
#include <QVariant>
#include <array>

namespace visionconfig {
namespace {

constexpr const char* kGroup = "Setting";

constexpr std::array<KeyInfo, 4> kKeys = { {
    { Key::Gpu, "isGPU", 0 },
    { Key::Tbb, "TBBSpeedType", 0 },
    { Key::MemType, "MemType", 1 },
    { Key::MemEfficiency, "MemEfficiencyMode", 0 },
} };

// Reads the key as a variant; false when it is missing.
template <typename T> long Read(const QString& path, Key key, T* out)
{
    if (path.isEmpty()) {
        *out = T {};
        return VisionCode::SettingsFileNotFound;
    }
    const KeyInfo& info = InfoOf(key);
    QSettings settings(path, QSettings::IniFormat);
    settings.beginGroup(kGroup);
    if (!settings.contains(info.name)) {
        settings.endGroup();
        *out = static_cast<T>(info.fallback);
        return VisionCode::SettingsKeyMissing;
    }
    *out = settings.value(info.name).value<T>();
    settings.endGroup();
    return VisionCode::Success;
}

template <typename T> long Write(const QString& path, Key key, T value)
{
    // Writing without a file would store nothing; say so instead of reporting success.
    if (path.isEmpty())
        return VisionCode::SettingsFileNotFound;
    QSettings settings(path, QSettings::IniFormat);
    settings.beginGroup(kGroup);
    settings.setValue(InfoOf(key).name, QVariant(value));
    settings.endGroup();
    settings.sync();
    return VisionCode::Success;
}

} // namespace

const KeyInfo& InfoOf(Key key)
{
    return kKeys[static_cast<size_t>(key)];
}

long ReadBool(const QString& path, Key key, bool* out)
{
    return Read(path, key, out);
}
long ReadInt(const QString& path, Key key, int* out)
{
    return Read(path, key, out);
}
long WriteBool(const QString& path, Key key, bool value)
{
    return Write(path, key, value);
}
long WriteInt(const QString& path, Key key, int value)
{
    return Write(path, key, value);
}

} // namespace visionconfig
