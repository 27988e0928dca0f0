// The saving settings of one run, read at its start (the picture quality per picture), and the file names.
#pragma once

#include <QDateTime>
#include <QString>
#include <string>

class ImageWndService;

namespace imagewnd {

// Settings ids of the business logic's store that saving reads.
enum SaveSettingId {
    kImagePathAuto = 0,
    kImagePath = 1,
    kImagePrefix = 2,
    kImageNameRule = 3,
    kImageFormat = 4,
    kImageQuality = 5,
    kMultiLimitEnable = 11,
    kMultiLimitNumber = 12,
    kQueueLimit = 23,
    kVideoPathAuto = 25,
    kVideoPath = 26,
    kVideoPrefix = 27,
    kVideoNameRule = 28,
    kVideoFormat = 29,
    kVideoQuality = 30,
    kVideoRateMode = 31,
    kVideoRate = 32,
};

// The leading decimal integer of a text ("1.00" gives 1), or the fallback when there is none.
int leadingInt(const std::string& text, int fallback = 0);

struct SaveSettings {
    bool pathAuto = false;
    QString prefix;
    int nameRule = 0;
    int format = 0;
    bool limitEnabled = false;
    quint32 limitNumber = 0;
    quint32 queueLimit = 8;
    QString videoPrefix;
    std::string videoNameRule;
    bool videoRaw = false;
    int videoQuality = 100;
    double frameRate = 25;

    // A snapshot of the store; the camera's frame rate when the rate mode asks for it.
    static SaveSettings read(ImageWndService& service, const std::string& cameraId);
    // The picture quality 0..100 as the store holds it now.
    static int readQuality(ImageWndService& service);
};

// 0 ".bmp", 1 ".png", 2 ".jpg", 3 ".tif", 4 ".raw"; anything else ".bmp".
QString pictureExtension(int format);
// Quality 0..100 to the writer's level 10..0 (quality 26 gives 8).
int saveLevel(int quality);
// Rule 0 prefix_time_index, 1 prefix_time, 2 prefix_index; an unknown rule is rule 0.
QString pictureName(const SaveSettings& s, const QDateTime& time, quint32 index);
// Rule "0" prefix_time_index, "1" prefix_time, else prefix_index; advances the index where it is used.
QString videoName(const SaveSettings& s, const QDateTime& time, quint32& videoIndex);
// A series by frames takes every (interval + 1)-th frame from the first on; 0 or less takes every frame.
inline bool seriesTakes(quint32 counter, int interval)
{
    return interval <= 0 || counter % (quint32(interval) + 1) == 0;
}
// `path`, or when that file exists the first free "<name>_<n><ext>": nothing is overwritten.
QString freePath(const QString& path);

// A name chosen in a save dialog, with the suffix of the filter chosen there ("Bitmap (*.bmp)") where the
// name has none of its own.
QString withChosenSuffix(const QString& file, const QString& chosenFilter);
// base/<camera id> with the id made a single safe path component; empty when it would leave the base.
QString cameraFolder(const QString& base, const QString& cameraId);

} // namespace imagewnd
