// Listener adapters that several panels share: each notification becomes a Qt signal.
#pragma once

#include "viewerlogic/listener_interfaces.h"

#include <QObject>
#include <QString>

namespace panels {

// Passes notifications of the viewer logic on as Qt signals, so that panels can connect slots
// instead of implementing the listener interfaces. Each OnUpdate converts its std::string
// arguments where needed and emits at once, in the thread that called it.
class CameraIdUpdate : public QObject, public ZuvozaVuv3::ICameraIdUpdate {
    Q_OBJECT

public:
    void OnUpdate(std::string& oldId, std::string& newId) override
    {
        emit cameraIdChanged(QString::fromStdString(oldId), QString::fromStdString(newId));
    }

signals:
    void cameraIdChanged(QString src, QString dst);
};

// The mode number is passed on unchanged; its meaning is left to the connected slots.
class ImageModeChange : public QObject, public ZuvozaVuv3::IImageModeUpdate {
    Q_OBJECT

public:
    void OnUpdate(std::string cameraId, int mode) override
    {
        emit ImageModeChangeSignal(QString::fromStdString(cameraId), mode);
    }

signals:
    void ImageModeChangeSignal(QString id, int mode);
};

// Reports 0 for "English" and 1 otherwise; `alwaysEnglish` reports 0 for every language.
class LanguageUpdate : public QObject, public ZuvozaVuv3::ILangUpdate {
    Q_OBJECT

public:
    explicit LanguageUpdate(bool alwaysEnglish = false)
        : alwaysEnglish_(alwaysEnglish)
    {
    }
    void OnUpdate(std::string language) override
    {
        // The condition groups as (alwaysEnglish_ || language == "English"), so "English" gives 0
        // and any other text gives 1 unless the flag is set.
        emit languageChanged(alwaysEnglish_ || language == "English" ? 0 : 1);
    }

signals:
    void languageChanged(int language);

private:
    bool alwaysEnglish_;
};

} // namespace panels
