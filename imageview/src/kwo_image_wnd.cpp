// KwoImageWnd: window life cycle, background road, layer dispatch and the relayed signals.
#include "cmain_window.h"
#include "event_thread.h"
#include "fore_layer.h"
#include "geometry.h"
#include "image_ctrl_scene.h"
#include "image_ctrl_view.h"
#include "image_layer.h"
#include "imageview/kwoimagewnd.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {

// A handle is accepted only when it names a live widget of this application.
QWidget* widgetFromHandle(qlonglong handle)
{
    if (handle == 0)
        return nullptr;
    // The number is only compared with the addresses of live widgets and never dereferenced, so a
    // stale handle simply finds no match.
    for (QWidget* w : QApplication::allWidgets())
        if (reinterpret_cast<qlonglong>(w) == handle)
            return qobject_cast<QWidget*>(w);
    return nullptr;
}

// The window between two corners; inverted or overflowing sides give an empty size, not a negative or wrapped one.
QRect sidesRect(int left, int top, int right, int bottom)
{
    // Subtracting as long long keeps extreme corners from wrapping: left 10 and right 110 give
    // 100, left 10 and right 5 give 0, and huge spans stop at Qt's largest widget size.
    auto side = [](int from, int to) {
        return int(std::clamp<long long>(static_cast<long long>(to) - from, 0, QWIDGETSIZE_MAX));
    };
    return QRect(left, top, side(left, right), side(top, bottom));
}

} // namespace

KwoImageWnd::KwoImageWnd(QObject* parent)
    : QObject(parent)
{
}

KwoImageWnd::~KwoImageWnd()
{
    // frame_ is also null when the frame has been destroyed from outside, so it is not deleted a
    // second time.
    if (frame_)
        destory();
}

long KwoImageWnd::create(qlonglong parentWndHandle, int left, int top, int right, int bottom)
{
    // One object holds one window at a time; destory has to come before another create.
    if (frame_)
        return -1;
    QWidget* parent = widgetFromHandle(parentWndHandle);
    // Handle 0 asks for a window without a parent. A nonzero handle that names no live widget is
    // an error and does not fall back to a top-level window.
    if (parentWndHandle != 0 && !parent)
        return -1;
    auto* frame = new CMainWindow(parent);
    frame->create(0, true, true);
    frame->setGeometry(sidesRect(left, top, right, bottom));
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Sunken);
    // setWindowFlags replaces the whole set of flags and leaves a widget hidden, so it has to come
    // before the show call below.
    if (!parent)
        frame->setWindowFlags(Qt::WindowStaysOnTopHint);
    frame->scene()->GetEventThread()->setCurrentMainWindowID(reinterpret_cast<qlonglong>(frame));
    connect(frame, &CMainWindow::mouseClicked, this, &KwoImageWnd::mouseClicked);
    connect(frame, &CMainWindow::mouseMove, this, &KwoImageWnd::mouseMove);
    connect(frame, &CMainWindow::imgInfo, this, &KwoImageWnd::imgInfo);
    connect(frame, &CMainWindow::mouseButtonDown, this, &KwoImageWnd::mouseButtonDown);
    connect(frame, &CMainWindow::mouseButtonUp, this, &KwoImageWnd::mouseButtonUp);
    connect(frame, &CMainWindow::buttonClicked, this, &KwoImageWnd::buttonClicked);
    // The shape signals come from the scene's EventThread object and not from the frame, so they
    // are connected separately.
    EventThread* relay = frame->scene()->GetEventThread();
    connect(relay, &EventThread::shapeMoved, this, &KwoImageWnd::shapeMoved);
    connect(relay, &EventThread::shapeResized, this, &KwoImageWnd::shapeResized);
    connect(relay, &EventThread::shapeClicked, this, &KwoImageWnd::shapeClicked);
    connect(frame->scene(), &ImageCtrlScene::mouseDoubleClick, this, &KwoImageWnd::mouseDoubleClick);
    connect(frame, &CMainWindow::floatBtnClicked, this, &KwoImageWnd::floatBtnClicked);
    connect(frame, &CMainWindow::intoBtnClicked, this, &KwoImageWnd::intoBtnClicked);
    // The view's raw mouse signals reach callers too, in image coordinates.
    connect(frame, &CMainWindow::sigMousePress, this, &KwoImageWnd::sigMousePress);
    connect(frame, &CMainWindow::sigMouseRelease, this, &KwoImageWnd::sigMouseRelease);
    connect(frame, &CMainWindow::sigMouseRightPress, this, &KwoImageWnd::sigMouseRightPress);
    connect(frame, &CMainWindow::sigMouseRightRelease, this, &KwoImageWnd::sigMouseRightRelease);
    connect(frame, &CMainWindow::sigMouseRightMoveRelease, this, &KwoImageWnd::sigMouseRightMoveRelease);
    // Runs the other way from the connections above: a selection signalled by this object is
    // passed into the frame.
    connect(this, &KwoImageWnd::selectShape, frame, &CMainWindow::selectShape);
    // A Qt parent deletes its child widgets, so the frame can go without destory being called.
    // Clearing the pointer turns later calls into ordinary failures.
    connect(frame, &QObject::destroyed, this, [this] { frame_ = nullptr; });
    frame->show();
    frame_ = frame;
    return 0;
}

long KwoImageWnd::create(qlonglong parentWndHandle)
{
    // Handle 0 is refused here, unlike in the longer form, because the size is taken from the
    // parent. The window covers the parent as it is now and does not follow later resizes by
    // itself.
    QWidget* parent = widgetFromHandle(parentWndHandle);
    if (!parent)
        return -1;
    return create(parentWndHandle, 0, 0, parent->width(), parent->height());
}

long KwoImageWnd::setParentWnd(qlonglong parentWndHandle)
{
    QWidget* parent = widgetFromHandle(parentWndHandle);
    if (!frame_ || !parent)
        return -1;
    // Qt hides a widget when its parent changes, hence the show call after the new geometry.
    frame_->setParent(parent);
    frame_->setGeometry(0, 0, parent->width(), parent->height());
    frame_->show();
    return 0;
}

// Detaches this object from its own QObject parent even when there is no window, then tears the
// window down. A second call returns -1.
long KwoImageWnd::destory()
{
    setParent(nullptr);
    if (!frame_)
        return -1;
    CMainWindow* frame = frame_;
    // Cleared before the teardown, so a method called while it runs finds no window instead of a
    // half-destroyed one.
    frame_ = nullptr;
    // Cuts the frame's outgoing signals, including the destroyed handler from create, before
    // anything is taken apart.
    frame->disconnect();
    // Without a parent, no other owner can delete the frame before the delete below.
    frame->setParent(nullptr);
    frame->toDestroy(true, true);
    delete frame;
    return 0;
}

// Takes two corners rather than a size: 10, 20, 110, 70 gives a window of 100 by 50 at 10, 20.
long KwoImageWnd::move(int left, int top, int right, int bottom)
{
    if (!frame_)
        return -1;
    frame_->setGeometry(sidesRect(left, top, right, bottom));
    return 0;
}

long KwoImageWnd::showToolbutton(long index, bool visable)
{
    if (!frame_)
        return -1;
    frame_->setToolbarVisible(index, visable);
    return 0;
}

long KwoImageWnd::showToolbar(bool bVisible)
{
    return showToolbutton(static_cast<long>(0xFFFE0000u), bVisible);
}

// Success is true here and in showScrollbar, whereas the methods returning long use 0 for success
// and -1 for no window.
bool KwoImageWnd::showStatusbar(bool bVisible)
{
    if (!frame_)
        return false;
    frame_->setVisible(4, bVisible);
    return true;
}

bool KwoImageWnd::showScrollbar(bool bVisible)
{
    if (!frame_)
        return false;
    frame_->setVisible(2, bVisible);
    return true;
}

long KwoImageWnd::zoom(double scaleValue)
{
    // Factors too small to show anything are ignored, as the view does; those it cannot draw are refused.
    if (!frame_ || std::isnan(scaleValue) || scaleValue > ImageCtrlView::kMaxZoom)
        return -1;
    // A zoom asked for by value holds across frames and resizes: it ends a fitted view, as a wheel step does.
    if (scaleValue >= ImageCtrlView::kMinZoom) {
        ImageLayer* layer = frame_->scene()->GetImageLayer();
        // Either value ends LYX_ZOOM_FIT, under which the layer would replace the requested scale
        // at its next Update. At a current scale of 2.0, asking for 2.0 or more records a zoom in,
        // 1.5 a zoom out.
        layer->SetZoomModel(scaleValue >= frame_->scene()->getScale() ? LYX_ZOOM_IN : LYX_ZOOM_OUT);
    }
    // The result is not passed on: a factor such as 0.01 is below kMinZoom, leaves the zoom model
    // alone and still returns 0.
    frame_->Zoom(scaleValue);
    return 0;
}

// Writes out one public method for each zoom button handler of the frame. The returned 0 says that
// a window took the call, not that the scale changed, since a zoom can already be at its limit.
#define LYX_ZOOM_SLOT(name, handler)                                                                                   \
    long KwoImageWnd::name()                                                                                           \
    {                                                                                                                  \
        if (!frame_)                                                                                                   \
            return -1;                                                                                                 \
        frame_->handler(false);                                                                                        \
        return 0;                                                                                                      \
    }
LYX_ZOOM_SLOT(zoomFitWnd, OnZoomFitPushButtonClicked)
LYX_ZOOM_SLOT(zoomReset, OnZoomOrgPushButtonClicked)
LYX_ZOOM_SLOT(zoomIn, OnZoomInPushButtonClicked)
LYX_ZOOM_SLOT(zoomOut, OnZoomOutPushButtonClicked)
#undef LYX_ZOOM_SLOT

long KwoImageWnd::repaint()
{
    if (!frame_)
        return -1;
    frame_->requestRepaint();
    return 0;
}

long KwoImageWnd::screenshot(const char* filePath)
{
    return frame_ ? frame_->GrabWindow(filePath) : -1;
}
long KwoImageWnd::screenshot(LyxImage* image)
{
    return frame_ ? frame_->GrabWindow(image) : -1;
}

// Sets the scrollable area in image pixels. It lasts until the image layer next applies its
// geometry, which sets the first view's rectangle to the picture again.
void KwoImageWnd::setViewRect(int x, int y, int w, int h)
{
    if (frame_)
        frame_->view()->setSceneRect(x, y, w, h);
}

long KwoImageWnd::removeShape(qlonglong id)
{
    if (!frame_)
        return -1;
    frame_->removeShape(id);
    return 0;
}

long KwoImageWnd::clear()
{
    if (!frame_)
        return -1;
    frame_->clear();
    return 0;
}

long KwoImageWnd::clearBackground()
{
    if (!frame_)
        return -1;
    frame_->clearBackground();
    return 0;
}

long KwoImageWnd::clearLayer(KwoImageWnd::Layer layerIndex)
{
    if (!frame_)
        return -1;
    frame_->clearLayer(layerIndex);
    return 0;
}

long KwoImageWnd::setBackground(QImage& image)
{
    // A null QImage has size 0 and stops here, before the layer would drop its waiting frame.
    if (!frame_ || image.width() < 1 || image.height() < 1)
        return -1;
    // Set before the frame is handed over, because the fit size and the forwarding of mouse moves
    // depend on which kind of image feeds the window.
    frame_->scene()->GetImageLayer()->setIsLyxImg(false);
    return frame_->view()->DisplayImage(image);
}

// Gives the picture on screen, not a frame that is still queued. QImage shares its data until one
// side writes, so the copy is cheap.
long KwoImageWnd::getBackground(QImage* image)
{
    if (!frame_ || !image)
        return -1;
    const QImage* shown = frame_->scene()->GetImageLayer()->GetQImage();
    if (shown->isNull() || shown->width() == 0 || shown->height() == 0)
        return -1;
    *image = *shown;
    return 0;
}

long KwoImageWnd::setBackground(LyxImage& image)
{
    // Sizes are compared as signed 32-bit numbers, so one whose top bit is set counts as negative
    // and is refused along with 0.
    if (!frame_ || static_cast<int32_t>(image.Width()) < 1 || static_cast<int32_t>(image.Height()) < 1)
        return -1;
    // From here on the fit uses the held LyxImage, and mouse moves are forwarded only while that
    // image is valid.
    frame_->scene()->GetImageLayer()->setIsLyxImg(true);
    return frame_->view()->DisplayImage(&image);
}

long KwoImageWnd::getBackground(LyxImage* image)
{
    if (!frame_ || !image)
        return -1;
    // This is the image handed in last, which can be newer than the picture on screen if it came
    // through setRunBackground.
    LyxImage* held = frame_->scene()->GetImageLayer()->GetLyxImage();
    if (!held)
        return -1;
    *image = *held;
    // The caller's image has been overwritten by now even when -1 is returned, so check the result
    // before using it.
    return IsValidLyxImage(image) ? 0 : -1;
}

// Layer 0 makes static items of the image layer, 1 editable shapes (a LyxImage-fed window needs a
// valid image), 2 fore items.
template <class Shape, class Image, class Active, class Fore>
long KwoImageWnd::display(Shape& shape, Layer layerIndex, Image image, Active active, Fore fore)
{
    if (!frame_)
        return -1;
    // The three member pointers let one function route ROI, overlay and path calls. Only the
    // active layer also receives the image source flag; a layer index other than these three gives
    // -1.
    ImageCtrlScene* scene = frame_->scene();
    if (layerIndex == ImageLayerIndex)
        return (scene->GetImageLayer()->*image)(shape);
    if (layerIndex == ActiveLayerIndex)
        return (scene->GetActiveLayer()->*active)(shape, scene->GetImageLayer()->isLyxImg());
    if (layerIndex == ForeLayerIndex)
        return (scene->GetForeLayer()->*fore)(shape);
    return -1;
}

long KwoImageWnd::displayROI(LyxROI& shape, KwoImageWnd::Layer layerIndex)
{
    // Every layer converts the shape to integer device points somewhere: refuse what cannot convert.
    if (!IsDrawableROI(shape))
        return -1;
    return display(shape, layerIndex, &ImageLayer::DrawROI, &ShaperLayer::DrawROI, &ForeLayer::DrawROI);
}

// The form without a layer puts the shape on the active layer, where it can be edited; the overlay
// and path forms do the same.
long KwoImageWnd::displayROI(LyxROI& shape)
{
    return displayROI(shape, ActiveLayerIndex);
}

long KwoImageWnd::displayOverlay(LyxOverlay& shape, KwoImageWnd::Layer layerIndex)
{
    return display(shape, layerIndex, &ImageLayer::DrawOverlay, &ShaperLayer::DrawOverlay, &ForeLayer::DrawOverlay);
}

long KwoImageWnd::displayOverlay(LyxOverlay& shape)
{
    return displayOverlay(shape, ActiveLayerIndex);
}

// On the image layer the result is only the id of the last shape kept, so a path with several
// shapes needs getShapeIDS to find the rest.
long KwoImageWnd::displayOverlayPath(LyxOverlayPath& overlayPath, KwoImageWnd::Layer layerIndex)
{
    return display(overlayPath, layerIndex, &ImageLayer::DrawOverlayPath, &ShaperLayer::DrawOverlayPath,
        &ForeLayer::DrawOverlayPath);
}

long KwoImageWnd::displayOverlayPath(LyxOverlayPath& overlayPath)
{
    return displayOverlayPath(overlayPath, ActiveLayerIndex);
}

long KwoImageWnd::drawMode(int mode, bool textOff)
{
    if (!frame_)
        return -1;
    // The text tool is reached through a static accessor and not through this window's frame, so
    // its state is not part of the frame. It is left alone when there is no window.
    if (textOff)
        ODTextTool::GetODTextTool().setModel(ODTextTool::Off);
    // The number is cast without a range check, so callers should pass one of the DRAW_ values.
    frame_->SelectDrawOverlayMode(static_cast<DrawMode>(mode));
    return 0;
}

// Ends drawing by going back to the select mode; shapes already drawn are not touched by this
// call.
long KwoImageWnd::resetDraw()
{
    return drawMode(DRAW_SELECT);
}
long KwoImageWnd::drawPoint()
{
    return drawMode(DRAW_POINT);
}
long KwoImageWnd::drawLine()
{
    return drawMode(DRAW_LINE);
}
long KwoImageWnd::drawRect()
{
    return drawMode(DRAW_RECT);
}
long KwoImageWnd::drawRotateRect()
{
    return drawMode(DRAW_RECT2);
}
long KwoImageWnd::drawEllipse()
{
    return drawMode(DRAW_ELLIPSE);
}
long KwoImageWnd::drawCircle()
{
    return drawMode(DRAW_CIRCLE);
}
long KwoImageWnd::drawPolygon()
{
    return drawMode(DRAW_POLYGON);
}
long KwoImageWnd::drawIrregular()
{
    return drawMode(DRAW_ANYLINE);
}
long KwoImageWnd::drawTorus()
{
    return drawMode(DRAW_TORUS);
}
long KwoImageWnd::drawArrowLine()
{
    return drawMode(DRAW_ARROWLINE, false);
}
long KwoImageWnd::drawClosedAnyLine()
{
    return drawMode(DRAW_CLOSED_ANYLINE, false);
}

long KwoImageWnd::drawText()
{
    const long result = drawMode(DRAW_SELECT);
    // Placing is switched on only after drawMode has succeeded, because drawMode can itself turn
    // the text tool off; the other order could undo it.
    if (result == 0)
        ODTextTool::GetODTextTool().setModel(ODTextTool::Place);
    return result;
}

long KwoImageWnd::drawText(QString& text)
{
    const long result = drawText();
    // The text is set after the tool has entered placing mode, and only if there is a window.
    if (result == 0)
        ODTextTool::GetODTextTool().setText(text);
    return result;
}

long KwoImageWnd::removeShapeList(QList<long> idList)
{
    if (!frame_)
        return -1;
    // Goes out as a signal of the frame, so 0 means the request was sent; it does not tell whether
    // the ids existed.
    emit frame_->sendRemoveShapeList(idList);
    return 0;
}

long KwoImageWnd::visibleShape(qlonglong id, bool visible)
{
    if (!frame_)
        return -1;
    ImageCtrlScene* scene = frame_->scene();
    // Layers are tried in the order active, image, fore, and the first that knows the id ends the
    // search.
    if (scene->GetActiveLayer()->ShapeVisible(static_cast<long>(id), visible) == 0)
        return 0;
    // The image layer reports success with the id, not with 0 like the active layer. Callers
    // should therefore test for -1 rather than for 0.
    const long result = scene->GetImageLayer()->ShapeVisible(id, visible);
    return result != -1 ? result : scene->GetForeLayer()->ShapeVisible(id, visible);
}

long KwoImageWnd::visibleShape(qlonglong id)
{
    return visibleShape(id, true);
}

// Looks only in the active layer, so ids given by the image or fore layer are not searched for.
// Without a window or a target it returns -1.
long KwoImageWnd::getROIShape(long id, LyxROI* shape)
{
    return frame_ && shape ? frame_->scene()->GetActiveLayer()->GetROIShape(id, shape) : -1;
}

long KwoImageWnd::getOverlayShape(long id, LyxOverlay* shape)
{
    return frame_ && shape ? frame_->scene()->GetActiveLayer()->GetOverlay(id, shape) : -1;
}

// Queues the frame without showing it; the view's RefreshLayers brings it to the screen. A refused
// image is not reported.
void KwoImageWnd::setRunBackground(LyxImage& image)
{
    if (frame_)
        frame_->view()->runDisplayImage(&image);
}

// Adds the shapes to the image layer without a repaint. The new ids are dropped here, but
// getShapeIDS for the image layer lists them.
void KwoImageWnd::displayRunShapes(LyxOverlayPath& shapes)
{
    if (frame_)
        frame_->scene()->GetImageLayer()->runDrawShape(shapes);
}

// The view only stores this flag for isFloat to read; showing or hiding the float area is a
// separate call.
void KwoImageWnd::SetFloatFlag(bool on)
{
    if (frame_)
        frame_->view()->SetFloatFlag(on);
}

bool KwoImageWnd::isFloat()
{
    return frame_ && frame_->view()->isFloat();
}

void KwoImageWnd::SetFloatAreaVisible(bool visible)
{
    if (frame_)
        frame_->view()->SetFloatAreaVisible(visible);
}

// Without an argument the float area is hidden, not shown.
void KwoImageWnd::SetFloatAreaVisible()
{
    SetFloatAreaVisible(false);
}

void KwoImageWnd::SetIntoBtnVisible(bool visible)
{
    if (frame_)
        frame_->view()->SetIntoBtnVisible(visible);
}

// Without an argument the button is hidden, as with the float area.
void KwoImageWnd::SetIntoBtnVisible()
{
    SetIntoBtnVisible(false);
}

void KwoImageWnd::SetFloatTipText(QString text)
{
    if (frame_)
        frame_->view()->SetFloatTipText(text);
}

void KwoImageWnd::setNum(QString numStr)
{
    if (frame_)
        frame_->view()->SetNum(numStr);
}

void KwoImageWnd::setNumVisible(bool visible)
{
    if (frame_)
        frame_->view()->SetNumVisible(visible);
}

// Hides the number badge; its text is kept for the next time it is shown.
void KwoImageWnd::setNumVisible()
{
    setNumVisible(false);
}

// False can also mean that there is no window.
bool KwoImageWnd::isShapeMovable(qlonglong id)
{
    return frame_ && frame_->scene()->GetActiveLayer()->isShapeMovable(id);
}

long KwoImageWnd::setShapeMovable(qlonglong id, bool movable)
{
    if (!frame_)
        return -1;
    frame_->scene()->GetActiveLayer()->setShapeMovable(id, movable);
    // Tells only that a window exists; whether the active layer knows the id is not reported.
    return 0;
}

bool KwoImageWnd::isShapeSelectable(qlonglong id)
{
    return frame_ && frame_->scene()->GetActiveLayer()->isShapeSelectable(id);
}

long KwoImageWnd::setShapeSelectable(qlonglong id, bool selectable)
{
    if (!frame_)
        return -1;
    frame_->scene()->GetActiveLayer()->setShapeSelectable(id, selectable);
    return 0;
}

// An empty list stands for no shapes, no window and an unknown layer alike.
QList<long> KwoImageWnd::getShapeIDS(KwoImageWnd::Layer layerIndex)
{
    if (!frame_)
        return {};
    if (layerIndex == ImageLayerIndex)
        return frame_->scene()->GetImageLayer()->getShapeIDS();
    if (layerIndex == ActiveLayerIndex)
        return frame_->scene()->GetActiveLayer()->getShapeIDS();
    if (layerIndex == ForeLayerIndex)
        return frame_->scene()->GetForeLayer()->getShapeIDS();
    return {};
}

QList<long> KwoImageWnd::getShapeIDS()
{
    return getShapeIDS(ActiveLayerIndex);
}

void KwoImageWnd::setPen(unsigned char r, unsigned char g, unsigned char b, unsigned long width)
{
    if (!frame_)
        return;
    // The pen is always opaque, while setBrush takes an alpha value. The settings are stored in
    // the scene, so they are lost with the window.
    frame_->scene()->setPenColor(QColor(r, g, b, 255));
    frame_->scene()->setLineWidth(static_cast<float>(width));
}

void KwoImageWnd::getPen(unsigned char* r, unsigned char* g, unsigned char* b, unsigned long* width)
{
    // One null pointer is enough for nothing to be written, so the caller never gets half a pen.
    // Without a window the outputs also keep their old values.
    if (!frame_ || !r || !g || !b || !width)
        return;
    const QColor c = frame_->scene()->getPenColor();
    *r = static_cast<unsigned char>(c.red());
    *g = static_cast<unsigned char>(c.green());
    *b = static_cast<unsigned char>(c.blue());
    *width = static_cast<unsigned long>(frame_->scene()->getLineWidth());
}

void KwoImageWnd::setPointSize(int size)
{
    // Sizes under 1 are raised to 1, so 0 and negative values are stored as 1.
    if (frame_)
        frame_->scene()->setCrossSize(std::max(1, size));
}

void KwoImageWnd::getPointSize(int* size)
{
    if (frame_ && size)
        *size = frame_->scene()->getCrossSize();
}

// 1.0 means one viewport pixel for each image pixel. The output is left untouched without a
// window, so set it beforehand.
void KwoImageWnd::getZoomRatio(double* ratio)
{
    if (frame_ && ratio)
        *ratio = frame_->scene()->getScale();
}

// The setting is remembered at any zoom, but the values are drawn only from scale 100 upwards.
void KwoImageWnd::enablePixelVisible(bool on)
{
    if (frame_)
        frame_->view()->enablePixelVisible(on);
}

void KwoImageWnd::setBrush(unsigned char r, unsigned char g, unsigned char b, unsigned char a)
{
    if (frame_)
        frame_->scene()->setBrushColor(QColor(r, g, b, a));
}

void KwoImageWnd::getBrush(unsigned char* r, unsigned char* g, unsigned char* b, unsigned char* a)
{
    // All four targets are required; if one is null, none is written.
    if (!frame_ || !r || !g || !b || !a)
        return;
    const QColor c = frame_->scene()->getBrushColor();
    *r = static_cast<unsigned char>(c.red());
    *g = static_cast<unsigned char>(c.green());
    *b = static_cast<unsigned char>(c.blue());
    *a = static_cast<unsigned char>(c.alpha());
}

void KwoImageWnd::enableMoveROI(bool on)
{
    if (frame_)
        frame_->scene()->enableMoveROI(on);
}

void KwoImageWnd::setActiveLayerMovable(bool on)
{
    if (frame_)
        frame_->scene()->GetActiveLayer()->enableMoveShape(on);
}

bool KwoImageWnd::activeLayerMovable()
{
    return frame_ && frame_->scene()->GetActiveLayer()->isEnableMoveShape();
}

void KwoImageWnd::setActiveLayerSelectable(bool on)
{
    if (frame_)
        frame_->scene()->GetActiveLayer()->enableSelectShape(on);
}

bool KwoImageWnd::activeLayerSelectable()
{
    return frame_ && frame_->scene()->GetActiveLayer()->isEnableSelectShape();
}

void KwoImageWnd::setFont(LyxFont font)
{
    if (!frame_)
        return;
    QFont f;
    // A fractional size loses its fraction here, as Qt takes whole points in this call.
    f.setPointSize(static_cast<int>(font.size));
    const char* name = font.faceName.S();
    f.setFamily(QString::fromUtf8(name ? name : ""));
    f.setItalic(font.italic != 0);
    f.setUnderline(font.underline != 0);
    f.setStrikeOut(font.strikeOut != 0);
    frame_->scene()->setFont(f);
}

void KwoImageWnd::getFont(LyxFont* font)
{
    if (!frame_ || !font)
        return;
    const QFont f = frame_->scene()->getFont();
    font->faceName = LyxVar(f.family().toUtf8().constData());
    // Qt reports -1 as point size for a font whose size was set in pixels, so the caller can
    // receive -1.
    font->size = f.pointSize();
    font->italic = f.italic() ? 1 : 0;
    font->underline = f.underline() ? 1 : 0;
    font->strikeOut = f.strikeOut() ? 1 : 0;
}

// Each generated method calls the view's method of the same name, so the names have to match. 0
// means a window was there; a text that the view ignores because it is not a JSON object is not
// reported.
#define LYX_VIEW_TEXT(name, arg)                                                                                       \
    long KwoImageWnd::name(arg jsonInfo)                                                                               \
    {                                                                                                                  \
        if (!frame_)                                                                                                   \
            return -1;                                                                                                 \
        frame_->view()->name(jsonInfo);                                                                                \
        return 0;                                                                                                      \
    }
// The setters take the text by value and the getters by reference, as the getters write their
// answer into it; without a window it stays unchanged.
LYX_VIEW_TEXT(setCrossLineInfo, QString)
LYX_VIEW_TEXT(getCrossLineInfo, QString&)
LYX_VIEW_TEXT(setGridLineInfo, QString)
LYX_VIEW_TEXT(getGridLineInfo, QString&)
#undef LYX_VIEW_TEXT
