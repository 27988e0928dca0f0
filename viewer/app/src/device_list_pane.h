// The device list pane of the main window: the device list library's widget over the main window's service.
#pragma once

#include <QStringList>
#include <QWidget>
#include <memory>

class ScanCameraWidget;
class ViewerService;

// The device list container in the main window's left place, over the main window's service.
class DeviceListPane : public QWidget {
    Q_OBJECT

public:
    DeviceListPane(ViewerService& service, QWidget* parent = nullptr);
    ~DeviceListPane() override;

    void setCamWigVisiable(bool visible);
    void setDetilWigVisiable(bool visible);
    // The list follows the logic's notifications itself; these keep what the main window last saw.
    void showDevices(const QStringList& cards, const QStringList& cams);
    void refreshStates() { }
    QStringList shownCameras() const;

signals:
    void Card_Connect(QString cardId);
    void Card_Disconnect(QString cardId);
    void Card_ExportConfigFile(QString cardId);
    void Card_ImportConfigFile(QString cardId);
    void Card_NetworkCardPropertySetting(QString cardId);
    void CLCam_Connect(QString camId, QString protocol, QString port);
    void CLCam_Disconnect(QString camId);
    void Cam_Connect(QString camId);
    void Cam_Disconnect(QString camId);
    void Cam_StartGrab(QString camId);
    void Cam_StopGrab(QString camId);
    void Cam_SaveGenICamXML(QString camId);
    void Cam_ImportAttribute(QString camId);
    void Cam_ExportAttribute(QString camId);
    void Cam_SetIPAddress(QString camId);

private:
    class Bridge;
    std::unique_ptr<Bridge> bridge_;
    ScanCameraWidget* container_;
    QStringList cams_;
};
