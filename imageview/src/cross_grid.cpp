// Centre cross and grid of the image view: JSON settings, drawing in viewport pixels, dragging.
#include "image_ctrl_view.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

namespace {

// Keeps the centre cross and the grid in cross_ and grid_, which JSON text sets and reads back and
// the two draw methods paint. The setters take partial objects: a missing key leaves its field as
// it was, and text that is no JSON object changes nothing. cross_.point is held in viewport pixels
// in both modes; only the JSON text carries it in scene coordinates while image mode is on. In
// image mode drawCrossLine writes the limited point back, so the getter and the hit test see it
// too.
bool parseObject(const QString& json, QJsonObject* out)
{
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    if (!doc.isObject())
        return false;
    *out = doc.object();
    return true;
}

// Comma-separated decimal integers; a part that is no number counts as 0.
bool parseInts(const QJsonValue& value, int count, int* out)
{
    // Empty parts are kept so that the count stays right: "1,,3,4" has four parts and reads as 1,
    // 0, 3, 4. A JSON value that is no string gives one empty part and is refused, with out
    // untouched.
    const QStringList parts = value.toString().split(",", Qt::KeepEmptyParts);
    if (parts.size() != count)
        return false;
    for (int i = 0; i < count; ++i)
        out[i] = parts[i].toInt(nullptr, 10);
    return true;
}

void readColor(const QJsonObject& o, const char* key, QColor* colour)
{
    int c[4];
    if (o.contains(key) && parseInts(o.value(key), 4, c))
        *colour = QColor(c[0], c[1], c[2], c[3]);
}

QString colorText(const QColor& c)
{
    return QString("%1,%2,%3,%4").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

void readInt(const QJsonObject& o, const char* key, int* value)
{
    // A key that is present overwrites the field even if its value is no whole number: the text
    // "3" or the number 2.5 is stored as 0.
    if (o.contains(key))
        *value = o.value(key).toInt();
}

QPen crossPen(const QColor& colour, int width, bool cosmetic)
{
    QPen pen(QBrush(colour), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    pen.setCosmetic(cosmetic);
    return pen;
}

} // namespace

QPoint ImageCtrlView::clampToViewport(QPoint p) const
{
    const QRect r = viewport()->rect();
    // QRect::right() is left + width - 1, so a width of 640 allows 0 to 639. An empty viewport has
    // right below left, and std::clamp is undefined for such a range; std::max prevents it.
    return QPoint(std::clamp(p.x(), r.left(), std::max(r.left(), r.right())),
        std::clamp(p.y(), r.top(), std::max(r.top(), r.bottom())));
}

void ImageCtrlView::setCrossLineInfo(const QString& json)
{
    QJsonObject o;
    if (!parseObject(json, &o))
        return;
    if (o.contains("visible"))
        cross_.visible = o.value("visible").toBool();
    if (o.contains("mode")) {
        // The getter writes the mode as a boolean, the viewer as a number: both are read, so that the getter's
        // own text passed back keeps image mode and its point in image pixels.
        const QJsonValue mode = o.value("mode");
        cross_.imageMode = mode.isBool() ? mode.toBool() : mode.toInt() != 0;
    }
    readColor(o, "color", &cross_.color);
    readColor(o, "emphasisColor", &cross_.emphasisColor);
    int p[2];
    // The mode has to be read before this line, because it decides whether the two numbers are
    // scene coordinates or viewport pixels.
    if (o.contains("point") && parseInts(o.value("point"), 2, p))
        cross_.point = cross_.imageMode ? mapFromScene(QPointF(p[0], p[1])) : clampToViewport(QPoint(p[0], p[1]));
    readInt(o, "lineWidth", &cross_.lineWidth);
    readInt(o, "circleRadius", &cross_.circleRadius);
    readInt(o, "emphasisLength", &cross_.emphasisLength);
    viewport()->update();
}

void ImageCtrlView::getCrossLineInfo(QString& json) const
{
    QPoint point = cross_.point;
    if (cross_.imageMode)
        point = mapToScene(point).toPoint();
    QJsonObject o;
    o["visible"] = cross_.visible;
    o["mode"] = cross_.imageMode;
    o["color"] = colorText(cross_.color);
    o["emphasisColor"] = colorText(cross_.emphasisColor);
    o["lineWidth"] = cross_.lineWidth;
    o["circleRadius"] = cross_.circleRadius;
    o["emphasisLength"] = cross_.emphasisLength;
    o["point"] = QString("%1,%2").arg(point.x()).arg(point.y());
    json = QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

void ImageCtrlView::setGridLineInfo(const QString& json)
{
    QJsonObject o;
    if (!parseObject(json, &o))
        return;
    if (o.contains("visible"))
        grid_.visible = o.value("visible").toBool();
    readColor(o, "color", &grid_.color);
    readInt(o, "lineWidth", &grid_.lineWidth);
    // Read into a copy, because readInt may deliver 0 and that must not reach grid_.gap.
    int gap = grid_.gap;
    readInt(o, "gap", &gap);
    // A gap below one pixel would divide by zero or never advance: keep the previous gap.
    if (gap >= 1)
        grid_.gap = gap;
    viewport()->update();
}

void ImageCtrlView::getGridLineInfo(QString& json) const
{
    QJsonObject o;
    o["visible"] = grid_.visible;
    o["color"] = colorText(grid_.color);
    o["lineWidth"] = grid_.lineWidth;
    o["gap"] = grid_.gap;
    json = QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Hit test in viewport pixels: within 5 pixels of an arm outside the circle, or within a diamond
// of 2 * r around the centre. With the centre at (100, 100) and r = 20, (200, 104) hits the right
// arm and (115, 115) the diamond, since 15 + 15 <= 40; (130, 130) misses both. The arms count as
// endless here.
bool ImageCtrlView::grabsCross(QPoint p) const
{
    const QPoint c = cross_.point;
    const int r = cross_.circleRadius;
    const int dx = std::abs(p.x() - c.x()), dy = std::abs(p.y() - c.y());
    bool nearLine = false;
    if (dy <= 5)
        nearLine = p.x() < c.x() - r || p.x() > c.x() + r;
    else if (dx <= 5)
        nearLine = p.y() < c.y() - r || p.y() > c.y() + r;
    return nearLine || dx + dy <= 2 * r;
}

void ImageCtrlView::drawCrossLine(QPainter* painter)
{
    painter->save();
    // Drops the view's zoom and scroll, so that all coordinates below are viewport pixels;
    // restore() brings the transform back.
    painter->resetTransform();
    painter->setRenderHint(QPainter::Antialiasing, false);
    const int r = cross_.circleRadius, e = cross_.emphasisLength, w = cross_.lineWidth;
    int left = 0, right = viewport()->width(), top = 0, bottom = viewport()->height();
    const QRect image = mapFromScene(sceneRect()).boundingRect();
    if (cross_.imageMode) {
        // After zooming or scrolling the image may have moved away from the point, so it is pulled
        // back to the nearest image edge and stored.
        cross_.point = QPoint(std::clamp(cross_.point.x(), image.left(), std::max(image.left(), image.right())),
            std::clamp(cross_.point.y(), image.top(), std::max(image.top(), image.bottom())));
        left = image.left(), right = image.right(), top = image.top(), bottom = image.bottom();
    }
    const int x = cross_.point.x(), y = cross_.point.y();
    painter->setPen(crossPen(cross_.color, w, true));
    // The four arms leave the circle free: with x = 100 and r = 20 the left one ends at 80 and the
    // right one starts at 120.
    painter->drawLine(left, y, x - r, y);
    painter->drawLine(x + r, y, right, y);
    painter->drawLine(x, top, x, y - r);
    painter->drawLine(x, y + r, x, bottom);
    painter->setPen(crossPen(cross_.color, w + 1, true));
    if (cross_.imageMode) {
        // The emphasis is cut at the image edge and left out where the circle already reaches it.
        // With x + r = 120, e = 30 and right = 140 it runs from 120 to 140.
        if (left < x - r)
            painter->drawLine(x - r, y, std::max(left, x - r - e), y);
        if (x + r < right)
            painter->drawLine(x + r, y, std::min(right, x + r + e), y);
        if (top < y - r)
            painter->drawLine(x, y - r, x, std::max(top, y - r - e));
        if (y + r < bottom)
            painter->drawLine(x, y + r, x, std::min(bottom, y + r + e));
    } else {
        painter->drawLine(x - r, y, x - r - e, y);
        painter->drawLine(x + r, y, x + r + e, y);
        painter->drawLine(x, y - r, x, y - r - e);
        painter->drawLine(x, y + r, x, y + r + e);
    }
    painter->setPen(crossPen(cross_.color, w + 1, false));
    painter->setBrush(Qt::NoBrush);
    painter->drawEllipse(QPointF(x, y), r, r);
    painter->restore();
}

void ImageCtrlView::drawGridLine(QPainter* painter)
{
    const int g = grid_.gap;
    if (g < 1)
        return;
    painter->save();
    painter->resetTransform();
    painter->setRenderHint(QPainter::Antialiasing, false);
    QPen pen(grid_.color, grid_.lineWidth);
    pen.setCosmetic(true);
    painter->setPen(pen);
    const QRect v = viewport()->rect();
    // The first line lies one full gap from the edge: a gap of 100 in a viewport 640 wide gives
    // 100, 200 and so on to 600, with none at 0.
    for (int x = v.left() + (g - v.left() % g); x <= v.right(); x += g)
        painter->drawLine(x, v.top(), x, v.bottom());
    for (int y = v.top() + (g - v.top() % g); y <= v.bottom(); y += g)
        painter->drawLine(v.left(), y, v.right(), y);
    painter->restore();
}
