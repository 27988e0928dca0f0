// Image scene: the layers, the drawing settings and the mouse and touch dispatch to the tools.
#pragma once

#include "shape_canvas.h"
#include "shape_interface.h"

#include <QColor>
#include <QFont>
#include <QGraphicsScene>
#include <QPixmap>

// Holds the layers and drawing settings of one image window and answers for them through the
// ShapeCanvas overrides, while its mouse handlers pass the scene itself to the tools. The inline
// setters only store a value, without a repaint; SetDrawMode does ask for one. To set it up,
// attach the view, call CreateLayers() and then, for more layers, CreateLayers(count). Until then
// the layer getters return null and the layer list is empty.
class EventThread;
class ForeLayer;
class ImageCtrlView;
class ImageLayer;
class QTouchEvent;

class ImageCtrlScene : public ShapeCanvas {
    Q_OBJECT
public:
    explicit ImageCtrlScene(QObject* parent = nullptr);
    ~ImageCtrlScene() override;

    // The view is not owned. While it is null, liftViewMouseLimit and setViewportCursor do
    // nothing.
    void setImageCtrlView(ImageCtrlView* view) { view_ = view; }
    ImageCtrlView* getCtrlView() const { return view_; }
    // Call it once: it overwrites the layer pointers without deleting earlier layers.
    void CreateLayers();
    void CreateLayers(int count);
    int GetLayerCount() const { return static_cast<int>(shapeLayers_.size()); }
    ImageLayer* GetImageLayer() const { return imageLayer_; }
    ShaperLayer* GetActiveLayer() const override { return activeLayer_; }
    ShaperLayer* GetStaticActiveLayer() const override { return staticActiveLayer_; }
    ForeLayer* GetForeLayer() const { return foreLayer_; }
    // The list is a copy, but the layers in it still belong to the scene and must not be deleted
    // by the caller.
    QList<ShaperLayer*> getShaperLayperList() const override { return shapeLayers_; }
    EventThread* GetEventThread() const override { return relay_; }

    // Drawing settings that new shapes and items take; stored as given, except a scale of 0 or less.
    void setScale(double scale) { scale_ = scale > 0 ? scale : 1.0; }
    double getScale() const override { return scale_; }
    void setViewSize(float w, float h) { viewSize_ = QSizeF(w, h); }
    QSizeF getViewSize() const { return viewSize_; }
    void getViewSize(double& w, double& h) const { w = viewSize_.width(), h = viewSize_.height(); }
    void setPenColor(const QColor& c) { pen_ = c; }
    QColor getPenColor() const override { return pen_; }
    void setBrushColor(const QColor& c) { brush_ = c; }
    QColor getBrushColor() const override { return brush_; }
    void setLineWidth(float w) { lineWidth_ = w; }
    float getLineWidth() const override { return lineWidth_; }
    void setCrossSize(int s) { crossSize_ = s; }
    int getCrossSize() const override { return crossSize_; }
    void setFont(const QFont& f) { font_ = f; }
    QFont getFont() const { return font_; }
    void enableMoveROI(bool on) { moveROI_ = on; }
    bool isEnableMoveROI() const { return moveROI_; }
    void enableMoveOverlay(bool on) { moveOverlay_ = on; }
    bool isEnableMoveOverlay() const { return moveOverlay_; }
    void enableMoveStaticOverlay(bool on) { moveStaticOverlay_ = on; }
    bool isEnableMoveStaticOverlay() const { return moveStaticOverlay_; }
    // Select (0) also ends overlay drawing; every mode change repaints the scene.
    void SetDrawMode(DrawMode mode) override;
    DrawMode GetDrawMode() const override { return drawMode_; }
    void setIsOverlay(bool on) override { isOverlay_ = on; }
    bool isOverlay() const override { return isOverlay_; }
    void setIsStaticOverlay(bool on) override { isStaticOverlay_ = on; }
    bool isStaticOverlay() const override { return isStaticOverlay_; }

    // A null image gives an empty pixmap, which ends the region drawing. QPixmap belongs to the
    // GUI thread, so call it there.
    void setRegionBackGroudImage(const QImage& image) override { region_ = QPixmap::fromImage(image); }
    // The rectangle is ignored; the whole region pixmap is drawn each time.
    void drawBackgroundRegion(QPainter* painter, const QRectF& rect);
    int drawDisplayPixel(QPainter* painter, QPoint& origin, QPoint& limit, int cw, int ch, QPoint& first);
    static QPointF GetPoint(double x, double y, float r, float angle);
    LyxImage* shownLyxImage() const override;
    bool showsLyxImage() const override;
    ShapeTools& shapeTools() override;
    void liftViewMouseLimit() override;
    void setViewportCursor(Qt::CursorShape shape) override;

signals:
    void mouseDoubleClick();
    void sigMousePress(double, double);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event) override;
    void drawBackground(QPainter* painter, const QRectF& rect) override;

private:
    // Calls the mouse handlers directly, once for each pressed, moved or released point.
    void touchEventHandler(QTouchEvent* event);

    ImageCtrlView* view_ = nullptr;
    ImageLayer* imageLayer_ = nullptr;
    ForeLayer* foreLayer_ = nullptr;
    // This and staticActiveLayer_ are also the first two entries of shapeLayers_, through which
    // they are deleted.
    ShaperLayer* activeLayer_ = nullptr;
    ShaperLayer* staticActiveLayer_ = nullptr;
    // Stays above 0, since the setter turns 0 or -2 into 1.0; readers may divide by it.
    double scale_ = 1.0;
    QSizeF viewSize_ { 0, 0 };
    QColor pen_ = QColor(0, 0, 255, 255);
    // Alpha 0 makes the default fill fully transparent.
    QColor brush_ = QColor(0, 255, 0, 0);
    float lineWidth_ = 1.0f;
    bool moveROI_ = true;
    bool moveOverlay_ = true;
    bool moveStaticOverlay_ = true;
    int crossSize_ = 5;
    QFont font_;
    // Lives from the constructor to the destructor, so GetEventThread() needs no null test.
    EventThread* relay_;
    QList<ShaperLayer*> shapeLayers_;
    QPixmap region_;
    DrawMode drawMode_ = DRAW_SELECT;
    bool isOverlay_ = false;
    // Unlike isOverlay_, it is not cleared by a change to select mode; only its setter changes it.
    bool isStaticOverlay_ = false;
};
