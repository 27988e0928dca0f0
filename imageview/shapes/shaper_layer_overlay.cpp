// Shaper layer: overlay records to shapes, texts and regions, and shapes and texts back to overlays.
#include "dataconvert/runs_images.h"
#include "geometry.h"
#include "gui_thread.h"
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
#include "od_text.h"
#include "shape_canvas.h"
#include "shape_operator.h"
#include "shaper_layer.h"
#include "visiondata/var.h"

#include <QStringList>
#include <algorithm>

namespace {

// Overlay type code to the kind that shows it; texts and regions are handled by type.
int overlayKind(int type)
{
    // The position in this table is the type code, so the order must follow the codes. Paired
    // codes share a kind: 4 and 5 both give DRAW_RECT, 10 and 11 DRAW_RECT2, 12 and 13 DRAW_TORUS,
    // which is why the draw methods for those kinds look at OverlayType() again.
    static constexpr int kinds[] = { DRAW_SELECT, DRAW_POINT, DRAW_ARROWLINE, DRAW_LINE, DRAW_RECT, DRAW_RECT,
        DRAW_CIRCLE, DRAW_ELLIPSE, DRAW_POLYGON, DRAW_CLOSED_ANYLINE, DRAW_RECT2, DRAW_RECT2, DRAW_TORUS, DRAW_TORUS,
        DRAW_ARC, DRAW_ANYLINE };
    // Negative codes and codes from 16 up give DRAW_SELECT, as code 0 does. drawOverlayKind has no
    // case for it, so they reach its default branch.
    return type >= 0 && type < static_cast<int>(std::size(kinds)) ? kinds[type] : DRAW_SELECT;
}

// The shape's pen, brush and width as the overlay record carries them.
void writeStyle(const ODShape* shape, LyxOverlay* out)
{
    const QColor pen = shape->GetPenColor(), brush = shape->GetBrushColor();
    // The pen goes out without its alpha, and nextStyle fills that gap from the scene's pen when
    // the record is drawn again. The cast to long drops any fraction of the line width.
    out->SetPen(pen.red(), pen.green(), pen.blue(), static_cast<long>(shape->GetLineWidth()));
    out->SetBrush(brush.red(), brush.green(), brush.blue(), brush.alpha());
}

} // namespace

int FromOverlayType(int overlayType)
{
    return overlayKind(overlayType);
}

// Returns the id of the new shape, or -1 when an image is required but the shown one is not valid,
// or when the record can't be read. The lambda captures by reference, which holds because its
// result is returned from this same call.
long ShaperLayer::DrawOverlay(LyxOverlay& overlay, bool needImage)
{
    return onObjectThread(m_scene, [&]() -> long {
        if (needImage && !IsValidLyxImage(m_scene->shownLyxImage()))
            return -1;
        // The flag has to be up before drawOverlayKind creates the shape and down again right
        // after it, or later ROIs would be drawn under it too. A failed draw comes back as -1 and
        // not as an early return, so the flag is cleared then as well.
        m_scene->setIsOverlay(true);
        const long id = drawOverlayKind(overlay);
        m_scene->setIsOverlay(false);
        return id;
    });
}

// Unlike DrawOverlay there is no needImage choice: an invalid image stops the drawing only while
// the scene says that it shows one. With no image shown, the overlay is drawn all the same.
long ShaperLayer::DrawStaticOverlay(LyxOverlay& overlay)
{
    return onObjectThread(m_scene, [&]() -> long {
        if (m_scene->showsLyxImage() && !IsValidLyxImage(m_scene->shownLyxImage()))
            return -1;
        m_scene->setIsStaticOverlay(true);
        const long id = drawOverlayKind(overlay);
        m_scene->setIsStaticOverlay(false);
        return id;
    });
}

// Draws the whole path inside one onObjectThread call, and DrawOverlay enters onObjectThread again
// from within it, so that function has to accept nested calls. An empty path gives -1.
long ShaperLayer::DrawOverlayPath(const LyxOverlayPath& path, bool needImage)
{
    return onObjectThread(m_scene, [&] {
        long result = -1;
        for (int i = 0; i < path.Length(); ++i) {
            // The path is const while DrawOverlay takes a non-const reference, hence the copy.
            LyxOverlay copy = path[i];
            const long id = DrawOverlay(copy, needImage);
            // Keeps the first id that is not -1; later records are still drawn but don't change
            // the result. Ids of -1, 7 and 8 give 7.
            if (result == -1)
                result = id;
        }
        return result;
    });
}

// Shared by the plain and the static overlays, whose callers have set the scene's flag by now.
// UpdateData comes before the draw call here, as it does for ROIs and pictures.
long ShaperLayer::drawOverlayKind(LyxOverlay& o)
{
    const int type = o.OverlayType();
    m_shapeOperator->UpdateData();
    switch (FromOverlayType(type)) {
    case DRAW_POINT:
        return DrawOverlayPoint(o);
    case DRAW_LINE:
        return DrawOverlayLine(o);
    case DRAW_RECT:
        return DrawOverlayRectangle(o);
    case DRAW_RECT2:
        return DrawOverlayRectangle2(o);
    case DRAW_ELLIPSE:
        return DrawOverlayEllipse(o);
    case DRAW_CIRCLE:
        return DrawOverlayCircle(o);
    case DRAW_POLYGON:
        return DrawOverlayPolygon(o);
    case DRAW_ANYLINE:
        return DrawOverlayAnyLine(o);
    case DRAW_TORUS:
        return DrawOverlayTourse(o);
    case DRAW_ARC:
        return DrawOverlayArc(o);
    case DRAW_ARROWLINE:
        return DrawOverlayArrowLine(o);
    case DRAW_CLOSED_ANYLINE:
        return DrawOverlayAnyClosedLine(o);
    default:
        // Texts and regions have no kind in the table, so the raw type code is compared here. A
        // type that is neither of them draws nothing and gives -1.
        if (type == OVERLAY_TEXT)
            return DrawOverlayText(o);
        if (type == OVERLAY_REGION)
            return DrawOverlayRegion(o);
        return -1;
    }
}

long ShaperLayer::DrawOverlayPoint(LyxOverlay& o)
{
    // The style is taken before the record is read, so a record that fails still uses up a z
    // value. Gaps in the z order are harmless, since the values need only rise.
    const Style s = nextStyle(&o);
    LyxPoint p;
    if (!o.GetPoint(&p))
        return -1;
    // The size of the cross comes from the scene, as the record gives just the position.
    return m_shapeOperator->DrawPoint(p.x, p.y, m_scene->getCrossSize(), s.z, s.pen, s.brush, s.width);
}

long ShaperLayer::DrawOverlayArrowLine(LyxOverlay& o)
{
    const Style s = nextStyle(&o);
    LyxPoint p1, p2;
    if (!o.GetArrowLine(&p1, &p2))
        return -1;
    return m_shapeOperator->DrawArrowLine(p1.x, p1.y, p2.x, p2.y, s.z, s.pen, s.brush, s.width);
}

long ShaperLayer::DrawOverlayLine(LyxOverlay& o)
{
    const Style s = nextStyle(&o);
    LyxPoint p1, p2;
    if (!o.GetLine(&p1, &p2))
        return -1;
    return m_shapeOperator->DrawLine(p1.x, p1.y, p2.x, p2.y, s.z, s.pen, s.brush, s.width);
}

// Two record types share this kind, and each has its own getter. The type is tested before the
// getter is called, so a plain rectangle whose read fails also fails the second test and ends at
// -1.
long ShaperLayer::DrawOverlayRectangle(LyxOverlay& o)
{
    const Style s = nextStyle(&o);
    LyxPoint p1, p2;
    int direction = 0, count = 0;
    if (o.OverlayType() == OVERLAY_RECT1 && o.GetRect1(&p1, &p2))
        return m_shapeOperator->DrawRect(p1.x, p1.y, p2.x, p2.y, s.z, s.pen, s.brush, s.width);
    if (o.OverlayType() == OVERLAY_RAKE_RECT1 && o.GetRakeRect1(&p1, &p2, &direction, &count))
        return m_shapeOperator->DrawRectEx(
            p1.x, p1.y, p2.x, p2.y, static_cast<SEARCHLINEDIRECTION>(direction), count, s.z, s.pen, s.brush, s.width);
    return -1;
}

long ShaperLayer::DrawOverlayCircle(LyxOverlay& o)
{
    const Style s = nextStyle(&o);
    LyxPoint c;
    double r = 0;
    if (!o.GetCircle(&c, &r))
        return -1;
    return m_shapeOperator->DrawCircle(c.x, c.y, r, s.z, s.pen, s.brush, s.width);
}

long ShaperLayer::DrawOverlayEllipse(LyxOverlay& o)
{
    const Style s = nextStyle(&o);
    LyxPoint c;
    double a = 0, b = 0, angle = 0;
    // The angle is narrowed to float and passed through ConvertAngle on its way to the operator,
    // here and for rotated rectangles and the start angle of a torus.
    if (!o.GetEllipse(&c, &a, &b, &angle))
        return -1;
    return m_shapeOperator->DrawEllipse(
        c.x, c.y, a, b, ConvertAngle(static_cast<float>(angle)), s.z, s.pen, s.brush, s.width);
}

long ShaperLayer::DrawOverlayPolygon(LyxOverlay& o)
{
    const Style s = nextStyle(&o);
    LyxPointArray points;
    // drawPoints takes the list by reference, so the order in which the arguments are evaluated
    // doesn't matter: GetPolygon has filled it before the body of drawPoints runs. A failed read
    // arrives there as false and gives -1.
    return drawPoints(s, o.GetPolygon(&points), points, &ShapeOperator::DrawPolygon);
}

long ShaperLayer::DrawOverlayAnyClosedLine(LyxOverlay& o)
{
    const Style s = nextStyle(&o);
    LyxPointArray points;
    // Closed free lines are stored as polylines and open ones as irregular lines.
    // TypeOverlayConversion writes them back by the same pairs, and the two must stay in step for
    // a record to keep its type.
    return drawPoints(s, o.GetPolyLine(&points), points, &ShapeOperator::DrawClosedAnyLine);
}

long ShaperLayer::DrawOverlayAnyLine(LyxOverlay& o)
{
    const Style s = nextStyle(&o);
    LyxPointArray points;
    return drawPoints(s, o.GetIrregular(&points), points, &ShapeOperator::DrawAnyLine);
}

long ShaperLayer::DrawOverlayRectangle2(LyxOverlay& o)
{
    const Style s = nextStyle(&o);
    LyxPoint c;
    double l1 = 0, l2 = 0, angle = 0;
    int direction = 0, count = 0;
    if (o.OverlayType() == OVERLAY_RECT2 && o.GetRect2(&c, &l1, &l2, &angle))
        return m_shapeOperator->DrawRect2(
            c.x, c.y, l1, l2, ConvertAngle(static_cast<float>(angle)), s.z, s.pen, s.brush, s.width);
    if (o.OverlayType() == OVERLAY_RAKE_RECT2 && o.GetRakeRect2(&c, &l1, &l2, &angle, &direction, &count))
        return m_shapeOperator->DrawRect2Ex(c.x, c.y, l1, l2, ConvertAngle(static_cast<float>(angle)),
            static_cast<SEARCHLINEDIRECTION>(direction), count, s.z, s.pen, s.brush, s.width);
    return -1;
}

long ShaperLayer::DrawOverlayTourse(LyxOverlay& o)
{
    const Style s = nextStyle(&o);
    LyxPoint c;
    double r1 = 0, r2 = 0, start = 0, extent = 0;
    int direction = 0, count = 0;
    // The extent changes sign for the operator, so a record's 90 is drawn as -90, while the start
    // goes through ConvertAngle. A plain torus passes a count of 0, which reads back as a plain
    // torus because spokes need at least 2.
    if (o.OverlayType() == OVERLAY_TORUS && o.GetTorus(&c, &r1, &r2, &start, &extent))
        return m_shapeOperator->DrawAnnular(c.x, c.y, r1, r2, ConvertAngle(static_cast<float>(start)), -extent,
            SEARCH_TOP_DOWN, 0, s.z, s.pen, s.brush, s.width);
    if (o.OverlayType() == OVERLAY_SPOKE_TORUS && o.GetSpokeTorus(&c, &r1, &r2, &start, &extent, &direction, &count))
        return m_shapeOperator->DrawAnnular(c.x, c.y, r1, r2, ConvertAngle(static_cast<float>(start)), -extent,
            static_cast<SEARCHLINEDIRECTION>(direction), count, s.z, s.pen, s.brush, s.width);
    return -1;
}

long ShaperLayer::DrawOverlayArc(LyxOverlay& o)
{
    const Style s = nextStyle(&o);
    LyxPoint c;
    double r = 0, start = 0, extent = 0;
    if (!o.GetArc(&c, &r, &start, &extent))
        return -1;
    // Start and extent go on as read, without the conversion and the change of sign that a torus
    // gets.
    return m_shapeOperator->DrawArc(c.x, c.y, r, start, extent, s.z, s.pen, s.brush, s.width);
}

long ShaperLayer::DrawOverlayText(LyxOverlay& o)
{
    const Style s = nextStyle(&o);
    LyxPoint position(0, 0);
    LyxVar text;
    LyxFont font;
    if (!o.GetText(&position, &text, &font))
        return -1;
    // Size and weight of -1 ask Qt for its defaults; the record's weight and a usable size replace
    // them below.
    QFont qfont(QString::fromUtf8(font.faceName.S()), -1, -1, false);
    qfont.setStrikeOut(font.strikeOut != 0);
    qfont.setUnderline(font.underline != 0);
    // Qt takes weights from 0 to 99 only; records may carry other scales.
    qfont.setWeight(static_cast<int>(std::clamp<int64_t>(font.weight, 0, 99)));
    qfont.setItalic(font.italic != 0);
    // A size of 0 or less leaves Qt's default point size in place, since setPointSize accepts only
    // positive sizes.
    if (font.size > 0)
        qfont.setPointSize(static_cast<int>(font.size));
    // UTF-8 both ways, so that a text read back equals the text drawn.
    const QString string = QString::fromUtf8(text.S());
    return m_shapeOperator->DrawText(position.x, position.y, string, qfont, s.z, s.pen, s.brush, s.width);
}

long ShaperLayer::DrawOverlayRegion(LyxOverlay& o)
{
    // The counter moves on as in nextStyle, but no Style is built, because a region takes its
    // colours from the record or from the fixed fallback below.
    ++m_zValue;
    LyxRegion region;
    if (!o.GetRegion(&region))
        return -1;
    const ILyxOverlay& rec = o.Record();
    // Opaque green is the fill for a record that sets no brush of its own.
    long r = 0, g = 255, b = 0, a = 255;
    if (rec.isRedrawBrush())
        rec.GetBrush(&r, &g, &b, &a);
    // Pen and brush are set on the operator before DrawRegion, whose arguments carry just the fill
    // colour. The masks keep each part within the 0 to 255 that QColor accepts.
    if (rec.isRedrawPen()) {
        long pr = 0, pg = 0, pb = 0, pw = 0;
        rec.GetPen(&pr, &pg, &pb, &pw);
        m_shapeOperator->SetPen(
            QColor(static_cast<int>(pr & 0xff), static_cast<int>(pg & 0xff), static_cast<int>(pb & 0xff), 255),
            static_cast<int>(pw));
    }
    if (rec.isRedrawBrush())
        m_shapeOperator->SetBrush(QColor(static_cast<int>(r & 0xff), static_cast<int>(g & 0xff),
            static_cast<int>(b & 0xff), static_cast<int>(a & 0xff)));
    // The region is turned into a binary image first, and it is this image that is drawn.
    LyxImage image;
    VIDEZ::LyxRegionToBinImage(&image, region);
    return m_shapeOperator->DrawRegion(image, 0, r, g, b, a);
}

// Looks the id up among the shapes first and among the texts only if no shape has it; -1 means
// that neither does. For a text the position, string and font are written, but no pen or brush.
long ShaperLayer::GetOverlay(long long id, LyxOverlay* out)
{
    return onObjectThread(m_scene, [&]() -> long {
        if (ODShape* shape = findShape(id)) {
            TypeOverlayConversion(shape, *out);
            return 0;
        }
        ODText* text = findText(id);
        if (!text)
            return -1;
        const QFont qfont = text->GetFont();
        LyxFont font;
        // The local keeps the UTF-8 bytes alive while LyxVar reads them through the bare pointer.
        const QByteArray family = qfont.family().toUtf8();
        font.faceName = LyxVar(family.constData());
        // Qt gives -1 here for a font sized in pixels. Drawing such a record again then keeps the
        // default size, as DrawOverlayText skips sizes that are not positive.
        font.size = qfont.pointSize();
        font.weight = qfont.weight();
        font.strikeOut = qfont.strikeOut() ? 1 : 0;
        font.underline = qfont.underline() ? 1 : 0;
        font.italic = qfont.italic() ? 1 : 0;
        const QByteArray utf8 = text->Text().toUtf8();
        LyxPoint position(text->Pos().x(), text->Pos().y());
        out->GenText(position, utf8.constData(), font);
        return 0;
    });
}

// Writes the shape's style and geometry into the record. Where GetParam reports failure, the
// method returns before writeStyle, so the record is left as it was; a null shape or a kind
// without a case does the same.
bool ShaperLayer::TypeOverlayConversion(ODShape* shape, LyxOverlay& out)
{
    if (!shape)
        return false;
    const DrawMode mode = shape->GetDrawMode();
    switch (mode) {
    case DRAW_POINT: {
        double x = 0, y = 0;
        // The cast is not checked at run time: it relies on the draw mode naming the shape's real
        // class, here and in the cases below.
        if (!static_cast<ODPoint*>(shape)->GetParam(&x, &y))
            return false;
        writeStyle(shape, &out);
        out.GenPoint(LyxPoint(x, y));
        return true;
    }
    case DRAW_LINE:
    case DRAW_ARROWLINE: {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (!static_cast<ODTwoPointShape*>(shape)->GetParam(&x1, &y1, &x2, &y2))
            return false;
        writeStyle(shape, &out);
        if (mode == DRAW_LINE)
            out.GenLine(LyxPoint(x1, y1), LyxPoint(x2, y2));
        else
            out.GenArrowLine(LyxPoint(x1, y1), LyxPoint(x2, y2));
        return true;
    }
    // The type table gives DRAW_RECT for both rectangle records, but a shape can report
    // DRAW_RAKE_RECT as its own mode, so both labels are needed.
    case DRAW_RECT:
    case DRAW_RAKE_RECT: {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        int direction = 0, count = 0;
        if (!readAxisRect(shape, &x1, &y1, &x2, &y2, &direction, &count))
            return false;
        writeStyle(shape, &out);
        // The cast drops the fraction before the size test: corners (10, 10) and (11.9, 50) give
        // dx = 1, which is too small, while a side of exactly 2 passes. The absolute value lets
        // corners come in either order.
        const int dx = static_cast<int>(x2 - x1), dy = static_cast<int>(y2 - y1);
        if (std::abs(dx) < 2 || std::abs(dy) < 2)
            out.GenRect1(LyxPoint(0, 0), LyxPoint(0, 0));
        else if (mode == DRAW_RAKE_RECT)
            out.GenRakeRect1(LyxPoint(x1, y1), LyxPoint(x2, y2), direction, count);
        else
            out.GenRect1(LyxPoint(x1, y1), LyxPoint(x2, y2));
        return true;
    }
    case DRAW_RECT2:
    case DRAW_RAKE_RECT2: {
        double cx = 0, cy = 0, w = 0, h = 0, angle = 0;
        int direction = 0, count = 0;
        if (!static_cast<ODRect2*>(shape)->GetParam(&cx, &cy, &w, &h, &angle, &direction, &count))
            return false;
        writeStyle(shape, &out);
        // The sides are compared as doubles here, so 1.99 is too small and 2.0 passes. A rectangle
        // that is too small becomes an axis-parallel one at the origin, with the style still
        // written.
        if (std::fabs(w) < 2.0 || std::fabs(h) < 2.0)
            out.GenRect1(LyxPoint(0, 0), LyxPoint(0, 0));
        else if (mode == DRAW_RAKE_RECT2)
            out.GenRakeRect2(LyxPoint(cx, cy), w, h, angle, direction, count);
        else
            out.GenRect2(LyxPoint(cx, cy), w, h, angle);
        return true;
    }
    case DRAW_ELLIPSE: {
        double cx = 0, cy = 0, a = 0, b = 0, angle = 0;
        if (!static_cast<ODEllipse*>(shape)->GetParam(&cx, &cy, &a, &b, &angle))
            return false;
        writeStyle(shape, &out);
        out.GenEllipse(LyxPoint(cx, cy), a, b, angle);
        return true;
    }
    case DRAW_CIRCLE: {
        double cx = 0, cy = 0, r = 0;
        if (!static_cast<ODCircle*>(shape)->GetParam(&cx, &cy, &r))
            return false;
        writeStyle(shape, &out);
        out.GenCircle(LyxPoint(cx, cy), r);
        return true;
    }
    case DRAW_POLYGON:
    case DRAW_ANYLINE:
    case DRAW_CLOSED_ANYLINE: {
        LyxPointArray points;
        static_cast<ODPointListShape*>(shape)->GetParam(&points);
        writeStyle(shape, &out);
        // The three kinds differ only in the record type they produce, as they share one class and
        // one way to read the points.
        if (mode == DRAW_POLYGON)
            out.GenPolygon(points);
        else if (mode == DRAW_ANYLINE)
            out.GenIrregular(points);
        else
            out.GenPolyLine(points);
        return true;
    }
    case DRAW_TORUS: {
        auto* annulus = static_cast<ODAnnular*>(shape);
        double cx = 0, cy = 0, r1 = 0, r2 = 0, start = 0, extent = 0;
        int direction = 0, count = 0;
        if (!annulus->GetParam(&cx, &cy, &r1, &r2, &start, &extent, &direction, &count))
            return false;
        writeStyle(shape, &out);
        // A torus drawn without spokes (count below 2) reads back as a plain torus.
        if (annulus->HaveSearchLine() && count >= 2)
            out.GenSpokeTorus(LyxPoint(cx, cy), r1, r2, start, extent, direction, count);
        else
            out.GenTorus(LyxPoint(cx, cy), r1, r2, start, extent);
        return true;
    }
    case DRAW_ARC: {
        double cx = 0, cy = 0, r = 0, start = 0, extent = 0;
        if (!static_cast<ODARC*>(shape)->GetParam(&cx, &cy, &r, &start, &extent))
            return false;
        writeStyle(shape, &out);
        out.GenArc(LyxPoint(cx, cy), r, start, extent);
        return true;
    }
    default:
        return false;
    }
}
