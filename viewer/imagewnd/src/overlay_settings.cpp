// Cross and grid JSON texts through QJsonObject, which keeps its keys sorted.
#include "overlay_settings.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace imagewnd {

namespace {

// The alpha part is a fixed 255, so a colour's own transparency is dropped: the default cross
// colour gives "165,42,42,255".
QString rgba(const QColor& c)
{
    return QString("%1,%2,%3,255").arg(c.red()).arg(c.green()).arg(c.blue());
}

QString compact(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

QString crossJson(const CrossSettings& cross)
{
    QJsonObject o;
    o["visible"] = cross.visible;
    o["circleRadius"] = 15;
    o["mode"] = cross.mode;
    // crossPoint reads this text back, so both must keep the form x, comma, y; the default point
    // becomes "-1,-1".
    o["point"] = QString("%1,%2").arg(cross.point.x()).arg(cross.point.y());
    o["lineWidth"] = cross.lineWidth;
    o["color"] = rgba(cross.color);
    o["emphasisColor"] = "255,255,0,255";
    o["emphasisLength"] = 20;
    return compact(o);
}

QString gridJson(const GridSettings& grid)
{
    QJsonObject o;
    o["visible"] = grid.visible;
    o["gap"] = grid.gap;
    o["lineWidth"] = grid.lineWidth;
    o["color"] = rgba(grid.color);
    return compact(o);
}

// Assigns point only after every check has passed, so on false the caller's value is unchanged.
bool crossPoint(const QString& json, QPoint& point)
{
    const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8());
    if (!doc.isObject())
        return false;
    // A missing or non-text "point" turns into an empty string, which splits into one part and
    // fails the size check; "3,4,5" fails it with three.
    const QStringList parts = doc.object().value("point").toString().split(',');
    if (parts.size() != 2)
        return false;
    bool okX = false, okY = false;
    const int x = parts[0].toInt(&okX), y = parts[1].toInt(&okY);
    if (!okX || !okY)
        return false;
    point = QPoint(x, y);
    return true;
}

} // namespace imagewnd
