// The ROI shape text reader: records, heads, data texts and the plain shape types 00 to 11.
#include "shape_text_values.h"

#include <array>

namespace visionbase {

namespace {

using namespace shapetext;

// The plain types with value items by position: code, fewest items, the key of each position.
struct PlainType {
    int code;
    int minItems;
    std::array<const char*, 6> keys;
};
constexpr PlainType kPlainTypes[] = {
    { 0, 2, { "CenterX", "CenterY" } },
    { 1, 4, { "Center1X", "Center1Y", "Center2X", "Center2Y" } },
    { 2, 4, { "CenterX", "CenterY", "Width", "Height" } },
    { 3, 5, { "CenterX", "CenterY", "Width", "Height", "Angle" } },
    { 4, 3, { "CenterX", "CenterY", "Radius" } },
    { 5, 5, { "CenterX", "CenterY", "Ra", "Rb", "Angle" } },
    { 6, 6, { "CenterX", "CenterY", "InR", "OutR", "StartAngle", "EndAngle" } },
};

void readPlain(Reader& r, const PlainType& t, const QStringList& items)
{
    std::array<double, 6> v {};
    for (int i = 0; i < t.minItems; ++i)
        v[i] = r.value(items[i], QLatin1String(t.keys[i]));
    // The centre Y reference of a point takes a whole number only: "1.0" addresses variable 0.
    if (t.code == 0 && !items[1].contains(QLatin1String("CenterY:C")) && items[1].contains(QLatin1String("CenterY:R")))
        v[1] = r.resolver.number(QString(items[1]).remove(QLatin1String("CenterY:R")).trimmed().toInt());
    const KwoPoint c = point(v[0], v[1]);
    KwoShape s;
    switch (t.code) {
    case 0:
        s.fromPoint(c);
        break;
    case 1:
        s.fromArrow(c, point(v[2], v[3]));
        break;
    case 2:
        s.fromRect1(point(v[0] - 0.5 * v[2], v[1] - 0.5 * v[3]), point(v[0] + 0.5 * v[2], v[1] + 0.5 * v[3]));
        break;
    case 3:
        s.fromRect2(c, v[2], v[3], v[4]);
        break;
    case 4:
        s.fromCircle(c, v[2]);
        break;
    case 5:
        s.fromEllipse(c, v[2], v[3], v[4]);
        break;
    default:
        s.fromTorus(c, v[2], v[3], v[4], v[5]);
        break;
    }
    r.append(s);
}

// Types 07, 08 and 10: a referenced point list, or explicit "(CenterX:" x, "CenterY:" y ")" pairs.
void readPointList(Reader& r, int code, const QStringList& items)
{
    KwoPointArray points;
    if (items[0].contains(QLatin1String("Center:R")))
        points = r.referencedPoints(index(without(items[0], { "Center:R" })));
    else
        for (int i = 0; i + 1 < items.size() && points.length() <= r.limits.maxPoints; i += 2)
            points.push_back(
                point(number(without(items[i], { "(CenterX:" })), number(without(items[i + 1], { "CenterY:", ")" }))));
    // A list longer than the bound yields nothing, as a referenced one does: never a cut shape.
    if (points.length() < 3 || points.length() > r.limits.maxPoints)
        return;
    KwoShape s;
    if (code == 7)
        s.fromIrregular(points);
    else if (code == 8)
        s.fromPolygon(points);
    else
        s.fromPolyLine(points);
    r.append(s);
}

void readRecord(Reader& r, const QString& record)
{
    const QStringList fields = record.split(QLatin1Char(';'));
    if (fields.size() < 2)
        return;
    const QString& head = fields[0];
    const QString& data = fields[1];
    if (head.contains(QLatin1String("ShapeType:12"))) {
        readMatrix(r, head, data);
        return;
    }
    if (!data.contains(QLatin1Char('{')))
        return;
    const QStringList items = dataText(data).split(QLatin1Char(','));
    int code = -1;
    for (int c = 0; c <= 11 && code < 0; ++c)
        if (head == QStringLiteral("ShapeType:%1").arg(c, 2, 10, QLatin1Char('0')))
            code = c;
    if (code < 0 || code == 9)
        return;
    if (code <= 6) {
        const PlainType& t = kPlainTypes[code];
        if (items.size() >= t.minItems)
            readPlain(r, t, items);
    } else if (code == 11) {
        if (items[0].contains(QLatin1String("Shape:R")))
            r.appendAll(r.resolver.shapes(index(without(items[0], { "Shape:R" }))));
    } else
        readPointList(r, code, items);
}

} // namespace

KwoShapeArray readShapeText(const QString& text, const ShapeTextResolver& resolver, const ShapeTextLimits& limits)
{
    Reader r { resolver, limits, {} };
    if (text.trimmed().isEmpty())
        return r.out;
    const QStringList records = text.split(QLatin1String("@@"));
    if (records.size() >= 2)
        readRecord(r, records[0]);
    return r.out;
}

} // namespace visionbase
