// The device list pane: the list widget wired to the main window's service and its notifications.
#include "device_list_pane.h"

#include "devicelist/device_list_service.h"
#include "devicelist/scan_camera_widget.h"
#include "viewer_service.h"

#include <QVBoxLayout>

// Device facts come through the main window's service; listeners, which it does not carry, and the rename
// go to the logic itself.
class DeviceListPane::Bridge : public DeviceListService {
public:
    // Keeps only a reference, so the service must outlive the pane that owns this bridge.
    explicit Bridge(ViewerService& s)
        : s_(s)
    {
    }
    std::string GetCardInfo(const std::string& id, int item) override { return s_.GetCardInfo(id, item); }
    std::string GetCameraInfo(const std::string& id, int item) override { return s_.GetCameraInfo(id, item); }
    std::vector<std::string> GetOpenedCameraIds() override { return s_.GetOpenedCameraIds(); }
    std::vector<std::string> GetOpenedCardIds() override { return s_.GetOpenedCardIds(); }
    int SetFocus(ZuvozaVuv3::FOCUS_TYPE type, const std::string& id) override { return s_.SetFocus(type, id); }
    int RefreshCameraList(int mask) override { return s_.RefreshCameraList(mask); }
    // Like the rename, the IP change and the node queries below bypass the main window's service,
    // so a replacement ViewerService does not see them.
    int ModifyCameraId(const std::string& id, const std::string& name) override
    {
        return facadeDeviceListService().ModifyCameraId(id, name);
    }
    int ModifyCameraIp(const std::string& id, const std::string& ip, const std::string& mask,
        const std::string& gateway, bool persistent) override
    {
        return facadeDeviceListService().ModifyCameraIp(id, ip, mask, gateway, persistent);
    }
    int GetCameraNodeValue(const std::string& id, const std::string& name, std::string& value) override
    {
        return facadeDeviceListService().GetCameraNodeValue(id, name, value);
    }
    bool HasRemoteNodeMap(const std::string& id) override { return facadeDeviceListService().HasRemoteNodeMap(id); }
    // Registering and unregistering must go to the same object, or a listener could not be found
    // again when it is removed. Keep both calls of a pair on the same target.
    int RegisterTLTypeUpdateListener(ZuvozaVuv3::ITLTypeUpdate* l) override
    {
        return facadeDeviceListService().RegisterTLTypeUpdateListener(l);
    }
    int UnRegisterTLTypeUpdateListener(ZuvozaVuv3::ITLTypeUpdate* l) override
    {
        return facadeDeviceListService().UnRegisterTLTypeUpdateListener(l);
    }
    int RegisterDeviceListUpdateListener(ZuvozaVuv3::IDeviceListUpdate* l) override
    {
        return facadeDeviceListService().RegisterDeviceListUpdateListener(l);
    }
    int UnRegisterDeviceListUpdateListener(ZuvozaVuv3::IDeviceListUpdate* l) override
    {
        return facadeDeviceListService().UnRegisterDeviceListUpdateListener(l);
    }
    int RegisterFocusUpdateListener(ZuvozaVuv3::IFocusUpdate* l) override
    {
        return facadeDeviceListService().RegisterFocusUpdateListener(l);
    }
    int UnRegisterFocusUpdateListener(ZuvozaVuv3::IFocusUpdate* l) override
    {
        return facadeDeviceListService().UnRegisterFocusUpdateListener(l);
    }

private:
    ViewerService& s_;
};

// Members are initialised in the header's order, bridge_ before container_, and the container is
// given *bridge_. Swapping the two declarations would dereference a pointer that is not yet set.
DeviceListPane::DeviceListPane(ViewerService& service, QWidget* parent)
    : QWidget(parent)
    , bridge_(std::make_unique<Bridge>(service))
    , container_(new ScanCameraWidget(*bridge_, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(container_);
    ScanCameraWidget* c = container_;
    // Each connection joins a signal to the pane's signal of the same name, which re-emits it with
    // the same arguments. Users of the pane therefore never need the inner widget, but a new
    // signal has to be declared in the pane and connected here as well.
    connect(c, &ScanCameraWidget::Card_Connect, this, &DeviceListPane::Card_Connect);
    connect(c, &ScanCameraWidget::Card_Disconnect, this, &DeviceListPane::Card_Disconnect);
    connect(c, &ScanCameraWidget::Card_ExportConfigFile, this, &DeviceListPane::Card_ExportConfigFile);
    connect(c, &ScanCameraWidget::Card_ImportConfigFile, this, &DeviceListPane::Card_ImportConfigFile);
    connect(
        c, &ScanCameraWidget::Card_NetworkCardPropertySetting, this, &DeviceListPane::Card_NetworkCardPropertySetting);
    // Carries the protocol and port besides the camera id, unlike Cam_Connect, which has the id
    // alone.
    connect(c, &ScanCameraWidget::CLCam_Connect, this, &DeviceListPane::CLCam_Connect);
    connect(c, &ScanCameraWidget::CLCam_Disconnect, this, &DeviceListPane::CLCam_Disconnect);
    connect(c, &ScanCameraWidget::Cam_Connect, this, &DeviceListPane::Cam_Connect);
    connect(c, &ScanCameraWidget::Cam_Disconnect, this, &DeviceListPane::Cam_Disconnect);
    connect(c, &ScanCameraWidget::Cam_StartGrab, this, &DeviceListPane::Cam_StartGrab);
    connect(c, &ScanCameraWidget::Cam_StopGrab, this, &DeviceListPane::Cam_StopGrab);
    connect(c, &ScanCameraWidget::Cam_SaveGenICamXML, this, &DeviceListPane::Cam_SaveGenICamXML);
    connect(c, &ScanCameraWidget::Cam_ImportAttribute, this, &DeviceListPane::Cam_ImportAttribute);
    connect(c, &ScanCameraWidget::Cam_ExportAttribute, this, &DeviceListPane::Cam_ExportAttribute);
    connect(c, &ScanCameraWidget::Cam_SetIPAddress, this, &DeviceListPane::Cam_SetIPAddress);
}

// The container unregisters its listeners through the bridge, so it goes first.
DeviceListPane::~DeviceListPane()
{
    // Left to QWidget, the child would be deleted in the base destructor, after the member bridge_
    // is already gone. Deleting it here also takes it off the parent's child list, so it is not
    // deleted twice.
    delete container_;
}

void DeviceListPane::setCamWigVisiable(bool visible)
{
    container_->setCamWigVisiable(visible);
}

void DeviceListPane::setDetilWigVisiable(bool visible)
{
    container_->setDetilWigVisiable(visible);
}

// Stores the camera ids for shownCameras() and does not touch the widget; the card ids are
// ignored.
void DeviceListPane::showDevices(const QStringList&, const QStringList& cams)
{
    cams_ = cams;
}

// Returns the ids of the last showDevices() call, empty before the first one, which need not match
// what the list widget displays at that moment.
QStringList DeviceListPane::shownCameras() const
{
    return cams_;
}
