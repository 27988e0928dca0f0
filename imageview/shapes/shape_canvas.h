// What shapes, layers and mouse tools need of the scene that shows them, and what layers tell the tools.
#pragma once

#include "draw_mode.h"

#include <QColor>
#include <QGraphicsScene>
#include <QList>

class EventThread;
class LyxImage;
class ODShape;
class ODText;
class QImage;
class ShaperLayer;

// The tools' side: what a layer tells them when it selects or drops shapes; the tool manager implements it.
class ShapeTools {
public:
    virtual void clearSelectedShape() = 0;
    virtual void setCurSelectedShape(ODShape* shape) = 0;
    virtual void forgetShape(ODShape* shape) = 0;
    virtual void forgetText(ODText* text) = 0;
    virtual ~ShapeTools() = default;
};

// The scene's side that shapes and tools see: drawing settings and mode, the drawing layers, the shown image,
// the event relay and the view; the image scene implements it.
class ShapeCanvas : public QGraphicsScene {
public:
    using QGraphicsScene::QGraphicsScene;

    virtual double getScale() const = 0;
    virtual QColor getPenColor() const = 0;
    virtual QColor getBrushColor() const = 0;
    virtual float getLineWidth() const = 0;
    virtual int getCrossSize() const = 0;
    virtual void setIsOverlay(bool on) = 0;
    virtual bool isOverlay() const = 0;
    virtual void setIsStaticOverlay(bool on) = 0;
    virtual bool isStaticOverlay() const = 0;
    virtual ShaperLayer* GetActiveLayer() const = 0;
    virtual ShaperLayer* GetStaticActiveLayer() const = 0;
    virtual void setRegionBackGroudImage(const QImage& image) = 0;
    // The shown image's own data, null without an image layer.
    virtual LyxImage* shownLyxImage() const = 0;
    // Whether the shown image came as a LyxImage (not as a plain picture).
    virtual bool showsLyxImage() const = 0;
    virtual ShapeTools& shapeTools() = 0;
    virtual void SetDrawMode(DrawMode mode) = 0;
    virtual DrawMode GetDrawMode() const = 0;
    virtual QList<ShaperLayer*> getShaperLayperList() const = 0;
    virtual EventThread* GetEventThread() const = 0;
    // Frees the view's mouse from the image bounds that a drag or drawing set.
    virtual void liftViewMouseLimit() = 0;
    virtual void setViewportCursor(Qt::CursorShape shape) = 0;
};
