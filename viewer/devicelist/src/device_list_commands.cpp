// Commands of the device list: focus on click, double click, refresh, open and start, and the batch buttons.
#include "device_data_trans.h"
#include "device_list_widget.h"
#include "devicelist/device_list_service.h"
#include "info_items.h"

using namespace devicelist;

namespace {
// Turns clicks and buttons of the device list into focus changes and requests. Focus and refresh
// go straight to the service, while connecting, disconnecting and grabbing are emitted as signals
// for others to carry out. Single commands work on the focused camera or the selected row, batch
// commands on the devices below a focused root. Device states are read from the service just
// before a request, so that devices in an unsuitable state are skipped.
const QString kGenTlRoot = "4";
}

void DeviceListWidget::focusItem(QTreeWidgetItem* item)
{
    const DeviceTreeWidget::_ItemUserData data = tree()->getItemUserData(item);
    m_service.SetFocus(ZuvozaVuv3::FOCUS_TYPE(data.type.toInt()), data.id.toStdString());
}

void DeviceListWidget::on_TreeWidgetItemClicked(QTreeWidgetItem* item, int)
{
    if (item != nullptr)
        focusItem(item);
}

void DeviceListWidget::on_TreeWidgetItemSelected()
{
    const QList<QTreeWidgetItem*> selected = tree()->selectedItems();
    if (!selected.isEmpty())
        focusItem(selected.first());
}

// A Camera Link request carries the protocol and serial port along with the id; other cameras need
// only the id.
void DeviceListWidget::emitConnect(const QString& camId)
{
    if (DeviceDataTrans::cameraInfo(m_service, camId, kCamKind) == kCameraLinkKind)
        emit CLCamConnect(camId, DeviceDataTrans::cameraInfoLocal8Bit(m_service, camId, kCamClProtocol),
            DeviceDataTrans::cameraInfoLocal8Bit(m_service, camId, kCamClSerialPort));
    else
        emit CamConnect(camId);
}

void DeviceListWidget::on_TreeWidgetItemDoubleClicked(QTreeWidgetItem* item, int)
{
    if (item == nullptr)
        return;
    focusItem(item);
    const DeviceTreeWidget::_ItemUserData data = tree()->getItemUserData(item);
    if (data.type == kCardKind) {
        on_cardOperation();
    } else if (data.type == kCameraKind) {
        if (!isOpenedState(DeviceDataTrans::getCameraConnectStatus(m_service, data.id)))
            emitConnect(data.id);
    }
}

// A set m_menuTarget goes before the selection. Without either the result is empty, which callers
// have to test.
QString DeviceListWidget::selectedItemId() const
{
    if (!m_menuTarget.isEmpty())
        return m_menuTarget;
    const QList<QTreeWidgetItem*> selected = tree()->selectedItems();
    return selected.isEmpty() ? QString() : tree()->getItemUserData(selected.first()).id;
}

void DeviceListWidget::on_cardOperation()
{
    const QString id = selectedItemId();
    if (id.isEmpty() || DeviceDataTrans::cardInfo(m_service, id, kCardType) != kFrameGrabberCard)
        return;
    const QString opened = DeviceDataTrans::cardInfo(m_service, id, kCardOpened);
    // toInt() turns an empty text into 0, which would pass for a closed card, so the branch below
    // rules it out and no request is sent.
    if (opened.toInt() == 1)
        emit CardDisconnect(id);
    else if (!opened.isEmpty() && opened.toInt() == 0)
        emit CardConnect(id);
}

void DeviceListWidget::onOpenDeviceButtonClicked()
{
    // Only Normal lets the request out: a camera that is occupied, in another subnet or already
    // opened is left alone.
    if (m_focusType == ZuvozaVuv3::FOCUS_CAMERA
        && DeviceDataTrans::getCameraConnectStatus(m_service, m_focusId) == DeviceDataTrans::Normal)
        emitConnect(m_focusId);
}

void DeviceListWidget::onStartGrabButtonClicked()
{
    if (m_focusType == ZuvozaVuv3::FOCUS_CAMERA
        && DeviceDataTrans::cameraInfo(m_service, m_focusId, kCamGrabbing).toInt() == 0)
        emit CamStartGrab(m_focusId);
}

void DeviceListWidget::on_btn_refresh()
{
    // Turned off before the call, so that a second click cannot ask for another refresh meanwhile.
    ui.pushButton_refresh->setEnabled(false);
    m_service.RefreshCameraList(1);
}

bool DeviceListWidget::belongsToRoot(const QString& camId, const QString& rootId) const
{
    // A camera is tied to its root through its card: the type text of that card has to equal the
    // root's id.
    const QString card = DeviceDataTrans::cameraInfo(m_service, camId, kCamCard);
    return DeviceDataTrans::cardInfo(m_service, card, kCardType) == rootId;
}

// Each request runs to its end in the main window before the next device is looked at.
void DeviceListWidget::onBatchConnectButtonClicked()
{
    if (m_focusType != ZuvozaVuv3::FOCUS_TL)
        return;
    // Copied, because code run by the signals may move the focus while the loop is still going.
    const QString root = m_focusId;
    QStringList cams;
    {
        // The lock covers only the copy. Held during the loop, it could block a slot that needs
        // the same mutex.
        QMutexLocker lock(&m_mutex);
        cams = m_camIdList;
    }
    for (const QString& cam : cams)
        if (belongsToRoot(cam, root)
            && DeviceDataTrans::getCameraConnectStatus(m_service, cam) == DeviceDataTrans::Normal)
            emitConnect(cam);
}

void DeviceListWidget::onBatchDisconnectButtonClicked()
{
    if (m_focusType != ZuvozaVuv3::FOCUS_TL)
        return;
    const QString root = m_focusId;
    // Under this root whole cards are disconnected instead of single cameras.
    if (root == kGenTlRoot) {
        for (const std::string& card : m_service.GetOpenedCardIds())
            emit CardDisconnect(QString::fromStdString(card));
        return;
    }
    for (const std::string& id : m_service.GetOpenedCameraIds()) {
        const QString cam = QString::fromStdString(id);
        // An earlier request of this loop may have changed the camera's state, so it is checked
        // again here.
        if (!belongsToRoot(cam, root) || !isOpenedState(DeviceDataTrans::getCameraConnectStatus(m_service, cam)))
            continue;
        if (DeviceDataTrans::cameraInfo(m_service, cam, kCamKind) == kCameraLinkKind)
            emit CLCamDisconnect(cam);
        else
            emit CamDisconnect(cam);
    }
}

void DeviceListWidget::onBatchStartGrabButtonClicked()
{
    if (m_focusType != ZuvozaVuv3::FOCUS_TL)
        return;
    const QString root = m_focusId;
    for (const std::string& id : m_service.GetOpenedCameraIds()) {
        const QString cam = QString::fromStdString(id);
        // Opened is also the status when the grabbing text is empty; the test for "0" keeps such a
        // camera out.
        if (belongsToRoot(cam, root)
            && DeviceDataTrans::getCameraConnectStatus(m_service, cam) == DeviceDataTrans::Opened
            && DeviceDataTrans::cameraInfo(m_service, cam, kCamGrabbing) == "0")
            emit CamStartGrab(cam);
    }
}

void DeviceListWidget::onBatchStopGrabButtonClicked()
{
    if (m_focusType != ZuvozaVuv3::FOCUS_TL)
        return;
    const QString root = m_focusId;
    for (const std::string& id : m_service.GetOpenedCameraIds()) {
        const QString cam = QString::fromStdString(id);
        if (belongsToRoot(cam, root)
            && DeviceDataTrans::getCameraConnectStatus(m_service, cam) == DeviceDataTrans::Grabbing)
            emit CamStopGrab(cam);
    }
}
