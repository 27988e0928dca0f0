// Programmatic drawing: each call makes one shape, text or region item from numbers and adds it to a layer.
#pragma once

#include "draw_mode.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QVector>

// Creates drawable items from plain numbers and returns an id for each, which the layer's services
// by id can take later. A Draw call builds the item, hands it to a layer that then owns it, and
// shows it. The scene's static-overlay flag at the moment of the call decides which layer that is.
// The scale is a cached copy that UpdateData refreshes, so that call belongs before any drawing
// that follows a zoom.
class ShapeCanvas;
class LyxImage;
class LyxPoint;
class ODShape;
class ShaperLayer;

class ShapeOperator {
public:
    explicit ShapeOperator(ShapeCanvas* scene)
        : m_scene(scene)
    {
    }

    void UpdateData();
    // Stored for the getters only: the Draw calls take pen, brush and width from their own
    // arguments, so a caller who wants these values has to read them and pass them on.
    void SetPen(QColor colour, int width) { m_penColor = colour, m_lineWidth = width; }
    void SetBrush(QColor colour) { m_brushColor = colour; }
    QColor GetPenColor() const { return m_penColor; }
    QColor GetBrushColor() const { return m_brushColor; }
    int GetLineWidth() const { return m_lineWidth; }

    long DrawPoint(double x, double y, int crossSize, long z, QColor pen, QColor brush, int width);
    long DrawLine(double x1, double y1, double x2, double y2, long z, QColor pen, QColor brush, int width);
    long DrawArrowLine(double x1, double y1, double x2, double y2, long z, QColor pen, QColor brush, int width);
    // The image size sets the rectangle, with topLeft as its origin, so no width or height is
    // passed.
    long DrawImage(LyxImage& image, LyxPoint& topLeft, long z, QColor pen, QColor brush, int width);
    long DrawRect(double x1, double y1, double x2, double y2, long z, QColor pen, QColor brush, int width);
    long DrawRect2(double cx, double cy, double width, double height, double angle, long z, QColor pen, QColor brush,
        int lineWidth);
    long DrawRectEx(double x1, double y1, double x2, double y2, SEARCHLINEDIRECTION direction, int count, long z,
        QColor pen, QColor brush, int width);
    long DrawRect2Ex(double cx, double cy, double width, double height, double angle, SEARCHLINEDIRECTION direction,
        int count, long z, QColor pen, QColor brush, int lineWidth);
    long DrawCircle(double x, double y, double r, long z, QColor pen, QColor brush, int width);
    long DrawEllipse(double x, double y, double a, double b, double angle, long z, QColor pen, QColor brush, int width);
    long DrawPolygon(QVector<double>& xy, long z, QColor pen, QColor brush, int width);
    long DrawAnyLine(QVector<double>& xy, long z, QColor pen, QColor brush, int width);
    long DrawClosedAnyLine(QVector<double>& xy, long z, QColor pen, QColor brush, int width);
    long DrawAnnular(double x, double y, double r1, double r2, double start, double sweep,
        SEARCHLINEDIRECTION direction, int count, long z, QColor pen, QColor brush, int width);
    long DrawArc(double x, double y, double r, double start, double sweep, long z, QColor pen, QColor brush, int width);
    long DrawText(double x, double y, QString text, QFont font, long z, QColor pen, QColor brush, int width);
    // Takes no z value, pen or brush: the stacking is fixed and the four channels are cut to one
    // byte each.
    long DrawRegion(LyxImage& region, long ignored, long red, long green, long blue, long alpha);

private:
    // The layer that new items go to: the static layer while the scene's static-overlay flag is up.
    ShaperLayer* targetLayer() const;
    // Creation steps shared by every kind: style, kind-specific set-up, stacking, layer, show; the new id.
    template <class Kind, class Setup>
    long make(DrawMode mode, long z, QColor pen, QColor brush, int width, Setup setup);

    // Borrowed, not owned; the scene must outlive the operator, as each drawing goes through it.
    ShapeCanvas* m_scene;
    // Both offsets are applied to shapes and texts before their geometry is set; a region does not
    // use them.
    float m_offsetX = 0.0f;
    float m_offsetY = 0.0f;
    // Stays at 1 until the first UpdateData call.
    float m_scale = 1.0f;
    QColor m_penColor { 0, 255, 0, 255 };
    // The alpha of 0 makes the default brush fully transparent, so a shape drawn with it shows no
    // fill.
    QColor m_brushColor { 0, 255, 0, 0 };
    int m_lineWidth = 1;
};
