// Image view: construction, image display entries, zoom, pan, pinch and the pixel-value foreground.
#include "image_ctrl_view.h"

#include "event_thread.h"
#include "float_area.h"
#include "fore_layer.h"
#include "image_ctrl_scene.h"
#include "image_layer.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QTouchEvent>
#include <QtMath>
#include <cmath>

namespace {
// Drives a graphics view in which scene coordinates are image pixels. CreateScene has to run
// before display, zoom, mouse or resize calls, since they use the scene without checking it. A
// frame goes to the image layer, which queues it; the layer's Update makes it the shown one and
// sets the geometry. Zooming keeps two records in step, the view transform and the scene's scale,
// while panning moves the scroll bars. Painting runs from the scene through fore items, grid and
// cross to the pixel values on top.
constexpr double kZoomStep = 1.25;
} // namespace

// Builds the child widgets hidden and forwards the float area's buttons as signals of the view, so
// a zoom button does not zoom here but asks whoever is connected.
ImageCtrlView::ImageCtrlView(QWidget* parent)
    : QGraphicsView(parent)
    , floatArea_(new FloatAreaWidget(this))
    , badge_(new QLabel(this))
{
    setAcceptDrops(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Without tracking, Qt sends moves only while a button is down, and updateMousePosition would
    // stop following a free pointer.
    setMouseTracking(true);
    badge_->move(10, 2);
    badge_->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    badge_->setText("1");
    badge_->setStyleSheet("min-width: 28px; min-height: 28px;max-width:28px; max-height: 28px;border-radius: 14px;  "
                          "border:1px solid black;background:grey");
    floatArea_->move(10, 2);
    connect(floatArea_, &FloatAreaWidget::floatBtnClicked, this, &ImageCtrlView::floatBtnClicked);
    connect(floatArea_, &FloatAreaWidget::intoBtnClicked, this, &ImageCtrlView::intoBtnClicked);
    connect(floatArea_, &FloatAreaWidget::zoomInClicked, this, &ImageCtrlView::ZoomInPushButtonClicked);
    connect(floatArea_, &FloatAreaWidget::zoomOutClicked, this, &ImageCtrlView::ZoomOutPushButtonClicked);
    connect(floatArea_, &FloatAreaWidget::adaptClicked, this, &ImageCtrlView::ZoomFitPushButtonClicked);
    connect(floatArea_, &FloatAreaWidget::fitClicked, this, &ImageCtrlView::ZoomOrgPushButtonClicked);
    floatArea_->hide();
    badge_->hide();
    setRenderHint(QPainter::Antialiasing);
    cross_.point = viewport()->rect().center();
    // Pixel texts are painted in viewport coordinates, so a scroll needs a full repaint; shifting
    // the old picture would carry stale texts along.
    auto repaint = [this] { viewport()->update(); };
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, repaint);
}

ImageCtrlView::~ImageCtrlView()
{
    // The scene has no parent and setScene does not take ownership, so the view has to delete it.
    delete scene_;
    scene_ = nullptr;
}

void ImageCtrlView::CreateScene()
{
    scene_ = new ImageCtrlScene(nullptr);
    scene_->setImageCtrlView(this);
    setScene(scene_);
    scene_->setBackgroundBrush(QColor(153, 153, 153, 255));
    scene_->CreateLayers();
}

long ImageCtrlView::DisplayImage(QImage& image)
{
    ImageLayer* layer = scene_->GetImageLayer();
    if (!layer->LoadLyxImage(image))
        return -1;
    imageRect_ = QRect(0, 0, image.width(), image.height());
    layer->Update(true);
    layer->show();
    // The picture under a resting pointer has changed without a mouse event, so the position is
    // sent again.
    emit updateMousePosition(mapToScene(mapFromGlobal(QCursor::pos())));
    return 0;
}

long ImageCtrlView::DisplayImage(LyxImage* image)
{
    ImageLayer* layer = scene_->GetImageLayer();
    // A null image makes the load return false, which keeps the size reads below from touching it.
    if (!layer->LoadLyxImage(image))
        return -1;
    imageRect_ = QRect(0, 0, image->Width(), image->Height());
    layer->Update(true);
    layer->show();
    return 0;
}

// Only queues the frame, with no repaint and no change of scale; RefreshLayers later turns it into
// the shown one.
long ImageCtrlView::runDisplayImage(LyxImage* image)
{
    if (!scene_->GetImageLayer()->runLoadLyxImage(image))
        return -1;
    imageRect_ = QRect(0, 0, image->Width(), image->Height());
    return 0;
}

long ImageCtrlView::RefreshLayers()
{
    scene_->GetImageLayer()->Update(true);
    scene_->GetImageLayer()->show();
    // Handles waiting events at once, so the scheduled repaint need not wait for the caller; other
    // handlers can therefore run inside this call.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return 0;
}

void ImageCtrlView::setZoomTransform(double factor)
{
    setTransform(QTransform::fromScale(factor, factor));
}

long ImageCtrlView::Zoom(double factor)
{
    if (std::isnan(factor) || factor > kMaxZoom)
        return -1;
    // NaN is already refused above, so this catches factors under the minimum: 0.02 leaves scale
    // and transform alone, 0.03 is applied.
    if (!(factor >= kMinZoom))
        return 0;
    scene_->setScale(factor);
    setZoomTransform(factor);
    scene_->setScale(factor);
    return 0;
}

void ImageCtrlView::SetFloatAreaVisible(bool visible)
{
    floatArea_->setVisible(visible);
}
void ImageCtrlView::SetIntoBtnVisible(bool visible)
{
    floatArea_->setIntoBtnVisible(visible);
}
void ImageCtrlView::SetFloatTipText(const QString& text)
{
    floatArea_->setTipText(text);
}
void ImageCtrlView::SetNum(const QString& text)
{
    badge_->setText(text);
}
void ImageCtrlView::SetNumVisible(bool visible)
{
    badge_->setVisible(visible);
}

void ImageCtrlView::setLimitMousePos(bool on)
{
    limitMouse_ = on;
    emit limitMouseChanged();
}

void ImageCtrlView::setDrawModeCursorIcon(int mode)
{
    viewport()->setCursor(mode >= 1 && mode <= 12 ? Qt::CrossCursor : Qt::ArrowCursor);
}

void ImageCtrlView::resetDrawModeCursorIcon()
{
    viewport()->setCursor(Qt::ArrowCursor);
}

void ImageCtrlView::updateScene()
{
    // A null rectangle asks Qt to redraw the whole scene.
    scene_->update(QRectF());
}

void ImageCtrlView::mousePressEvent(QMouseEvent* event)
{
    const QPointF pos = mapToScene(event->pos());
    if (event->button() == Qt::LeftButton) {
        emit sigMousePress(pos.x(), pos.y());
        savedCursor_ = cursor();
        if (grabsCross(event->pos())) {
            crossDragging_ = true;
            viewport()->setCursor(Qt::ClosedHandCursor);
        }
    }
    QGraphicsView::mousePressEvent(event);
    if (event->button() == Qt::RightButton) {
        panning_ = true;
        setCursor(Qt::OpenHandCursor);
        // Reference point for the first move; without it the picture would jump by the distance
        // from where the last pan ended.
        lastPan_ = event->pos();
        emit sigMouseRightPress(pos.x(), pos.y());
    }
}

void ImageCtrlView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF pos = mapToScene(event->pos());
    emit updateMousePosition(pos);
    if (crossDragging_) {
        cross_.point = clampToViewport(event->pos());
        viewport()->update();
    }
    if (panning_) {
        setCursor(Qt::ClosedHandCursor);
        // The step is measured from the previous event, not from the press. Dragging 10 pixels
        // right lowers the horizontal value by 10, so the picture follows the pointer; in a
        // right-to-left layout the bar runs the other way and the sign flips.
        const QPoint d = event->pos() - lastPan_;
        QScrollBar* h = horizontalScrollBar();
        h->setValue(h->value() + (isRightToLeft() ? d.x() : -d.x()));
        verticalScrollBar()->setValue(verticalScrollBar()->value() - d.y());
        scene_->update();
        lastPan_ = event->pos();
        panMoved_ = true;
    }
    QGraphicsView::mouseMoveEvent(event);
    // A view fed with QImage forwards every move, one fed with LyxImage only while it holds a
    // valid image.
    ImageLayer* layer = scene_->GetImageLayer();
    if (!layer->isLyxImg() || IsValidLyxImage(layer->GetLyxImage()))
        scene_->GetEventThread()->sendMouseMove(static_cast<float>(pos.x()), static_cast<float>(pos.y()));
}

void ImageCtrlView::mouseReleaseEvent(QMouseEvent* event)
{
    QGraphicsView::mouseReleaseEvent(event);
    const QPointF pos = mapToScene(event->pos());
    emit mouseClicked(pos);
    if (panning_) {
        panning_ = false;
        setCursor(Qt::ArrowCursor);
        // Tells a plain right click from the end of a pan: a move while panning sets panMoved_,
        // and it is cleared below for the next press.
        if (!panMoved_) {
            emit sigMouseRightRelease(pos.x(), pos.y());
        } else {
            emit sigMouseRightMoveRelease(pos.x(), pos.y());
            panMoved_ = false;
        }
    }
    if (event->button() == Qt::LeftButton) {
        emit sigMouseRelease(pos.x(), pos.y());
        if (crossDragging_) {
            crossDragging_ = false;
            viewport()->setCursor(savedCursor_);
        }
    }
    // Runs from the event loop, so the scene is redrawn after this release has been handled.
    QTimer::singleShot(1, this, &ImageCtrlView::updateScene);
}

// In an 800 by 600 viewport a scale of 590 may still grow to 737.5, but 610 may not, as one pixel
// is then taller than the view. The last test keeps the next step within kMaxZoom.
bool ImageCtrlView::canZoomIn() const
{
    const double s = scene_->getScale();
    return s <= viewport()->width() && s <= viewport()->height() && s * kZoomStep <= kMaxZoom;
}

void ImageCtrlView::wheelEvent(QWheelEvent* event)
{
    const QPoint p = event->position().toPoint();
    // Taken before the transform changes: this scene point has to stay under the pointer.
    const QPointF a = mapToScene(p);
    const double W = viewport()->width(), H = viewport()->height();
    const double fx = W > 0 ? p.x() / W : 0.0, fy = H > 0 ? p.y() / H : 0.0;
    ImageLayer* layer = scene_->GetImageLayer();
    double s = scene_->getScale();
    if (event->angleDelta().y() > 0) {
        if (!canZoomIn()) {
            event->accept();
            return;
        }
        // Leaving the fit model makes the new scale last, because Update recomputes the scale as
        // long as the model is LYX_ZOOM_FIT.
        layer->SetZoomModel(LYX_ZOOM_IN);
        s *= kZoomStep;
        setZoomTransform(s);
        scene_->setScale(s);
    } else {
        layer->SetZoomModel(LYX_ZOOM_OUT);
        if (s >= kMinZoom) {
            s /= kZoomStep;
            setZoomTransform(s);
            scene_->setScale(s);
        }
    }
    // Puts the held point back under the pointer; W * fx is the pointer's x again. For a point at
    // 100, a new scale of 1.25 and the pointer at 40, q.x() is 125 and the bar goes to 85, so the
    // point shows at 125 - 85 = 40. The bars clamp at their ends, so near an edge the point can
    // drift.
    const QPointF q = transform().map(a);
    horizontalScrollBar()->setValue(static_cast<int>(q.x() - W * fx));
    verticalScrollBar()->setValue(static_cast<int>(q.y() - H * fy));
    emit updateMousePosition(mapToScene(p));
    event->accept();
}

void ImageCtrlView::resizeEvent(QResizeEvent* event)
{
    QGraphicsView::resizeEvent(event);
    if (width() <= 0 || height() <= 0)
        return;
    // The fit ratio is worked out from this reduced size: a width of 800 gives 781 with scroll
    // bars shown and 798 without.
    const int margin = scrollShown_ ? 19 : 2;
    scene_->setViewSize(static_cast<float>(width() - margin), static_cast<float>(height() - margin));
    ImageLayer* layer = scene_->GetImageLayer();
    if (layer->GetLyxImage()) {
        scene_->setScale(layer->GetFitImageScaledValue());
        layer->Update(false);
        layer->show();
    } else if (layer->zoomModel() == LYX_ZOOM_FIT) {
        // A fitted picture stays fitted when the view changes size, whether or not frames still come.
        layer->Update(false);
        layer->show();
    }
}

bool ImageCtrlView::viewportEvent(QEvent* event)
{
    const auto t = event->type();
    if (t != QEvent::TouchBegin && t != QEvent::TouchUpdate && t != QEvent::TouchEnd)
        return QGraphicsView::viewportEvent(event);
    const auto points = static_cast<QTouchEvent*>(event)->touchPoints();
    if (points.size() == 2) {
        const auto& first = points.first();
        const auto& last = points.last();
        auto active = [](const QTouchEvent::TouchPoint& tp) {
            return tp.state() == Qt::TouchPointMoved || tp.state() == Qt::TouchPointReleased;
        };
        if (active(first) || active(last)) {
            const double now = QLineF(first.pos(), last.pos()).length();
            // Measured from the start of the gesture, not from the previous event: fingers first
            // 100 apart and now 150 give 1.5, a zoom in, and each further move emits again.
            const double start = QLineF(first.startPos(), last.startPos()).length();
            if (now / start > 1.0)
                emit ZoomInPushButtonClicked(true);
            else
                emit ZoomOutPushButtonClicked(true);
        }
    }
    return true;
}

void ImageCtrlView::drawForeground(QPainter* painter, const QRectF& rect)
{
    QGraphicsView::drawForeground(painter, rect);
    drawForeItems(painter);
    if (grid_.visible)
        drawGridLine(painter);
    if (cross_.visible)
        drawCrossLine(painter);
}

void ImageCtrlView::drawForeItems(QPainter* painter)
{
    const ForeLayer* fore = scene_->GetForeLayer();
    if (!fore || fore->items().empty())
        return;
    // Fore items are kept in viewport pixels and stroked one device pixel wide.
    painter->save();
    painter->resetTransform();
    painter->setRenderHint(QPainter::Antialiasing, false);
    QPen pen = painter->pen();
    pen.setWidth(0);
    for (const auto& entry : fore->items())
        if (entry.second->GetVisible())
            entry.second->paint(painter, pen, StaticItemCore::Paint::ForeLayer);
    // Brings back the scene transform and render hints before grid and cross are drawn.
    painter->restore();
}

void ImageCtrlView::enablePixelVisible(bool on)
{
    pixelShown_ = on;
    viewport()->update();
}

void ImageCtrlView::paintEvent(QPaintEvent* event)
{
    QGraphicsView::paintEvent(event);
    // Comes after the base class so the texts lie on top, and inside paintEvent because Qt expects
    // widget painting to happen there.
    drawDisplayPixel();
}

int ImageCtrlView::drawDisplayPixel()
{
    if (!pixelShown_ || scene_->getScale() < 100.0)
        return 0;
    const QPoint o = mapFromScene(QPointF(0, 0));
    const QPoint u = mapFromScene(QPointF(1, 1));
    const int cellWidth = u.x() - o.x(), cellHeight = u.y() - o.y();
    const QPointF t = mapToScene(QPoint(0, 0));
    // qFloor rather than a cast: a view that starts at -0.5 begins with pixel -1, and the layer
    // skips that pixel while still advancing by its cell.
    QPoint first(qFloor(t.x()), qFloor(t.y()));
    QPoint origin = mapFromScene(QPointF(first));
    // The extra cell covers a partly visible last column or row: with cells of 100, an origin of
    // -30 and a width of 800, the limit is 870 and not 770.
    QPoint limit = origin + QPoint(viewport()->width() + cellWidth, viewport()->height() + cellHeight);
    QPainter painter(viewport());
    return scene_->drawDisplayPixel(&painter, origin, limit, cellWidth, cellHeight, first);
}
