// Image scene: layer life cycle, background pass and the input hand-over to the drawing tools.
#include "image_ctrl_scene.h"

#include "event_thread.h"
#include "fore_layer.h"
#include "image_ctrl_view.h"
#include "image_layer.h"
#include "shape_tool_manage.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QTouchEvent>
#include <cmath>

// Owns the layers and the event relay and routes input to the tools. Only the relay exists after
// construction; the layers come with CreateLayers, so the drawing and image queries test the image
// layer for null. Touch points are rewritten as mouse events and take the same handlers as the
// mouse. Press, move and release go to the shape tool manager, then the text tool and last the
// QGraphicsScene base.
ImageCtrlScene::ImageCtrlScene(QObject* parent)
    : ShapeCanvas(parent)
    , relay_(new EventThread(nullptr))
{
    font_.setFamily("Times");
    font_.setPointSize(18);
    update();
}

ImageCtrlScene::~ImageCtrlScene()
{
    delete imageLayer_;
    imageLayer_ = nullptr;
    qDeleteAll(shapeLayers_);
    shapeLayers_.clear();
    // Both were elements of shapeLayers_ and are already deleted, so they are only set to null.
    activeLayer_ = staticActiveLayer_ = nullptr;
    // The relay was created without a parent, so nothing else deletes it.
    delete relay_;
    delete foreLayer_;
}

void ImageCtrlScene::CreateLayers()
{
    imageLayer_ = new ImageLayer(this);
    activeLayer_ = new ShaperLayer(this, 0);
    staticActiveLayer_ = new ShaperLayer(this, 0);
    shapeLayers_ << activeLayer_ << staticActiveLayer_;
    // ForeLayer looks up the scene's view while it is constructed, so the view must be attached
    // before this call.
    foreLayer_ = new ForeLayer(this);
}

void ImageCtrlScene::CreateLayers(int count)
{
    // Starts at 1, because CreateLayers() has made the layers of index 0. A count of 3 adds
    // indexes 1 and 2, which brings the list to four; a count of 1 or less adds nothing.
    for (int i = 1; i < count; ++i)
        shapeLayers_.append(new ShaperLayer(this, i));
}

LyxImage* ImageCtrlScene::shownLyxImage() const
{
    return imageLayer_ ? imageLayer_->GetLyxImage() : nullptr;
}

bool ImageCtrlScene::showsLyxImage() const
{
    return imageLayer_ && imageLayer_->isLyxImg();
}

ShapeTools& ImageCtrlScene::shapeTools()
{
    return ODShapeToolManage::GetODShapeToolManage();
}

void ImageCtrlScene::liftViewMouseLimit()
{
    if (view_)
        view_->setLimitMousePos(false);
}

void ImageCtrlScene::setViewportCursor(Qt::CursorShape shape)
{
    if (view_)
        view_->viewport()->setCursor(shape);
}

void ImageCtrlScene::SetDrawMode(DrawMode mode)
{
    drawMode_ = mode;
    if (mode == DRAW_SELECT)
        isOverlay_ = false;
    update();
}

void ImageCtrlScene::drawBackground(QPainter* painter, const QRectF& rect)
{
    QGraphicsScene::drawBackground(painter, rect);
    if (imageLayer_)
        imageLayer_->drawBackground(painter, rect);
}

void ImageCtrlScene::drawBackgroundRegion(QPainter* painter, const QRectF&)
{
    painter->save();
    // A pixmap that was never set has width 0 and is skipped. Otherwise it is drawn from the
    // origin, one pixel to one unit.
    if (region_.width() != 0)
        painter->drawPixmap(QRectF(0, 0, region_.width(), region_.height()), region_, region_.rect());
    painter->restore();
}

int ImageCtrlScene::drawDisplayPixel(QPainter* painter, QPoint& origin, QPoint& limit, int cw, int ch, QPoint& first)
{
    return imageLayer_ ? imageLayer_->drawDisplayPixel(painter, origin, limit, cw, ch, first) : 0;
}

QPointF ImageCtrlScene::GetPoint(double x, double y, float r, float angle)
{
    // The sine is subtracted because y grows downwards, so angles run counter-clockwise on screen:
    // a = 90 and r = 10 give about (x, y - 10).
    const float a = ConvertAngle(angle);
    return QPointF(x + static_cast<double>(r * std::cos(a * 3.141592f / 180.0f)),
        y - static_cast<double>(r * std::sin(a * 3.141592f / 180.0f)));
}

bool ImageCtrlScene::event(QEvent* event)
{
    const auto t = event->type();
    if (t == QEvent::TouchBegin || t == QEvent::TouchUpdate || t == QEvent::TouchEnd) {
        touchEventHandler(static_cast<QTouchEvent*>(event));
        // Handled here completely: the base class does not see the touch, and true reports it as
        // taken.
        return true;
    }
    return QGraphicsScene::event(event);
}

void ImageCtrlScene::touchEventHandler(QTouchEvent* event)
{
    for (const auto& point : event->touchPoints()) {
        // This event carries no button, so it passes the right button tests in the handlers. It
        // lives only for this loop step; a tool must not keep its address.
        QGraphicsSceneMouseEvent mouse(QEvent::None);
        mouse.setPos(point.pos());
        mouse.setScenePos(point.scenePos());
        mouse.setScreenPos(point.screenPos().toPoint());
        mouse.setLastPos(point.lastPos());
        mouse.setLastScenePos(point.lastScenePos());
        mouse.setLastScreenPos(point.lastScreenPos().toPoint());
        switch (point.state()) {
        case Qt::TouchPointPressed:
            mousePressEvent(&mouse);
            break;
        case Qt::TouchPointMoved:
            mouseMoveEvent(&mouse);
            break;
        case Qt::TouchPointReleased:
            mouseReleaseEvent(&mouse);
            break;
        // Points that rest while another finger moves send nothing.
        default:
            break;
        }
    }
}

void ImageCtrlScene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // A right press skips the tools and reaches only the base class.
    if (event->button() != Qt::RightButton) {
        ODShapeToolManage::GetODShapeToolManage().mousePressEvent(this, event);
        ODTextTool::GetODTextTool().mousePressEvent(this, event);
    }
    QGraphicsScene::mousePressEvent(event);
}

void ImageCtrlScene::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() != Qt::RightButton) {
        ODShapeToolManage::GetODShapeToolManage().mouseMoveEvent(this, event);
        ODTextTool::GetODTextTool().mouseMoveEvent(this, event);
    }
    QGraphicsScene::mouseMoveEvent(event);
}

void ImageCtrlScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        QGraphicsScene::mouseReleaseEvent(event);
        return;
    }
    ODShapeToolManage::GetODShapeToolManage().mouseReleaseEvent(this, event);
    ODTextTool::GetODTextTool().mouseReleaseEvent(this, event);
    QGraphicsScene::mouseReleaseEvent(event);
    update();
}

void ImageCtrlScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    // Without a button test, so a right double click reaches the shape tools as well. The signal
    // goes out last, when tools and base are done.
    ODShapeToolManage::GetODShapeToolManage().mouseDoubleClickEvent(this, event);
    QGraphicsScene::mouseDoubleClickEvent(event);
    emit mouseDoubleClick();
}
