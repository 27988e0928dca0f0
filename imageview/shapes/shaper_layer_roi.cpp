// Shaper layer: ROI records to shapes and back, mask ROIs and pictures.
#include "dataconvert/runs_images.h"
#include "geometry.h"
#include "gui_thread.h"
#include "od_annular.h"
#include "od_arc.h"
#include "od_circle.h"
#include "od_ellipse.h"
#include "od_image.h"
#include "od_line.h"
#include "od_point.h"
#include "od_polygon.h"
#include "od_rect1.h"
#include "od_rect2.h"
#include "shape_canvas.h"
#include "shape_operator.h"
#include "shaper_layer.h"

namespace {

// ROI type code to the kind that shows it.
constexpr int kROIKinds[] = { DRAW_RECT, DRAW_CIRCLE, DRAW_TORUS, DRAW_SELECT, DRAW_POLYGON, DRAW_ANYLINE, DRAW_RECT2,
    DRAW_LINE, DRAW_ELLIPSE, DRAW_ARC, DRAW_POINT, DRAW_MASK };

} // namespace

// Code 3 has no shape and gives DRAW_SELECT, as do codes below 0 and from 12 up; drawROIOnThread
// then draws nothing and its id stays -1. The table's order must follow the ROI codes.
int FromROIType(int roiType)
{
    return roiType >= 0 && roiType < static_cast<int>(std::size(kROIKinds)) ? kROIKinds[roiType] : DRAW_SELECT;
}

long ShaperLayer::DrawROI(LyxROI& roi, bool needImage)
{
    return onObjectThread(m_scene, [&] { return drawROIOnThread(roi, needImage); });
}

long ShaperLayer::drawROIOnThread(LyxROI& roi, bool needImage)
{
    // Both refusals come before m_curROI is set, so this early return leaves no pointer behind.
    if ((needImage && !IsValidLyxImage(m_scene->shownLyxImage())) || !IsDrawableROI(roi))
        return -1;
    // The DrawROI helpers take no argument and read the ROI through this pointer. It refers to the
    // caller's object, so it is valid only until it is reset at the end of this method, and the
    // helpers must not be called from elsewhere.
    m_curROI = &roi;
    const int mode = FromROIType(roi.ROIType());
    m_shapeOperator->UpdateData();
    long id = -1;
    switch (mode) {
    case DRAW_POINT:
        id = DrawROIPoint();
        break;
    case DRAW_LINE:
        id = DrawROILine();
        break;
    case DRAW_RECT:
        id = DrawROIRectangle();
        break;
    case DRAW_RECT2:
        id = DrawROIRectangle2();
        break;
    case DRAW_ELLIPSE:
        id = DrawROIEllipse();
        break;
    case DRAW_CIRCLE:
        id = DrawROICircle();
        break;
    case DRAW_POLYGON:
        id = DrawROIPolygon();
        break;
    case DRAW_ANYLINE:
        id = DrawROIAnyLine();
        break;
    case DRAW_TORUS:
        id = DrawROITourse();
        break;
    case DRAW_ARC:
        id = DrawROIArc();
        break;
    case DRAW_MASK:
        // A mask is drawn as an image, and TypeROIConversion has no case for it. A copy of the ROI
        // is therefore kept under the new id, where GetROIShape finds it.
        id = DrawROIMask();
        m_maskROIs.insert(id, roi);
        break;
    default:
        break;
    }
    // Runs after failed draws too; the overlay methods make no such call.
    Update();
    m_curROI = nullptr;
    return id;
}

// Gives the next z value with the colours and width to draw with. The counter is shared by ROIs,
// overlays and pictures, so whatever asks later gets a higher z.
ShaperLayer::Style ShaperLayer::nextStyle(const LyxOverlay* overlay)
{
    // The scene's current settings are the base. ROIs and pictures pass null and use them
    // unchanged; an overlay replaces just the parts that its record sets.
    Style s { static_cast<long>(++m_zValue), m_scene->getPenColor(), m_scene->getBrushColor(),
        static_cast<int>(m_scene->getLineWidth()) };
    if (!overlay)
        return s;
    const ILyxOverlay& rec = overlay->Record();
    long r = 0, g = 0, b = 0, w = 0;
    if (rec.isRedrawPen()) {
        rec.GetPen(&r, &g, &b, &w);
        // Each colour part is cut to its low byte, so 300 becomes 44. The record's pen has no
        // alpha, so the scene's is kept.
        s.pen
            = QColor(static_cast<int>(r & 0xff), static_cast<int>(g & 0xff), static_cast<int>(b & 0xff), s.pen.alpha());
        s.width = static_cast<int>(w);
    }
    if (rec.isRedrawBrush()) {
        // The fourth value is the alpha for a brush, where for a pen it was the width; the
        // variable is simply used again.
        rec.GetBrush(&r, &g, &b, &w);
        s.brush = QColor(static_cast<int>(r & 0xff), static_cast<int>(g & 0xff), static_cast<int>(b & 0xff),
            static_cast<int>(w & 0xff));
    }
    return s;
}

// Common end of the point list shapes. The caller passes the outcome of its read, so a failed one
// ends here with -1, and the operator method to call, which must have the PointListDraw signature.
long ShaperLayer::drawPoints(const Style& s, bool read, LyxPointArray& points, PointListDraw draw)
{
    if (!read)
        return -1;
    // The operator takes one flat list of x and y in turn: points (1, 2) and (3, 4) become 1, 2,
    // 3, 4. A list that was read but is empty is passed on empty.
    QVector<double> xy;
    xy.reserve(points.Length() * 2);
    for (int i = 0; i < points.Length(); ++i) {
        xy.append(points[i].x);
        xy.append(points[i].y);
    }
    // The ->* operator needs a plain pointer, hence get().
    return (m_shapeOperator.get()->*draw)(xy, s.z, s.pen, s.brush, s.width);
}

long ShaperLayer::DrawROIRectangle()
{
    const Style s = nextStyle(nullptr);
    LyxPoint p1, p2;
    // The type is tested first, so the getter is called only on a ROI of its own type. The other
    // ROI helpers follow the same pattern, and as the style is taken before the test, a refused
    // ROI also uses up a z value.
    if (m_curROI->ROIType() != ROI_RECT1 || !m_curROI->GetRect1(&p1, &p2))
        return -1;
    return m_shapeOperator->DrawRect(p1.x, p1.y, p2.x, p2.y, s.z, s.pen, s.brush, s.width);
}

long ShaperLayer::DrawROIRectangle2()
{
    const Style s = nextStyle(nullptr);
    LyxPoint c;
    double l1 = 0, l2 = 0, angle = 0;
    if (m_curROI->ROIType() != ROI_RECT2 || !m_curROI->GetRect2(&c, &l1, &l2, &angle))
        return -1;
    return m_shapeOperator->DrawRect2(
        c.x, c.y, l1, l2, ConvertAngle(static_cast<float>(angle)), s.z, s.pen, s.brush, s.width);
}

long ShaperLayer::DrawROIEllipse()
{
    const Style s = nextStyle(nullptr);
    LyxPoint c;
    double a = 0, b = 0, angle = 0;
    if (m_curROI->ROIType() != ROI_ELLIPSE || !m_curROI->GetEllipse(&c, &a, &b, &angle))
        return -1;
    return m_shapeOperator->DrawEllipse(
        c.x, c.y, a, b, ConvertAngle(static_cast<float>(angle)), s.z, s.pen, s.brush, s.width);
}

long ShaperLayer::DrawROICircle()
{
    const Style s = nextStyle(nullptr);
    LyxPoint c;
    double r = 0;
    if (m_curROI->ROIType() != ROI_CIRCLE || !m_curROI->GetCircle(&c, &r))
        return -1;
    return m_shapeOperator->DrawCircle(c.x, c.y, r, s.z, s.pen, s.brush, s.width);
}

long ShaperLayer::DrawROIPolygon()
{
    const Style s = nextStyle(nullptr);
    LyxPointArray points;
    // GetPolygon is skipped for another type, and drawPoints turns the false into -1.
    const bool read = m_curROI->ROIType() == ROI_POLYGON && m_curROI->GetPolygon(&points);
    return drawPoints(s, read, points, &ShapeOperator::DrawPolygon);
}

long ShaperLayer::DrawROILine()
{
    const Style s = nextStyle(nullptr);
    LyxPoint p1, p2;
    if (m_curROI->ROIType() != ROI_LINE || !m_curROI->GetLine(&p1, &p2))
        return -1;
    return m_shapeOperator->DrawLine(p1.x, p1.y, p2.x, p2.y, s.z, s.pen, s.brush, s.width);
}

long ShaperLayer::DrawROIPoint()
{
    const Style s = nextStyle(nullptr);
    LyxPoint p;
    if (m_curROI->ROIType() != ROI_POINT || !m_curROI->GetPoint(&p))
        return -1;
    return m_shapeOperator->DrawPoint(p.x, p.y, m_scene->getCrossSize(), s.z, s.pen, s.brush, s.width);
}

long ShaperLayer::DrawROITourse()
{
    const Style s = nextStyle(nullptr);
    LyxPoint c;
    double r1 = 0, r2 = 0, start = 0, extent = 0;
    if (m_curROI->ROIType() != ROI_TORUS || !m_curROI->GetTorus(&c, &r1, &r2, &start, &extent))
        return -1;
    // The extent changes sign and the start angle is converted, as for overlay tori. The count is
    // 0 because a ROI torus has no search lines.
    return m_shapeOperator->DrawAnnular(c.x, c.y, r1, r2, ConvertAngle(static_cast<float>(start)), -extent,
        SEARCH_TOP_DOWN, 0, s.z, s.pen, s.brush, s.width);
}

long ShaperLayer::DrawROIArc()
{
    const Style s = nextStyle(nullptr);
    LyxPoint c;
    double r = 0, start = 0, extent = 0;
    if (m_curROI->ROIType() != ROI_ARC || !m_curROI->GetArc(&c, &r, &start, &extent))
        return -1;
    return m_shapeOperator->DrawArc(c.x, c.y, r, start, extent, s.z, s.pen, s.brush, s.width);
}

long ShaperLayer::DrawROIAnyLine()
{
    const Style s = nextStyle(nullptr);
    LyxPointArray points;
    const bool read = m_curROI->ROIType() == ROI_IRREGULAR && m_curROI->GetIrregular(&points);
    return drawPoints(s, read, points, &ShapeOperator::DrawAnyLine);
}

long ShaperLayer::DrawROIMask()
{
    ++m_zValue;
    if (m_curROI->ROIType() != ROI_MASK)
        return -1;
    // Only the scene's brush colour is used: the mask is drawn as a filled binary image, with no
    // pen passed along.
    const QColor brush = m_scene->getBrushColor();
    LyxImage image;
    VIDEZ::LyxROIToBinImage(&image, *m_curROI);
    return m_shapeOperator->DrawRegion(image, 0, brush.red(), brush.green(), brush.blue(), brush.alpha());
}

// Kept masks are looked up before the shapes, because what was drawn for a mask can't be turned
// back into a ROI. An id found in neither place gives -1.
long ShaperLayer::GetROIShape(long id, LyxROI* out)
{
    return onObjectThread(m_scene, [&]() -> long {
        const auto mask = m_maskROIs.constFind(id);
        if (mask != m_maskROIs.constEnd()) {
            *out = mask.value();
            return 0;
        }
        ODShape* shape = findShape(id);
        if (!shape)
            return -1;
        TypeROIConversion(shape, out);
        return 0;
    });
}

bool ShaperLayer::readAxisRect(
    ODShape* shape, double* x1, double* y1, double* x2, double* y2, int* direction, int* count)
{
    // The picture shape shares the rectangle's kind and its four stored corners.
    if (auto* picture = dynamic_cast<ODImage*>(shape))
        return picture->GetParam(x1, y1, x2, y2);
    // What is not a picture must be an ODRect1, as this cast is unchecked. A picture leaves
    // direction and count unwritten, so callers set them to 0 beforehand.
    return static_cast<ODRect1*>(shape)->GetParam(x1, y1, x2, y2, direction, count);
}

// The counterpart of TypeOverlayConversion for ROIs: geometry only, no style. Arrow lines, closed
// free lines and rake rectangles have no case here and give false, with the ROI left unchanged.
bool ShaperLayer::TypeROIConversion(ODShape* shape, LyxROI* out)
{
    if (!shape)
        return false;
    switch (shape->GetDrawMode()) {
    case DRAW_POINT: {
        double x = 0, y = 0;
        if (!static_cast<ODPoint*>(shape)->GetParam(&x, &y))
            return false;
        out->GenPoint(LyxPoint(x, y));
        return true;
    }
    case DRAW_LINE: {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (!static_cast<ODLine*>(shape)->GetParam(&x1, &y1, &x2, &y2))
            return false;
        out->GenLine(LyxPoint(x1, y1), LyxPoint(x2, y2));
        return true;
    }
    case DRAW_RECT: {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        int direction = 0, count = 0;
        if (!readAxisRect(shape, &x1, &y1, &x2, &y2, &direction, &count))
            return false;
        // A rectangle without width or height is opened by 0.01, so x1 = x2 = 5 becomes 5 and
        // 5.01. The test is for exact equality: a side of 0.001 stays as it is, and so do corners
        // in reverse order.
        if (x2 == x1)
            x2 = x1 + 0.01;
        if (y2 == y1)
            y2 = y1 + 0.01;
        out->GenRect1(LyxPoint(x1, y1), LyxPoint(x2, y2));
        return true;
    }
    case DRAW_RECT2: {
        double cx = 0, cy = 0, w = 0, h = 0, angle = 0;
        int direction = 0, count = 0;
        if (!static_cast<ODRect2*>(shape)->GetParam(&cx, &cy, &w, &h, &angle, &direction, &count))
            return false;
        out->GenRect2(LyxPoint(cx, cy), w, h, angle);
        return true;
    }
    case DRAW_ELLIPSE: {
        double cx = 0, cy = 0, a = 0, b = 0, angle = 0;
        if (!static_cast<ODEllipse*>(shape)->GetParam(&cx, &cy, &a, &b, &angle))
            return false;
        out->GenEllipse(LyxPoint(cx, cy), a, b, angle);
        return true;
    }
    case DRAW_CIRCLE: {
        double cx = 0, cy = 0, r = 0;
        if (!static_cast<ODCircle*>(shape)->GetParam(&cx, &cy, &r))
            return false;
        out->GenCircle(LyxPoint(cx, cy), r);
        return true;
    }
    case DRAW_POLYGON:
    case DRAW_ANYLINE: {
        LyxPointArray points;
        static_cast<ODPointListShape*>(shape)->GetParam(&points);
        if (shape->GetDrawMode() == DRAW_POLYGON)
            out->GenPolygon(points);
        else
            out->GenIrregular(points);
        return true;
    }
    case DRAW_TORUS: {
        double cx = 0, cy = 0, r1 = 0, r2 = 0, start = 0, extent = 0;
        int direction = 0, count = 0;
        if (!static_cast<ODAnnular*>(shape)->GetParam(&cx, &cy, &r1, &r2, &start, &extent, &direction, &count))
            return false;
        // Direction and count are read because GetParam returns them, then dropped: a torus with
        // spokes comes out as a plain ROI torus.
        out->GenTorus(LyxPoint(cx, cy), r1, r2, start, extent);
        return true;
    }
    case DRAW_ARC: {
        double cx = 0, cy = 0, r = 0, start = 0, extent = 0;
        if (!static_cast<ODARC*>(shape)->GetParam(&cx, &cy, &r, &start, &extent))
            return false;
        out->GenArc(LyxPoint(cx, cy), r, start, extent);
        return true;
    }
    default:
        return false;
    }
}

long ShaperLayer::DrawImage(LyxImage& image, LyxPoint& topLeft)
{
    return onObjectThread(m_scene, [&] {
        // The style is taken inside the lambda, so the z counter is changed in the same place as
        // by the other draw calls.
        const Style s = nextStyle(nullptr);
        m_shapeOperator->UpdateData();
        return m_shapeOperator->DrawImage(image, topLeft, s.z, s.pen, s.brush, s.width);
    });
}

long ShaperLayer::GetImage(long id, LyxImage* out)
{
    return onObjectThread(m_scene, [&]() -> long {
        // A dynamic_cast of null is null, so an unknown id and a shape that is not a picture both
        // end in -1.
        auto* picture = dynamic_cast<ODImage*>(findShape(id));
        if (!picture)
            return -1;
        *out = *picture->image();
        return 0;
    });
}
