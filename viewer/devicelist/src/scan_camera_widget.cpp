// The device list container: list above details in a splitter, the list's requests relayed.
#include "devicelist/scan_camera_widget.h"

#include "device_detil_widget.h"
#include "device_list_widget.h"

#include <QSplitter>
#include <QVBoxLayout>

// Stacks the device list above the device details in a vertical splitter and acts as the single
// outer face of both. Both parts are built on the same service, and the list's requests are
// forwarded through connections made once here. Showing or hiding either part goes through one
// shared helper, which also decides whether the container itself stays up.
ScanCameraWidget::ScanCameraWidget(DeviceListService& service, QWidget* parent)
    : QWidget(parent)
    , m_deviceList(new DeviceListWidget(service, this))
    , m_deviceDetail(new DeviceDetilWidget(service, this))
    , m_splitter(new QSplitter(Qt::Vertical, this))
{
    setObjectName("ScanCameraWidget");
    m_splitter->addWidget(m_deviceList);
    m_splitter->addWidget(m_deviceDetail);
    // Indexes follow the addWidget order, 0 for the list and 1 for the details, so the factors
    // must be set after both are added.
    m_splitter->setStretchFactor(0, 7);
    m_splitter->setStretchFactor(1, 3);
    m_splitter->setStyleSheet("QSplitter{height: 3px; background-color: rgb(225, 225, 225);}");
    m_splitter->setOpaqueResize(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);

    DeviceListWidget* l = m_deviceList;
    connect(
        l, &DeviceListWidget::CardNetworkCardPropertySetting, this, &ScanCameraWidget::Card_NetworkCardPropertySetting);
    connect(l, &DeviceListWidget::CardConnect, this, &ScanCameraWidget::Card_Connect);
    connect(l, &DeviceListWidget::CardDisconnect, this, &ScanCameraWidget::Card_Disconnect);
    connect(l, &DeviceListWidget::CardExportConfigFile, this, &ScanCameraWidget::Card_ExportConfigFile);
    connect(l, &DeviceListWidget::CardImportConfigFile, this, &ScanCameraWidget::Card_ImportConfigFile);
    connect(l, &DeviceListWidget::CamConnect, this, &ScanCameraWidget::Cam_Connect);
    connect(l, &DeviceListWidget::CamDisconnect, this, &ScanCameraWidget::Cam_Disconnect);
    connect(l, &DeviceListWidget::CLCamConnect, this, &ScanCameraWidget::CLCam_Connect);
    connect(l, &DeviceListWidget::CLCamDisconnect, this, &ScanCameraWidget::CLCam_Disconnect);
    connect(l, &DeviceListWidget::CamStartGrab, this, &ScanCameraWidget::Cam_StartGrab);
    connect(l, &DeviceListWidget::CamStopGrab, this, &ScanCameraWidget::Cam_StopGrab);
    connect(l, &DeviceListWidget::CamSetIPAddress, this, &ScanCameraWidget::Cam_SetIPAddress);
    connect(l, &DeviceListWidget::CamImportAttribute, this, &ScanCameraWidget::Cam_ImportAttribute);
    connect(l, &DeviceListWidget::CamExportAttribute, this, &ScanCameraWidget::Cam_ExportAttribute);
    connect(l, &DeviceListWidget::CamSaveGenICamXML, this, &ScanCameraWidget::Cam_SaveGenICamXML);
}

// The container follows its parts: showing either one shows it, and hiding the last one hides it
// too, so no empty frame is left.
void ScanCameraWidget::setPartVisible(QWidget* part, bool visible)
{
    if (visible)
        show();
    part->setVisible(visible);
    // isVisibleTo asks whether a part would show if this container did; isVisible would report
    // false for both whenever a parent window is hidden, and the container would wrongly hide
    // itself.
    if (!m_deviceList->isVisibleTo(this) && !m_deviceDetail->isVisibleTo(this))
        hide();
}

void ScanCameraWidget::setCamWigVisiable(bool visible)
{
    setPartVisible(m_deviceList, visible);
}

void ScanCameraWidget::setDetilWigVisiable(bool visible)
{
    setPartVisible(m_deviceDetail, visible);
}

// Passes the id on to the list unchanged; the visibility of the list and container is not touched
// here.
void ScanCameraWidget::showCameraIpConfigDlg(QString camId)
{
    m_deviceList->on_setCameraIpAddress(camId);
}
