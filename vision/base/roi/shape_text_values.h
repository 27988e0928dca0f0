// The value rules of shape texts: constants, references, point items and the result being built.
#pragma once

#include "visionbasics/roi_shape_text.h"

#include <QStringList>
#include <cmath>
#include <initializer_list>

namespace visionbase::shapetext {

// A decimal number, C locale, white space around allowed; anything else reads as 0.
inline double number(QString text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? v : 0.0;
}

// The truncated number as an index; what no int can hold addresses nothing (-1).
inline int index(const QString& text)
{
    const double v = number(text);
    return std::isfinite(v) && v > -2147483649.0 && v < 2147483648.0 ? static_cast<int>(v) : -1;
}

inline QString without(QString text, std::initializer_list<const char*> parts)
{
    for (const char* p : parts)
        text.remove(QLatin1String(p));
    return text;
}

// Context of one reading: the resolver, the limits and the result.
struct Reader {
    const ShapeTextResolver& resolver;
    const ShapeTextLimits& limits;
    KwoShapeArray out;
    int count = 0;

    // key with "C" is a constant, with "R" a reference; neither reads 0.
    double value(const QString& item, const QString& key, bool constantsOnly = false) const
    {
        const QString c = key + QLatin1String(":C"), r = key + QLatin1String(":R");
        if (item.contains(c))
            return number(QString(item).remove(c));
        if (!constantsOnly && item.contains(r))
            return resolver.number(index(QString(item).remove(r)));
        return 0.0;
    }
    // A count or size from text: truncated, 0 for what no int holds.
    static int whole(double v) { return std::isfinite(v) && std::fabs(v) < 2147483648.0 ? static_cast<int>(v) : 0; }

    bool room() const { return count < limits.maxShapes; }
    void append(const KwoShape& s)
    {
        if (!room())
            return;
        out.push_back(s);
        ++count;
    }
    void appendAll(const KwoShapeArray& shapes)
    {
        for (int i = 0; i < shapes.length() && room(); ++i)
            append(shapes[i]);
    }
    KwoPointArray referencedPoints(int i) const
    {
        KwoPointArray p = resolver.points(i);
        return p.length() <= limits.maxPoints ? p : KwoPointArray();
    }
};

inline KwoPoint point(double x, double y)
{
    KwoPoint p;
    p.setX(x);
    p.setY(y);
    return p;
}

// The text between the first "{" of the data field and the next "}" or "{".
inline QString dataText(const QString& data)
{
    const QString rest = data.mid(data.indexOf(QLatin1Char('{')) + 1);
    int end = rest.indexOf(QLatin1Char('}'));
    const int open = rest.indexOf(QLatin1Char('{'));
    if (end < 0 || (open >= 0 && open < end))
        end = open;
    return end < 0 ? rest : rest.left(end);
}

// The matrix records of "ShapeType:12".
void readMatrix(Reader& r, const QString& head, const QString& data);

} // namespace visionbase::shapetext
