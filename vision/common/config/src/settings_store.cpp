// Key table, QSettings reads and atomic rewrites of the group "Setting".
#include "settings_store.h"

#include "visioncommon/vision_result_codes.h"

#include <QSettings>
#include <QVariant>
// 8-bit text as it stands: no character conversion.
#define SI_NO_CONVERSION
#include <SimpleIni.h>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <lyx/atomic_file.h>
#include <lyx/bounded_read.h>
#include <string>
#include <sys/stat.h>
#include <type_traits>

namespace visionconfig {
namespace {

constexpr const char* kGroup = "Setting";
// A settings file holds a few keys; anything far larger is not one to rewrite.
constexpr std::uintmax_t kMaxFileBytes = 4u << 20;

constexpr std::array<KeyInfo, 4> kKeys = { {
    { Key::Gpu, "isGPU", 0 },
    { Key::Tbb, "TBBSpeedType", 0 },
    { Key::MemType, "MemType", 1 },
    { Key::MemEfficiency, "MemEfficiencyMode", 0 },
} };

// Reads the key as a variant; false when it is missing.
template <typename T> long Read(const QString& path, Key key, T* out)
{
    if (out == nullptr)
        return VisionCode::InvalidArgument1;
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
    const QVariant value = settings.value(info.name);
    settings.endGroup();
    if constexpr (std::is_same_v<T, int>) {
        // A number past the range of an int would read wrapped (2147483648 as -2147483648): it is no
        // value of the setting, which then reads as not set.
        const QString text = value.toString().trimmed();
        bool fits = false;
        text.toInt(&fits);
        const qsizetype sign = text.startsWith('+') || text.startsWith('-') ? 1 : 0;
        const bool digits = text.size() > sign
            && std::all_of(text.begin() + sign, text.end(), [](QChar c) { return c >= '0' && c <= '9'; });
        if (!fits && digits) {
            *out = static_cast<T>(info.fallback);
            return VisionCode::SettingsKeyMissing;
        }
    }
    *out = value.value<T>();
    return VisionCode::Success;
}

// QSettings rereads a file only when its size or its time to the millisecond changed: a rewrite of the
// same size within one millisecond must still look new to it.
void AfterInTime(const std::filesystem::path& file, const struct stat& before)
{
    struct stat after { };
    if (::stat(file.c_str(), &after) != 0)
        return;
    const auto ms = [](const timespec& t) { return std::int64_t { t.tv_sec } * 1000 + t.tv_nsec / 1000000; };
    if (ms(after.st_mtim) > ms(before.st_mtim))
        return;
    const std::int64_t next = ms(before.st_mtim) + 1;
    const timespec times[2] = { { 0, UTIME_OMIT }, { next / 1000, (next % 1000) * 1000000 } };
    ::utimensat(AT_FDCWD, file.c_str(), times, 0);
}

// The file as QSettings reads it, rewritten in one step: QSettings' own save replaces the old file with
// whatever part of the new one it managed to write.
long WriteText(const QString& path, Key key, const std::string& text)
{
    // Writing without a file would store nothing; say so instead of reporting success.
    if (path.isEmpty())
        return VisionCode::SettingsFileNotFound;
    const std::filesystem::path file = path.toStdString();
    // Read through one open that never waits: a pipe or a file swapped in after a check by name would block
    // the write or be read without bound.
    std::string old;
    const lyx::ReadResult read = lyx::readWholeFile(file, kMaxFileBytes, old);
    std::error_code ec;
    if (read != lyx::ReadResult::Ok && (read != lyx::ReadResult::CannotOpen || std::filesystem::exists(file, ec)))
        return VisionCode::SettingsNotWritten;
    CSimpleIniA ini(/*isUtf8=*/false);
    ini.SetSpaces(false);
    if (ini.LoadData(old) < 0)
        return VisionCode::SettingsNotWritten;
    ini.SetValue(kGroup, InfoOf(key).name, text.c_str());
    std::string content;
    if (ini.Save(content, false) < 0)
        return VisionCode::SettingsNotWritten;
    struct stat before { };
    const bool existed = ::stat(file.c_str(), &before) == 0;
    if (lyx::saveFileAtomically(file, content))
        return VisionCode::SettingsNotWritten;
    if (existed)
        AfterInTime(file, before);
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
// The texts QSettings writes for a boolean and an int variant.
long WriteBool(const QString& path, Key key, bool value)
{
    return WriteText(path, key, value ? "true" : "false");
}
long WriteInt(const QString& path, Key key, int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return WriteText(path, key, text);
}

} // namespace visionconfig
