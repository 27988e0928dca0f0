// Stand-ins for the work-area parts that other libraries provide: same places, same calls, little content.
#pragma once

#include <QStringList>
#include <QWidget>

class QLabel;
class QListWidget;
class ViewerService;

// Where the device list container goes: lists cards and cameras, a double click asks to open or close.
class DeviceListPane : public QWidget {
    Q_OBJECT

public:
    DeviceListPane(ViewerService& service, QWidget* parent = nullptr);

    void setCamWigVisiable(bool visible);
    void setDetilWigVisiable(bool visible);
    // Shows the devices of a full device-list notification; states are read afresh.
    void showDevices(const QStringList& cards, const QStringList& cams);
    // Re-reads the shown devices' states.
    void refreshStates();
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
    ViewerService& service_;
    QListWidget* list_;
    QLabel* detail_;
    QStringList cards_;
    QStringList cams_;
};
