// The 2D view: form, style sheet from the button table, view set-up, zoom slots and throttled read-outs.
#include "image_2d_wnd.h"

#include "imageview/kwoimagewnd.h"
#include "imagewnd/image_wnd_service.h"
#include "ui_image_2d_wnd.h"

#include <QEvent>
#include <QResizeEvent>
#include <cstdio>

namespace imagewnd {

namespace {

// A fixed factor, used for the logo and for ZoomFit alike; it does not depend on the image or
// window size.
constexpr double kRestoreZoom = 0.189;
// Item numbers passed to SetCameraInfo. They are given explicitly because the receiving side tells
// the read-out fields apart by them.
enum CamInfoItem { kZoomText = 40, kMousePosText = 42, kPixelText = 43 };

// X(button, sub-folder, pressed image, has disabled image, checkable)
#define LYX_2D_BUTTONS(X)                                                                                              \
    X(btnStartGrab, "start", "click", false, false)                                                                    \
    X(btnStopGrab, "stop", "click", false, false)                                                                      \
    X(btnSingleSave, "singleSave", "clicked", true, false)                                                             \
    X(btnMultiSave, "multiSave", "clicked", true, false)                                                               \
    X(btnRecording, "recording", "click", true, false)                                                                 \
    X(btnGreyHistogram, "greyHistogram", "click", true, false)                                                         \
    X(btnCross, "cross", "click", true, true)                                                                          \
    X(btnGrid, "grid", "click", true, true)                                                                            \
    X(btnMeasure, "measure", "click", true, true)                                                                      \
    X(btnCrossConfig, "triangle", "click", true, false)                                                                \
    X(btnGridConfig, "triangle", "click", true, false)                                                                 \
    X(btnZoomIn, "zoomIn", "click", false, false)                                                                      \
    X(btnZoomOut, "zoomOut", "click", false, false)                                                                    \
    X(btnRestore, "restore", "click", false, false)

QString buttonRules(const char* name, const char* folder, const char* pressed, bool disabled, bool checkable)
{
    // The url template is filled in two steps: the folder replaces %1 here, and each later arg()
    // replaces the remaining %2. For btnCross the hover rule becomes QPushButton#btnCross:hover
    // with the image cross/hover.png.
    const QString base = QString("QPushButton#%1").arg(name);
    const QString url = QString("{border:none;image: url(:/Resource/icons/%1/%2.png);}").arg(folder);
    QString rules
        = base + url.arg("normal") + base + ":hover" + url.arg("hover") + base + ":pressed" + url.arg(pressed);
    // Rule order matters, since the later of two equally specific rules wins: pressed beats hover,
    // and disabled, added last, beats checked.
    if (checkable)
        rules += base + ":checked" + url.arg(pressed);
    if (disabled)
        rules += base + ":disabled" + url.arg("disable");
    return rules;
}

} // namespace

QString toolStripStyleSheet()
{
    QString sheet = "#wdg2DToolSingle{background: rgba(55,56,58,0.80);}";
// The button's name in the table serves as its object name in the selector, so a row must match
// the name in the form.
#define LYX_2D_RULE(name, folder, pressed, disabled, checkable)                                                        \
    sheet += buttonRules(#name, folder, pressed, disabled, checkable);
    LYX_2D_BUTTONS(LYX_2D_RULE)
#undef LYX_2D_RULE
    return sheet;
}

std::string ToStringWithPrecision(double value, int precision)
{
    // Room for 23 characters and the terminator; snprintf cuts longer text instead of writing past
    // the end. With precision 1, 12.34 becomes "12.3".
    char buf[24];
    const std::string format = "%." + std::to_string(precision) + "f";
    std::snprintf(buf, sizeof buf, format.c_str(), value);
    return buf;
}

// One instance for all callers, so several panes together stay within the same update rate.
ReadoutThrottle& ReadoutThrottle::shared()
{
    static ReadoutThrottle throttle;
    return throttle;
}

ReadoutThrottle::ReadoutThrottle()
{
    // The steady clock does not jump when the system time is changed.
    setClock([] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now().time_since_epoch());
    });
}

void ReadoutThrottle::setClock(Clock clock)
{
    clock_ = std::move(clock);
    // Restarts the interval on the new clock's scale, as a time taken from the old clock could not
    // be compared with it. The first 50 ms after this are therefore not due.
    last_ = clock_();
}

bool ReadoutThrottle::due()
{
    const auto now = clock_();
    // The absolute difference lets a clock that has gone back by 50 ms or more count as due,
    // instead of blocking until it catches up.
    if (std::chrono::abs(now - last_) < std::chrono::milliseconds(50))
        return false;
    // Moved only when a call passes. If refused calls moved it too, a mouse event every 10 ms
    // would hold the read-out back for as long as the mouse moves.
    last_ = now;
    return true;
}

Image2DWnd::Image2DWnd(ImageWndService& service, QWidget* parent)
    : QWidget(parent)
    , service_(service)
    , ui(std::make_unique<Ui::Image2DWnd>())
{
    ui->setupUi(this);
// Copies each button pointer from the form into the member of the same name, so a new table row
// needs both a form button and a member.
#define LYX_2D_MEMBER(name, folder, pressed, disabled, checkable) name = ui->name;
    LYX_2D_BUTTONS(LYX_2D_MEMBER)
#undef LYX_2D_MEMBER
    verticalLayout = ui->verticalLayout;
    wdg2DToolSingle = ui->wdg2DToolSingle;
    wdg2DImageWnd = ui->wdg2DImageWnd;
    setStyleSheet(toolStripStyleSheet());
    // Lets a plain widget paint the background colour that the style sheet gives the strip.
    wdg2DToolSingle->setAttribute(Qt::WA_StyledBackground);
    btnRecording->setStyleSheet(
        "QPushButton#btnRecording:disabled{image: url(:/Resource/icons/recording/disable.png);}");
    btnRecording->setEnabled(false);

    // Created without a parent, so the destructor has to delete it.
    imageView = new KwoImageWnd();
    // The view receives its host widget as a pointer cast to an integer; wdg2DImageWnd must
    // therefore exist before this call.
    imageView->create(reinterpret_cast<qlonglong>(wdg2DImageWnd));
    imageView->showToolbar(false);
    imageView->showStatusbar(false);
    imageView->zoomReset();
    logoImage.load(":/Resource/icons/ZubLogo.png");
    // Needs both the loaded logo and the created view. It runs before imgInfo is connected, so
    // nothing the view reports while the logo is set up reaches the read-out.
    resetWnd();
    connect(imageView, &KwoImageWnd::imgInfo, this, &Image2DWnd::onImgInfo);
    // The host widget's resizes and presses are handled in eventFilter; without this the view
    // would not follow the window size.
    wdg2DImageWnd->installEventFilter(this);
}

Image2DWnd::~Image2DWnd()
{
    if (imageView) {
        // The view is shut down before it is deleted, and the pointer is cleared because the other
        // methods test it.
        imageView->destory();
        delete imageView;
        imageView = nullptr;
    }
    // The pane may have taken the strip out of this widget to let it float.
    wdg2DToolSingle->deleteLater();
}

void Image2DWnd::showImage(QImage& image)
{
    // The logo state ends only when the view reports 0 for the new image. Otherwise the logo still
    // counts as shown and onImgInfo keeps the camera read-outs quiet.
    if (imageView && imageView->setBackground(image) == 0)
        showingLogo = false;
}

void Image2DWnd::showImage(LyxImage& image)
{
    if (imageView && imageView->setBackground(image) == 0)
        showingLogo = false;
}

void Image2DWnd::getImage(QImage* image)
{
    if (!imageView)
        return;
    // Without a view the caller's image is left untouched.
    imageView->getBackground(image);
    // The shown image may wrap a camera's buffer: callers get pixels of their own, which stay valid after
    // the camera is closed.
    if (!image->isNull())
        *image = image->copy();
}

void Image2DWnd::getImage(LyxImage* image)
{
    if (imageView)
        imageView->getBackground(image);
}

void Image2DWnd::resetWnd()
{
    if (!imageView)
        return;
    imageView->setBackground(logoImage);
    // From here until a showImage succeeds, onImgInfo sends no position, colour or zoom.
    showingLogo = true;
    imageView->zoom(kRestoreZoom);
}

void Image2DWnd::retranslate()
{
    ui->retranslateUi(this);
}

QSize Image2DWnd::getImageWndSize() const
{
    return wdg2DImageWnd->size();
}

void Image2DWnd::ZoomIn()
{
    if (imageView)
        imageView->zoomIn();
}

void Image2DWnd::ZoomOut()
{
    if (imageView)
        imageView->zoomOut();
}

void Image2DWnd::Zoom100()
{
    if (imageView)
        imageView->zoom(1.0);
}

void Image2DWnd::ZoomFit()
{
    // Uses the same fixed zoom as resetWnd and does not measure the window; ZoomFitWnd leaves the
    // fitting to the view.
    if (imageView)
        imageView->zoom(kRestoreZoom);
}

void Image2DWnd::ZoomFitWnd()
{
    if (imageView)
        imageView->zoomFitWnd();
}

bool Image2DWnd::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == wdg2DImageWnd) {
        // The press is only reported, not consumed, so the host widget still gets it.
        if (event->type() == QEvent::MouseButtonPress)
            emit mousePress();
        if (event->type() == QEvent::Resize && imageView) {
            // Keeps the view filling its host from the top left corner. Returning false lets the
            // host handle its own resize as well.
            imageView->move(0, 0, wdg2DImageWnd->width(), wdg2DImageWnd->height());
            return false;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Image2DWnd::onImgInfo(double x, double y, int red, int green, int blue, float zoom)
{
    // The camera whose pixels the read-out shows now; panes share the one read-out.
    static std::string readoutCamera;
    // Checked before the throttle, so the change to "---" cannot be dropped for coming too soon
    // after another update.
    if (showingLogo) {
        // A logo has no pixels of a camera: the last camera's position and colour no longer stand for the cursor.
        if (!readoutCamera.empty()) {
            service_.SetCameraInfo(readoutCamera, kMousePosText, "---");
            service_.SetCameraInfo(readoutCamera, kPixelText, "---");
            // With the name cleared, further moves over the logo send nothing until a camera image
            // has been read out again.
            readoutCamera.clear();
        }
        return;
    }
    // The limit is shared by all panes: at most one of them updates the read-out in any 50 ms.
    if (!ReadoutThrottle::shared().due())
        return;
    // While the service is being updated the view cannot emit imgInfo and enter this slot again.
    // The former state is put back at the end, so a block set elsewhere stays in force.
    const bool blocked = imageView->blockSignals(true);
    const std::string cam = viewCameraId.toUtf8().toStdString();
    // Kept so that the logo branch knows which camera's fields to blank later.
    readoutCamera = cam;
    // Position with one decimal, as in "12.3,45.7"; the zoom below keeps three, so the restore
    // factor shows as "0.189".
    service_.SetCameraInfo(cam, kMousePosText, ToStringWithPrecision(x, 1) + "," + ToStringWithPrecision(y, 1));
    service_.SetCameraInfo(
        cam, kPixelText, std::to_string(red) + "," + std::to_string(green) + "," + std::to_string(blue));
    service_.SetCameraInfo(cam, kZoomText, ToStringWithPrecision(zoom, 3));
    imageView->blockSignals(blocked);
}

} // namespace imagewnd
