// Saving settings: parsing, the picture and video naming rules, free file names and camera folders.
#include "save_settings.h"

#include "imagewnd/image_wnd_service.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <cstdlib>

namespace imagewnd {

namespace {

// X(format setting, extension)
#define LYX_PICTURE_FORMATS(X)                                                                                         \
    X(0, ".bmp")                                                                                                       \
    X(1, ".png")                                                                                                       \
    X(2, ".jpg")                                                                                                       \
    X(3, ".tif")                                                                                                       \
    X(4, ".raw")

// Item id passed to GetCameraInfo in SaveSettings::read; the text that comes back is parsed as the
// frame rate.
constexpr int kCameraFrameRate = 12;
constexpr double kFallbackFrameRate = 25;

// Hyphens stand where a clock would have colons, because Windows does not allow a colon in a file
// name. The fields have fixed widths, so names with the same prefix sort by time.
QString timeText(const QDateTime& time)
{
    return time.toString("yyyy-MM-dd hh-mm-ss.zzz");
}

QString setting(ImageWndService& service, int id)
{
    return QString::fromUtf8(service.GetParamterInfo(id).c_str());
}

} // namespace

int leadingInt(const std::string& text, int fallback)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    const long value = std::strtol(begin, &end, 10);
    // strtol leaves end at begin when it finds no number, as for "" or "abc"; "12abc" still gives
    // 12.
    if (end == begin)
        return fallback;
    // Where long has 64 bits the value can exceed an int, so it is clamped before it is narrowed:
    // "9999999999" gives 2147483647 instead of a wrapped number.
    return int(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

SaveSettings SaveSettings::read(ImageWndService& service, const std::string& cameraId)
{
    auto number = [&](int id, int fallback) { return leadingInt(service.GetParamterInfo(id), fallback); };
    SaveSettings s;
    s.pathAuto = number(kImagePathAuto, 0) != 0;
    s.prefix = setting(service, kImagePrefix);
    s.nameRule = number(kImageNameRule, 0);
    s.format = number(kImageFormat, 0);
    s.limitEnabled = number(kMultiLimitEnable, 0) != 0;
    // A negative number is raised to 0 before the cast; -1 would otherwise become 4294967295.
    s.limitNumber = quint32(std::max(number(kMultiLimitNumber, 0), 0));
    // A limit of 0 would leave no room at all (and no usage rate).
    s.queueLimit = quint32(std::max(number(kQueueLimit, 8), 1));
    s.videoPrefix = setting(service, kVideoPrefix);
    // Kept as text because videoName compares it with exactly "1" and "0". An empty setting
    // therefore selects prefix_index there, while an empty picture rule is parsed to 0.
    s.videoNameRule = service.GetParamterInfo(kVideoNameRule);
    s.videoRaw = service.GetParamterInfo(kVideoFormat) == "1";
    s.videoQuality = std::clamp(number(kVideoQuality, 100), 0, 100);
    // atof gives 0 for text without a number, so an empty answer from either source ends in the
    // fallback rate below.
    double rate = number(kVideoRateMode, 0) == 0 ? std::atof(service.GetCameraInfo(cameraId, kCameraFrameRate).c_str())
                                                 : std::atof(service.GetParamterInfo(kVideoRate).c_str());
    s.frameRate = rate > 0 ? rate : kFallbackFrameRate;
    return s;
}

int SaveSettings::readQuality(ImageWndService& service)
{
    return std::clamp(leadingInt(service.GetParamterInfo(kImageQuality), 100), 0, 100);
}

QString pictureExtension(int format)
{
    switch (format) {
#define LYX_EXTENSION_CASE(value, ext)                                                                                 \
    case value:                                                                                                        \
        return ext;
        // Expands the format table to one case per entry, so a new format needs only a new row
        // there.
        LYX_PICTURE_FORMATS(LYX_EXTENSION_CASE)
#undef LYX_EXTENSION_CASE
    default:
        return ".bmp";
    }
}

int saveLevel(int quality)
{
    // The integer division groups qualities by tens: 100 gives 0, 95 gives 1, and 0 to 9 give 10.
    return 10 - std::clamp(quality, 0, 100) / 10;
}

QString pictureName(const SaveSettings& s, const QDateTime& time, quint32 index)
{
    const QString ext = pictureExtension(s.format);
    switch (s.nameRule) {
    case 1:
        return s.prefix + "_" + timeText(time) + ext;
    case 2:
        return s.prefix + "_" + QString::number(index) + ext;
    default:
        return s.prefix + "_" + timeText(time) + "_" + QString::number(index) + ext;
    }
}

QString videoName(const SaveSettings& s, const QDateTime& time, quint32& videoIndex)
{
    const QString ext = s.videoRaw ? ".raw" : ".avi";
    if (s.videoNameRule == "1")
        return s.videoPrefix + "_" + timeText(time) + ext;
    // The name takes the value before the increment: from 4 it gets "4" and the caller is left
    // with 5. The time-only rule has returned by now and leaves the index alone.
    const QString index = QString::number(videoIndex++);
    if (s.videoNameRule == "0")
        return s.videoPrefix + "_" + timeText(time) + "_" + index + ext;
    return s.videoPrefix + "_" + index + ext;
}

QString freePath(const QString& path)
{
    if (!QFileInfo::exists(path))
        return path;
    const QFileInfo info(path);
    // Only the part after the last dot is the suffix, so the milliseconds stay in the stem:
    // "p_2024-01-02 03-04-05.678.png" becomes "p_2024-01-02 03-04-05.678_1.png".
    const QString suffix = info.suffix().isEmpty() ? QString() : "." + info.suffix();
    const QString stem = info.path() + "/" + info.completeBaseName();
    for (int n = 1;; ++n) {
        const QString candidate = QString("%1_%2%3").arg(stem).arg(n).arg(suffix);
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

QString cameraFolder(const QString& base, const QString& cameraId)
{
    QString part = cameraId;
    // A device-sent id is one folder name: no separators, no control characters, no "." or "..".
    for (QChar& c : part)
        if (c == '/' || c == '\\' || c.unicode() < 0x20 || c == ':')
            c = '_';
    // Trimming comes before the test for dots, so that " .. " is recognised as ".." and replaced.
    part = part.trimmed();
    if (part.isEmpty() || part == "." || part == "..")
        part = "camera";
    const QString root = QDir::cleanPath(QDir(base).absolutePath());
    const QString folder = QDir::cleanPath(root + "/" + part);
    // Checks the cleaned result once more: it must lie exactly one level below the root, or the
    // caller gets an empty string.
    if (!folder.startsWith(root + "/") || folder.mid(root.size() + 1).contains('/'))
        return {};
    return folder;
}

QString withChosenSuffix(const QString& file, const QString& chosenFilter)
{
    if (file.isEmpty() || !QFileInfo(file).suffix().isEmpty())
        return file;
    // Takes the first pattern of the filter, so "Images (*.png *.jpg)" adds ".png". "*.*" does not
    // match, and the name stays as it is.
    static const QRegularExpression pattern(R"(\*(\.[A-Za-z0-9]+))");
    const QRegularExpressionMatch suffix = pattern.match(chosenFilter);
    return suffix.hasMatch() ? file + suffix.captured(1) : file;
}

} // namespace imagewnd
