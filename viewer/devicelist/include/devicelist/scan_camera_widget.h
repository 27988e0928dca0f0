// The device list container: the device list above the details panel, and its fifteen request signals.
#pragma once

#include "devicelist_export.h"

#include <QWidget>

// Declares a widget that passes the user's requests on as signals carrying a card or camera id,
// leaving the action to whoever connects to them. Forward declarations are enough, because the
// class holds and passes these types only as pointers and references.
class DeviceListService;
class DeviceListWidget;
class DeviceDetilWidget;
class QSplitter;

class DEVICELIST_EXPORT ScanCameraWidget : public QWidget {
    Q_OBJECT

public:
    // Over the real viewer logic.
    explicit ScanCameraWidget(QWidget* parent = nullptr);
    // The service is taken by reference, so it stays the caller's.
    ScanCameraWidget(DeviceListService& service, QWidget* parent);

    void setCamWigVisiable(bool visible);
    void setDetilWigVisiable(bool visible);
    void showCameraIpConfigDlg(QString camId);

signals:
    void Card_NetworkCardPropertySetting(QString cardID);
    void Card_Connect(QString cardID);
    void Card_Disconnect(QString cardID);
    void Card_ExportConfigFile(QString cardID);
    void Card_ImportConfigFile(QString cardID);
    void Cam_Connect(QString camID);
    void Cam_Disconnect(QString camID);
    // Unlike Cam_Connect, this also carries the protocol and the serial as text.
    void CLCam_Connect(QString camID, QString protocol, QString serial);
    void CLCam_Disconnect(QString camID);
    void Cam_StartGrab(QString camID);
    void Cam_StopGrab(QString camID);
    void Cam_SetIPAddress(QString camID);
    void Cam_ImportAttribute(QString camID);
    void Cam_ExportAttribute(QString camID);
    void Cam_SaveGenICamXML(QString camID);

protected:
    DeviceListWidget* deviceList() const { return m_deviceList; }

private:
    void setPartVisible(QWidget* part, bool visible);

    // None of the three pointers has an initialiser here, so each constructor must set them before
    // deviceList() is used.
    DeviceListWidget* m_deviceList;
    DeviceDetilWidget* m_deviceDetail;
    QSplitter* m_splitter;
};
