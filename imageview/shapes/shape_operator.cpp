// Shape operator: the creation steps of every shape kind, the text item and the region item.
#include "shape_operator.h"

#include "od_annular.h"
#include "od_anyline.h"
#include "od_arc.h"
#include "od_circle.h"
#include "od_ellipse.h"
#include "od_image.h"
#include "od_line.h"
#include "od_point.h"
#include "od_polygon.h"
#include "od_rect1.h"
#include "od_rect2.h"
#include "od_region.h"
#include "od_text.h"
#include "shape_canvas.h"
#include "shaper_layer.h"

// Turns numbers into items on a layer. The shape calls pass a draw mode and a small set-up lambda
// to make(), which creates the shape, styles it, gives it to the target layer, shows it and
// returns its id. DrawText and DrawRegion walk through similar steps by themselves, because their
// items have other setters and enter the layer by AddText and AddRegion. Shapes and texts take the
// scale cached in m_scale, so UpdateData has to run after a change of zoom and before the next
// drawing.
void ShapeOperator::UpdateData()
{
    // Copied rather than read at each drawing, so items drawn after a zoom but before this call
    // still get the old scale.
    m_scale = static_cast<float>(m_scene->getScale());
}

ShaperLayer* ShapeOperator::targetLayer() const
{
    // Looked up at each drawing, so changing the static-overlay flag redirects later items and
    // leaves earlier ones where they are. The chosen layer must exist, since callers use the
    // result directly.
    return m_scene->isStaticOverlay() ? m_scene->GetStaticActiveLayer() : m_scene->GetActiveLayer();
}

// The unique_ptr keeps the new shape until the layer takes it, so an exception thrown during
// set-up frees it. The kind-specific part is left to the setup callable, which receives the
// concrete type and can therefore call setters that only that kind has.
template <class Kind, class Setup>
long ShapeOperator::make(DrawMode mode, long z, QColor pen, QColor brush, int width, Setup setup)
{
    auto owned = std::make_unique<Kind>(m_scene);
    Kind* shape = owned.get();
    shape->SetOffset(m_offsetX, m_offsetY);
    shape->SetScale(m_scale);
    // The mode is passed separately because one class can serve several modes: ODRect1 is made
    // with DRAW_RECT by DrawRect and with DRAW_RAKE_RECT by DrawRectEx.
    if (mode != shape->GetDrawMode())
        shape->setDrawMode(mode);
    shape->SetPenColor(pen);
    shape->SetLineWidth(static_cast<float>(width));
    shape->SetBrushColor(brush);
    // Runs once offset, scale and style are set and before the layer sees the shape, so the layer
    // receives it with its geometry complete.
    setup(*shape);
    shape->setZValue(z);
    // Ownership passes to the layer here. The raw pointer remains usable for the two calls below
    // because the layer keeps the shape alive.
    targetLayer()->addShape(owned.release());
    shape->ShowShape();
    // Where long has 32 bits, as on Windows, an id must fit in that range to find its shape again
    // later.
    return static_cast<long>(shape->GetShapeID());
}

long ShapeOperator::DrawPoint(double x, double y, int crossSize, long z, QColor pen, QColor brush, int width)
{
    return make<ODPoint>(DRAW_POINT, z, pen, brush, width, [&](ODPoint& s) {
        s.SetPoint(x, y);
        s.SetCrossSize(crossSize);
    });
}

long ShapeOperator::DrawLine(double x1, double y1, double x2, double y2, long z, QColor pen, QColor brush, int width)
{
    return make<ODLine>(DRAW_LINE, z, pen, brush, width, [&](ODLine& s) {
        // The casts narrow the coordinates to float, which holds whole numbers exactly up to
        // 16777216 and rounds finer or larger values.
        s.SetLine(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2));
    });
}

long ShapeOperator::DrawArrowLine(
    double x1, double y1, double x2, double y2, long z, QColor pen, QColor brush, int width)
{
    return make<ODArrowLine>(DRAW_ARROWLINE, z, pen, brush, width, [&](ODArrowLine& s) {
        s.SetLine(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2));
    });
}

long ShapeOperator::DrawImage(LyxImage& image, LyxPoint& topLeft, long z, QColor pen, QColor brush, int width)
{
    return make<ODImage>(DRAW_RECT, z, pen, brush, width, [&](ODImage& s) {
        const double x = topLeft.x, y = topLeft.y;
        // The far corner is the top left plus the image size: a 640 by 480 image at (10, 20) gets
        // the rectangle (10, 20) to (650, 500).
        s.SetRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + image.Width()),
            static_cast<float>(y + image.Height()));
        s.setImage(&image);
    });
}

long ShapeOperator::DrawRect(double x1, double y1, double x2, double y2, long z, QColor pen, QColor brush, int width)
{
    return make<ODRect1>(DRAW_RECT, z, pen, brush, width, [&](ODRect1& s) { s.SetRect(x1, y1, x2, y2); });
}

long ShapeOperator::DrawRect2(
    double cx, double cy, double width, double height, double angle, long z, QColor pen, QColor brush, int lineWidth)
{
    return make<ODRect2>(DRAW_RECT2, z, pen, brush, lineWidth, [&](ODRect2& s) {
        s.SetRect(cx, cy, width, height);
        s.SetRoateAngle(angle);
        // Comes after centre, size and angle are set, so that the update sees the final values of
        // all three.
        s.UpdateRotateCenter();
    });
}

long ShapeOperator::DrawRectEx(double x1, double y1, double x2, double y2, SEARCHLINEDIRECTION direction, int count,
    long z, QColor pen, QColor brush, int width)
{
    // Same class and geometry as in DrawRect; the different mode and the search line settings make
    // the variant.
    return make<ODRect1>(DRAW_RAKE_RECT, z, pen, brush, width, [&](ODRect1& s) {
        s.SetRect(x1, y1, x2, y2);
        s.SetSearchLine(direction, count);
        s.SetSearchLineFlag(true);
    });
}

long ShapeOperator::DrawRect2Ex(double cx, double cy, double width, double height, double angle,
    SEARCHLINEDIRECTION direction, int count, long z, QColor pen, QColor brush, int lineWidth)
{
    return make<ODRect2>(DRAW_RAKE_RECT2, z, pen, brush, lineWidth, [&](ODRect2& s) {
        s.SetRect(cx, cy, width, height);
        s.SetRoateAngle(angle);
        s.SetSearchLine(direction, count);
        s.UpdateRotateCenter();
        s.SetSearchLineFlag(true);
    });
}

long ShapeOperator::DrawCircle(double x, double y, double r, long z, QColor pen, QColor brush, int width)
{
    return make<ODCircle>(DRAW_CIRCLE, z, pen, brush, width, [&](ODCircle& s) { s.SetCircle(x, y, r); });
}

long ShapeOperator::DrawEllipse(
    double x, double y, double a, double b, double angle, long z, QColor pen, QColor brush, int width)
{
    return make<ODEllipse>(DRAW_ELLIPSE, z, pen, brush, width, [&](ODEllipse& s) {
        s.SetEllipse(static_cast<float>(x), static_cast<float>(y), static_cast<float>(a), static_cast<float>(b),
            static_cast<float>(angle));
    });
}

long ShapeOperator::DrawPolygon(QVector<double>& xy, long z, QColor pen, QColor brush, int width)
{
    return make<ODPolygon>(DRAW_POLYGON, z, pen, brush, width, [&](ODPolygon& s) { s.SetPolygonPoints(xy); });
}

long ShapeOperator::DrawAnyLine(QVector<double>& xy, long z, QColor pen, QColor brush, int width)
{
    return make<ODAnyLine>(DRAW_ANYLINE, z, pen, brush, width, [&](ODAnyLine& s) { s.SetAnyLinePoints(xy); });
}

long ShapeOperator::DrawClosedAnyLine(QVector<double>& xy, long z, QColor pen, QColor brush, int width)
{
    return make<ODAnyCloseLine>(
        DRAW_CLOSED_ANYLINE, z, pen, brush, width, [&](ODAnyCloseLine& s) { s.SetAnyLinePoints(xy); });
}

long ShapeOperator::DrawAnnular(double x, double y, double r1, double r2, double start, double sweep,
    SEARCHLINEDIRECTION direction, int count, long z, QColor pen, QColor brush, int width)
{
    return make<ODAnnular>(DRAW_TORUS, z, pen, brush, width, [&](ODAnnular& s) {
        s.SetTours(x, y, r1, r2, start, sweep);
        s.SetSearchLine(direction, count);
        // The flag is set for each annulus, so there is no plain variant as there is with DrawRect
        // and DrawRectEx.
        s.SetSearchLineFlag(true);
    });
}

long ShapeOperator::DrawArc(
    double x, double y, double r, double start, double sweep, long z, QColor pen, QColor brush, int width)
{
    return make<ODARC>(DRAW_ARC, z, pen, brush, width, [&](ODARC& s) { s.SetCircle(x, y, r, start, sweep); });
}

// The pen supplies the text colour. Brush and width are unnamed because a text uses neither; they
// keep the argument list in line with the shape calls.
long ShapeOperator::DrawText(double x, double y, QString text, QFont font, long z, QColor pen, QColor, int)
{
    auto owned = std::make_unique<ODText>(m_scene);
    ODText* item = owned.get();
    item->SetOffset(m_offsetX, m_offsetY);
    item->SetScale(m_scale);
    item->SetColor(pen);
    item->SetPos(QPointF(x, y));
    item->SetText(text);
    item->SetFont(font);
    item->setZValue(z);
    targetLayer()->AddText(owned.release());
    item->ShowText();
    return static_cast<long>(item->GetID());
}

long ShapeOperator::DrawRegion(LyxImage& region, long, long red, long green, long blue, long alpha)
{
    auto owned = std::make_unique<ODItemRegion>(m_scene);
    ODItemRegion* item = owned.get();
    item->LoadLyxRegion(&region);
    // A fixed z value of -1 stacks the region below sibling items whose z value is 0 or more,
    // whatever the caller passes as the second argument.
    item->setZValue(-1);
    // The layer keeps a single region, so adding this one destroys the one before it, and the
    // earlier id no longer finds anything.
    targetLayer()->AddRegion(owned.release());
    // Only the low byte of each channel is kept, so values wrap instead of being clamped: 300
    // becomes 44 and -1 becomes 255.
    item->Update(static_cast<unsigned char>(red & 0xff), static_cast<unsigned char>(green & 0xff),
        static_cast<unsigned char>(blue & 0xff), static_cast<unsigned char>(alpha & 0xff));
    item->show();
    return static_cast<long>(item->GetID());
}
