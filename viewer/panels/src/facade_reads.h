// Camera reads of the status panels, through the viewer logic unless a panel was given other reads.
#pragma once

#include "viewerlogic/viewer_facade.h"

#include <QString>
#include <string>
#include <vector>

namespace panels {

inline std::string utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

// What the panels read of cameras; the viewer logic serves it, tests give scripted cameras.
class CameraReads {
public:
    virtual ~CameraReads() = default;
    virtual std::vector<std::string> openedIds() { return ZuvozaVuv3::GetOpenedCameraIds(); }
    virtual std::string info(const std::string& camId, int item)
    {
        return ZuvozaVuv3::GetCameraInfo(camId, ZuvozaVuv3::CAM_INFO(item));
    }
    virtual int nodeValue(const std::string& camId, const std::string& name, std::string& value)
    {
        return ZuvozaVuv3::GetCameraNodeValue(camId, name, value);
    }

    static CameraReads& facade()
    {
        static CameraReads reads;
        return reads;
    }
};

inline QString cameraInfo(CameraReads& reads, const QString& camId, int item)
{
    return QString::fromStdString(reads.info(utf8(camId), item));
}

// False when the camera lacks the feature or the read fails.
inline bool nodeValue(CameraReads& reads, const QString& camId, const QString& name, QString& value)
{
    std::string text;
    if (reads.nodeValue(utf8(camId), utf8(name), text) != 0)
        return false;
    value = QString::fromStdString(text);
    return true;
}

// The line rate, from whichever of the two features the camera has, else "---".
inline QString lineRate(CameraReads& reads, const QString& camId)
{
    QString value;
    if (!nodeValue(reads, camId, "AcquisitionActualLineRate", value)
        && !nodeValue(reads, camId, "ResultingLineRateAbs", value))
        value = "---";
    return value;
}

} // namespace panels
