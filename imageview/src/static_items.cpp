// Static items: ROI and overlay kinds turned into painter paths once, and their painting.
#include "static_items.h"

#include "image_ctrl_scene.h"
#include "shape_interface.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Overlay kinds that have a path, and the ROI kind code each is stored and drawn as.
#define LYX_OVERLAY_KINDS(X)                                                                                           \
    X(OVERLAY_POINT, ROI_POINT)                                                                                        \
    X(OVERLAY_ARROW_LINE, ROI_LINE)                                                                                    \
    X(OVERLAY_LINE, ROI_LINE)                                                                                          \
    X(OVERLAY_RECT1, ROI_RECT1)                                                                                        \
    X(OVERLAY_CIRCLE, ROI_CIRCLE)                                                                                      \
    X(OVERLAY_ELLIPSE, ROI_ELLIPSE)                                                                                    \
    X(OVERLAY_POLYGON, ROI_POLYGON)                                                                                    \
    X(OVERLAY_RECT2, ROI_RECT2)                                                                                        \
    X(OVERLAY_TORUS, ROI_TORUS)                                                                                        \
    X(OVERLAY_ARC, ROI_ARC)                                                                                            \
    X(OVERLAY_IRREGULAR, ROI_IRREGULAR)                                                                                \
    X(OVERLAY_TEXT, kStaticTextKind)

// Looks the type up in cases generated from LYX_OVERLAY_KINDS, so a new overlay kind needs one row
// there. Both line kinds yield ROI_LINE; a caller that must tell an arrow from a plain line has to
// test the overlay type itself.
int kindOfOverlay(int overlayKind)
{
    switch (overlayKind) {
#define LYX_KIND_CASE(overlay, kind)                                                                                   \
    case overlay:                                                                                                      \
        return kind;
        LYX_OVERLAY_KINDS(LYX_KIND_CASE)
#undef LYX_KIND_CASE
    default:
        // The same value kind_ starts with, before any conversion has run.
        return -1;
    }
}

// Cuts toward zero rather than rounding: 2.7 gives 2 and -2.7 gives -2. The value must fit an int,
// since the cast is undefined outside that range.
int truncated(double v)
{
    return static_cast<int>(v);
}

QPointF at(const LyxPoint& p)
{
    return QPointF(p.x, p.y);
}

// The closed ring sector between two radii, running out along the start angle and back.
void addSector(QPainterPath& path, QPointF c, double r1, double r2, double start, double extent)
{
    // Bounding squares of the two circles, as Qt's arc calls expect. With c at (50, 50), r1 = 10
    // and r2 = 20, inner is (40, 40, 20, 20) and outer is (30, 30, 40, 40).
    const QRectF inner(c.x() - r1, c.y() - r1, 2 * r1, 2 * r1);
    const QRectF outer(c.x() - r2, c.y() - r2, 2 * r2, 2 * r2);
    const float s = static_cast<float>(start), e = static_cast<float>(extent);
    const QPointF p1 = StaticItemCore::GetPoint(c.x(), c.y(), static_cast<float>(r1), s);
    const QPointF p2 = StaticItemCore::GetPoint(c.x(), c.y(), static_cast<float>(r2), s + e);
    path.arcMoveTo(inner, ConvertAngle(s));
    path.arcTo(inner, ConvertAngle(s), extent);
    path.lineTo(p2);
    // The negative extent sweeps the outer arc back to the start angle, so the last line to p1
    // closes the ring; a positive one would run on past the end.
    path.arcTo(outer, ConvertAngle(s + e), -extent);
    path.lineTo(p1);
}

// Two strokes reaching back 7 units along the line and 3.5 to either side, at integer base points.
void addArrowHead(QPainterPath& path, const LyxPoint& tail, const LyxPoint& tip)
{
    constexpr double L = 7.0;
    const double theta = std::atan2(tip.y - tail.y, tip.x - tail.x);
    const double c = std::cos(theta), s = std::sin(theta);
    // Each offset is truncated before it is added to the tip, and the sum again. For a tail at (0,
    // 50) and a tip at (100, 50), theta is 0: b1 becomes (93, 53) and b2 (93, 47), as 3.5 is cut
    // to 3.
    const QPointF b1(
        truncated(tip.x + truncated(-(L / 2) * s - L * c)), truncated(tip.y + truncated((L / 2) * c - L * s)));
    const QPointF b2(
        truncated(tip.x + truncated((L / 2) * s - L * c)), truncated(tip.y - truncated((L / 2) * c + L * s)));
    path.moveTo(b1);
    path.lineTo(at(tip));
    path.lineTo(b2);
}

// The getters of a ROI and of an overlay share names, so one builder serves both. The getters'
// checks are not consulted: a shape is drawn as its values give.
template <class Source> struct ShapeBuilder {
    // Callers fill this struct by position, so the field order must match their braces. The
    // references point into the item being converted, and build() writes its results straight
    // through them.
    const Source& src;
    QPainterPath& path;
    QPointF& centre;
    double& rotation;
    int crossSize;

    // Appends the shape to path and returns false, with nothing added, for a kind that has no
    // case. The numbers start at zero, and one set of locals serves all cases, so a and b mean
    // radii in some and full side lengths in others.
    bool build(int kind)
    {
        LyxPoint p1, p2, c;
        double a = 0, b = 0, angle = 0, extent = 0;
        LyxPointArray points;
        switch (kind) {
        case ROI_RECT1:
            src.GetRect1(&p1, &p2);
            path.addRect(QRectF(p1.x, p1.y, p2.x - p1.x, p2.y - p1.y));
            return true;
        case ROI_CIRCLE:
            src.GetCircle(&c, &a);
            path.addEllipse(QRectF(c.x - a, c.y - a, 2 * a, 2 * a));
            return true;
        case ROI_TORUS:
            src.GetTorus(&c, &a, &b, &angle, &extent);
            addSector(path, at(c), a, b, angle, extent);
            return true;
        case ROI_POLYGON: {
            src.GetPolygon(&points);
            QPolygonF polygon;
            for (int i = 0; i < points.Length(); ++i)
                polygon << at(points[i]);
            // Repeats the first point to close the outline, so three corners become four points.
            // The check is needed because first() must not be called on an empty polygon.
            if (!polygon.isEmpty())
                polygon << polygon.first();
            path.addPolygon(polygon);
            return true;
        }
        // Unlike the polygon, the contour is left open. The check keeps points[0] from being read
        // when there are no points.
        case ROI_IRREGULAR:
            src.GetIrregular(&points);
            if (points.Length() > 0)
                path.moveTo(at(points[0]));
            for (int i = 0; i < points.Length(); ++i)
                path.lineTo(at(points[i]));
            return true;
        // Here a and b are full side lengths. The path holds the upright rectangle and the angle
        // is kept apart, for paint() to apply. It is negated because QPainter::rotate turns
        // clockwise for positive values.
        case ROI_RECT2:
            src.GetRect2(&c, &a, &b, &angle);
            path.addRect(QRectF(c.x - a / 2, c.y - b / 2, a, b));
            centre = at(c);
            rotation = -angle;
            return true;
        case ROI_LINE:
            src.GetLine(&p1, &p2);
            path.moveTo(at(p1));
            path.lineTo(at(p2));
            return true;
        // Here a and b are half axes, hence the doubling. As with ROI_RECT2 the path stays
        // unrotated, and paint() takes the centre from its bounding box.
        case ROI_ELLIPSE:
            src.GetEllipse(&c, &a, &b, &angle);
            path.addEllipse(QRectF(c.x - a, c.y - b, 2 * a, 2 * b));
            rotation = -angle;
            return true;
        case ROI_ARC:
            src.GetArc(&c, &a, &angle, &extent);
            // arcTo joins the current point to the start of the arc, so the path begins with a
            // straight line from the centre.
            path.moveTo(at(c));
            path.arcTo(QRectF(c.x - a, c.y - a, 2 * a, 2 * a), angle, extent);
            return true;
        // The cross size is baked into the path: a size of 5 at (10, 10) gives strokes from 5 to
        // 15 on both axes. It must therefore be set before the conversion.
        case ROI_POINT:
            src.GetPoint(&p1);
            path.moveTo(p1.x - crossSize, p1.y);
            path.lineTo(p1.x + crossSize, p1.y);
            path.moveTo(p1.x, p1.y - crossSize);
            path.lineTo(p1.x, p1.y + crossSize);
            return true;
        default:
            return false;
        }
    }
};

// Qt takes weights 0..99; overlays may carry the 100..900 scale of other toolkits.
int qtWeight(int64_t weight)
{
    // Values up to 99 pass unchanged as Qt weights; anything else, negatives included, is treated
    // as the hundreds scale.
    if (weight >= 0 && weight <= 99)
        return static_cast<int>(weight);
    static constexpr std::array<int, 9> hundreds { QFont::Thin, QFont::ExtraLight, QFont::Light, QFont::Normal,
        QFont::Medium, QFont::DemiBold, QFont::Bold, QFont::ExtraBold, QFont::Black };
    // Rounds to the nearest hundred and turns it into an index: 400 gives 3 (Normal), 250 gives 2
    // (Light), and -5 is clamped to 100 and gives 0 (Thin).
    const int64_t i = (std::clamp<int64_t>(weight, 100, 900) + 50) / 100 - 1;
    return hundreds[static_cast<size_t>(std::clamp<int64_t>(i, 0, 8))];
}

QFont fontOf(const LyxFont& f)
{
    QFont font;
    const char* name = f.faceName.S();
    font.setFamily(QString::fromUtf8(name ? name : ""));
    font.setWeight(qtWeight(f.weight));
    font.setItalic(f.italic != 0);
    font.setStrikeOut(f.strikeOut != 0);
    // Sizes outside 1 to 9999 are ignored and QFont's default size stays.
    if (f.size > 0 && f.size < 10000)
        font.setPointSize(static_cast<int>(f.size));
    return font;
}

// A template because the colour setters are not virtual: each item type gets its own, and
// BackGroundItem's may decline the scene's colour.
template <class Item> void applyCommon(Item& item, const ImageCtrlScene& scene)
{
    item.SetPenColor(scene.getPenColor());
    item.SetBrushColor(scene.getBrushColor());
    item.setCrossSize(scene.getCrossSize());
    item.setFont(scene.getFont());
}

} // namespace

StaticItemCore::StaticItemCore()
{
    font_.setFamily("Times");
    font_.setPointSize(18);
}

QPointF StaticItemCore::GetPoint(double x, double y, float r, float angle)
{
    return ImageCtrlScene::GetPoint(x, y, r, angle);
}

// Adds to path_ without clearing it, so it is meant to run once per item, from the constructor.
void StaticItemCore::convertPainterPath(LyxROI& roi)
{
    kind_ = roi.ROIType();
    valid_ = ShapeBuilder<LyxROI> { roi, path_, centre_, rotation_, crossSize_ }.build(kind_);
}

void StaticItemCore::convertPainterPath(LyxOverlay& overlay, bool oneLineText)
{
    const ILyxOverlay& record = overlay.Record();
    long r = 0, g = 0, b = 0, a = 0;
    if (record.isRedrawPen()) {
        record.GetPen(&r, &g, &b, &a);
        // The pen's alpha is dropped and set to opaque, while the brush below keeps its own.
        pen_ = QColor(static_cast<int>(r), static_cast<int>(g), static_cast<int>(b), 255);
        penReplaceable_ = false;
    }
    if (record.isRedrawBrush()) {
        record.GetBrush(&r, &g, &b, &a);
        brush_ = QColor(static_cast<int>(r), static_cast<int>(g), static_cast<int>(b), static_cast<int>(a));
        brushReplaceable_ = false;
    }
    const int type = overlay.OverlayType();
    kind_ = kindOfOverlay(type);
    // Tested on the overlay type, because kind_ is already ROI_LINE here and the head would be
    // lost.
    if (type == OVERLAY_ARROW_LINE) {
        LyxPoint tail, tip;
        overlay.GetArrowLine(&tail, &tip);
        path_.moveTo(at(tail));
        path_.lineTo(at(tip));
        addArrowHead(path_, tail, tip);
        valid_ = true;
    } else if (kind_ == kStaticTextKind) {
        convertText(overlay, oneLineText);
        valid_ = true;
    } else {
        valid_ = ShapeBuilder<LyxOverlay> { overlay, path_, centre_, rotation_, crossSize_ }.build(kind_);
    }
}

void StaticItemCore::convertText(const LyxOverlay& overlay, bool oneLineText)
{
    LyxPoint pos;
    LyxVar text;
    LyxFont font;
    overlay.GetText(&pos, &text, &font);
    font_ = fontOf(font);
    // An overlay that names the default face counts as naming none, so setFont() may replace its
    // font.
    fontReplaceable_ = font_.family() == LyxFont().faceName.S();
    // One encoding everywhere: the narrow text is UTF-8.
    const char* bytes = text.S();
    QString decoded = QString::fromUtf8(bytes ? bytes : "");
    // Line breaks are removed without a space in their place, so "ab", a break and "cd" become
    // "abcd". Without this flag text_ and textRect_ stay empty and only the path carries the text.
    if (oneLineText) {
        decoded.remove(QChar('\n'));
        decoded.remove(QChar('\r'));
        const QFontMetrics metrics(font_);
        textRect_ = QRect(truncated(pos.x), truncated(pos.y), metrics.horizontalAdvance(decoded), metrics.height());
        text_ = decoded;
    }
    // The glyph outlines are fixed here; a font set later shows only where paint() draws text_.
    // addText takes pos as the left end of the baseline, whereas textRect_ has it as its top left
    // corner.
    path_.addText(at(pos), font_, decoded);
}

void StaticItemCore::paint(QPainter* painter, QPen pen, Paint style) const
{
    // The pen is a copy, so the caller's keeps its colour; width and style come from the caller.
    pen.setColor(pen_);
    painter->save();
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // Moves the origin to the centre of the shape before rotating, so it turns about itself and
    // not about the painter's origin. A box of 41 by 20 centred on (100, 50) is drawn as (-20,
    // -10, 41, 20) after the shift.
    if (kind_ == ROI_RECT2 || kind_ == ROI_ELLIPSE) {
        const QRectF b = path_.boundingRect();
        painter->translate(truncated(b.x() + b.width() / 2), truncated(b.y() + b.height() / 2));
        painter->rotate(rotation_);
        const QRect r(
            truncated(-b.width() / 2), truncated(-b.height() / 2), truncated(b.width()), truncated(b.height()));
        if (kind_ == ROI_RECT2)
            painter->drawRect(r);
        else
            painter->drawEllipse(r);
    } else if (style == Paint::ImageLayer && kind_ == ROI_IRREGULAR) {
        // Filling closes the open contour implicitly, while its outline is stroked as it stands.
        painter->setBrush(QBrush(brush_, Qt::SolidPattern));
        painter->drawPath(path_);
    } else if (style == Paint::ImageLayer && kind_ == kStaticTextKind) {
        painter->setFont(font_);
        // The rectangle was measured with the overlay's own font; a later, larger font must not cut
        // the text off.
        painter->drawText(textRect_, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text_);
    } else {
        painter->drawPath(path_);
    }
    painter->restore();
}

BackGroundItem::BackGroundItem(LyxROI& roi, ImageCtrlScene* scene)
{
    // Must come before the conversion, which draws a point's cross with this size. Without a scene
    // the default of 5 applies.
    if (scene)
        crossSize_ = scene->getCrossSize();
    convertPainterPath(roi);
}

BackGroundItem::BackGroundItem(LyxOverlay& overlay, ImageCtrlScene* scene)
{
    if (scene)
        crossSize_ = scene->getCrossSize();
    convertPainterPath(overlay, true);
}

void BackGroundItem::SetPenColor(const QColor& colour)
{
    if (penReplaceable_)
        pen_ = colour;
}

void BackGroundItem::SetBrushColor(const QColor& colour)
{
    if (brushReplaceable_)
        brush_ = colour;
}

// The view is not used, so a point's cross is drawn with the default size of 5.
ForeGroundItem::ForeGroundItem(LyxROI& roi, ImageCtrlView*)
{
    convertPainterPath(roi);
}

ForeGroundItem::ForeGroundItem(LyxOverlay& overlay, ImageCtrlView*)
{
    convertPainterPath(overlay, false);
}

// Call it again after the scene's settings change: the item holds copies, and the path is not
// rebuilt.
void applySceneSettings(BackGroundItem& item, const ImageCtrlScene& scene)
{
    applyCommon(item, scene);
    item.setLineWidth(scene.getLineWidth());
}

void applySceneSettings(ForeGroundItem& item, const ImageCtrlScene& scene)
{
    applyCommon(item, scene);
}
