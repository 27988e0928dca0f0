// Adapters turning the viewer logic's notifications into queued signals for the page manager.
#pragma once

#include "viewerlogic/listener_interfaces.h"

#include <QObject>
#include <QSharedPointer>
#include <QStringList>
#include <atomic>
#include <functional>

namespace paramwnd {

class ParameterWidgetManager;

// The completion flag of one device-list notification, set on the GUI thread, read by the notifier.
using FinishFlag = QSharedPointer<std::atomic_bool>;

class DeviceListUpdate : public QObject, public ZuvozaVuv3::IDeviceListUpdate {
    Q_OBJECT
public:
    void OnUpdate(int source, std::vector<std::string> cards, std::vector<std::string> cams) override;
    // How the notifier waits between looks at the flag; tests replace it.
    std::function<void()> sleep;
signals:
    void updateCams(int source, QStringList cardList, QStringList camList, paramwnd::FinishFlag finishFlag);
};

class FocusUpdate : public QObject, public ZuvozaVuv3::IFocusUpdate {
    Q_OBJECT
public:
    void OnUpdate(ZuvozaVuv3::FOCUS_TYPE type, std::string id) override;
signals:
    void focusChanged(ZuvozaVuv3::FOCUS_TYPE type, QString id);
};

class LanguageUpdate : public QObject, public ZuvozaVuv3::ILangUpdate {
    Q_OBJECT
public:
    void OnUpdate(std::string language) override;
signals:
    void languageChanged(int language);
};

class ImageModeUpdate : public QObject, public ZuvozaVuv3::IImageModeUpdate {
    Q_OBJECT
public:
    void OnUpdate(std::string id, int mode) override;
signals:
    void imageModeChanged(std::string id, int mode);
};

class ImportUpdate : public QObject, public ZuvozaVuv3::IImportUpdate {
    Q_OBJECT
public:
    void OnUpdate(std::string id) override;
signals:
    void importUpdate(QString id);
};

} // namespace paramwnd

Q_DECLARE_METATYPE(paramwnd::FinishFlag)
Q_DECLARE_METATYPE(ZuvozaVuv3::FOCUS_TYPE)
Q_DECLARE_METATYPE(std::string)
