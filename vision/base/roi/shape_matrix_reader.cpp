// Shape matrices of "ShapeType:12": grids, single groups, shapes on centre points.
#include "shape_text_values.h"
#include "visionbasics/roi_shape_helpers.h"

#include <array>

namespace visionbase::shapetext {

namespace {

// Base shapes 00 to 03: the keys of one group, in order.
constexpr std::array<std::array<const char*, 6>, 4> kGroups = { {
    { "CenterX", "CenterY" },
    { "CenterX", "CenterY", "Width", "Height", "Angle" },
    { "CenterX", "CenterY", "Ra", "Rb", "Angle" },
    { "CenterX", "CenterY", "InR", "OutR", "StartAngle", "EndAngle" },
} };
// Must match the number of keys in each row of kGroups. The remaining entries of a row are null,
// and the loops over keys stop at this size to stay clear of them.
constexpr int kGroupSize[] = { 2, 5, 5, 6 };

// One base shape at (x, y) with the other values of its group.
void build(Reader& r, int base, double x, double y, const std::array<double, 6>& v)
{
    // The centre comes from x and y, not from v[0] and v[1], so a grid can pass the same values
    // for every cell and move only the position.
    KwoShape s;
    const KwoPoint c = point(x, y);
    if (base == 0)
        s.fromPoint(c);
    else if (base == 1)
        s.fromRect2(c, v[2], v[3], v[4]);
    else if (base == 2)
        s.fromEllipse(c, v[2], v[3], v[4]);
    else
        s.fromTorus(c, v[2], v[3], v[4], v[5]);
    r.append(s);
}

void polygon(Reader& r, const KwoPointArray& points)
{
    // A list over the limit yields no polygon at all rather than a shortened one.
    if (points.length() > r.limits.maxPoints)
        return;
    KwoShape s;
    s.fromPolygon(points);
    r.append(s);
}

// Returns a new list, so the template stays where it is and each cell's offset is counted from the
// same origin.
KwoPointArray shifted(const KwoPointArray& points, double dx, double dy)
{
    KwoPointArray out;
    for (int i = 0; i < points.length(); ++i)
        out.push_back(point(points[i].x() + dx, points[i].y() + dy));
    return out;
}

// Points of items: item 0 loses first, later even items give x, odd items give y.
KwoPointArray pointItems(const QStringList& items, int last, const char* first, const char* x, const char* y)
{
    // A point is added only when its y arrives, so an x without a partner at the end is dropped.
    // Items with x = 1, y = 2, x = 3, y = 4 give (1,2) and (3,4); a negative last gives no points.
    KwoPointArray points;
    double px = 0;
    for (int i = 0; i <= last; ++i) {
        if (i % 2 == 0)
            px = number(without(items[i], { i == 0 ? first : x, ")" }));
        else
            points.push_back(point(px, number(without(items[i], { y, ")" }))));
    }
    return points;
}

void grid(Reader& r, int base, const QString& text)
{
    const QStringList items = text.split(QLatin1Char(','));
    const int n = static_cast<int>(items.size());
    // The last four items are read as row count, column count and the two intervals, so with fewer
    // the indexes below would be negative.
    if (n < 4)
        return;
    const double rowsV = r.value(items[n - 4], QStringLiteral("Row")),
                 colsV = r.value(items[n - 3], QStringLiteral("Col"));
    const double ix = r.value(items[n - 2], QStringLiteral("IntervalX")),
                 iy = r.value(items[n - 1], QStringLiteral("IntervalY"));
    const int rows = Reader::whole(rowsV), cols = Reader::whole(colsV);
    // The product is formed in long long because two large int counts could overflow. A grid over
    // the limit is left out whole.
    const bool laidOut = rows > 0 && cols > 0 && static_cast<long long>(rows) * cols <= r.limits.maxGridCells;
    if (base == 4) {
        // Tells a list of polygons from one template: "(A),(B),Row..." splits into three parts at
        // ")", while "(A),Row..." gives two. With three or more, each part but the last is a
        // polygon of its own and the grid values are not applied.
        const QStringList parts = text.split(QLatin1Char(')'));
        if (parts.size() >= 3) {
            for (int p = 0; p + 1 < parts.size() && r.room(); ++p) {
                // Every part after the first begins with the comma that followed the closing
                // bracket, and mid(1) removes it.
                const QStringList pi = (p == 0 ? parts[p] : parts[p].mid(1)).split(QLatin1Char(','));
                polygon(r, pointItems(pi, static_cast<int>(pi.size()) - 1, "(CenterX:", "CenterX:", "CenterY:"));
            }
            return;
        }
        KwoPointArray tmpl;
        if (items[0].contains(QLatin1String("(CenterX:C")))
            tmpl = pointItems(items, n - 5, "(CenterX:C", "CenterX:C", "CenterY:C");
        else if (items[0].contains(QLatin1String("CenterPointArray:R")))
            tmpl = r.referencedPoints(index(without(items[0], { ")", "(CenterPointArray:R" })));
        // Columns move along x and rows along y: with intervals 10 and 50, row 1 and column 2
        // shift the template by (20, 50).
        for (int row = 0; laidOut && row < rows; ++row)
            for (int col = 0; col < cols && r.room(); ++col)
                polygon(r, shifted(tmpl, col * ix, row * iy));
        return;
    }
    const int size = kGroupSize[base];
    const auto& keys = kGroups[base];
    if (n < size)
        return;
    // Exactly one group in front of the four grid items is a template to repeat, for example 5 + 4
    // = 9 items for a rotated rectangle. Any other count is read as a list of groups further down.
    if (n == size + 4) {
        std::array<double, 6> v {};
        for (int i = 0; i < size; ++i) {
            // The brackets are still in the items: the closing one is stripped from the last item,
            // and the opening one is made part of the first key.
            const QString item = i == size - 1 ? without(items[i], { ")" }) : items[i];
            v[i] = r.value(item, i == 0 ? QStringLiteral("(CenterX") : QLatin1String(keys[i]));
        }
        for (int row = 0; laidOut && row < rows; ++row)
            for (int col = 0; col < cols && r.room(); ++col)
                build(r, base, v[0] + col * ix, v[1] + row * iy, v);
        return;
    }
    // A list of groups, constants only; the grid items stay unread.
    for (int g = 0; (g + 1) * size <= n - 4 && r.room(); ++g) {
        std::array<double, 6> v {};
        for (int i = 0; i < size; ++i) {
            const QString item = i == size - 1 ? without(items[g * size + i], { ")" }) : items[g * size + i];
            v[i] = r.value(item, i == 0 ? QStringLiteral("(CenterX") : QLatin1String(keys[i]), true);
        }
        build(r, base, v[0], v[1], v);
    }
}

void single(Reader& r, int base, const QString& text)
{
    // With the brackets removed the keys match without the "(" that grid has to allow for. split
    // returns at least one item even for empty text, so items[0] below exists.
    const QStringList items = without(text, { "(", ")" }).split(QLatin1Char(','));
    if (base == 4) {
        KwoPointArray points;
        if (items[0].contains(QLatin1String("CenterPointArray:R")))
            points = r.referencedPoints(index(without(items[0], { "CenterPointArray:R" })));
        polygon(r, points);
        return;
    }
    const int size = kGroupSize[base];
    // Too few items give no shape; surplus ones are ignored.
    if (items.size() < size)
        return;
    std::array<double, 6> v {};
    for (int i = 0; i < size; ++i)
        v[i] = r.value(items[i], QLatin1String(kGroups[base][i]));
    build(r, base, v[0], v[1], v);
}

// The text after the first sep up to the next one, or the end; empty when sep is absent.
QString between(const QString& text, const QString& sep)
{
    // With separator "),", the text "a),b),c" yields "b", and "a),b" yields "b" as well.
    const int at = text.indexOf(sep);
    if (at < 0)
        return QString();
    const QString rest = text.mid(at + sep.size());
    const int end = rest.indexOf(sep);
    return end < 0 ? rest : rest.left(end);
}

void onCentres(Reader& r, int type, const QString& text)
{
    if (!text.contains(QLatin1Char('(')))
        return;
    // If ",(" does not occur, indexOf gives -1 and left(-1) returns the whole text, so the
    // reference is still looked for in all of it.
    const QString centrePart = text.left(text.indexOf(QLatin1String(",(")));
    KwoPointArray centres;
    if (centrePart.contains(QLatin1String("CenterPointArray:R")))
        centres = r.referencedPoints(index(without(centrePart, { "CenterPointArray:R" })));
    // The count stands behind the bracketed parameters, as in "...,(Width:...),Count:3".
    const double countV = r.value(between(text, QStringLiteral("),")), QStringLiteral("Count"));
    const int count = Reader::whole(countV);
    QString params = text.mid(text.indexOf(QLatin1Char('(')) + 1);
    int end = params.indexOf(QLatin1Char(')'));
    const int open = params.indexOf(QLatin1Char('('));
    // The parameters end at the first ")", or at another "(" that comes earlier or has no ")"
    // before it. With neither, end is -1 and the rest of the text is taken.
    if (end < 0 || (open >= 0 && open < end))
        end = open;
    const QStringList p = (end < 0 ? params : params.left(end)).split(QLatin1Char(','));
    KwoShape matrix;
    KwoShapeArray shapes;
    if (type == 5 && p.size() >= 3) {
        const double w = r.value(p[0], QStringLiteral("Width")), h = r.value(p[1], QStringLiteral("Height")),
                     a = r.value(p[2], QStringLiteral("Angle"));
        matrix.fromRect2Matrix(centres, w, h, a, count);
        // The matrix shape is only a means to place the shapes: it is built from centres and
        // sizes, then unpacked into single shapes. The outputs not needed are passed as null.
        matrix.toRect2Matrix(&shapes, nullptr, nullptr, nullptr, nullptr, nullptr);
    } else if (type == 6 && p.size() >= 2) {
        const double in = r.value(p[0], QStringLiteral("InR")), out = r.value(p[1], QStringLiteral("OutR"));
        matrix.fromCircleMatrix(centres, in, out, count);
        matrix.toCircleMatrix(&shapes, nullptr, nullptr, nullptr, nullptr);
    } else if (type == 7) {
        // A negative count takes every centre, a larger one than there are centres is cut to their
        // number, and zero gives none.
        const int k = count < 0 ? centres.length() : std::min(centres.length(), count);
        for (int i = 0; i < k && r.room(); ++i) {
            KwoShape s;
            s.fromPoint(centres[i]);
            r.append(s);
        }
    }
    // Type 7 has appended its points already, and too few parameters leave the matrix types
    // without shapes; in both cases the list is empty here.
    r.appendAll(shapes);
}

// One "X" x "Y" y point item of the explicit contour form; false for an item without both letters.
bool xyPoint(const QString& item, KwoPointArray& points)
{
    // "X12Y34" gives the point (12, 34).
    const int x = item.indexOf(QLatin1Char('X'));
    if (x < 0)
        return false;
    QString rest = item.mid(x + 1);
    // Text from a second X on is cut off. Without one, indexOf returns -1 and left(-1) keeps
    // everything; the same goes for Y below.
    rest = rest.left(rest.indexOf(QLatin1Char('X')));
    const int y = rest.indexOf(QLatin1Char('Y'));
    if (y < 0)
        return false;
    QString yText = rest.mid(y + 1);
    yText = yText.left(yText.indexOf(QLatin1Char('Y')));
    points.push_back(point(number(rest.left(y)), number(yText)));
    return true;
}

// Types 08 to 11: the curve resampled one unit apart, shapes of two sizes placed along it.
void alongContour(Reader& r, int type, const QString& data, const QString& text)
{
    const int close = data.indexOf(QLatin1Char('}')), open = data.indexOf(QLatin1Char('{'));
    const int split = text.indexOf(QLatin1String("),"));
    // Needs a bracketed part closed by ")," since the points are taken from before that mark and
    // the parameters from after it. A "}" ahead of the "{" is refused as well.
    if (split < 0 || !text.left(split).contains(QLatin1Char('(')) || (close >= 0 && close < open))
        return;
    QString pointText = text.left(split);
    pointText = pointText.mid(pointText.indexOf(QLatin1Char('(')) + 1);
    pointText = pointText.left(pointText.indexOf(QLatin1Char('(')));
    const QStringList items = pointText.split(QLatin1Char(','));
    const QStringList p = between(text, QStringLiteral("),")).split(QLatin1Char(','));
    if (p.size() < 4)
        return;
    KwoPointArray points;
    // Types 8 and 9 refer to a contour variable, while 10 and 11 list their points in the text.
    if (type <= 9)
        points = r.resolver.contourPoints(index(without(items[0], { "Contou:R" })));
    else
        for (const QString& item : items)
            xyPoint(item, points);
    // Even types place rectangles of width and height, odd ones rings with an inner and outer
    // radius; this becomes kind 1 or 0 of shapesAlong.
    const bool sized = type == 8 || type == 10;
    const double a = r.value(p[0], sized ? QStringLiteral("Width") : QStringLiteral("InR"));
    // The key is spelled differently from the one in onCentres. It has to match the text being
    // read, so the two cannot be unified here alone.
    const double b = r.value(p[1], sized ? QStringLiteral("Heigth") : QStringLiteral("OutR"));
    // Without an interval type the mode is 0, which makes the count a number of shapes rather than
    // a step.
    const int mode
        = p[2].contains(QLatin1String("IntervalType:")) ? Reader::whole(number(without(p[2], { "IntervalType:" }))) : 0;
    const double countV = r.value(p[3], QStringLiteral("Count"));
    KwoPointArray samples;
    // Too many points, or a curve whose samples would exceed the limit, give no shapes instead of
    // covering just the start of the curve.
    if (points.length() > r.limits.maxPoints || !resampleAtSpacing(points, 1.0f, samples, r.limits.maxPoints))
        return;
    // Only the number of shapes that still fit is asked for, so none are built just to be dropped.
    r.appendAll(shapesAlong(samples, a, b, sized ? 1 : 0, mode, Reader::whole(countV), r.limits.maxShapes - r.count));
}

} // namespace

void readMatrix(Reader& r, const QString& head, const QString& data)
{
    if (!data.contains(QLatin1Char('{')))
        return;
    const QString text = dataText(data);
    // The code is padded to two digits, so 5 looks for "MatrixType:05". contains is used because
    // the head holds the shape type as well.
    const auto has
        = [&](int code) { return head.contains(QStringLiteral("MatrixType:%1").arg(code, 2, 10, QLatin1Char('0'))); };
    for (int base = 0; base <= 4; ++base)
        if (has(base)) {
            // Both keys are needed for a grid, whose reader takes the last four items as grid
            // values; without them the text is read as one group.
            if (data.contains(QLatin1String("Row:")) && data.contains(QLatin1String("Col:")))
                grid(r, base, text);
            else
                single(r, base, text);
            return;
        }
    for (int type = 5; type <= 7; ++type)
        if (has(type)) {
            onCentres(r, type, text);
            return;
        }
    for (int type = 8; type <= 11; ++type)
        if (has(type)) {
            alongContour(r, type, data, text);
            return;
        }
}

} // namespace visionbase::shapetext
