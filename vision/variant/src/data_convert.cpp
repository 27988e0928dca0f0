// DataConvert: each shape kind through the ROI generator of its geometry, and each ROI type back.
#include "variantdata/data_convert.h"

#include "internal.h"
#include "variantdata/shape.h"
#include "visiondata/region.h"
#include "visiondata/roi.h"

namespace {

// The overloads named lyx and kwo convert towards the data library and back, for single points and
// for lists, keeping coordinates and order unchanged.
LyxPoint lyx(const KwoPoint& p)
{
    return { p.x(), p.y() };
}
KwoPoint kwo(const LyxPoint& p)
{
    return KwoPoint(p.x, p.y);
}

LyxPointArray lyx(const KwoPointArray& points)
{
    LyxPointArray out;
    for (int i = 0; i < points.length(); ++i)
        out.Append(lyx(points[i]));
    return out;
}
KwoPointArray kwo(const LyxPointArray& points)
{
    KwoPointArray out;
    for (int i = 0; i < points.Length(); ++i)
        out.push_back(kwo(points[i]));
    return out;
}

} // namespace

// Reads the shape with the reader of its own kind and hands the values to the matching generator.
// Ok means that the kind has a case here; what the readers and generators return is not looked at.
int DataConvert::ShapeToROI(KwoShape& shape, LyxROI* roi)
{
    if (roi == nullptr)
        return Unsupported;
    // Scratch values shared by all cases. What a to d stand for depends on the kind, so each case
    // must pass them on in the order its reader filled them.
    KwoPoint p1, p2;
    double a = 0, b = 0, c = 0, d = 0;
    KwoPointArray points;
    switch (shape.shapeType()) {
    case KwoShape::Point:
        // The comma operator finishes the left call before the right one starts, so the outputs
        // are filled before the generator reads them. Writing the two as arguments of one call
        // would lose that order.
        shape.toPoint(&p1), roi->GenPoint(lyx(p1));
        break;
    case KwoShape::Rect1:
        shape.toRect1(&p1, &p2), roi->GenRect1(lyx(p1), lyx(p2));
        break;
    case KwoShape::Circle:
        shape.toCircle(&p1, &a), roi->GenCircle(lyx(p1), a);
        break;
    case KwoShape::Torus:
        shape.toTorus(&p1, &a, &b, &c, &d), roi->GenTorus(lyx(p1), a, b, c, d);
        break;
    case KwoShape::Rect2:
        shape.toRect2(&p1, &a, &b, &c), roi->GenRect2(lyx(p1), a, b, c);
        break;
    case KwoShape::Line:
        shape.toLine(&p1, &p2), roi->GenLine(lyx(p1), lyx(p2));
        break;
    case KwoShape::Arrow:
        // An arrow is stored as a plain line, so its kind is lost: converting the ROI back with
        // ROIToShape gives a Line.
        shape.toArrow(&p1, &p2), roi->GenLine(lyx(p1), lyx(p2));
        break;
    case KwoShape::Ellipse:
        shape.toEllipse(&p1, &a, &b, &c), roi->GenEllipse(lyx(p1), a, b, c);
        break;
    case KwoShape::Arc:
        shape.toArc(&p1, &a, &b, &c), roi->GenArc(lyx(p1), a, b, c);
        break;
    case KwoShape::Polygon:
        shape.toPolygon(&points), roi->GenPolygon(lyx(points));
        break;
    case KwoShape::Irregular:
        shape.toIrregular(&points), roi->GenIrregular(lyx(points));
        break;
    // A shape of no kind is a successful conversion that resets the ROI, so old geometry does not
    // linger.
    case KwoShape::None:
        *roi = LyxROI();
        break;
    default:
        // The ROI has not been touched at this point and keeps its former content.
        return Unsupported;
    }
    return Ok;
}

// The reverse of ShapeToROI: the ROI's type selects the reader, and the shape is rebuilt from what
// it returns. The shape is written even when the reader refuses, then from the starting values
// below.
int DataConvert::ROIToShape(LyxROI& roi, KwoShape* shape)
{
    if (shape == nullptr)
        return Unsupported;
    // A reader that refuses leaves its outputs as made here: points (0, 0), empty lists.
    LyxPoint p1, p2;
    double a = 0, b = 0, c = 0, d = 0;
    LyxPointArray points;
    switch (roi.ROIType()) {
    case ROI_RECT1:
        roi.GetRect1(&p1, &p2), shape->fromRect1(kwo(p1), kwo(p2));
        break;
    case ROI_CIRCLE:
        roi.GetCircle(&p1, &a), shape->fromCircle(kwo(p1), a);
        break;
    case ROI_TORUS:
        roi.GetTorus(&p1, &a, &b, &c, &d), shape->fromTorus(kwo(p1), a, b, c, d);
        break;
    // Clears a shape that may hold earlier geometry and still counts as Ok.
    case ROI_NONE:
        *shape = KwoShape();
        break;
    case ROI_POLYGON:
        roi.GetPolygon(&points), shape->fromPolygon(kwo(points));
        break;
    case ROI_IRREGULAR:
        roi.GetIrregular(&points), shape->fromIrregular(kwo(points));
        break;
    case ROI_RECT2:
        roi.GetRect2(&p1, &a, &b, &c), shape->fromRect2(kwo(p1), a, b, c);
        break;
    case ROI_LINE:
        roi.GetLine(&p1, &p2), shape->fromLine(kwo(p1), kwo(p2));
        break;
    case ROI_ELLIPSE:
        roi.GetEllipse(&p1, &a, &b, &c), shape->fromEllipse(kwo(p1), a, b, c);
        break;
    case ROI_ARC:
        roi.GetArc(&p1, &a, &b, &c), shape->fromArc(kwo(p1), a, b, c);
        break;
    case ROI_POINT:
        roi.GetPoint(&p1), shape->fromPoint(kwo(p1));
        break;
    case ROI_MASK: {
        // The region keeps the mask's runs and image size; a mask without runs gives an empty region.
        LyxRunArray runs;
        int width = 0, height = 0;
        KwoRegion region;
        // If GetMask refuses, the region stays as constructed, and the shape still receives it
        // below instead of keeping its old content.
        if (roi.GetMask(&runs, &width, &height))
            KwoInternal::of(region) = LyxRegion(width, height, runs);
        shape->fromRegion(region);
        break;
    }
    default:
        // An ROI type without a case leaves the shape as it was.
        return Unsupported;
    }
    return Ok;
}

int DataConvert::ShapeToLyx3DShape(KwoShape& shape, Lyx3DShape*)
{
    (void)shape.shapeType();
    return Ok;
}

int DataConvert::Lyx3dShapeToShape(Lyx3DShape&, KwoShape*)
{
    return Ok;
}
