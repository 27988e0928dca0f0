// The pane: modes, button states, tool strip docking, frame drawing, AOI shapes and the title drag.
#include "image_wnd.h"

#include "aoi_snap.h"
#include "histogram_widget.h"
#include "image_2d_wnd.h"
#include "imageview/kwoimagewnd.h"
#include "imagewnd/image_wnd_service.h"
#include "measure_length.h"
#include "overlay_config_widgets.h"
#include "save_image_tool.h"
#include "save_progress_panel.h"
#include "ui_image_wnd.h"
#include "visiondata/image.h"
#include "visiondata/point.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <algorithm>

namespace imagewnd {

namespace {

// Passed to SetCameraInfo by frameShown together with the frame size text.
constexpr int kResolutionText = 41;
const char* const kLogo = ":/Resource/icons/ZubLogo.png";

// Builds two transform buttons times three states, six rules in all. For "In" and ":hover" the
// rule reads QPushButton#btnWndTransformIn:hover with the picture wndZoomInHover.png. The pressed
// rule comes after the hover rule because a pressed button is also hovered, and among equal rules
// the later one wins.
QString paneStyleSheet()
{
    QString sheet;
    for (const char* kind : { "In", "Out" }) {
        const QString rule = QString("QPushButton#btnWndTransform%1%2{border:none;image: "
                                     "url(:/Resource/icons/fullScreen/wndZoom%1%3.png);}");
        sheet
            += rule.arg(kind, "", "Normal") + rule.arg(kind, ":hover", "Hover") + rule.arg(kind, ":pressed", "Clicked");
    }
    return sheet + "#lbWndMessageShow{background: rgb(255,255,255);}" + toolStripStyleSheet();
}

} // namespace

ImageWnd::ImageWnd(ImageWndService& service, QWidget* parent)
    : QFrame(parent)
    , service_(service)
    , saveTool(std::make_unique<SaveImageTool>(service))
    , ui(std::make_unique<Ui::ImageWnd>())
{
    // Creates the widgets behind every ui pointer used below, so it has to come first.
    ui->setupUi(this);
    setStyleSheet(paneStyleSheet());
    setAcceptDrops(true);
    // Makes Qt deliver HoverEnter and HoverLeave, on which event() shows and hides the floating
    // tool strip.
    setAttribute(Qt::WA_Hover);
    ui->lbWndMessageShow->setPixmap(QPixmap(kLogo).scaled(200, 200, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    connect(ui->btnWndTransformIn, &QPushButton::clicked, this, [this] { emit buttonClick(WndTransformInButton); });
    connect(ui->btnWndTransformOut, &QPushButton::clicked, this, [this] { emit buttonClick(WndTransformOutButton); });
    // The label's resizes and mouse events reach eventFilter, which shortens the title again and
    // starts the title drag.
    ui->lbImageWndTitle->installEventFilter(this);
    // No view exists yet, so this only puts the frame size and the shape ids into their "none"
    // state.
    wndClear();
    ui->wdgTitle->hide();
    // The title takes the room the bar leaves; a long id is shortened in its middle, whole in the tool tip.
    ui->lbImageWndTitle->setSizePolicy(QSizePolicy::Ignored, ui->lbImageWndTitle->sizePolicy().verticalPolicy());
    setTitle(ImageWndText::tr("No Camera"));
    SaveImageTool* saver = saveTool.get();
    connect(this, &ImageWnd::saveImageStart, saver, &SaveImageTool::saveAction);
    connect(saver, &SaveImageTool::saveInfoUpdate, this, &ImageWnd::multiSaveInfoUpdate);
    connect(saver, &SaveImageTool::saveFinish, this, &ImageWnd::onSaveFinish);
    // The timer only raises a flag; it saves nothing itself.
    connect(&intervalTimer, &QTimer::timeout, this, [this] { intervalElapsed = true; });
    // The end of the limit stops both timers, so neither fires again, and then tells the saver's
    // thread to stop.
    connect(&limitTimer, &QTimer::timeout, this, [this] {
        intervalTimer.stop();
        limitTimer.stop();
        saveTool->threadStop();
    });
}

// Running saves are cancelled while the view's buttons and the saver still exist; members are
// destroyed only after this body.
ImageWnd::~ImageWnd()
{
    stopAcquireOperation();
    delete image2DWnd;
    image2DWnd = nullptr;
}

// The old view goes first, whatever the new mode is, so setting the same mode again builds a fresh
// view. An unknown mode returns -1 and leaves wndMode as it was, but the view has been removed by
// then.
int ImageWnd::setMode(int mode)
{
    wndClear();
    switch (mode) {
    case BlankMode:
        break;
    case Image2DMode: {
        ui->wdgTitle->show();
        image2DWnd = new Image2DWnd(service_, ui->lbWndMessageShow);
        // A camera id set before this view existed is handed over here; later changes go through
        // setCameraId.
        image2DWnd->viewCameraId = cameraId;
        // Qt refuses a second layout on a widget that already has one, so the layout of an earlier
        // view must go before the new one is made.
        delete ui->lbWndMessageShow->layout();
        auto* layout = new QVBoxLayout(ui->lbWndMessageShow);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(image2DWnd);
        image2DWnd->wdg2DImageWnd->installEventFilter(this);
        KwoImageWnd* v = image2DWnd->view();
        // Resizing and moving both end in roiShapeChange, which reads the whole shape back and so
        // need not know which of the two happened.
        connect(v, &KwoImageWnd::shapeResized, this, &ImageWnd::roiShapeChange);
        connect(v, &KwoImageWnd::shapeMoved, this, &ImageWnd::roiShapeChange);
        connect(v, &KwoImageWnd::shapeClicked, this, &ImageWnd::roiClicked);
        applyStartVisibility(true);
        image2DWnd->btnStopGrab->hide();
        // Nothing can be saved before a picture is there; frameShown enables the button with the
        // first frame.
        image2DWnd->btnSingleSave->setEnabled(false);
        // Stays disabled until startAcquireOperation.
        image2DWnd->btnGreyHistogram->setEnabled(false);
        signalSlotsInit();
        // The strip mode outlives the views, so each new view has to be brought into it.
        set2DWndToolShowMode(toolShowMode);
        break;
    }
    case NoCameraMode:
        ui->wdgTitle->hide();
        break;
    default:
        return -1;
    }
    wndMode = ImageWndMode(mode);
    return 0;
}

// Runs once for each new view. The recording, restore and histogram buttons have two connections
// each; Qt calls them in the order they were made, so listeners to buttonClick hear of the click
// before the pane or the view acts on it.
void ImageWnd::signalSlotsInit()
{
    Image2DWnd* w = image2DWnd;
    connect(w->btnStartGrab, &QPushButton::clicked, this, [this] { emit buttonClick(StartGrabButton); });
    connect(w->btnStopGrab, &QPushButton::clicked, this, [this] { emit buttonClick(StopGrabButton); });
    connect(w->btnRecording, &QPushButton::clicked, this, [this] { emit buttonClick(RecordingButton); });
    connect(w->btnRestore, &QPushButton::clicked, this, [this] { emit buttonClick(RestoreButton); });
    connect(w->btnGreyHistogram, &QPushButton::clicked, this, [this] { emit buttonClick(HistogramButton); });
    connect(w->btnGreyHistogram, &QPushButton::clicked, this, &ImageWnd::histogramButtonClicked);
    connect(w->btnCross, &QPushButton::clicked, this, &ImageWnd::onCrossButtonClicked);
    connect(w->btnGrid, &QPushButton::clicked, this, &ImageWnd::onGridButtonClicked);
    connect(w->btnMeasure, &QPushButton::clicked, this, &ImageWnd::onMeasureButtonClicked);
    connect(w->btnCrossConfig, &QPushButton::clicked, this, &ImageWnd::onCrossConfigButtonClicked);
    connect(w->btnGridConfig, &QPushButton::clicked, this, &ImageWnd::onGridConfigButtonClicked);
    connect(w->btnSingleSave, &QPushButton::clicked, this, &ImageWnd::singleSave);
    connect(w->btnMultiSave, &QPushButton::clicked, this, &ImageWnd::multiSave);
    connect(w->btnRecording, &QPushButton::clicked, this, &ImageWnd::recordingClicked);
    connect(w->btnZoomIn, &QPushButton::clicked, w, &Image2DWnd::ZoomIn);
    connect(w->btnZoomOut, &QPushButton::clicked, w, &Image2DWnd::ZoomOut);
    connect(w->btnRestore, &QPushButton::clicked, w, &Image2DWnd::ZoomFit);
}

// The view is fitted whenever the start button is shown.
void ImageWnd::applyStartVisibility(bool visible)
{
    if (!image2DWnd)
        return;
    if (visible)
        image2DWnd->ZoomFitWnd();
    image2DWnd->btnStartGrab->setVisible(visible);
}

int ImageWnd::setTitle(const QString& title)
{
    titleText = title;
    showTitle();
    return 0;
}

// Shortens from titleText and not from the label's present text, so a label that grows wider gets
// its full id back. eventFilter calls this on every resize of the label.
void ImageWnd::showTitle()
{
    QLabel* label = ui->lbImageWndTitle;
    // A label without width cannot be measured against, so it takes the whole text until a resize
    // brings it here again.
    const QString shown = label->width() > 0
        ? label->fontMetrics().elidedText(titleText, Qt::ElideMiddle, label->contentsRect().width())
        : titleText;
    label->setText(shown);
    // An empty tool tip switches the tip off when the whole title is readable.
    label->setToolTip(shown != titleText ? titleText : QString());
}

// Gives the whole title, not the shortened one on the label. A null pointer is allowed.
int ImageWnd::getTitle(QString* title) const
{
    if (title)
        *title = titleText;
    return 0;
}

int ImageWnd::setCameraId(const QString& id)
{
    cameraId = id;
    if (image2DWnd)
        image2DWnd->viewCameraId = id;
    return 0;
}

// Puts the buttons into the grabbing state; stopAcquireOperation is its counterpart. Without a
// view neither does anything.
void ImageWnd::startAcquireOperation()
{
    if (!image2DWnd)
        return;
    image2DWnd->btnGreyHistogram->setEnabled(true);
    // A running series save keeps recording disabled.
    if (!selected(image2DWnd->btnMultiSave))
        image2DWnd->btnRecording->setEnabled(true);
    // Passing the present visibility on changes nothing on the button but fits the view when it is
    // showing. A second call, with the button already hidden, therefore leaves the user's zoom
    // alone.
    applyStartVisibility(image2DWnd->btnStartGrab->isVisible());
    image2DWnd->btnStartGrab->hide();
    image2DWnd->btnStopGrab->show();
}

void ImageWnd::stopAcquireOperation()
{
    if (!image2DWnd)
        return;
    // A series or recording still selected is ended before the buttons go back to their idle
    // state.
    if (selected(image2DWnd->btnMultiSave))
        multiButtonCancelSelected();
    if (selected(image2DWnd->btnRecording))
        recordingCancelSelected();
    image2DWnd->btnRecording->setEnabled(false);
    applyStartVisibility(true);
    image2DWnd->btnStopGrab->hide();
}

// Also the first step of setMode. Cross and grid settings, the title, the camera id and the strip
// mode are kept for the next view.
void ImageWnd::wndClear()
{
    if (image2DWnd) {
        // The cancel functions and the measure click work on the view's buttons and shapes, so
        // they all run before the view is deleted.
        if (selected(image2DWnd->btnGreyHistogram))
            histogramButtonCancelSelected();
        if (selected(image2DWnd->btnMultiSave))
            multiButtonCancelSelected();
        if (selected(image2DWnd->btnRecording))
            recordingCancelSelected();
        // Clicking unchecks the button and so runs onMeasureButtonClicked, which takes away the
        // line and its dialog.
        if (image2DWnd->btnMeasure->isChecked())
            image2DWnd->btnMeasure->click();
        delete image2DWnd;
        image2DWnd = nullptr;
    }
    // With -1 as the size, the next frame counts as a new size in frameShown, and the cross and
    // grid buttons refuse to switch on until then.
    frameWidth = frameHeight = -1;
    roiShapeMap.clear();
    // The shapes went with the view.
    measureShapeId = histogramROIShapeId = markerHLineId = markerVLineId = -1;
    localROIMode = false;
}

// Knows four of the button types. It gives null for the others, and for the grab buttons while
// there is no view; the setters below then do nothing and still return 0.
QPushButton* ImageWnd::button(int type) const
{
    switch (type) {
    case StartGrabButton:
        return image2DWnd ? image2DWnd->btnStartGrab : nullptr;
    case StopGrabButton:
        return image2DWnd ? image2DWnd->btnStopGrab : nullptr;
    case WndTransformInButton:
        return ui->btnWndTransformIn;
    case WndTransformOutButton:
        return ui->btnWndTransformOut;
    default:
        return nullptr;
    }
}

int ImageWnd::setButtonHidden(int type, bool hidden)
{
    // Showing the start button must also fit the view, so it does not take the plain route of the
    // other buttons.
    if (type == StartGrabButton)
        applyStartVisibility(!hidden);
    else if (QPushButton* b = button(type))
        b->setHidden(hidden);
    return 0;
}

int ImageWnd::setButtonEnable(int type, bool enable)
{
    // Fits the view when the start button is showing; the enabled state itself is set below as for
    // any other button.
    if (type == StartGrabButton && image2DWnd)
        applyStartVisibility(image2DWnd->btnStartGrab->isVisible());
    if (QPushButton* b = button(type))
        b->setEnabled(enable);
    return 0;
}

// Mode 1 lets the strip float over the image while the mouse is in the pane, and mode 0 docks it
// above the image. Other values are stored but move nothing. Without a view the mode is only
// remembered, and setMode applies it later.
void ImageWnd::set2DWndToolShowMode(int mode)
{
    toolShowMode = mode;
    if (!image2DWnd)
        return;
    QWidget* strip = image2DWnd->wdg2DToolSingle;
    if (mode == 1) {
        // The layout must let go of the strip first, or it would go on placing a widget that now
        // belongs to the pane.
        image2DWnd->verticalLayout->removeWidget(strip);
        strip->setParent(this);
        strip->hide();
    } else if (mode == 0) {
        strip->setParent(image2DWnd);
        image2DWnd->verticalLayout->insertWidget(0, strip);
        // setParent hides a widget, so a docked strip has to be shown again.
        strip->show();
        // Undoes the fixed width that event() gave the floating strip; otherwise the docked strip
        // could not follow the view's width.
        strip->setMaximumWidth(QWIDGETSIZE_MAX);
        strip->setMinimumWidth(0);
    }
}

void ImageWnd::showImage(QImage& image, bool isCopy)
{
    // A frame that arrives after the camera was taken from the pane is dropped here.
    if (wndMode == NoCameraMode || !image2DWnd)
        return;
    // In this case the image argument is not read, and the picture goes neither to the savers nor
    // into the frame size.
    if (isCopy) {
        // The stream ended: show a copy of our own, so the view no longer refers to the camera's buffer.
        QImage shown;
        image2DWnd->getImage(&shown);
        // Assigning a QImage only shares its pixels; copy() is what makes separate ones.
        QImage copy = shown.copy();
        image2DWnd->showImage(copy);
        return;
    }
    image2DWnd->showImage(image);
    feedSavers(image);
    frameShown(image.width(), image.height());
}

void ImageWnd::showImage(LyxImage& image)
{
    if (!image2DWnd)
        return;
    image2DWnd->showImage(image);
    // Rows are taken with the image's own step, so padded rows are not read as pixels.
    feedSavers(pictureOf(image));
    frameShown(int(image.Width()), int(image.Height()));
}

// Runs after every live frame, so work that depends on the size is done only when the size
// changes. Negative sizes become 0 for the histogram, because -1 as a quint32 would be 4294967295.
void ImageWnd::frameShown(int width, int height)
{
    if (!image2DWnd->btnSingleSave->isEnabled())
        image2DWnd->btnSingleSave->setEnabled(true);
    if (width == frameWidth && height == frameHeight)
        return;
    frameWidth = width;
    frameHeight = height;
    // An open histogram measures the frame it is given, whole when set to, at its new size.
    if (histogramDialog)
        histogramDialog->histogramWidget->setImageInfo(quint32(std::max(width, 0)), quint32(std::max(height, 0)));
    // The size goes out under the pane's title as text, for example "1920 * 1080".
    service_.SetCameraInfo(
        titleText.toUtf8().toStdString(), kResolutionText, QString("%1 * %2").arg(width).arg(height).toStdString());
}

// Without a view the caller's image is left untouched.
void ImageWnd::getImage(QImage* image)
{
    if (image2DWnd)
        image2DWnd->getImage(image);
}

void ImageWnd::getImage(LyxImage* image)
{
    if (image2DWnd)
        image2DWnd->getImage(image);
}

void ImageWnd::fitImage()
{
    if (image2DWnd)
        image2DWnd->ZoomFitWnd();
}

// Scales from the resource each time, so repeated size changes do not add up to a blurred logo.
// The logo is stretched to the size, whatever its proportions.
void ImageWnd::setPixmapSize(QSize size)
{
    ui->lbWndMessageShow->setPixmap(QPixmap(kLogo).scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

// Texts set once in code do not follow a language change by themselves, so each open part is given
// its texts again. Parts that are not open are skipped.
void ImageWnd::retranslate()
{
    if (wndMode == Image2DMode && image2DWnd)
        image2DWnd->retranslate();
    if (histogramDialog) {
        QString title = ImageWndText::tr("Histogram");
        histogramDialog->setText(title);
        histogramDialog->histogramWidget->retranslate();
    }
    if (histogramSubFrame)
        histogramSubFrame->retranslate();
    // A recording panel shows only its clock: nothing to translate.
    if (multiSaveInfoWidget)
        multiSaveInfoWidget->retranslate();
    if (measureDialog) {
        QString title = ImageWndText::tr("Measure Length");
        measureDialog->setText(title);
        measureDialog->measureWidget->retranslate();
    }
}

LyxROI ImageWnd::rectROI(double x1, double y1, double x2, double y2) const
{
    LyxROI roi;
    roi.GenRect1(LyxPoint(x1, y1), LyxPoint(x2, y2));
    return roi;
}

// Returns the id of a new shape and needs a view, which the callers check. The pen is set each
// time because the measuring line leaves the same view with a pen of 5 where rectangles use 2.
long ImageWnd::showRect(LyxROI& roi)
{
    KwoImageWnd* v = image2DWnd->view();
    v->setPen(255, 0, 0, 2);
    return v->displayROI(roi, KwoImageWnd::ActiveLayerIndex);
}

// Needs a view and a frame, otherwise returns -1. The last three arguments are ignored. The
// returned id names the region from then on, although its shape may change: drawn as shape 7 the
// map holds 7 to 7, and after a drag redraws it as shape 9 it holds 7 to 9, while callers go on
// using 7.
int ImageWnd::drawROI(int x1, int y1, int x2, int y2, int, int, int)
{
    if (!image2DWnd || frameWidth <= 0 || frameHeight <= 0)
        return -1;
    LyxROI roi = rectROI(x1, y1, x2, y2);
    if (!roiShapeMap.isEmpty())
        image2DWnd->view()->removeShape(roiShapeMap.first());
    const long s = showRect(roi);
    roiShapeMap[s] = s;
    return int(s);
}

// Shapes are not moved but removed and drawn anew, so only the value stored under the id changes.
// An id not yet in the map is added.
int ImageWnd::moveROI(long id, int x1, int y1, int x2, int y2)
{
    // While roiShape2DChanged reports an edit to the service, a call that comes back here is
    // refused, so it cannot replace the rectangle just drawn.
    if (!image2DWnd || roiPosBusy)
        return -1;
    LyxROI roi = rectROI(x1, y1, x2, y2);
    if (roiShapeMap.contains(id))
        image2DWnd->view()->removeShape(roiShapeMap.value(id));
    roiShapeMap[id] = showRect(roi);
    return int(id);
}

// An id that is not in the map counts as removed and gives 0.
int ImageWnd::removeROI(long id)
{
    if (!image2DWnd)
        return -1;
    if (roiShapeMap.contains(id))
        image2DWnd->view()->removeShape(roiShapeMap.take(id));
    return 0;
}

// The entry for the view's own signals; the check is needed because roiShape2DChanged uses the
// view without testing it.
void ImageWnd::roiShapeChange(long id)
{
    if (image2DWnd)
        roiShape2DChanged(id);
}

int ImageWnd::getCameraNodeInfo(const QString& name, int& value, int& min, int& max, int& inc)
{
    return service_.GetIntNodeInfo(cameraId.toUtf8().toStdString(), name.toUtf8().toStdString(), value, min, max, inc);
}

// Turns a user's edit into an allowed rectangle: read the shape, snap it to the camera's limits,
// redraw it and report it to the service. Histogram and measuring shapes come through the same
// signals and are taken out first. An id that is not the first region's shape is ignored.
void ImageWnd::roiShape2DChanged(long id)
{
    if (histogramRoiChanged(id) || measureLineChanged(id))
        return;
    KwoImageWnd* v = image2DWnd->view();
    LyxROI edited;
    if (v->getROIShape(id, &edited) != 0)
        return;
    if (roiShapeMap.isEmpty() || roiShapeMap.first() != id)
        return;
    LyxPoint p1, p2;
    edited.GetRect1(&p1, &p2);
    // Minimum and increment of 0 stand for no rule from the camera. They are set back to 0 when a
    // query fails, so values written by a failed call are not used.
    AoiRules rules { frameWidth, frameHeight, 0, 0, 0, 0 };
    int value = 0, max = 0;
    if (getCameraNodeInfo("Width", value, rules.minWidth, max, rules.incWidth) != 0)
        rules.minWidth = rules.incWidth = 0;
    if (getCameraNodeInfo("Height", value, rules.minHeight, max, rules.incHeight) != 0)
        rules.minHeight = rules.incHeight = 0;
    const AoiRect r = snapAoi({ p1.x, p1.y, p2.x, p2.y }, rules);

    LyxROI snapped = rectROI(r.x1, r.y1, r.x2, r.y2);
    // The snapped rectangle is a new shape with a new id, so the edited one is taken away first.
    v->removeShape(id);
    // A degenerate edit shows the last accepted rectangle, when there is one, but is reported as it is.
    LyxPoint a, b;
    const bool degenerate = r.x1 == r.x2 || r.y1 == r.y2;
    LyxROI& shown = degenerate && lastRectROI.GetRect1(&a, &b) ? lastRectROI : snapped;
    const long s = showRect(shown);
    // The key stays the same and only the shape behind it changes, so the service and callers keep
    // their region id.
    const long regionId = roiShapeMap.firstKey();
    roiShapeMap[regionId] = s;
    // The shape the user had hold of is gone, so the selection is passed to its replacement.
    emit v->selectShape(s);
    // Set just for the duration of the call; moveROI refuses to act meanwhile.
    roiPosBusy = true;
    service_.SetROIPos(cameraId.toUtf8().toStdString(), int(regionId), int(r.x1), int(r.y1), int(r.x2), int(r.y2));
    roiPosBusy = false;
}

void ImageWnd::onCrossButtonClicked()
{
    QPushButton* b = image2DWnd->btnCross;
    // The click has already checked the button, so without a frame it has to be unchecked again.
    if (frameWidth < 0 || frameHeight < 0) {
        b->setChecked(false);
        return;
    }
    KwoImageWnd* v = image2DWnd->view();
    // On switching off, the place where the view last had the cross is kept, so it comes back
    // there when switched on again.
    if (!b->isChecked()) {
        QString json;
        v->getCrossLineInfo(json);
        crossPoint(json, cross_.point);
    }
    // An x of -1 means the cross was never placed, and it starts in the middle: 960, 540 for a
    // frame of 1920 by 1080.
    if (cross_.point.x() == -1)
        cross_.point = QPoint(frameWidth / 2, frameHeight / 2);
    cross_.visible = b->isChecked();
    v->setCrossLineInfo(crossJson(cross_));
}

void ImageWnd::onGridButtonClicked()
{
    QPushButton* b = image2DWnd->btnGrid;
    if (frameWidth < 0 || frameHeight < 0) {
        b->setChecked(false);
        return;
    }
    grid_.visible = b->isChecked();
    image2DWnd->view()->setGridLineInfo(gridJson(grid_));
}

// The editor goes into a frameless menu under its button; the menu and the editor go when it closes.
void ImageWnd::popupEditor(QPushButton* button, QWidget* editor)
{
    auto* menu = new QMenu(button);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setWindowFlags(menu->windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    menu->setAttribute(Qt::WA_TranslucentBackground);
    menu->setStyleSheet("QMenu{padding:5px; margin:6px; border-radius:5px;}");
    auto* action = new QWidgetAction(menu);
    editor->setParent(menu);
    // From here on the action owns the editor and deletes it along with itself.
    action->setDefaultWidget(editor);
    menu->addAction(action);
    // popup returns at once, so the editor's signals arrive after the calling function has ended.
    // The menu opens just below the button.
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
}

// Each change in the editor is stored in cross_ and sent to the view at once; there is no
// confirming step.
void ImageWnd::onCrossConfigButtonClicked()
{
    if (!image2DWnd)
        return;
    auto* editor = new CrossConfigWidget;
    QString json;
    QPoint p;
    image2DWnd->view()->getCrossLineInfo(json);
    // The view is asked first because it may hold a newer position than cross_. A position that
    // cannot be read, or one of 0, 0, falls back to the stored one.
    if (!crossPoint(json, p) || p.isNull())
        p = cross_.point;
    editor->setPosXAttr(frameWidth, p.x());
    editor->setPosYAttr(frameHeight, p.y());
    editor->setLineWidth(cross_.lineWidth);
    editor->setColor(cross_.color);
    editor->wndSize = image2DWnd->getImageWndSize();
    editor->imageSize = QSize(frameWidth, frameHeight);
    editor->setCoordinateMode(cross_.mode);
    // The handlers below hold copies of this function, since the local one is gone by the time
    // they run.
    auto apply = [this] { image2DWnd->view()->setCrossLineInfo(crossJson(cross_)); };
    // Connected only after the editor has been filled, so setting its starting values is not taken
    // for a user's change.
    connect(editor, &CrossConfigWidget::coordinateModeChanged, this, [this, apply](int mode) {
        cross_.mode = mode;
        apply();
    });
    connect(editor, &CrossConfigWidget::posChanged, this, [this, apply](int x, int y) {
        cross_.point = QPoint(x, y);
        apply();
    });
    connect(editor, &CrossConfigWidget::withChanged, this, [this, apply](int width) {
        cross_.lineWidth = width;
        apply();
    });
    connect(editor, &CrossConfigWidget::colorChanged, this, [this, apply](const QColor& c) {
        cross_.color = c;
        apply();
    });
    popupEditor(image2DWnd->btnCrossConfig, editor);
}

// Works like the cross editor, except that the grid has no position to read back from the view.
void ImageWnd::onGridConfigButtonClicked()
{
    if (!image2DWnd)
        return;
    auto* editor = new GridConfigWidget;
    editor->setLineWidth(grid_.lineWidth);
    editor->setLineSpace(grid_.gap);
    editor->setColor(grid_.color);
    auto apply = [this] { image2DWnd->view()->setGridLineInfo(gridJson(grid_)); };
    connect(editor, &GridConfigWidget::lineWidthChanged, this, [this, apply](int width) {
        grid_.lineWidth = width;
        apply();
    });
    connect(editor, &GridConfigWidget::lineSpaceChanged, this, [this, apply](int space) {
        grid_.gap = space;
        apply();
    });
    connect(editor, &GridConfigWidget::colorChanged, this, [this, apply](const QColor& c) {
        grid_.color = c;
        apply();
    });
    popupEditor(image2DWnd->btnGridConfig, editor);
}

// The button's checked state decides: checked draws the line and opens the dialog, unchecked takes
// both away.
void ImageWnd::onMeasureButtonClicked()
{
    if (!image2DWnd)
        return;
    KwoImageWnd* v = image2DWnd->view();
    if (!image2DWnd->btnMeasure->isChecked()) {
        if (measureShapeId != -1)
            v->removeShape(measureShapeId);
        measureShapeId = -1;
        delete measureDialog;
        measureDialog = nullptr;
        return;
    }
    LyxROI line;
    // The starting line is the same for every frame size; its length is about 565.7, the diagonal
    // of a 400 by 400 square.
    line.GenLine(LyxPoint(0, 0), LyxPoint(400, 400));
    v->setPen(255, 0, 0, 5);
    measureShapeId = v->displayROI(line, KwoImageWnd::ActiveLayerIndex);
    measureDialog = new MeasureLengthDialog(this);
    // Closing the dialog clicks the button, so line, dialog and button are always cleared by the
    // same branch above.
    connect(measureDialog, &CBaseDialog::onCloseButtonClicked, image2DWnd->btnMeasure, &QPushButton::click);
    measureDialog->show();
    // Fills the read-out before the first drag. The shape id and the dialog must both be set by
    // now, as measureLineChanged tests them.
    roiShape2DChanged(measureShapeId);
}

// The measuring line's end points, as the user has dragged them, go to the read-out.
bool ImageWnd::measureLineChanged(long id)
{
    if (measureShapeId == -1 || id != measureShapeId)
        return false;
    LyxROI line;
    LyxPoint start, stop;
    if (measureDialog && image2DWnd->view()->getROIShape(id, &line) == 0 && line.GetLine(&start, &stop))
        measureDialog->measureWidget->setMeasurePos(start, stop);
    return true;
}

bool ImageWnd::event(QEvent* e)
{
    // Only the floating strip follows the mouse; a docked one stays where the layout puts it.
    if (toolShowMode == 1 && image2DWnd) {
        QWidget* strip = image2DWnd->wdg2DToolSingle;
        if (e->type() == QEvent::HoverEnter) {
            strip->setParent(this);
            // Over the top of the image, where a single pane's docked strip sits.
            strip->setFixedWidth(image2DWnd->width());
            // The view lies deeper inside the pane, so its corner has to be converted to the
            // pane's coordinates.
            strip->move(image2DWnd->mapTo(this, QPoint(0, 0)));
            strip->show();
            // The strip and the image share the same area, and without this the image could cover
            // it.
            strip->raise();
        } else if (e->type() == QEvent::HoverLeave) {
            strip->hide();
        }
    }
    return QFrame::event(e);
}

bool ImageWnd::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == ui->lbImageWndTitle) {
        if (e->type() == QEvent::Resize)
            showTitle();
        else if (e->type() == QEvent::MouseButtonPress)
            titlePressed = true;
        else if (e->type() == QEvent::MouseButtonRelease)
            titlePressed = false;
        else if (e->type() == QEvent::MouseMove && titlePressed && titleDragEnabled) {
            // The drag takes over the mouse and the label may never see the release; a flag left
            // set would start a new drag on the next move.
            titlePressed = false;
            startDrag();
        }
    }
    return QFrame::eventFilter(watched, e);
}

void ImageWnd::startDrag()
{
    auto* mime = new QMimeData;
    // The format's name alone marks this as a pane drag, and dragEnterEvent looks for it; the
    // pane's number travels as text.
    mime->setData("WndId", QByteArray());
    mime->setText(QString::number(wndId));
    QDrag drag(this);
    drag.setMimeData(mime);
    drag.setPixmap(grab());
    drag.setHotSpot(QCursor::pos() - ui->lbImageWndTitle->mapToGlobal(QPoint(0, 0)));
    // Blocks until the drag is dropped or cancelled.
    drag.exec(Qt::MoveAction);
}

// Does the same as clicking whichever transform button is showing, so listeners get the usual
// buttonClick. With neither showing, the event goes to the base class.
void ImageWnd::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (wndMode != NoCameraMode) {
        if (ui->btnWndTransformIn->isVisible())
            return ui->btnWndTransformIn->click();
        if (ui->btnWndTransformOut->isVisible())
            return ui->btnWndTransformOut->click();
    }
    QFrame::mouseDoubleClickEvent(e);
}

// A drag from this pane moves; any other takes the action its source proposes.
void ImageWnd::acceptDrop(QDropEvent* e)
{
    if (e->source() == this) {
        e->setDropAction(Qt::MoveAction);
        // Plain accept() keeps the move action set above; acceptProposedAction() would put the
        // proposed one back.
        e->accept();
    } else {
        e->acceptProposedAction();
    }
}

void ImageWnd::dragEnterEvent(QDragEnterEvent* e)
{
    const QMimeData* m = e->mimeData();
    if (!m->hasFormat("ItemMimeData") && !m->hasFormat("WndId"))
        return e->ignore();
    acceptDrop(e);
}

// Accepting only answers the drag; nothing in the pane changes here.
void ImageWnd::dropEvent(QDropEvent* e)
{
    if (!e->mimeData()->hasFormat("ZUBCAMERASN"))
        return e->ignore();
    acceptDrop(e);
}

} // namespace imagewnd
