// Reactions to device-list and focus notifications, and the rule that enables commands by focus.
#include "attrfile/inout_node_map_thread.h"
#include "command_tool.h"
#include "device_list_pane.h"
#include "dialogkit/cmessagebox.h"
#include "info_items.h"
#include "tool_widget.h"
#include "viewer_service.h"
#include "zub_camera_viewer_main.h"

#include <QAction>

namespace Z = ZuvozaVuv3;

using namespace info;

namespace {

// A full list replaces the shown devices. The value 1 instead leads to the checks for lost
// cameras, and any other source only sets the finish flag.
constexpr int kFullList = 0;
constexpr int kOneDevice = 1;

} // namespace

// finishPointer is set to true on both ways out. Keep that when adding an early return, since the
// flag is how this method reports that it is done.
void ZUBCameraViewerMain::onDeviceListUpdate(
    int source, QStringList cardList, QStringList camList, CompletionFlag finishPointer)
{
    // A camera back online (or closed) may be lost anew and then is told of again.
    for (auto it = lostCameras_.begin(); it != lostCameras_.end();) {
        const std::string id = it->toStdString();
        // Only cameras that are opened but not online stay in the set. One that is opened "1" and
        // online "0" is kept, so no second box appears for it.
        if (service_.GetCameraInfo(id, kCamOpened) != "1" || service_.GetCameraInfo(id, kCamOnline) == "1")
            it = lostCameras_.erase(it);
        else
            ++it;
    }
    if (source != kOneDevice) {
        if (source == kFullList)
            deviceList_->showDevices(cardList, camList);
        finishPointer->store(true);
        return;
    }
    // A camera that was lost or closed stops the attribute import running on it.
    if (attrThread_ && !focusId_.isEmpty()) {
        const std::string focused = focusId_.toStdString();
        // The two states differ in just two cases: opened but not online (lost), and online but
        // not opened (closed). When they agree the import goes on.
        if ((service_.GetCameraInfo(focused, kCamOpened) == "1")
            != (service_.GetCameraInfo(focused, kCamOnline) == "1"))
            attrThread_->stop();
    }
    for (const QString& cam : camList) {
        const std::string id = cam.toStdString();
        if (service_.GetCameraInfo(id, kCamOpened) != "1" || service_.GetCameraInfo(id, kCamOnline) == "1")
            continue;
        // Every notification while it stays lost would open one more box.
        if (lostCameras_.contains(cam))
            continue;
        lostCameras_.insert(cam);
        // Shown without blocking, so the loop reaches the other cameras and the finish flag is set
        // without waiting for the user to confirm.
        errorBox(tr("Error"),
            QString("%1\n%2").arg(
                QString::fromStdString(service_.GetCameraInfo(id, kCamDisplayId)), tr("The camera is disconnected!")))
            ->show();
    }
    deviceList_->refreshStates();
    finishPointer->store(true);
    // Applies the current focus again, because the state of the focused device may have changed
    // and the commands depend on it. A focus type other than camera is treated as a card.
    onFoucusChanged(focusType_ == Z::FOCUS_CAMERA ? Z::FOCUS_CAMERA : Z::FOCUS_CARD, focusId_);
}

// Works out two permissions: one for attribute import and export, one for the description export.
// The tool buttons and the menu actions get the same value, so they can't disagree.
void ZUBCameraViewerMain::onFoucusChanged(FOCUS_TYPE type, QString id)
{
    const std::string device = id.toStdString();
    bool attributes = false;
    bool description = false;
    if (type == Z::FOCUS_CARD) {
        const std::string camera = service_.GetCardInfo(device, kCardCamera);
        // A card needs type "4", must be opened, and the camera it names must not be grabbing. The
        // test is for exactly "0", so an empty answer disables the commands.
        attributes = service_.GetCardInfo(device, kCardType) == "4" && service_.GetCardInfo(device, kCardOpened) == "1"
            && service_.GetCameraInfo(camera, kCamGrabbing) == "0";
    } else {
        const bool opened = service_.GetCameraInfo(device, kCamOpened) == "1";
        attributes = opened && service_.GetCameraInfo(device, kCamGrabbing) == "0"
            && service_.GetAttrNodeMap(Z::FOCUS_CAMERA, device, Z::NODEMAP_REMOTE) != nullptr;
        // Needs only an opened camera, so the description can still be exported during a grab,
        // when attributes can't.
        description = opened;
    }
    CommandTool* t = CommandTool::getInstance();
    t->exportAttributeTool->setEnabled(attributes);
    t->exportAttributeAction->setEnabled(attributes);
    t->importAttributeTool->setEnabled(attributes);
    t->importAttributeAction->setEnabled(attributes);
    t->exportGenICamXmlAction->setEnabled(description);
    // Remembered for later calls: defaultFileName and onDeviceListUpdate work on this id and type.
    focusId_ = id;
    focusType_ = type;
}
