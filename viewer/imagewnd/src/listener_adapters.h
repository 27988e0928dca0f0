// The image window's listener adapters: each viewer-logic notification becomes a Qt signal.
#pragma once

#include "done_flag.h"
#include "viewerlogic/listener_interfaces.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace imagewnd {

// Each adapter implements one listener interface of the viewer logic and re-emits its call as a Qt
// signal, so receivers depend on Qt types instead of the logic's. Texts go through fromUtf8 or
// toQStringList and enums become int before the emit. The adapters keep no data of their own
// between calls. DeviceListUpdate alone waits for its receiver; the others return once the emit
// does.
QString fromUtf8(const std::string& text);
QStringList toQStringList(const std::vector<std::string>& texts);

// Keeps the calling thread waiting, 5 ms a step and at most 5 s, until the GUI slot has finished.
class DeviceListUpdate : public QObject, public ZuvozaVuv3::IDeviceListUpdate {
    Q_OBJECT
public:
    void OnUpdate(int source, std::vector<std::string> cardIds, std::vector<std::string> cameraIds) override;
signals:
    // The pointer type is spelled with its namespace because moc records parameter types as
    // written, and a metatype lookup by name needs the full name.
    void ValueUpdate(int source, QStringList cards, QStringList cams, imagewnd::DonePointer finishPointer);
};

class FocusUpdate : public QObject, public ZuvozaVuv3::IFocusUpdate {
    Q_OBJECT
public:
    void OnUpdate(ZuvozaVuv3::FOCUS_TYPE type, std::string id) override { emit ValueUpdate(int(type), fromUtf8(id)); }
signals:
    void ValueUpdate(int type, QString id);
};

class LayoutUpdate : public QObject, public ZuvozaVuv3::ILayoutUpdate {
    Q_OBJECT
public:
    void OnUpdate(ZuvozaVuv3::LAYOUT_TYPE layout) override { emit ValueUpdate(int(layout)); }
signals:
    void ValueUpdate(int type);
};

class CameraIdUpdate : public QObject, public ZuvozaVuv3::ICameraIdUpdate {
    Q_OBJECT
public:
    // The ids arrive as references, but the signal carries converted copies, so a slot that runs
    // later does not depend on the caller's strings.
    void OnUpdate(std::string& oldId, std::string& newId) override
    {
        emit cameraIdChanged(fromUtf8(oldId), fromUtf8(newId));
    }
signals:
    void cameraIdChanged(QString src, QString dst);
};

class LanguageUpdate : public QObject, public ZuvozaVuv3::ILangUpdate {
    Q_OBJECT
public:
    // The language text is dropped and the signal carries 0 every time: a receiver learns that the
    // language changed, not which one is set.
    void OnUpdate(std::string) override { emit languageChanged(0); }
signals:
    void languageChanged(int language);
};

class CorrectionUpdate : public QObject, public ZuvozaVuv3::ICorrectionUpdate {
    Q_OBJECT
public:
    void OnUpdate(std::string id, int kind, float value, void* data) override
    {
        emit correctionNotify(fromUtf8(id), kind, value, data);
    }
signals:
    // Only the address in ext travels with the signal. A slot that runs later can read the data
    // behind it only if the sender keeps that data alive until then.
    void correctionNotify(QString id, int correctionType, float curCorrectionValue, void* ext);
};

class ImportUpdate : public QObject, public ZuvozaVuv3::IImportUpdate {
    Q_OBJECT
public:
    void OnUpdate(std::string id) override { emit importUpdate(fromUtf8(id)); }
signals:
    void importUpdate(QString id);
};

class ImageModeUpdate : public QObject, public ZuvozaVuv3::IImageModeUpdate {
    Q_OBJECT
public:
    void OnUpdate(std::string id, int mode) override { emit imageModeChanged(fromUtf8(id), mode); }
signals:
    void imageModeChanged(QString id, int mode);
};

class SLImageShowModeUpdate : public QObject, public ZuvozaVuv3::ISLImageShowModeUpdate {
    Q_OBJECT
public:
    void OnUpdate(std::string id, int mode) override { emit imageShowModeChanged(fromUtf8(id), mode); }
signals:
    void imageShowModeChanged(QString id, int mode);
};

} // namespace imagewnd
