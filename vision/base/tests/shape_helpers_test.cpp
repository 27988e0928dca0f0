// Resampling polylines and placing shapes on the samples.
#include "variantdata/variantdata.h"
#include "visionbasics/roi_shape_helpers.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace {

KwoPointArray pts(std::initializer_list<std::pair<double, double>> list)
{
    KwoPointArray a;
    for (auto [x, y] : list) {
        KwoPoint p;
        p.setX(x);
        p.setY(y);
        a.push_back(p);
    }
    return a;
}

// Coordinates are rounded to the nearest integer, so small float errors in the sampling do not
// change the text.
std::string text(const KwoPointArray& a)
{
    std::string s;
    for (int i = 0; i < a.length(); ++i)
        s += (i ? " " : "") + std::to_string(static_cast<int>(std::lround(a[i].x()))) + ","
            + std::to_string(static_cast<int>(std::lround(a[i].y())));
    return s;
}

std::string spaced(const KwoPointArray& line, float s)
{
    // A false result becomes "refused", which keeps it apart from a successful call with an empty
    // output. The last argument caps the samples at 1000.
    KwoPointArray out;
    return visionbase::resampleAtSpacing(line, s, out, 1000) ? text(out) : "refused";
}

std::string counted(const KwoPointArray& line, float n)
{
    KwoPointArray out;
    return visionbase::resampleToCount(line, n, out, 1000) ? text(out) : "refused";
}

// The centres of the shapes placed on ten points along x.
std::string centres(int mode, int count, int kind = 0)
{
    KwoPointArray ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back(pts({ { double(i), 0.0 } })[0]);
    const KwoShapeArray shapes = visionbase::shapesAlong(ten, 1, 2, kind, mode, count);
    std::string s;
    for (int i = 0; i < shapes.length(); ++i) {
        // The centre is read as a torus first and as a rect2 if that fails, so one helper serves
        // both kinds of shape. Outputs that are not needed are passed as null.
        KwoPoint c;
        if (!shapes[i].toTorus(&c, nullptr, nullptr, nullptr, nullptr))
            shapes[i].toRect2(&c, nullptr, nullptr, nullptr);
        s += (i ? " " : "") + std::to_string(static_cast<int>(c.x()));
    }
    return s;
}

} // namespace

TEST(ShapeHelpers, Resampling)
{
    // Sampling runs one step past the end: the line stops at 10, the last sample is at 12.
    EXPECT_EQ(spaced(pts({ { 0, 0 }, { 10, 0 } }), 3), "0,0 3,0 6,0 9,0 12,0");
    // The distance left over is carried round the corner. From 9,0 one unit remains on the first
    // segment, so the next sample lies two units up the second, at 10,2.
    EXPECT_EQ(spaced(pts({ { 0, 0 }, { 10, 0 }, { 10, 10 } }), 3), "0,0 3,0 6,0 9,0 10,2 10,5 10,8 10,11");
    EXPECT_EQ(spaced(pts({ { 4, 4 } }), 3), "4,4");
    // A repeated point is stepped over instead of ending the line.
    EXPECT_EQ(spaced(pts({ { 0, 0 }, { 5, 0 }, { 5, 0 }, { 10, 0 } }), 3), "0,0 3,0 6,0 9,0 12,0");
    EXPECT_EQ(spaced(pts({ { 0, 0 }, { 10, 0 } }), 0), "refused");
    EXPECT_EQ(spaced(pts({ { 0, 0 }, { 10, 0 } }), NAN), "refused");
    EXPECT_EQ(spaced(pts({ { 0, 0 }, { 1e9, 0 } }), 1), "refused"); // more samples than allowed
    // The count includes both ends: three samples over a length of 10 lie 10 / 2 = 5 apart, with
    // no extra one past the end.
    EXPECT_EQ(counted(pts({ { 0, 0 }, { 10, 0 } }), 3), "0,0 5,0 10,0");
    EXPECT_EQ(counted(pts({ { 0, 0 }, { 10, 0 } }), 4).substr(0, 3), "0,0");
    EXPECT_EQ(counted(pts({ { 0, 0 }, { 10, 0 } }), 1), "0,0");

    // The output is appended to, not cleared, so the 7,7 stays in front. The extra sample at 6
    // comes even though 3 falls exactly on the end.
    KwoPointArray kept = pts({ { 7, 7 } });
    ASSERT_TRUE(visionbase::resampleAtSpacing(pts({ { 0, 0 }, { 3, 0 } }), 3, kept, 1000));
    EXPECT_EQ(text(kept), "7,7 0,0 3,0 6,0");
}

TEST(ShapeHelpers, ShapesOnSamples)
{
    // In mode 0 the count is the number of shapes, and the step is the whole part of 10 / count: 4
    // gives a step of 2 and the centres 0 2 4 6. With 20 the step stays at one and the points run
    // out after ten. In mode 1 the count is the step itself. A negative count places nothing in
    // either mode.
    struct Case {
        int mode, count;
        const char* centres;
    } cases[] = { { 0, 3, "0 3 6" }, { 0, 4, "0 2 4 6" }, { 0, 0, "0" }, { 0, 20, "0 1 2 3 4 5 6 7 8 9" },
        { 1, 3, "0 3 6 9" }, { 0, -999999999, "" }, { 1, -3, "" } };
    for (const auto& c : cases)
        EXPECT_EQ(centres(c.mode, c.count), c.centres) << c.mode << " " << c.count;
    EXPECT_EQ(centres(1, 3, 1), "0 3 6 9");
    // Kind 2 is not one that can be placed, so no shapes result.
    EXPECT_EQ(centres(1, 3, 2), "");
    EXPECT_EQ(visionbase::shapesAlong(KwoPointArray(), 1, 2, 0, 0, 3).length(), 0);
    KwoPointArray many;
    for (int i = 0; i < 1000; ++i)
        many.push_back(pts({ { double(i), 0.0 } })[0]);
    // A step of 1 over 1000 points would place 1000 shapes; the last argument cuts that to 25.
    EXPECT_EQ(visionbase::shapesAlong(many, 1, 2, 0, 1, 1, 25).length(), 25); // stops at the bound
}
