// Image window frame: children, layout, tool-bar handling, pixel read-out and window grabs.
#include "cmain_window.h"

#include "button_toolbar.h"
#include "event_thread.h"
#include "fore_layer.h"
#include "image_convert.h"
#include "image_ctrl_scene.h"
#include "image_ctrl_view.h"
#include "image_layer.h"
#include "statusbar.h"

#include <QBuffer>
#include <QFileDialog>
#include <QFileInfo>
#include <QPushButton>
#include <QResizeEvent>
#include <QThread>
#include <lyx/atomic_file.h>

// Runs an image window made of a tool bar, a scrollable view and a status line. Tool-bar clicks
// are reported through the scene's event relay and as buttonClicked, and zoom requests come back
// from the relay into OnZoom. Shape commands go to the active layer first and then to the image
// and fore layers. flags_ says which parts are shown and mask_ which tool buttons; layOut turns
// flags_ into geometry. create must run before the children exist, and many public calls do
// nothing until then.
float CMainWindow::s_scale = 1.0f;

CMainWindow::CMainWindow(QWidget* parent)
    : QLabel(parent)
{
    // The blocking connection makes the emitter wait until the repaint has run. Emitting from the
    // window's own thread would deadlock, so requestRepaint calls the slot directly there.
    connect(this, &CMainWindow::sendRepaint, this, &CMainWindow::repaintWnd, Qt::BlockingQueuedConnection);
    // With the default connection type, an emit from the window's thread removes the shapes at
    // once, while one from another thread is queued and returns before the removal.
    connect(this, &CMainWindow::sendRemoveShapeList, this, &CMainWindow::removeShapeList);
}

CMainWindow::~CMainWindow()
{
    toDestroy(true, true);
}

ImageCtrlScene* CMainWindow::scene() const
{
    // Null before create and after toDestroy; callers that use the result directly must have
    // checked view_ first.
    return view_ ? view_->GetImageCtrlScene() : nullptr;
}

void CMainWindow::create(WId, bool, bool)
{
    toolbar_ = new ButtonToolbar(this);
    toolbar_->create(0, true, true);
    view_ = new ImageCtrlView(this);
    view_->CreateScene();
    connect(view_, &ImageCtrlView::floatBtnClicked, this, &CMainWindow::floatBtnClicked);
    connect(view_, &ImageCtrlView::intoBtnClicked, this, &CMainWindow::intoBtnClicked);
    statusbar_ = new Statusbar(this);
    statusbar_->create(0, true, true);
    // Comes last because connectSigs uses the tool bar, its buttons, the view and the scene's
    // event relay without null checks.
    connectSigs();
}

void CMainWindow::drawButton(int button, DrawMode mode)
{
    // A polygon starts from a reset tool, so points of an earlier, unfinished one are not carried
    // into the new drawing mode.
    if (mode == DRAW_POLYGON)
        ODShapeToolManage::GetODShapeToolManage().resetPolygon();
    SelectDrawROIMode(mode);
    zoomButton(button);
}

void CMainWindow::connectSigs()
{
    using B = ButtonToolbar;
    connect(toolbar_, &B::LoadImagePushButtonClicked, this, &CMainWindow::OnLoadImagePushButtonClicked);
    connect(toolbar_, &B::ZoomInPushButtonClicked, this, &CMainWindow::OnZoomInPushButtonClicked);
    connect(toolbar_, &B::ZoomOutPushButtonClicked, this, &CMainWindow::OnZoomOutPushButtonClicked);
    connect(toolbar_, &B::ZoomFitPushButtonClicked, this, &CMainWindow::OnZoomFitPushButtonClicked);
    connect(toolbar_, &B::ZoomOrgPushButtonClicked, this, &CMainWindow::OnZoomOrgPushButtonClicked);
    // Pairs each drawing button's signal with the index to report and the mode to set, so a
    // further drawing tool needs one more row here.
    const struct {
        void (B::*sig)(bool);
        int button;
        DrawMode mode;
    } draws[] = { { &B::DrawLinePushButtonClicked, B::DRAWLINE, DRAW_LINE },
        { &B::DrawRectPushButtonClicked, B::DRAWRECT, DRAW_RECT },
        { &B::DrawRect2PushButtonClicked, B::DRAWRECT2, DRAW_RECT2 },
        { &B::DrawEllipsePushButtonClicked, B::DRAWELLIPSE, DRAW_ELLIPSE },
        { &B::DrawCirclePushButtonClicked, B::DRAWCIRCLE, DRAW_CIRCLE },
        { &B::DrawAnnularPushButtonClicked, B::DRAWANNULAR, DRAW_TORUS },
        { &B::DrawPolygonPushButtonClicked, B::DRAWPOLYGON, DRAW_POLYGON },
        { &B::DrawPointPushButtonClicked, B::DRAWPOINT, DRAW_POINT } };
    // d is captured by value: the table is local to this function, and a reference would dangle by
    // the time a click arrives.
    for (const auto& d : draws)
        connect(toolbar_, d.sig, this, [this, d] { drawButton(d.button, d.mode); });
    // Presses and releases are reported with the button index.
    for (int i = 0; i < B::BUTTON_COUNT; ++i) {
        // Connects to the buttons themselves rather than the tool bar's named signals, so one loop
        // can capture the index i. The buttons must exist by now.
        QPushButton* b = toolbar_->button(i);
        connect(b, &QPushButton::pressed, this, [this, i] { emit mouseButtonDown(i); });
        connect(b, &QPushButton::released, this, [this, i] { emit mouseButtonUp(i); });
    }
    connect(view_, &ImageCtrlView::ZoomInPushButtonClicked, this, &CMainWindow::OnZoomInPushButtonClicked);
    connect(view_, &ImageCtrlView::ZoomOutPushButtonClicked, this, &CMainWindow::OnZoomOutPushButtonClicked);
    connect(view_, &ImageCtrlView::ZoomFitPushButtonClicked, this, &CMainWindow::OnZoomFitPushButtonClicked);
    connect(view_, &ImageCtrlView::ZoomOrgPushButtonClicked, this, &CMainWindow::OnZoomOrgPushButtonClicked);
    connect(scene()->GetEventThread(), &EventThread::Zoom, this, &CMainWindow::OnZoom);
    connect(view_, &ImageCtrlView::updateMousePosition, this, &CMainWindow::OnUpdateMousePosition);
    connect(view_, &ImageCtrlView::mouseClicked, this, [this](QPointF p) { emit mouseClicked(p.x(), p.y()); });
    connect(view_, &ImageCtrlView::sigMousePress, this, &CMainWindow::sigMousePress);
    connect(view_, &ImageCtrlView::sigMouseRelease, this, &CMainWindow::sigMouseRelease);
    connect(view_, &ImageCtrlView::sigMouseRightPress, this, &CMainWindow::sigMouseRightPress);
    connect(view_, &ImageCtrlView::sigMouseRightRelease, this, &CMainWindow::sigMouseRightRelease);
    connect(view_, &ImageCtrlView::sigMouseRightMoveRelease, this, &CMainWindow::sigMouseRightMoveRelease);
}

void CMainWindow::toDestroy(bool, bool)
{
    // Each child is detached, deleted and nulled, so a second call, such as the destructor's after
    // an explicit one, finds nothing to do. With view_ null, the slots that check it become
    // no-ops.
    if (toolbar_) {
        toolbar_->destroy(true, true);
        toolbar_->setParent(nullptr);
        delete toolbar_;
        toolbar_ = nullptr;
    }
    if (statusbar_) {
        statusbar_->destroy(true, true);
        statusbar_->setParent(nullptr);
        delete statusbar_;
        statusbar_ = nullptr;
    }
    if (view_) {
        view_->setParent(nullptr);
        delete view_;
        view_ = nullptr;
    }
}

void CMainWindow::repaintWnd()
{
    if (view_)
        view_->RefreshLayers();
}

void CMainWindow::requestRepaint()
{
    // A blocking hand-over to our own thread would wait for itself.
    if (QThread::currentThread() == thread())
        repaintWnd();
    else
        emit sendRepaint();
}

void CMainWindow::selectShape(qlonglong id)
{
    ShaperLayer* active = scene() ? scene()->GetActiveLayer() : nullptr;
    // Selection by id obeys the layer's own switch; while that is off, the request is dropped
    // silently.
    if (active && active->isEnableSelectShape())
        active->ShowShapeHandle(id);
}

void CMainWindow::removeFromActiveLayer(long id)
{
    ShaperLayer* active = scene()->GetActiveLayer();
    // The current and selected shapes are let go before the removal, whichever id is removed. The
    // id is then tried as a shape, a text and a region, because the caller does not say which kind
    // it names.
    active->clearCurrentShape();
    active->clearSelectedShape();
    active->removeShape(id);
    active->ClearAllSelectedText();
    active->removeText(id);
    active->removeRegion(id);
    active->Show(true);
}

void CMainWindow::removeShape(qlonglong id)
{
    if (!view_)
        return;
    removeFromActiveLayer(static_cast<long>(id));
    scene()->GetImageLayer()->removeShape(static_cast<long>(id));
    scene()->GetForeLayer()->removeShape(static_cast<long>(id));
}

void CMainWindow::removeShapeList(QList<long> idList)
{
    if (!view_)
        return;
    // The active layer is handled id by id, with a Show after each, while the two static layers
    // get the whole list in one call.
    for (long id : idList)
        removeFromActiveLayer(id);
    scene()->GetImageLayer()->removeShapeList(idList);
    scene()->GetForeLayer()->removeShapeList(idList);
}

void CMainWindow::visibleShape(qlonglong id, bool visible)
{
    if (!view_)
        return;
    scene()->GetActiveLayer()->ShapeVisible(static_cast<long>(id), visible);
    scene()->GetImageLayer()->ShapeVisible(id, visible);
    scene()->GetForeLayer()->ShapeVisible(id, visible);
}

void CMainWindow::clear()
{
    if (!view_)
        return;
    clearLayer(1);
    scene()->GetImageLayer()->clearShape();
    scene()->GetForeLayer()->clearShape();
}

void CMainWindow::clearBackground()
{
    if (view_)
        scene()->GetImageLayer()->ClearLyxImage();
}

void CMainWindow::setBackground(qlonglong image)
{
    // The integer is the address of a LyxImage, which must still be alive during this call; 0 is
    // ignored.
    if (view_ && image != 0)
        view_->DisplayImage(reinterpret_cast<LyxImage*>(image));
}

void CMainWindow::setIsLyxImg(bool on)
{
    if (view_)
        scene()->GetImageLayer()->setIsLyxImg(on);
}

bool CMainWindow::isLyxImg() const
{
    return view_ ? scene()->GetImageLayer()->isLyxImg() : false;
}

void CMainWindow::clearLayer(int layerIndex)
{
    if (!view_)
        return;
    if (layerIndex == 0) {
        scene()->GetImageLayer()->clearShape();
    } else if (layerIndex == 1) {
        ShaperLayer* active = scene()->GetActiveLayer();
        active->clearCurrentShape();
        active->clearSelectedShape();
        active->clearShape();
        active->ClearAllSelectedText();
        active->ClearAllText();
        active->ClearRegion();
        // Needed once after all the clearing, so the layer is shown in its emptied state. An index
        // other than 0, 1 or 2 changes nothing.
        active->Show(true);
    } else if (layerIndex == 2) {
        scene()->GetForeLayer()->clearShape();
    }
}

bool CMainWindow::lacksImage() const
{
    ImageLayer* layer = scene()->GetImageLayer();
    // A window fed by a QImage never counts as lacking an image here; just the LyxImage source is
    // checked. The scene must exist.
    return layer->isLyxImg() && !IsValidLyxImage(layer->GetLyxImage());
}

void CMainWindow::Zoom(double factor)
{
    if (view_)
        view_->Zoom(factor);
}

void CMainWindow::OnZoom(int model)
{
    if (!view_ || lacksImage())
        return;
    ImageLayer* layer = scene()->GetImageLayer();
    // The cases match the tool-bar indices: ZOOMIN is 1, ZOOMOUT 2, ZOOMFIT 3 and ZOOMORG 4, so a
    // button index can serve as the zoom command.
    switch (model) {
    case 1:
        if (!view_->canZoomIn())
            return;
        layer->SetZoomModel(LYX_ZOOM_IN);
        // s_scale keeps the scale from before the step, not the result. From 0.8 the view is asked
        // for 0.8 * 1.25 = 1.0, and zooming out from 1.0 asks for 0.8 again.
        s_scale = static_cast<float>(scene()->getScale());
        Zoom(s_scale * 1.25f);
        break;
    case 2:
        layer->SetZoomModel(LYX_ZOOM_OUT);
        s_scale = static_cast<float>(scene()->getScale());
        Zoom(s_scale / 1.25f);
        break;
    case 3:
        layer->SetZoomModel(LYX_ZOOM_FIT);
        // Here s_scale holds the target itself, unlike in the two step cases; the 1:1 case below
        // leaves it untouched.
        s_scale = layer->GetFitImageScaledValue();
        Zoom(s_scale);
        break;
    case 4:
        layer->SetZoomModel(LYX_ZOOM_ORG);
        Zoom(1.0f);
        break;
    default:
        break;
    }
}

void CMainWindow::zoomButton(int button)
{
    // The relay is told before buttonClicked is emitted. Despite its name, this also serves the
    // drawing buttons, through drawButton.
    scene()->GetEventThread()->sendButtonClick(button);
    emit buttonClicked(button);
}

void CMainWindow::OnZoomInPushButtonClicked(bool)
{
    zoomButton(ButtonToolbar::ZOOMIN);
}
void CMainWindow::OnZoomOutPushButtonClicked(bool)
{
    zoomButton(ButtonToolbar::ZOOMOUT);
}
void CMainWindow::OnZoomFitPushButtonClicked(bool)
{
    zoomButton(ButtonToolbar::ZOOMFIT);
}
void CMainWindow::OnZoomOrgPushButtonClicked(bool)
{
    zoomButton(ButtonToolbar::ZOOMORG);
}

void CMainWindow::SelectDrawROIMode(DrawMode mode)
{
    // Set before the image check, so the mouse limit is switched on even when no image is loaded
    // and the draw mode stays as it was.
    view_->setLimitMousePos(true);
    if (lacksImage())
        return;
    scene()->GetActiveLayer()->clearCurrentShape();
    scene()->GetActiveLayer()->clearSelectedShape();
    scene()->SetDrawMode(mode);
}

void CMainWindow::SelectDrawOverlayMode(DrawMode mode)
{
    // A polygon in progress blocks any change of overlay mode, so its points are not cut off by
    // another tool. Without an image nothing changes either.
    if (!view_ || lacksImage() || scene()->GetDrawMode() == DRAW_POLYGON)
        return;
    view_->setDrawModeCursorIcon(mode);
    if (mode == DRAW_POLYGON)
        ODShapeToolManage::GetODShapeToolManage().resetPolygon();
    scene()->GetActiveLayer()->clearCurrentShape();
    scene()->GetActiveLayer()->clearSelectedShape();
    // Marks the coming drawing as overlay; SelectDrawROIMode sets a mode without touching this
    // flag.
    scene()->setIsOverlay(true);
    scene()->SetDrawMode(mode);
    scene()->update();
}

void CMainWindow::OnUpdateMousePosition(QPointF pos)
{
    ImageLayer* layer = scene()->GetImageLayer();
    QSize size;
    if (layer->isLyxImg()) {
        // With no valid image there is no size or pixel to report, so neither the signals nor the
        // status line are updated.
        if (!IsValidLyxImage(layer->GetLyxImage()))
            return;
        size = QSize(layer->GetLyxImage()->Width(), layer->GetLyxImage()->Height());
    } else {
        const QImage* image = layer->GetQImage();
        if (image->width() == 0 || image->height() == 0)
            return;
        size = image->size();
    }
    const float zoom = static_cast<float>(scene()->getScale());
    double r = 0, g = 0, b = 0;
    layer->GetPixel(pos, &r, &g, &b);
    emit mouseMove(pos.x(), pos.y());
    // The channels are cut to whole numbers for the signal, 12.7 becoming 12, while the status
    // line below gets the unrounded values.
    emit imgInfo(pos.x(), pos.y(), static_cast<int>(r), static_cast<int>(g), static_cast<int>(b), zoom);
    statusbar_->updateInformation({ size, pos, r, g, b, zoom });
}

void CMainWindow::layOut(bool scrollBars)
{
    const int w = width(), h = height(), b = h - 1;
    // Bit 1 is the tool bar, 2 the scroll bars and 4 the status line, so 7 shows everything and 5
    // leaves out scrolling.
    const bool tool = flags_ & 1, scroll = flags_ & 2, status = flags_ & 4;
    toolbar_->setVisible(tool);
    statusbar_->setVisible(status);
    if (status)
        statusbar_->setGeometry(0, b - 30, w, 30);
    if (tool)
        toolbar_->setGeometry(0, 1, w, 40);
    const int top = tool ? 40 : 0;
    int viewH = h - top;
    // For a height of 600 with tool bar and status line, the view starts at 40 and is 530 high.
    // With the status line alone it is 550 when scrolling is being set, otherwise 570. Without a
    // status line it takes all that is left below top.
    if (status)
        viewH = tool ? h - 70 : (scroll && scrollBars ? h - 50 : h - 30);
    view_->setGeometry(0, top, w, viewH);
    // Resizes pass false and stop here, so they move the parts but leave the scroll policies as
    // setVisible last set them.
    if (!scrollBars)
        return;
    scroll_ = scroll;
    view_->SetScrollVisible(scroll);
    // Scroll bars only where the picture is larger than the view: a fitted picture has nothing to scroll.
    const auto policy = scroll ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    view_->setHorizontalScrollBarPolicy(policy);
    view_->setVerticalScrollBarPolicy(policy);
}

void CMainWindow::setVisible(int widgetFlag, bool isVisible)
{
    // Flag 0 with false hides all three parts; flag 0 with true changes no bit. Otherwise one call
    // sets or clears the given bits: from 7, hiding 2 leaves 5.
    if (widgetFlag == 0 && !isVisible)
        flags_ = 0;
    else
        flags_ = isVisible ? (flags_ | widgetFlag) : (flags_ & ~widgetFlag);
    // The flags are stored even when no layout follows. A value above 7 has unknown bits and is
    // not applied, and before create there is nothing to lay out.
    if (flags_ > 7 || !view_)
        return;
    layOut(true);
}

void CMainWindow::setToolbarVisible(long pushButtonFlag, bool isVisible)
{
    // The cast keeps the low 32 bits, so the top button bit 0x80000000 survives although it is
    // negative in a 32-bit long.
    const quint32 flag = static_cast<quint32>(pushButtonFlag);
    for (int i = 0; i < ButtonToolbar::BUTTON_COUNT; ++i)
        if (flag & ButtonToolbar::maskBit(i))
            toolbar_->SetVisible(static_cast<ButtonToolbar::PUSHBUTTON>(i), isVisible);
    mask_ = isVisible ? (mask_ | flag) : (mask_ & ~flag);
    // The strip itself stays visible as long as any mask bit is set, and disappears once the mask
    // is 0.
    setVisible(1, mask_ != 0);
}

void CMainWindow::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    // Qt can deliver a resize before create has made the children.
    if (!view_)
        return;
    toolbar_->setGeometry(0, 1, width(), 40);
    statusbar_->setGeometry(0, height() - 1 - 30, width(), 30);
    if (flags_ <= 7)
        layOut(false);
    for (int i = 0; i < ButtonToolbar::BUTTON_COUNT; ++i)
        if (mask_ & ButtonToolbar::maskBit(i))
            toolbar_->SetVisible(static_cast<ButtonToolbar::PUSHBUTTON>(i), true);
    // The tool-bar bit is derived from mask_ again, whatever setVisible stored for it: with an
    // empty mask, 7 becomes 6. The layout is repeated because this bit may just have changed.
    flags_ = mask_ != 0 ? (flags_ | 1) : (flags_ & ~1);
    if (flags_ <= 7)
        layOut(false);
}

long CMainWindow::grabPixmap(QPixmap* out)
{
    ImageLayer* layer = scene()->GetImageLayer();
    if (!IsValidLyxImage(layer->GetLyxImage()))
        return -1;
    const float z = static_cast<float>(scene()->getScale());
    const int iw = static_cast<int>(layer->GetLyxImage()->Width() * z);
    const int ih = static_cast<int>(layer->GetLyxImage()->Height() * z);
    const int vw = view_->width(), vh = view_->height();
    // Cuts off the empty margin around a picture smaller than the view. A 400 x 300 picture at
    // scale 1 in a 640 x 200 view gives x = (640 - 400) / 2 = 120, y = 0 and a size of 400 x 200.
    const QRect r(iw < vw ? (vw - iw) / 2 : 0, ih < vh ? (vh - ih) / 2 : 0, std::min(iw, vw), std::min(ih, vh));
    *out = view_->grab(r);
    return 0;
}

long CMainWindow::GrabWindow(const char* fileName)
{
    QPixmap pixmap;
    if (!fileName || grabPixmap(&pixmap) != 0)
        return -1;
    const QString name = QString::fromUtf8(fileName);
    const QString suffix = QFileInfo(name).suffix();
    // The file suffix picks the image format, and a name without one is written as JPG.
    const QByteArray format = suffix.isEmpty() ? QByteArray("JPG") : suffix.toLatin1();
    // A file that could not be written is a failed screenshot, and a file it replaces stays whole.
    QByteArray bytes;
    // Encoding goes to memory first, so a format Qt cannot write fails before the target file is
    // touched.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!pixmap.save(&buffer, format.constData()))
        return -1;
    // The helper's result tests true on failure, hence the reversed look of -1 and 0.
    return lyx::saveFileAtomically(fileName, { bytes.constData(), size_t(bytes.size()) }) ? -1 : 0;
}

long CMainWindow::GrabWindow(LyxImage* image)
{
    QPixmap pixmap;
    if (!image || grabPixmap(&pixmap) != 0)
        return -1;
    // The pixels are brought to 32-bit RGB first, so the converter gets one known layout whatever
    // format the pixmap had. The caller's image receives the result.
    imageview::qImageToLyxImage(pixmap.toImage().convertToFormat(QImage::Format_RGB32), image);
    return 0;
}

void CMainWindow::OnLoadImagePushButtonClicked(bool)
{
    // The first dialog opens at the root folder, later ones where the last file was chosen.
    // Cancelling returns early and reports no button click.
    if (folder_.isEmpty())
        folder_ = QDir::rootPath();
    const QString file = QFileDialog::getOpenFileName(this, tr("Open File"), folder_, tr("Image (*.png *.bmp *.jpg)"));
    if (file.isEmpty())
        return;
    folder_ = QFileInfo(file).absolutePath();
    // Show the chosen file, not an empty image.
    LyxImage image;
    if (image.ReadImage(file.toUtf8().constData())) {
        // The source switch is set before the image is shown, since lacksImage and the pixel
        // read-out choose between LyxImage and QImage by it.
        scene()->GetImageLayer()->setIsLyxImg(true);
        view_->DisplayImage(&image);
        view_->RefreshLayers();
    }
    // The click is reported even if the chosen file could not be read; in that case the old
    // picture stays.
    scene()->GetEventThread()->sendButtonClick(ButtonToolbar::LOADIMAGE);
    emit buttonClicked(ButtonToolbar::LOADIMAGE);
}
