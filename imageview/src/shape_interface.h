// The editable-shape side as the image window uses it: drawing modes, shape ids, layers and tools.
#pragma once

#include "visiondata/image.h"
#include "visiondata/overlay.h"
#include "visiondata/overlay_path.h"
#include "visiondata/roi.h"

#include <QList>
#include <QString>

class ImageCtrlScene;
class QGraphicsSceneMouseEvent;

enum DrawMode {
    DRAW_SELECT = 0,
    DRAW_POINT,
    DRAW_LINE,
    DRAW_RECT,
    DRAW_RECT2,
    DRAW_ELLIPSE,
    DRAW_CIRCLE,
    DRAW_POLYGON,
    DRAW_ANYLINE,
    DRAW_TORUS,
    DRAW_ARC,
    DRAW_ARROWLINE,
    DRAW_CLOSED_ANYLINE
};

struct ODShape {
    // Process-wide id counter shared by every item kind; the next id is the current value.
    static long s_ID;
    static long nextId() { return s_ID++; }
};

bool IsValidLyxImage(LyxImage* image);
float ConvertAngle(float angle);

// Layer of editable shapes. The shapes themselves come with the shape family; until then the layer
// holds no shape and refuses every display, so callers see the answers of an empty layer.
class ODShapeLayer {
public:
    virtual ~ODShapeLayer() = default;
    void clearCurrentShape() { }
    virtual bool removeShape(long) { return false; }
    virtual void clearShape() { }
    virtual void clearSelectedShape() { }
    void Show(bool) { }
    void enableMoveShape(bool on) { move_ = on; }
    bool isEnableMoveShape() const { return move_; }
    void enableSelectShape(bool on) { select_ = on; }
    bool isEnableSelectShape() const { return select_; }

private:
    bool move_ = true;
    bool select_ = true;
};

class ShaperLayer : public ODShapeLayer {
public:
    ShaperLayer(ImageCtrlScene* scene, int index)
        : scene_(scene)
        , zOrder_(index * 3000)
    {
    }
    long DrawROI(LyxROI& roi, bool needImage);
    long DrawOverlay(LyxOverlay& overlay, bool needImage);
    long DrawOverlayPath(const LyxOverlayPath& path, bool needImage);
    long GetROIShape(long, LyxROI*) { return -1; }
    long GetOverlay(long long, LyxOverlay*) { return -1; }
    long ShapeVisible(long, bool) { return -1; }
    long setShapeMovable(long long, bool) { return -1; }
    bool isShapeMovable(long long) { return false; }
    long setShapeSelectable(long long, bool) { return -1; }
    bool isShapeSelectable(long long) { return false; }
    QList<long> getShapeIDS() const { return {}; }
    void ShowShapeHandle(long long) { }
    void ClearAllText() { }
    void removeText(long) { }
    void ClearAllSelectedText() { }
    void ClearRegion() { }
    void removeRegion(long) { }
    int zOrder() const { return zOrder_; }

private:
    bool imageMissing(bool needImage) const;
    ImageCtrlScene* scene_;
    int zOrder_;
};

class ODShapeToolManage {
public:
    static ODShapeToolManage& GetODShapeToolManage();
    void mousePressEvent(ImageCtrlScene*, QGraphicsSceneMouseEvent*) { ++presses; }
    void mouseMoveEvent(ImageCtrlScene*, QGraphicsSceneMouseEvent*) { ++moves; }
    void mouseReleaseEvent(ImageCtrlScene*, QGraphicsSceneMouseEvent*) { ++releases; }
    void mouseDoubleClickEvent(ImageCtrlScene*, QGraphicsSceneMouseEvent*) { ++doubleClicks; }
    void resetPolygon() { }
    // Counts of the events handed to the tools, read by tests of the dispatch.
    int presses = 0, moves = 0, releases = 0, doubleClicks = 0;
};

class ODTextTool {
public:
    enum Model { Off = 0, Place = 1 };
    static ODTextTool& GetODTextTool();
    void setModel(Model m) { model_ = m; }
    Model model() const { return model_; }
    void setText(const QString& t) { text_ = t; }
    void mousePressEvent(ImageCtrlScene*, QGraphicsSceneMouseEvent*) { ++presses; }
    void mouseMoveEvent(ImageCtrlScene*, QGraphicsSceneMouseEvent*) { }
    void mouseReleaseEvent(ImageCtrlScene*, QGraphicsSceneMouseEvent*) { }
    int presses = 0;

private:
    Model model_ = Off;
    QString text_;
};
