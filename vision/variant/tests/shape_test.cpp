// KwoShape: kinds and their reading calls, copy-on-write sharing, matrix expansion, 3D placeholders.
#include "variantdata/shape.h"

#include <gtest/gtest.h>

namespace {

// Makes n points spaced 10 apart in x, all at y = 1, so a centre's x tells its index: 20 is the
// third.
KwoPointArray centres(int n)
{
    KwoPointArray a;
    for (int i = 0; i < n; ++i)
        a.push_back(KwoPoint(i * 10, 1));
    return a;
}

// A reading call that doesn't match the shape's kind returns false and writes nothing, so p and r
// keep their starting values. Null outputs are allowed in that case.
TEST(KwoShape, DefaultReadsNothing)
{
    const KwoShape s;
    EXPECT_EQ(s.shapeType(), KwoShape::None);
    KwoPoint p(7, 7);
    double r = 3;
    KwoPointArray pts;
    EXPECT_FALSE(s.toPoint(&p));
    EXPECT_FALSE(s.toCircle(&p, &r));
    EXPECT_FALSE(s.toPolygon(&pts));
    EXPECT_FALSE(s.toText(&p, nullptr, nullptr));
    EXPECT_EQ(p.x(), 7.0);
    EXPECT_EQ(r, 3.0);
}

// One shape is rebuilt again and again; each constructing call replaces the kind and data of the
// one before.
TEST(KwoShape, EachKindReadsBackWhatItStored)
{
    KwoPoint ranged(1, 2);
    ranged.setXMaxVal(5);
    KwoShape s;
    s.fromPoint(ranged);
    KwoPoint p, q;
    ASSERT_TRUE(s.toPoint(&p));
    EXPECT_EQ(p.y(), 2.0);
    // The shape stores the whole point, range included, unlike KwoPointArray, which drops it.
    EXPECT_EQ(p.getXMaxVal(), 5.0);
    EXPECT_FALSE(s.toRect1(&p, &q));

    s.fromRect1(KwoPoint(1, 2), KwoPoint(3, 4));
    ASSERT_TRUE(s.toRect1(&p, &q));
    EXPECT_EQ(s.shapeType(), KwoShape::Rect1);
    EXPECT_EQ(q.x(), 3.0);

    double a, b, c, d;
    s.fromTorus(KwoPoint(5, 6), 1, 2, 30, 90);
    ASSERT_TRUE(s.toTorus(&p, &a, &b, &c, &d));
    EXPECT_EQ((std::vector<double> { p.x(), a, b, c, d }), (std::vector<double> { 5, 1, 2, 30, 90 }));
    s.fromArc(KwoPoint(), 4, 10, 20);
    // An ellipse also reads back as a point and three doubles, but the kind decides, so an arc
    // isn't reinterpreted as one.
    EXPECT_FALSE(s.toEllipse(&p, &a, &b, &c));
    ASSERT_TRUE(s.toArc(&p, &a, &b, &c));
    EXPECT_EQ((std::vector<double> { a, b, c }), (std::vector<double> { 4, 10, 20 }));

    s.fromCurveLine(KwoPoint(1, 1), KwoPoint(2, 2), KwoPoint(3, 3));
    KwoPoint r;
    ASSERT_TRUE(s.toCurveLine(&p, &q, &r));
    EXPECT_EQ(r.x(), 3.0);

    KwoNumberArray values;
    values.push_back(KwoNumber(9));
    s.fromAnyPolygon(centres(3), values);
    KwoPointArray pts;
    KwoNumberArray vals;
    ASSERT_TRUE(s.toAnyPolygon(&pts, &vals));
    EXPECT_EQ(pts.length(), 3);
    EXPECT_EQ(vals[0].toInt(), 9);

    KwoContour contour;
    KwoPointArray four = centres(4);
    contour.FromPointArray(four);
    s.fromIrregular(contour);
    KwoContour back;
    ASSERT_TRUE(s.toIrregular(&back));
    EXPECT_EQ(back.length(), 4);

    KwoFont font;
    font.setSize(40);
    s.fromText(KwoPoint(1, 1), KwoString("label"), font);
    KwoString text;
    KwoFont outFont;
    ASSERT_TRUE(s.toText(&p, &text, &outFont));
    EXPECT_EQ(text, KwoString("label"));
    EXPECT_EQ(outFont.size(), 40);
    s.from3DText(KwoVector3d(), KwoString("3d"), font);
    EXPECT_EQ(s.shapeType(), KwoShape::Text3D);
    // Flat and 3D text are separate kinds, even though both carry a string and a font.
    EXPECT_FALSE(s.toText(&p, &text, &outFont));
    // On a matching kind, null outputs are skipped, so a caller can ask for the text alone.
    EXPECT_TRUE(s.to3DText(nullptr, &text, nullptr));
    EXPECT_EQ(text, KwoString("3d"));
}

// Copies share one record until a constructing call on one of them gives it a record of its own.
// The other holders never see the change.
TEST(KwoShape, CopiesShareUntilAConstructingCall)
{
    KwoShape circle;
    circle.fromCircle(KwoPoint(1, 1), 5);
    KwoShape second(circle);
    KwoShape third;
    third = circle;
    second.fromLine(KwoPoint(0, 0), KwoPoint(1, 1));
    KwoPoint c;
    double r = 0;
    ASSERT_TRUE(circle.toCircle(&c, &r));
    EXPECT_EQ(r, 5.0);
    EXPECT_EQ(second.shapeType(), KwoShape::Line);
    EXPECT_EQ(third.shapeType(), KwoShape::Circle);
    // Self-assignment must keep the record; letting go of the old one before taking the new one
    // could lose it.
    third = third;
    EXPECT_EQ(third.shapeType(), KwoShape::Circle);

    // 3D calls only leave a shared record; an unshared one keeps its kind.
    KwoShape alone;
    alone.fromCircle(KwoPoint(), 1);
    // alone is the sole holder of its record, so the call changes nothing and the kind stays
    // Circle.
    alone.from3DSphere(KwoVector3d(), 1.0f);
    EXPECT_EQ(alone.shapeType(), KwoShape::Circle);
    // third still shares its record with circle. It leaves that record and ends up as None, while
    // circle keeps its geometry.
    third.from3DSphere(KwoVector3d(), 1.0f);
    EXPECT_EQ(third.shapeType(), KwoShape::None);
    EXPECT_EQ(circle.shapeType(), KwoShape::Circle);
    KwoVector3d v;
    EXPECT_FALSE(circle.to3DSphere(&v, nullptr));
}

// The count picks how many centres become rectangles: -1 means all five, 9 is capped at five, and
// 0 and -2 give none. The stored count comes back as given, not capped.
TEST(KwoShape, RectangleMatrixExpandsByCount)
{
    struct Case {
        int count;
        int appended;
    };
    for (const Case& k : { Case { 3, 3 }, Case { -1, 5 }, Case { 0, 0 }, Case { 9, 5 }, Case { -2, 0 } }) {
        KwoShape m;
        m.fromRect2Matrix(centres(5), 4, 2, 30, k.count);
        KwoShapeArray out;
        // This empty shape must still be at index 0 afterwards: expansion appends to the list and
        // doesn't clear it.
        out.push_back(KwoShape());
        KwoPointArray pts;
        double l1 = 0, l2 = 0, angle = 0;
        int count = 99;
        ASSERT_TRUE(m.toRect2Matrix(&out, &pts, &l1, &l2, &angle, &count));
        EXPECT_EQ(count, k.count);
        EXPECT_EQ(pts.length(), 5);
        ASSERT_EQ(out.length(), 1 + k.appended) << k.count;
        EXPECT_EQ(out[0].shapeType(), KwoShape::None);
        if (k.appended > 0) {
            KwoPoint c;
            double a, b, t;
            // Index 0 is the earlier shape, so the last rectangle is at index k.appended and uses
            // centre k.appended - 1. With five appended, its x is 40.
            ASSERT_TRUE(out[k.appended].toRect2(&c, &a, &b, &t));
            EXPECT_EQ(
                (std::vector<double> { c.x(), a, b, t }), (std::vector<double> { (k.appended - 1) * 10.0, 4, 2, 30 }));
        }
    }
}

// Each centre becomes a torus with the shared inner and outer radius, a start of 0 and an extent
// of 360. The count of -1 again takes all centres, here two.
TEST(KwoShape, CircleMatrixGivesFullRings)
{
    KwoShape m;
    m.fromCircleMatrix(centres(2), 1, 3, -1);
    KwoShapeArray out;
    // Only the shapes are wanted; the outputs for centres, radii and count may be null.
    ASSERT_TRUE(m.toCircleMatrix(&out, nullptr, nullptr, nullptr, nullptr));
    ASSERT_EQ(out.length(), 2);
    KwoPoint c;
    double inner, outer, start, extent;
    ASSERT_TRUE(out[1].toTorus(&c, &inner, &outer, &start, &extent));
    EXPECT_EQ((std::vector<double> { c.x(), inner, outer, start, extent }), (std::vector<double> { 10, 1, 3, 0, 360 }));
}

// Rebuilding s after the push doesn't reach the stored element, which stays a circle.
TEST(KwoShapeArray, ElementsKeepTheirGeometry)
{
    KwoShape s;
    s.fromCircle(KwoPoint(), 2);
    KwoShapeArray a;
    a.push_back(s);
    s.fromPoint(KwoPoint(1, 1));
    EXPECT_EQ(a[0].shapeType(), KwoShape::Circle);
    // The array holds one element, so index 1 equals its length and is refused: insert() can't be
    // used to append.
    EXPECT_FALSE(a.insert(1, s));
    KwoShape3D s3;
    EXPECT_EQ(s3.shapeType(), 300);
    EXPECT_FALSE(s3.toSphere(nullptr, nullptr));
    KwoShape3DArray a3;
    // An index past the end of an empty array still gives a usable element with the default kind,
    // 300.
    EXPECT_EQ(a3[5].shapeType(), 300);
}

} // namespace
