// Image view: zoom (wheel about the pointer, pinch), right-button pan and the mouse signals.
#pragma once

#include "shape_interface.h"

#include <QColor>
#include <QCursor>
#include <QGraphicsView>

// Declares the widget that shows a picture with its shapes and turns mouse, wheel and touch input
// into zoom, pan and signals. The view owns the scene, and the scene gives access to the layers
// that hold the picture and shapes. Wheel and right-button drags act on the view directly, whereas
// button presses and pinches only leave as signals for a connected window to carry out. Mouse
// signals carry scene coordinates, while the cross position and pan state are kept in viewport
// pixels.
class FloatAreaWidget;
class ImageCtrlScene;
class QLabel;

class ImageCtrlView : public QGraphicsView {
    Q_OBJECT
public:
    explicit ImageCtrlView(QWidget* parent);
    ~ImageCtrlView() override;

    void CreateScene();
    ImageCtrlScene* GetImageCtrlScene() const { return scene_; }
    long DisplayImage(QImage& image);
    long DisplayImage(LyxImage* image);
    long runDisplayImage(LyxImage* image);
    // Shows the frame queued by runDisplayImage; with nothing queued, the picture and its geometry
    // stay as they are.
    long RefreshLayers();
    // Factors below kMinZoom are ignored (0); infinite, NaN and those above kMaxZoom are refused (-1).
    long Zoom(double factor);
    static constexpr double kMinZoom = 0.03;
    static constexpr double kMaxZoom = 10000.0;
    // A further zoom in, by any path, stops once one image pixel covers a side of the viewport.
    bool canZoomIn() const;
    // Changes only the margin used for the fit size, and takes effect at the next resize; it does
    // not touch the scroll bars.
    void SetScrollVisible(bool on) { scrollShown_ = on; }
    void SetFloatAreaVisible(bool visible);
    void SetIntoBtnVisible(bool visible);
    void SetFloatTipText(const QString& text);
    void SetNum(const QString& text);
    void SetNumVisible(bool visible);
    void SetFloatFlag(bool on) { float_ = on; }
    bool isFloat() const { return float_; }
    void setLimitMousePos(bool on);
    bool limitMousePos() const { return limitMouse_; }
    void setDrawModeCursorIcon(int mode);
    void resetDrawModeCursorIcon();
    void enablePixelVisible(bool on);
    // Writes the value of every visible pixel into its cell at zoom 100 and more; the number of texts.
    int drawDisplayPixel();
    bool PixelVisible() const { return pixelShown_; }
    QRect imageRect() const { return imageRect_; }

    // Centre cross and grid, configured as JSON texts; texts that are not JSON objects change nothing.
    void setCrossLineInfo(const QString& json);
    void getCrossLineInfo(QString& json) const;
    void setGridLineInfo(const QString& json);
    void getGridLineInfo(QString& json) const;
    QPoint crossPoint() const { return cross_.point; }
    bool crossDragging() const { return crossDragging_; }

public slots:
    void updateScene();

signals:
    void updateMousePosition(QPointF pos);
    void mouseClicked(QPointF pos);
    void sigMousePress(double pointX, double pointY);
    void sigMouseRelease(double pointX, double pointY);
    void sigMouseRightPress(double pointX, double pointY);
    void sigMouseRightRelease(double pointX, double pointY);
    void sigMouseRightMoveRelease(double pointX, double pointY);
    // Sent by the float area's buttons and, with true, by a two-finger pinch.
    void ZoomInPushButtonClicked(bool checked = false);
    void ZoomOutPushButtonClicked(bool checked = false);
    void ZoomFitPushButtonClicked(bool checked = false);
    void ZoomOrgPushButtonClicked(bool checked = false);
    void floatBtnClicked(bool checked);
    void intoBtnClicked(bool checked);
    void limitMouseChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Sets the transform alone; callers must also store the same factor in the scene, which other
    // code reads as the current scale.
    void setZoomTransform(double factor);
    void drawForeItems(QPainter* painter);
    void drawCrossLine(QPainter* painter);
    void drawGridLine(QPainter* painter);
    bool grabsCross(QPoint p) const;
    QPoint clampToViewport(QPoint p) const;

    struct CrossSettings {
        bool visible = false;
        int circleRadius = 10;
        bool imageMode = false;
        // In viewport pixels, so the cross stays in place on screen while the picture scrolls
        // below it.
        QPoint point;
        int lineWidth = 1;
        QColor color { 255, 0, 0, 128 };
        QColor emphasisColor { 255, 0, 0, 255 };
        int emphasisLength = 20;
    };
    struct GridSettings {
        bool visible = false;
        int gap = 10;
        QColor color { 255, 0, 0, 255 };
        int lineWidth = 1;
    };
    CrossSettings cross_;
    GridSettings grid_;

    // Null until CreateScene has run; owned by the view and deleted in its destructor.
    ImageCtrlScene* scene_ = nullptr;
    bool scrollShown_ = true;
    bool float_ = false;
    FloatAreaWidget* floatArea_;
    QLabel* badge_;
    bool panning_ = false;
    // True once the pointer has moved during a pan; it selects which right-release signal is sent.
    bool panMoved_ = false;
    QPoint lastPan_;
    bool limitMouse_ = false;
    bool pixelShown_ = false;
    QCursor savedCursor_;
    bool crossDragging_ = false;
    // Size of the last accepted frame, which after runDisplayImage can be ahead of the picture on
    // screen.
    QRect imageRect_;
};
