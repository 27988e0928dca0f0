// Camera and card commands behind the busy tip, their error boxes and success tips, and file saves.
#include "command_runner.h"
#include "dialogkit/cmessagebox.h"
#include "dialogkit/coperationtipwidget.h"
#include "imagewnd/lyx_viewer_image_wnd.h"
#include "info_items.h"
#include "viewer_service.h"
#include "zub_camera_viewer_main.h"

#include <GenApi/GenApi.h>
#include <QTimer>
#include <RODIDEZORI/interfaces.h>
#include <lyx/atomic_file.h>

namespace Z = ZuvozaVuv3;

using namespace info;

namespace {

// StartGrab result that camStartGrab answers with advice on packet sizes; its other nonzero
// results get the general failure text.
constexpr int kPacketSizeTooLarge = -10;
constexpr int kForeignFamily = -20; // the camera layer's open refused a camera of another family
constexpr int kImageStartGrab = 1;
constexpr int kImageStopGrab = 2;

} // namespace

// The camera and card commands of this class go through here, and the returned int is taken as the
// outcome of the call, with 0 for success. The lambdas handed in hold their own std::string copies
// of the ids, so they don't lean on the caller's QString.
int ZUBCameraViewerMain::ExecuteOperateCamFunc(const QString& text, std::function<int()> call)
{
    return runner_->run(text, std::move(call));
}

// The cancel button is hidden, so the box can only be confirmed. It is returned unshown because
// the callers differ: showError blocks in exec(), while onDeviceListUpdate uses show() so that it
// can go on.
CMessageBox* ZUBCameraViewerMain::errorBox(const QString& title, const QString& text)
{
    auto* box = new CMessageBox(title, text, CMessageBox::Error, this);
    box->setButtonHidden(CMessageBox::CancleButton, true);
    box->setButtonText(CMessageBox::ConfirmButton, tr("Confirm"));
    return box;
}

void ZUBCameraViewerMain::showError(const QString& text)
{
    errorBox(tr("Error"), text)->exec();
}

// An empty linkPath leaves out the "View" link. The exports pass the path just written, the
// grabber import passes none.
void ZUBCameraViewerMain::showSuccessTip(const QString& text, const QString& linkPath)
{
    auto* tip = new COperationTipWidget(this);
    QPixmap right(":/Resources/icons/status/right.png");
    tip->setPixmap(right);
    tip->setText(text);
    if (!linkPath.isEmpty())
        tip->setLinkInfo(tr("View"), linkPath);
    tip->show();
    // The tip goes away by itself after 1500 ms. The lambda captures the closer rather than the
    // tip pointer, and with this window as context object the timer does nothing once the window
    // is gone.
    QTimer::singleShot(1500, this, [closer = tip->closer()] { closer->close(); });
}

// True only for result 0. On false the user has already confirmed the error box, so callers need
// not report again and only decide whether the focus moves.
bool ZUBCameraViewerMain::runDeviceCommand(const QString& tip, const QString& failure, std::function<int()> call)
{
    if (ExecuteOperateCamFunc(tip, std::move(call)) == 0)
        return true;
    showError(failure);
    return false;
}

// The focus moves to the camera, and the driver check runs, only after a successful open; both
// error paths return first and leave the focus where it was.
void ZUBCameraViewerMain::openCamera(QString id)
{
    const std::string cam = id.toStdString();
    const int result
        = ExecuteOperateCamFunc(tr("Connecting Camera..."), [this, cam] { return service_.OpenCamera(cam); });
    // Must be tested before the general check below: -20 is also nonzero, so in the other order
    // the user would only see the plain failure text.
    if (result == kForeignFamily) {
        showError(tr("Connecting camera failed! The camera is not of the camera family this viewer serves: its "
                     "description places the family's features elsewhere. The log names the feature that differs."));
        return;
    }
    if (result != 0) {
        showError(tr("Connecting camera failed!"));
        return;
    }
    service_.SetFocus(Z::FOCUS_CAMERA, cam);
    checkFilterDriver(id);
}

// A close moves the focus to the device also when it failed.
void ZUBCameraViewerMain::closeCamera(QString id)
{
    const std::string cam = id.toStdString();
    const int result
        = ExecuteOperateCamFunc(tr("Disconnecting Camera..."), [this, cam] { return service_.CloseCamera(cam); });
    // Told apart from the other failures so that the user learns that the parameters were not
    // saved, rather than that the disconnect failed.
    if (result == ViewerService::kSettingsNotSaved)
        showError(tr("The camera parameters could not be saved!"));
    else if (result != 0)
        showError(tr("Disconnecting camera failed!"));
    service_.SetFocus(Z::FOCUS_CAMERA, cam);
}

// Unlike closeCard, this moves the focus only on success, so a card that could not be opened
// doesn't take it.
void ZUBCameraViewerMain::openCard(QString id)
{
    const std::string card = id.toStdString();
    if (runDeviceCommand(
            tr("Connecting Card..."), tr("Connecting card failed!"), [this, card] { return service_.OpenCard(card); }))
        service_.SetFocus(Z::FOCUS_CARD, card);
}

// The result of the command is not needed here: a failure is reported by runDeviceCommand, and the
// focus moves to the card either way.
void ZUBCameraViewerMain::closeCard(QString id)
{
    const std::string card = id.toStdString();
    runDeviceCommand(tr("Disconnecting Card..."), tr("Disconnecting card failed!"),
        [this, card] { return service_.CloseCard(card); });
    service_.SetFocus(Z::FOCUS_CARD, card);
}

// The protocol and port names are passed in the local 8-bit encoding, while the id goes as UTF-8
// like in the other commands. The focus moves only on success.
void ZUBCameraViewerMain::openCLCamera(QString id, QString protocol, QString port)
{
    const std::string cam = id.toStdString();
    const std::string proto = protocol.toLocal8Bit().toStdString();
    const std::string serial = port.toLocal8Bit().toStdString();
    if (runDeviceCommand(tr("Connecting Camera..."), tr("Connecting camera failed!"),
            [this, cam, proto, serial] { return service_.OpenCLCamera(cam, proto, serial); }))
        service_.SetFocus(Z::FOCUS_CAMERA, cam);
}

// As with closeCamera, the focus goes to the camera whether or not the close succeeded.
void ZUBCameraViewerMain::closeCLCamera(QString id)
{
    const std::string cam = id.toStdString();
    runDeviceCommand(tr("Disconnecting Camera..."), tr("Disconnecting camera failed!"),
        [this, cam] { return service_.CloseCLCamera(cam); });
    service_.SetFocus(Z::FOCUS_CAMERA, cam);
}

void ZUBCameraViewerMain::camStartGrab(QString id)
{
    // Runs before the grab command is issued, and so also when the start then fails.
    imageWnd_->initRangeImageDisplay(id);
    const std::string cam = id.toStdString();
    const int result = ExecuteOperateCamFunc(tr("Start Grabbing..."), [this, cam] { return service_.StartGrab(cam); });
    // The specific code comes first. For example -10 gives the packet size advice, -1 the general
    // message and 0 no box at all.
    if (result == kPacketSizeTooLarge) {
        showError(tr("The camera packet size is larger than the network card packet size. Please check if Jumbo Frames "
                     "are enabled or adjust the camera packet size."));
    } else if (result != 0) {
        showError(tr("Start grabbing failed!"));
    }
}

void ZUBCameraViewerMain::camStopGrab(QString id)
{
    const std::string cam = id.toStdString();
    runDeviceCommand(
        tr("Stop Grabbing..."), tr("Stop grabbing failed!"), [this, cam] { return service_.StopGrab(cam); });
}

// The first argument is not used. Button types other than 1 and 2 do nothing.
void ZUBCameraViewerMain::onImageWndButtonClicked(int, QString camId, int buttonType)
{
    if (buttonType == kImageStartGrab)
        camStartGrab(camId);
    if (buttonType == kImageStopGrab)
        camStopGrab(camId);
}

// Tells the user about a driver only when the stream node map clearly reports it as off. Whatever
// can't be determined (another card type, no node map, no such node, a read that throws) ends
// silently, so a successful open is not followed by a doubtful warning.
void ZUBCameraViewerMain::checkFilterDriver(const QString& cameraId)
{
    const std::string cam = cameraId.toStdString();
    // Two lookups: the camera gives the id of its card, and that id gives the card type.
    const QString cardType
        = QString::fromStdString(service_.GetCardInfo(service_.GetCameraInfo(cam, kCamCard), kCardType));
    bool isNumber = false;
    // toInt yields 0 for text that is not a number, so an empty or odd card type leaves here, as
    // do types other than 1.
    if (cardType.toInt(&isNumber) != 1 || !isNumber)
        return;
    GenApi::INodeMap* stream = service_.GetAttrNodeMap(Z::FOCUS_CAMERA, cam, Z::NODEMAP_STREAM);
    if (!stream)
        return;
    try {
        GenApi::CBooleanPtr enabled(stream->GetNode("EnableFilterDriver"));
        // The pointer is empty when the node is absent or not a boolean. With true as argument
        // GetValue verifies access and may throw, which the handler below treats as unknown. Only
        // a value of false gets through to the box.
        if (!enabled || enabled->GetValue(true))
            return;
    } catch (const GenICam::GenericException&) {
        return;
    }
    errorBox(tr("Info"), tr("Driver not installed."))->exec();
}

// Built from the focused device: the display id for a camera, the card id for any other focus
// type.
QString ZUBCameraViewerMain::defaultFileName()
{
    const std::string id = focusId_.toStdString();
    return QString::fromStdString(
        focusType_ == Z::FOCUS_CAMERA ? service_.GetCameraInfo(id, kCamDisplayId) : service_.GetCardInfo(id, kCardId));
}

void ZUBCameraViewerMain::saveGeniCamXML(QString id)
{
    RODIDEZORI::IXml* xml = service_.GetAttrLayoutXML(Z::FOCUS_TYPE(focusType_), id.toStdString());
    if (!xml)
        return;
    const QString suffix = QString::fromStdString(xml->GetFileSuffix());
    // The suffix comes without its dot. With "zip" and a default name of "cam1" the dialog offers
    // "cam1.zip" and filters on "*.zip".
    const QString path
        = chooseFile_(true, tr("Save GeniCam config file"), defaultFileName() + "." + suffix, "*." + suffix);
    if (path.isEmpty())
        return;
    // A file chosen for replacing is replaced only by the whole description.
    if (lyx::saveFileAtomically(std::filesystem::u8path(path.toStdString()), xml->GetFileContent())) {
        // The result of saveFileAtomically converts to true on an error, so this is the failure
        // branch.
        showError(tr("Save XML failed!"));
        return;
    }
    showSuccessTip(tr("Save XML successfully!"), path);
}
