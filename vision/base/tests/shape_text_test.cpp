// The ROI shape text reader: records and heads, positional keys, references, point lists and matrices.
#include "variantdata/variantdata.h"
#include "visionbasics/roi_shape_text.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

namespace {

using visionbase::readShapeText;

// Value variables by index: numbers, point lists and shape lists.
class Values : public visionbase::ShapeTextResolver {
public:
    std::map<int, double> numbers;
    std::map<int, KwoPointArray> pointLists;
    std::map<int, KwoShapeArray> shapeLists;

    // An index without an entry reads as 0, and the two list lookups answer with an empty list.
    // The cases below with unknown references rely on this.
    double number(int i) const override { return numbers.count(i) ? numbers.at(i) : 0.0; }
    KwoPointArray points(int i) const override { return pointLists.count(i) ? pointLists.at(i) : KwoPointArray(); }
    KwoShapeArray shapes(int i) const override { return shapeLists.count(i) ? shapeLists.at(i) : KwoShapeArray(); }
};

KwoPoint pt(double x, double y)
{
    KwoPoint p;
    p.setX(x);
    p.setY(y);
    return p;
}

// Y always grows by 2 per point and only the x step can be chosen: line(5) is 0,0 1,2 2,4 3,6 4,8.
KwoPointArray line(int n, double dx = 1)
{
    KwoPointArray a;
    for (int i = 0; i < n; ++i)
        a.push_back(pt(i * dx, i * 2.0));
    return a;
}

std::string num(double v)
{
    std::string s = std::to_string(v);
    // to_string writes six decimals. The zeros are cut first and a bare point after them, so
    // 1000.000000 becomes "1000." and then "1000". The point stops the cut, which keeps the zeros
    // of the whole part.
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.')
        s.pop_back();
    return s;
}

std::string pts(const KwoPointArray& a)
{
    std::string s;
    for (int i = 0; i < a.length(); ++i)
        s += (i ? " " : "") + num(a[i].x()) + "," + num(a[i].y());
    return s;
}

// A compact text of each shape: kind and numbers.
std::string describe(const KwoShapeArray& shapes)
{
    // An empty list gives an empty string, which is how the tables below write a text that yields
    // no shapes. A shape with an empty point list still shows its kind, as in "polygon " with the
    // trailing blank.
    std::string out;
    for (int i = 0; i < shapes.length(); ++i) {
        const KwoShape& s = shapes[i];
        KwoPoint a, b;
        double r1 = 0, r2 = 0, r3 = 0, r4 = 0;
        KwoPointArray list;
        std::string d;
        // Each conversion is tried in turn and returns false for a shape of another kind. The
        // outputs are shared between the attempts and are used only in the branch that succeeded.
        if (s.toPoint(&a))
            d = "point " + num(a.x()) + "," + num(a.y());
        else if (s.toRect1(&a, &b))
            d = "rect1 " + num(a.x()) + "," + num(a.y()) + "-" + num(b.x()) + "," + num(b.y());
        else if (s.toRect2(&a, &r1, &r2, &r3))
            d = "rect2 " + num(a.x()) + "," + num(a.y()) + " " + num(r1) + " " + num(r2) + " " + num(r3);
        else if (s.toCircle(&a, &r1))
            d = "circle " + num(a.x()) + "," + num(a.y()) + " " + num(r1);
        else if (s.toEllipse(&a, &r1, &r2, &r3))
            d = "ellipse " + num(a.x()) + "," + num(a.y()) + " " + num(r1) + " " + num(r2) + " " + num(r3);
        else if (s.toTorus(&a, &r1, &r2, &r3, &r4))
            d = "torus " + num(a.x()) + "," + num(a.y()) + " " + num(r1) + " " + num(r2) + " " + num(r3) + " "
                + num(r4);
        else if (s.toArrow(&a, &b))
            d = "arrow " + num(a.x()) + "," + num(a.y()) + "-" + num(b.x()) + "," + num(b.y());
        else if (s.toPolygon(&list))
            d = "polygon " + pts(list);
        else if (s.toIrregular(&list))
            d = "irregular " + pts(list);
        else if (s.toPolyLine(&list))
            d = "polyline " + pts(list);
        else
            d = "kind " + std::to_string(s.shapeType());
        out += (out.empty() ? "" : " | ") + d;
    }
    return out;
}

// Without a second argument there are no variables at all, and the limits are the reader's
// defaults.
std::string read(const char* text, const Values& values = {})
{
    return describe(readShapeText(QString::fromUtf8(text), values));
}

// The text gives centre and size while the shape holds two corners: 500 - 1000 / 2 = 0 and 500 +
// 1000 / 2 = 1000, hence 0,0-1000,1000.
const char* const kDefault
    = "ShapeType:02;Data:{CenterX:C500.00000,CenterY:C500.000000,Width:C1000.000000,Height:C1000.000000}@@";

} // namespace

// A record counts only when closed by "@@", and of two plain records just the first is read. The
// head has to match exactly: a leading blank or a type of one digit yields nothing. A missing
// closing brace is tolerated, a missing opening one is not.
TEST(ShapeText, RecordsHeadsAndPlainTypes)
{
    // Items are looked up by position and their key is checked there. A circle with Radius in
    // front has the right number of items but each under the wrong key, so it still comes out,
    // with zeros. One item too few gives no shape at all. A polygon needs three points, and a
    // point cut off at the end of a list is dropped.
    struct Case {
        const char* text;
        // The expected result in the form describe() gives; empty when the text yields no shapes.
        const char* shapes;
    } cases[] = {
        { kDefault, "rect1 0,0-1000,1000" },
        { "ShapeType:02;Data:{CenterX:C500,CenterY:C500,Width:C1000,Height:C1000}", "" },
        { "ShapeType:00;Data:{CenterX:C1,CenterY:C2}@@ShapeType:00;Data:{CenterX:C3,CenterY:C4}@@", "point 1,2" },
        { " ShapeType:02;Data:{CenterX:C1,CenterY:C1,Width:C2,Height:C2}@@", "" },
        { "ShapeType:2;Data:{CenterX:C1,CenterY:C1,Width:C2,Height:C2}@@", "" },
        { "ShapeType:04;Data:{CenterX:C10,CenterY:C20,Radius:C5}@@", "circle 10,20 5" },
        { "ShapeType:04;Data:{Radius:C5,CenterX:C10,CenterY:C20}@@", "circle 0,0 0" },
        { "ShapeType:04;Data:{CenterX:C10,CenterY:C20}@@", "" },
        { "ShapeType:04;Data:{CenterX:C10,CenterY:C20,Radius:C5@@", "circle 10,20 5" },
        { "ShapeType:04;Data:{CenterX:C1e1,CenterY:C 2.5E1 ,Radius:Cx}@@", "circle 10,25 0" },
        { "ShapeType:01;Data:{Center1X:C1,Center1Y:C2,Center2X:C3,Center2Y:C4}@@", "arrow 1,2-3,4" },
        { "ShapeType:03;Data:{CenterX:C1,CenterY:C2,Width:C3,Height:C4,Angle:C5}@@", "rect2 1,2 3 4 5" },
        { "ShapeType:05;Data:{CenterX:C1,CenterY:C2,Ra:C3,Rb:C4,Angle:C5}@@", "ellipse 1,2 3 4 5" },
        { "ShapeType:06;Data:{CenterX:C1,CenterY:C2,InR:C3,OutR:C4,StartAngle:C5,EndAngle:C6}@@", "torus 1,2 3 4 5 6" },
        { "ShapeType:09;Data:{CenterX:C1,CenterY:C2}@@", "" },
        { "ShapeType:13;Data:{CenterX:C1,CenterY:C2}@@", "" },
        { "ShapeType:00;Data:CenterX:C1,CenterY:C2@@", "" },
        { "ShapeType:00@@", "" },
        { "   ", "" },
        { "ShapeType:08;Data:{(CenterX:0,CenterY:0),(CenterX:10,CenterY:0),(CenterX:10,CenterY:10)}@@",
            "polygon 0,0 10,0 10,10" },
        { "ShapeType:08;Data:{(CenterX:0,CenterY:0),(CenterX:10,CenterY:0)}@@", "" },
        { "ShapeType:10;Data:{(CenterX:0,CenterY:0),(CenterX:1,CenterY:1),(CenterX:2,CenterY:0),(CenterX:9}@@",
            "polyline 0,0 1,1 2,0" },
        // A number is used as it reads, infinity included; one no double holds is no number and reads 0.
        { "ShapeType:04;Data:{CenterX:Cinf,CenterY:C0,Radius:C1}@@", "circle inf,0 1" },
        { "ShapeType:04;Data:{CenterX:C1e999,CenterY:C0,Radius:C1}@@", "circle 0,0 1" },
    };
    // The text is printed on a mismatch, as the rows have no names of their own.
    for (const auto& c : cases)
        EXPECT_EQ(read(c.text), c.shapes) << c.text;
}

TEST(ShapeText, References)
{
    Values v;
    // Variable 3 stands for references that cannot be read: the fail value, used like any other number.
    v.numbers = { { 0, 100 }, { 1, 7 }, { 2, 9 }, { 3, visionbase::kFailValue } };
    v.pointLists = { { 0, line(5) }, { 1, line(1) }, { 3, line(3) } };
    // Only x of the middle point is the fail value, so the polygon case shows that a single bad
    // coordinate neither drops the point nor the shape.
    v.pointLists[3].replace(1, pt(visionbase::kFailValue, 1));
    KwoShape circle;
    circle.fromCircle(pt(1, 1), 2);
    KwoShapeArray two;
    two.push_back(circle);
    two.push_back(circle);
    // One reference can stand for several shapes: list 2 holds the same circle twice, and both
    // come out in order.
    v.shapeLists = { { 2, two } };
    // "R" is followed by the index of a variable, "C" by a constant. R5 and R-1 have no entry and
    // read 0. An index with a fraction is cut, so R1.9 means variable 1 and gives 7. The centre Y
    // of a point differs: R1.0 is no whole number there, falls back to index 0 and gives 100. A
    // shape list must be a reference, so C2 yields nothing.
    struct Case {
        const char* text;
        const char* shapes;
    } cases[] = {
        { "ShapeType:04;Data:{CenterX:R1,CenterY:R2,Radius:R0}@@", "circle 7,9 100" },
        { "ShapeType:04;Data:{CenterX:C0,CenterY:C0,Radius:R5}@@", "circle 0,0 0" },
        { "ShapeType:04;Data:{CenterX:C0,CenterY:C0,Radius:R-1}@@", "circle 0,0 0" },
        { "ShapeType:04;Data:{CenterX:R1.9,CenterY:C0,Radius:C1}@@", "circle 7,0 1" },
        // The centre Y reference of a point takes whole numbers only.
        { "ShapeType:00;Data:{CenterX:R1.0,CenterY:R1.0}@@", "point 7,100" },
        { "ShapeType:07;Data:{Center:R0}@@", "irregular 0,0 1,2 2,4 3,6 4,8" },
        { "ShapeType:07;Data:{Center:R1}@@", "" },
        { "ShapeType:11;Data:{Shape:R2}@@", "circle 1,1 2 | circle 1,1 2" },
        { "ShapeType:11;Data:{Shape:C2}@@", "" },
        { "ShapeType:04;Data:{CenterX:R3,CenterY:C0,Radius:C1}@@", "circle -999999999,0 1" },
        { "ShapeType:00;Data:{CenterX:C0,CenterY:R3}@@", "point 0,-999999999" },
        { "ShapeType:08;Data:{Center:R3}@@", "polygon 0,0 -999999999,1 2,4" },
        { "ShapeType:12MatrixType:07;Data:{CenterPointArray:R3,(),Count:C1@@", "point 0,0" },
        { "ShapeType:12MatrixType:01;Data:{(CenterX:C1,CenterY:C2,Width:R3,Height:C4,Angle:C5),Row:C1,Col:C2,"
          "IntervalX:C10,IntervalY:C1}@@",
            "rect2 1,2 -999999999 4 5 | rect2 11,2 -999999999 4 5" },
        { "ShapeType:12MatrixType:01;Data:{(CenterX:C1,CenterY:C2,Width:C3,Height:C4,Angle:C5),Row:C1,Col:C2,"
          "IntervalX:R3,IntervalY:C1}@@",
            "rect2 1,2 3 4 5 | rect2 -999999998,2 3 4 5" },
    };
    // The fail value also goes through the arithmetic: with an interval of -999999999 the second
    // column lies at 1 - 999999999 = -999999998.
    for (const auto& c : cases)
        EXPECT_EQ(read(c.text, v), c.shapes) << c.text;
}

TEST(ShapeText, Matrices)
{
    Values v;
    // Three points, the fewest a polygon is accepted with.
    KwoPointArray tri;
    tri.push_back(pt(0, 0));
    tri.push_back(pt(1, 0));
    tri.push_back(pt(0, 1));
    // List 1 has four points and list 2 five, so the counts in the cases below can be told apart
    // from the length of the list.
    v.pointLists = { { 0, tri }, { 1, line(4, 10) }, { 2, line(5, 10) } };
    v.numbers = { { 0, 3 } };
    // A grid is laid out row by row with the column running fastest: two rows of three at
    // intervals 10 and 20 start at 0,0 10,0 20,0 and then 0,20. No rows means no shapes. 100000 by
    // 100000 cells is far more than an int holds and is refused as a whole.
    struct Case {
        // The number of items selects the variant. One extra item turns the grid into a list: the
        // row and column counts are ignored, so one shape comes out instead of nine, and the width
        // R0 reads 0 although variable 0 holds 3.
        const char* text;
        // For shapes on a point array, Count takes points from the front: C2 uses the first two of
        // four and C2.9 is cut to 2. C-3 means no limit, so all five points are used. If the Count
        // item is absent under that name, nothing is placed.
        const char* shapes;
    } cases[] = {
        { "ShapeType:12MatrixType:04;Data:{(CenterPointArray:R0),Row:C2,Col:C3,IntervalX:C10,IntervalY:C20}@@",
            "polygon 0,0 1,0 0,1 | polygon 10,0 11,0 10,1 | polygon 20,0 21,0 20,1 | polygon 0,20 1,20 0,21 | "
            "polygon 10,20 11,20 10,21 | polygon 20,20 21,20 20,21" },
        { "ShapeType:12MatrixType:01;Data:{(CenterX:C1,CenterY:C2,Width:C3,Height:C4,Angle:C5),Row:C0,Col:C2,"
          "IntervalX:C1,IntervalY:C1}@@",
            "" },
        { "ShapeType:12MatrixType:01;Data:{(CenterX:C1,CenterY:C2,Width:C3,Height:C4,Angle:C5),Row:C1,Col:C2,"
          "IntervalX:C10,IntervalY:C1}@@",
            "rect2 1,2 3 4 5 | rect2 11,2 3 4 5" },
        // Ten items: the list variant, constants only, grid items unread.
        { "ShapeType:12MatrixType:01;Data:{(CenterX:C1,CenterY:C2,Width:R0,Height:C4,Angle:C5),x,Row:C3,Col:C3,"
          "IntervalX:C1,IntervalY:C1}@@",
            "rect2 1,2 0 4 5" },
        { "ShapeType:12MatrixType:00;Data:{(CenterX:C1,CenterY:C2),(CenterX:C3,CenterY:C4),Row:C5,Col:C5,"
          "IntervalX:C1,IntervalY:C1}@@",
            "point 1,2 | point 3,4" },
        { "ShapeType:12MatrixType:00;Data:{(CenterX:C7,CenterY:C8)}@@", "point 7,8" },
        { "ShapeType:12MatrixType:04;Data:{CenterPointArray:C0}@@", "polygon " },
        { "ShapeType:12MatrixType:00;Data:{(CenterX:C1,CenterY:C2),Row:C100000,Col:C100000,IntervalX:C1,"
          "IntervalY:C1}@@",
            "" },
        { "ShapeType:12MatrixType:05;Data:{CenterPointArray:R1,(Width:C2,Height:C3,Angle:C0),Count:C2@@",
            "rect2 0,0 2 3 0 | rect2 10,2 2 3 0" },
        { "ShapeType:12MatrixType:07;Data:{CenterPointArray:R2,(),Count:C-3@@",
            "point 0,0 | point 10,2 | point 20,4 | point 30,6 | point 40,8" },
        { "ShapeType:12MatrixType:07;Data:{CenterPointArray:R2,(),Count:C2.9@@", "point 0,0 | point 10,2" },
        { "ShapeType:12MatrixType:05;Data:{CenterPointArray:R1,(Width:C2,Height:C3,Angle:C0),Nothing)@@", "" },
        { "ShapeType:12;Data:{(CenterX:C7,CenterY:C8)}@@", "" },
        { " ShapeType:12 MatrixType:00;Data:{(CenterX:C7,CenterY:C8)}@@", "point 7,8" },
    };
    // Unlike the plain records, the matrix head accepts a blank in front and one before
    // MatrixType, as the last row shows. A type 12 record without any MatrixType yields nothing.
    for (const auto& c : cases)
        EXPECT_EQ(read(c.text, v), c.shapes) << c.text;
}

TEST(ShapeText, LimitsBoundWhatATextCanAskFor)
{
    Values v;
    visionbase::ShapeTextLimits limits;
    // The two limits act differently. Too many shapes cuts the result, so the 10 by 10 grid gives
    // its first three.
    limits.maxShapes = 3;
    const QString grid = "ShapeType:12MatrixType:00;Data:{(CenterX:C0,CenterY:C0),Row:C10,Col:C10,IntervalX:C1,"
                         "IntervalY:C1}@@";
    EXPECT_EQ(readShapeText(grid, v, limits).length(), 3);
    limits.maxShapes = 1000;
    // Too many cells refuses the grid as a whole: 100 cells against 99 give no shapes. The limit
    // itself is still allowed, as the run with 100 shows.
    limits.maxGridCells = 99;
    EXPECT_EQ(readShapeText(grid, v, limits).length(), 0);
    limits.maxGridCells = 100;
    EXPECT_EQ(readShapeText(grid, v, limits).length(), 100);

    // A point list longer than allowed yields nothing rather than a shape cut short.
    limits.maxPoints = 4;
    // Five points from 0,0 to 4,0, joined by commas with none in front of the first. That is one
    // more than the limit of four set above.
    QString points;
    for (int i = 0; i < 5; ++i)
        points += QStringLiteral("%1(CenterX:%2,CenterY:0)").arg(i ? "," : "").arg(i);
    for (const char* type : { "07", "08", "10" }) {
        const QString text = QStringLiteral("ShapeType:%1;Data:{%2}@@").arg(type, points);
        EXPECT_EQ(readShapeText(text, v, limits).length(), 0) << type;
        // A list exactly as long as the limit is accepted, so the same text now gives its one
        // shape.
        limits.maxPoints = 5;
        EXPECT_EQ(readShapeText(text, v, limits).length(), 1) << type;
        // Put back for the next type, which would otherwise start with room for all five points.
        limits.maxPoints = 4;
    }
}

TEST(ShapeText, ShapesAlongContours)
{
    // Values leaves contourPoints to its base class, so a contour needs this override. Index 0
    // runs from 0,0 to 10,2.
    class WithContour : public Values {
    public:
        KwoPointArray contourPoints(int i) const override { return i == 0 ? line(2, 10) : KwoPointArray(); }
    } v;
    // IntervalType decides what Count means. With 1 it is the step: every 5th of the twelve
    // samples gives 0, 5 and 10. With 0 it is the number of shapes: 12 / 2 = 6 is the step, so the
    // rings sit at 0 and 6.
    struct Case {
        const char* text;
        const char* shapes;
    } cases[] = {
        // (0,0) to (10,0) resampled one unit apart: eleven samples and one past the end; every 5th.
        { "ShapeType:12MatrixType:10;Data:{(X0Y0,X10Y0),Width:C2,Heigth:C1,IntervalType:1,Count:C5}@@",
            "rect2 0,0 2 1 0 | rect2 5,0 2 1 0 | rect2 10,0 2 1 0" },
        { "ShapeType:12MatrixType:11;Data:{(X0Y0,X10Y0),InR:C1,OutR:C2,IntervalType:0,Count:C2}@@",
            "torus 0,0 1 2 0 360 | torus 6,0 1 2 0 360" },
        { "ShapeType:12MatrixType:09;Data:{(Contou:R0),InR:C1,OutR:C2,IntervalType:1,Count:C20}@@",
            "torus 0,0 1 2 0 360" },
        { "ShapeType:12MatrixType:10;Data:{(X0Y0,X10Y0),Width:C2,Heigth:C1,IntervalType:1}@@", "" },
        { "ShapeType:12MatrixType:10;Data:{(X0Y0,X10Y0),Width:C2,Heigth:C1,IntervalType:1,Count:C-2}@@", "" },
        // A curve one unit apart over a huge distance would ask for more samples than allowed.
        { "ShapeType:12MatrixType:10;Data:{(X0Y0,X1e12Y0),Width:C2,Heigth:C1,IntervalType:1,Count:C5}@@", "" },
    };
    // A step longer than the contour, such as 20, still places the first shape. A missing Count
    // and a negative one both place none.
    for (const auto& c : cases)
        EXPECT_EQ(read(c.text, v), c.shapes) << c.text;
}
