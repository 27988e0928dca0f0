// Camera reads of the status panels through the viewer logic, with ids as UTF-8.
#pragma once

#include "viewerlogic/viewer_facade.h"

#include <QString>

namespace panels {

inline std::string utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

inline QString cameraInfo(const QString& camId, int item)
{
    return QString::fromStdString(ZuvozaVuv3::GetCameraInfo(utf8(camId), ZuvozaVuv3::CAM_INFO(item)));
}

// False when the camera lacks the feature or the read fails.
inline bool nodeValue(const QString& camId, const QString& name, QString& value)
{
    std::string text;
    if (ZuvozaVuv3::GetCameraNodeValue(utf8(camId), utf8(name), text) != 0)
        return false;
    value = QString::fromStdString(text);
    return true;
}

// The line rate, from whichever of the two features the camera has, else "---".
inline QString lineRate(const QString& camId)
{
    QString value;
    if (!nodeValue(camId, "AcquisitionActualLineRate", value) && !nodeValue(camId, "ResultingLineRateAbs", value))
        value = "---";
    return value;
}

} // namespace panels
