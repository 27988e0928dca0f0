// The pane manager: construction, arrangements, sizes, binding, listener reactions, drops and swaps.
#include "image_wnd_manager.h"

#include "frame_handoff.h"
#include "imagewnd/lyx_viewer_image_wnd.h"
#include "listener_adapters.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLayoutItem>
#include <QMimeData>
#include <algorithm>
#include <cmath>

namespace imagewnd {

namespace {

// Arranges up to sixteen camera panes in a grid and keeps track of which camera belongs to which
// pane. The constructor builds the panes and a one-pane layout first and registers its adapters
// with the service last; device, focus, layout and frame news then arrive through those adapters.
// Two maps tie the work together: camWndHash leads from a camera id to its pane, wndPosHash from a
// pane to its grid cell. setWndLayout rebuilds the grid, while swapPanes exchanges two cells of
// it. lastMultiWndList remembers the latest arrangement of several panes, so that an enlarged pane
// can go back into it.
enum CamInfoItem { kDisplayId = 0, kOnline = 3, kOpened = 4, kKind = 6, kGrabbing = 10 };
constexpr int kDraggablePaneCounts = 0x10214; // bits 2, 4, 9 and 16

// Side of the smallest square that holds n panes: 2 and 4 give 2, 9 gives 3, 16 gives 4. Two panes
// fill only the first row of their square, which updateImageWndFixWidth allows for.
int gridSide(int n)
{
    return int(std::ceil(std::sqrt(double(n))));
}

} // namespace

const char* const ImageWndManager::kCurrentFrameRule = "#ImageWnd{border:1px solid rgb(0, 255, 0);}";

// Calls the manager on the caller's thread; the manager answers through regionId and status.
class ROIUpdate : public ZuvozaVuv3::IROIDrawUpdate {
public:
    explicit ROIUpdate(ImageWndManager* manager)
        : manager_(manager)
    {
    }
    // regionId and status are references that must be filled before the call returns. A queued
    // signal could not do that, so this adapter calls the manager directly.
    void OnUpdate(std::string id, int l, int t, int r, int b, int operation, int& regionId, bool& status,
        int regionKind, int drawKind) override
    {
        manager_->onROIPosChanged(id, l, t, r, b, operation, regionId, status, regionKind, drawKind);
    }

private:
    ImageWndManager* manager_;
};

ImageWndManager::ImageWndManager(LyxViewerImageWnd* owner, ImageWndService& service, QWidget* parent)
    : QWidget(parent)
    , ownerWnd(owner)
    , service_(service)
    , deviceListUpdate(std::make_unique<DeviceListUpdate>())
    , focusUpdate(std::make_unique<FocusUpdate>())
    , layoutUpdate(std::make_unique<LayoutUpdate>())
    , imageUpdateManager(std::make_unique<ImageUpdateManager>())
    , cameraIdUpdate(std::make_unique<CameraIdUpdate>())
    , languageUpdate(std::make_unique<LanguageUpdate>())
    , roiUpdate(std::make_unique<ROIUpdate>(this))
    , correctionUpdate(std::make_unique<CorrectionUpdate>())
    , importUpdate(std::make_unique<ImportUpdate>())
    , imageModeUpdate(std::make_unique<ImageModeUpdate>())
    , slImageShowModeUpdate(std::make_unique<SLImageShowModeUpdate>())
{
    setAcceptDrops(true);
    setFocusPolicy(Qt::StrongFocus);
    if (parent) {
        auto* layout = new QHBoxLayout(parent);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(this);
        parent->setAcceptDrops(true);
    }
    initImageWnd();
    setWndLayout(1, {});

    // A queued connection can carry only argument types known to Qt's meta system, so these are
    // registered before the first connect.
    qRegisterMetaType<QSharedPointer<QImage>>("QSharedPointer<QImage>");
    qRegisterMetaType<DonePointer>("imagewnd::DonePointer");
    qRegisterMetaType<QVector<qreal>>("QVector<qreal>");

    listeners_ = { deviceListUpdate.get(), focusUpdate.get(), layoutUpdate.get(), imageUpdateManager.get(),
        cameraIdUpdate.get(), languageUpdate.get(), roiUpdate.get(), correctionUpdate.get(), importUpdate.get(),
        imageModeUpdate.get(), slImageShowModeUpdate.get() };
    connect(deviceListUpdate.get(), &DeviceListUpdate::ValueUpdate, this, &ImageWndManager::onDeviceListUpdate);
    connect(focusUpdate.get(), &FocusUpdate::ValueUpdate, this, &ImageWndManager::onFocusUpdate);
    connect(cameraIdUpdate.get(), &CameraIdUpdate::cameraIdChanged, this, &ImageWndManager::onCameraIdUpdate);
    connect(layoutUpdate.get(), &LayoutUpdate::ValueUpdate, this, &ImageWndManager::onLayoutUpdate);
    connect(imageUpdateManager.get(), &ImageUpdateManager::imageUpdate, this, &ImageWndManager::onImageUpdate);
    connect(importUpdate.get(), &ImportUpdate::importUpdate, this, &ImageWndManager::onImportChanged);
    connect(languageUpdate.get(), &LanguageUpdate::languageChanged, this, &ImageWndManager::retranslate);
    // Registered last: from here on the service can call in, and by then the panes, the layout and
    // the connections are in place.
    service_.RegisterListeners(listeners_);
}

ImageWndManager::~ImageWndManager()
{
    // The service lets go of the adapters before the panes are deleted. The adapters themselves
    // are freed after this body, together with the other members.
    service_.UnRegisterListeners(listeners_);
    // Frames still queued for the panes are dropped with the pending events.
    QCoreApplication::removePostedEvents(this);
    // Panes outside the grid have no parent that would delete them, so the map is their owner.
    // Deleting a shown pane here also takes it off this widget's list of children, so it is not
    // deleted twice.
    for (ImageWnd* w : wndMap)
        delete w;
}

void ImageWndManager::initImageWnd()
{
    // Pane numbers start at 1, which leaves 0 free to mean "no pane" in paneOfCamera and
    // onFocusUpdate.
    for (int id = 1; id <= kPaneCount; ++id) {
        auto* w = new ImageWnd(service_);
        // The name is relied on twice: the frame rule selects by it, and eventFilter passes over a
        // pane that lacks it.
        w->setObjectName("ImageWnd");
        w->wndId = id;
        wndMap.insert(id, w);
        connect(w, &ImageWnd::buttonClick, this, &ImageWndManager::onImageWndButtonClicked);
        w->installEventFilter(this);
    }
}

// An empty list makes n the new base layout and takes the active panes first. A filled list names
// the panes to show, and together with n = 1 it means one pane enlarged out of a larger
// arrangement.
void ImageWndManager::setWndLayout(int n, QVector<int> list)
{
    if (grid_) {
        while (QLayoutItem* item = grid_->takeAt(0)) {
            if (QWidget* w = item->widget()) {
                w->setParent(nullptr);
                // A pane left out of the grid must not turn into a window of its own.
                w->hide();
            }
            // takeAt hands over ownership of the item. Deleting it frees only the wrapper; the
            // pane lives on in wndMap.
            delete item;
        }
        // A widget holds one layout at a time: with the old grid still installed, Qt would refuse
        // the new one.
        delete grid_;
        grid_ = nullptr;
    }
    bool single = false;
    bool skipToGrid = false;
    if (list.isEmpty()) {
        baseLayout = n;
        if (n == 1) {
            for (ImageWnd* w : wndMap) {
                w->setButtonHidden(ImageWnd::WndTransformInButton, true);
                w->setButtonHidden(ImageWnd::WndTransformOutButton, true);
            }
            single = true;
        }
    } else if (n == 1) {
        single = true;
        // If the base layout is itself a single pane, or no pane is active, there is nothing to
        // shrink back to and the buttons stay as they are.
        if (baseLayout == 1 || activeWndList.isEmpty()) {
            skipToGrid = true;
        } else {
            // All active panes get the button for going back, not just the listed one, because a
            // camera dropped on the enlarged pane can bring another pane into its place.
            for (int id : activeWndList)
                if (ImageWnd* w = pane(id)) {
                    w->setButtonHidden(ImageWnd::WndTransformInButton, true);
                    w->setButtonHidden(ImageWnd::WndTransformOutButton, false);
                }
        }
    }
    if (!single) {
        for (ImageWnd* w : wndMap) {
            w->setButtonHidden(ImageWnd::WndTransformInButton, false);
            w->setButtonHidden(ImageWnd::WndTransformOutButton, true);
        }
    }
    bool drag = false;
    int toolMode = 0;
    if (!skipToGrid) {
        // Only 1, 2, 4, 9 and 16 panes are arrangements; anything else leaves the layout as it was.
        if (n > kPaneCount || n < 1)
            return;
        // The range test above keeps the shift within the width of an int. For n = 9 the shift
        // leaves 0x81, whose lowest bit is set; for n = 3 the bit is 0.
        if ((kDraggablePaneCounts >> n) & 1) {
            drag = true;
            toolMode = 1;
        } else if (n != 1) {
            return;
        }
    }
    grid_ = new QGridLayout(this);
    grid_->setSpacing(0);
    grid_->setContentsMargins(0, 0, 0, 0);
    const int side = gridSide(n);

    // Listed panes come first, without unknown or repeated numbers, then the lowest unused ones.
    // With n = 4 and panes 3 and 7 given, the result is 3, 7, 1, 2.
    QVector<int> chosen;
    for (int id : list.isEmpty() ? activeWndList : list) {
        if (chosen.size() >= n)
            break;
        if (wndMap.contains(id) && !chosen.contains(id))
            chosen << id;
    }
    for (int id = 1; id <= kPaneCount && chosen.size() < n; ++id)
        if (!chosen.contains(id))
            chosen << id;

    // Both showWndList and curLayout are read by updateImageWndFixWidth, so they have to be set
    // before that call.
    showWndList = chosen.mid(0, n);
    curLayout = n;
    // The panes get their new sizes before they enter the grid: a pane that still had the size of a
    // larger cell would make the grid, and with it the main window, grow.
    updateImageWndFixWidth(size());
    for (int i = 0; i < showWndList.size(); ++i) {
        ImageWnd* w = pane(showWndList[i]);
        // Cells fill row by row: with a side of 3, the pane at i = 5 lands in row 1, column 2.
        const int row = i / side;
        const int column = i % side;
        w->titleDragEnabled = drag;
        w->set2DWndToolShowMode(toolMode);
        // The point holds the row in x and the column in y, not screen coordinates; swapPanes
        // reads it the same way.
        wndPosHash[w->wndId] = QPoint(row, column);
        grid_->addWidget(w, row, column);
        w->show();
        w->fitImage();
    }
    if (!single)
        lastMultiWndList = showWndList;
}

// The panes have fixed sizes, so the grid cannot stretch them and each resize must come through
// here. At 1200 x 800, four panes get 600 x 400 each with a logo edge of 400; two panes get 600 x
// 800 with a logo edge of 480, four fifths of the width.
void ImageWndManager::updateImageWndFixWidth(QSize size)
{
    if (showWndList.isEmpty())
        return;
    const int side = gridSide(curLayout);
    const int width = size.width() / side;
    const int height = curLayout == 2 ? size.height() : size.height() / side;
    // The logo never gets taller than its pane, so it cannot hold a short pane open.
    const int pixmap = std::min({ kMaxPixmapEdge, int(width + width * -0.2), height });
    for (int id : showWndList) {
        ImageWnd* w = pane(id);
        w->setFixedSize(width, height);
        w->setPixmapSize(QSize(pixmap, pixmap));
    }
}

void ImageWndManager::resizeEvent(QResizeEvent* event)
{
    updateImageWndFixWidth(event->size());
    QWidget::resizeEvent(event);
}

// Moves the green frame to pane id. A number outside 1 to 16 only clears the old frame and emits
// nothing; the number that is already current changes nothing at all.
void ImageWndManager::updateCurImageWnd(int id)
{
    if (id == curWndId)
        return;
    if (ImageWnd* old = curWndId >= 1 && curWndId <= kPaneCount ? pane(curWndId) : nullptr) {
        QString sheet = old->styleSheet();
        // The sheet is cut off where the rule begins, so whatever follows the rule is lost with
        // it. The rule has to stay the last part of the sheet.
        const int at = sheet.indexOf(kCurrentFrameRule);
        if (at > 0)
            old->setStyleSheet(sheet.left(at));
    }
    if (id >= 1 && id <= kPaneCount) {
        ImageWnd* w = pane(id);
        if (!w->styleSheet().contains(kCurrentFrameRule))
            w->setStyleSheet(w->styleSheet() + kCurrentFrameRule);
        curWndId = id;
        emit ownerWnd->selectWndChanged(id);
        return;
    }
    curWndId = id;
}

std::string ImageWndManager::cameraInfo(const QString& camId, int item) const
{
    return service_.GetCameraInfo(camId.toUtf8().toStdString(), item);
}

// Reverse search through the hash, which works because a pane has at most one camera. A pane
// without a camera gives a null string.
QString ImageWndManager::cameraOfPane(int wndId) const
{
    return camWndHash.key(wndId);
}

// Puts the camera into the lowest free pane: with panes 1 and 3 taken it gets 2, and with all
// sixteen taken nothing happens. The camera must not be bound yet, as onDeviceListUpdate checks,
// because insert would replace its earlier pane number.
void ImageWndManager::bindCamera(const QString& camId)
{
    int id = 0;
    for (int candidate = 1; candidate <= kPaneCount; ++candidate)
        if (std::find(camWndHash.cbegin(), camWndHash.cend(), candidate) == camWndHash.cend()) {
            id = candidate;
            break;
        }
    if (id == 0)
        return;
    camWndHash.insert(camId, id);
    updateCurImageWnd(id);
    ImageWnd* w = pane(id);
    if (!w)
        return;
    w->setMode(ImageWnd::Image2DMode);
    w->set2DWndToolShowMode(curLayout != 1);
    w->setTitle(QString::fromStdString(cameraInfo(camId, kDisplayId)));
    w->setCameraId(camId);
    w->initImageWnd();
    w->setStyleSheet(w->styleSheet());
    activeWndList << id;
    service_.SetFocus(ZuvozaVuv3::FOCUS_CAMERA, camId.toUtf8().toStdString());
    imageUpdateManager->AppendImageTool(camId, std::make_shared<Wnd2DImageTransTool>(imageUpdateManager.get(), camId));
    emit ownerWnd->dropWndSuccess(id);
    // updateCurImageWnd stays silent if this pane was already the current one, so the selection is
    // announced here as well.
    emit ownerWnd->selectWndChanged(id);
}

// Only source 1 is acted on, and only cameras named in camList are touched. The finish flag is set
// in every case.
void ImageWndManager::onDeviceListUpdate(int source, QStringList, QStringList camList, DonePointer finish)
{
    if (source == 1) {
        for (const QString& camId : camList) {
            const bool opened = cameraInfo(camId, kOpened) == "1";
            const bool online = cameraInfo(camId, kOnline) == "1";
            if (!camWndHash.contains(camId)) {
                if (opened)
                    bindCamera(camId);
                continue;
            }
            const int id = camWndHash.value(camId);
            ImageWnd* w = pane(id);
            // A camera that was closed or went offline gives its pane back. Removing it from
            // camWndHash is what makes the pane number free for bindCamera.
            if (!opened || !online) {
                if (w)
                    w->setMode(ImageWnd::NoCameraMode);
                imageUpdateManager->RemoveImageTool(camId);
                camWndHash.remove(camId);
                activeWndList.removeOne(id);
                continue;
            }
            // An answer other than "1" or "0" leaves the pane's grabbing state as it is.
            const std::string grabbing = cameraInfo(camId, kGrabbing);
            if (w && grabbing == "1")
                w->startAcquireOperation();
            else if (w && grabbing == "0")
                w->stopAcquireOperation();
        }
    }
    if (finish)
        finish->set();
}

// Sees the events of all panes. A press is noted and passed on to the pane, while a drop is
// consumed here even when it leads to nothing.
bool ImageWndManager::eventFilter(QObject* watched, QEvent* event)
{
    auto* target = qobject_cast<ImageWnd*>(watched);
    if (!target || watched->objectName() != "ImageWnd")
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonPress) {
        const QString camId = cameraOfPane(target->wndId);
        if (cameraInfo(camId, kKind) != "4")
            service_.SetFocus(ZuvozaVuv3::FOCUS_CAMERA, camId.toUtf8().toStdString());
        updateCurImageWnd(target->wndId);
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() != QEvent::Drop)
        return QWidget::eventFilter(watched, event);
    const QMimeData* mime = static_cast<QDropEvent*>(event)->mimeData();
    if (mime->hasFormat("WndId")) {
        // Text that is no number converts to 0, for which there is no pane, so such a drop is
        // ignored.
        ImageWnd* source = pane(mime->text().toInt());
        if (source && source != target)
            swapPanes(source, target);
        return true;
    }
    const QString camId = mime->text();
    if (!camWndHash.contains(camId))
        return true;
    ImageWnd* camPane = pane(camWndHash.value(camId));
    // With one pane on show there is no cell to swap with, so the camera's own pane is brought in
    // instead.
    if (curLayout == 1)
        setWndLayout(1, { camPane->wndId });
    else if (camPane != target)
        swapPanes(camPane, target);
    return true;
}

// The grid has no swap of its own, so both panes are taken out and put back into each other's
// cell.
void ImageWndManager::swapPanes(ImageWnd* source, ImageWnd* target)
{
    if (!grid_ || !wndPosHash.contains(source->wndId) || !wndPosHash.contains(target->wndId))
        return;
    const QPoint s = wndPosHash.value(source->wndId);
    const QPoint t = wndPosHash.value(target->wndId);
    for (ImageWnd* w : { source, target })
        grid_->removeWidget(w);
    grid_->addWidget(target, s.x(), s.y());
    grid_->addWidget(source, t.x(), t.y());
    source->show();
    target->show();
    wndPosHash[target->wndId] = s;
    wndPosHash[source->wndId] = t;
    // Read back from the grid row by row, so that shrinking an enlarged pane restores the swapped
    // order: 1, 2, 3, 4 with 1 and 4 swapped becomes 4, 2, 3, 1.
    lastMultiWndList.clear();
    for (int r = 0; r < grid_->rowCount(); ++r)
        for (int c = 0; c < grid_->columnCount(); ++c)
            if (QLayoutItem* item = grid_->itemAtPosition(r, c))
                if (auto* w = qobject_cast<ImageWnd*>(item->widget()))
                    lastMultiWndList << w->wndId;
}

// The pane is found through sender(), so this works only as a slot; a plain call returns at once.
void ImageWndManager::onImageWndButtonClicked(ImageWnd::ButtonType type)
{
    auto* w = qobject_cast<ImageWnd*>(sender());
    if (!w)
        return;
    switch (type) {
    case ImageWnd::WndTransformInButton:
    case ImageWnd::WndTransformOutButton:
        if (curLayout != 1) {
            setWndLayout(1, { w->wndId });
            // setWndLayout adjusts the buttons of active panes only, and the clicked pane need not
            // be one of them.
            w->setButtonHidden(ImageWnd::WndTransformInButton, true);
            w->setButtonHidden(ImageWnd::WndTransformOutButton, false);
        } else {
            setWndLayout(int(lastMultiWndList.size()), lastMultiWndList);
            w->setButtonHidden(ImageWnd::WndTransformOutButton, true);
            w->setButtonHidden(ImageWnd::WndTransformInButton, false);
            QCoreApplication::postEvent(w, new QEvent(QEvent::HoverEnter));
        }
        break;
    case ImageWnd::StartGrabButton:
        emit buttonClicked(w->wndId, cameraOfPane(w->wndId), LyxViewerImageWnd::StartGrab);
        break;
    case ImageWnd::StopGrabButton:
        emit buttonClicked(w->wndId, cameraOfPane(w->wndId), LyxViewerImageWnd::StopGrab);
        break;
    default:
        break;
    }
}

void ImageWndManager::onFocusUpdate(int type, QString id)
{
    // An unbound camera gives 0 and any other kind of focus gives -1; both take the frame off the
    // current pane.
    updateCurImageWnd(type == ZuvozaVuv3::FOCUS_CAMERA ? camWndHash.value(id, 0) : -1);
}

void ImageWndManager::onLayoutUpdate(int type)
{
    setWndLayout(type, {});
}

void ImageWndManager::onCameraIdUpdate(QString srcName, QString dstName)
{
    if (ImageWnd* w = camWndHash.contains(srcName) ? pane(camWndHash.value(srcName)) : nullptr)
        w->setTitle(dstName);
}

void ImageWndManager::onImportChanged(QString id)
{
    if (ImageWnd* w = camWndHash.contains(id) ? pane(camWndHash.value(id)) : nullptr)
        w->updateWidget();
}

void ImageWndManager::retranslate()
{
    for (int id : activeWndList)
        if (ImageWnd* w = pane(id))
            w->retranslate();
}

void ImageWndManager::onImageUpdate(QString id, QSharedPointer<QImage> img, DonePointer isFinish, bool isCopyImage)
{
    if (ImageWnd* w = camWndHash.contains(id) ? pane(camWndHash.value(id)) : nullptr)
        if (img)
            w->showImage(*img, isCopyImage);
    // Set after showImage has returned, and also when no pane has the camera or the image is null,
    // so that nobody waiting on the flag is left hanging.
    if (isFinish)
        isFinish->set();
}

void ImageWndManager::onROIPosChanged(std::string id, int leftX, int leftY, int rightX, int rightY, int operation,
    int& roiId, bool& status, int roiType, int drawType)
{
    const QString cam = fromUtf8(id);
    if (ImageWnd* w = camWndHash.contains(cam) ? pane(camWndHash.value(cam)) : nullptr) {
        // Operation 1 moves, 0 draws and stores the resulting id in roiId, and any other value
        // removes.
        if (operation == 1)
            w->moveROI(roiId, leftX, leftY, rightX, rightY);
        else if (operation == 0)
            roiId = w->drawROI(leftX, leftY, rightX, rightY, roiType, drawType, roiId);
        else
            w->removeROI(roiId);
    }
    status = roiId >= 0;
}

// Returns -1 for an unknown pane, or the error of setMode, in which case activeWndList is left
// alone. Blank panes count as active just like 2D ones.
long ImageWndManager::setImageWndMode(int wndId, int mode)
{
    ImageWnd* w = pane(wndId);
    if (!w)
        return -1;
    if (const int r = w->setMode(mode); r != 0)
        return r;
    if (mode == ImageWnd::Image2DMode || mode == ImageWnd::BlankMode)
        activeWndList << wndId;
    else
        activeWndList.removeOne(wndId);
    return 0;
}

int ImageWndManager::getImageWndMode(int wndId) const
{
    ImageWnd* w = pane(wndId);
    return w ? w->mode() : 0;
}

} // namespace imagewnd
