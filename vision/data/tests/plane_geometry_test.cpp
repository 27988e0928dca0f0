// LyxCircle, LyxLine and LyxMorphStructure.
#include "visiondata/morph_structure.h"
#include "visiondata/plane_geometry.h"

#include <gtest/gtest.h>

namespace {

TEST(PlaneGeometry, CircleAndLineMeasures)
{
    const LyxCircle circle(0, 0, 2);
    // Radius 2 gives the same number twice: 2 * pi * 2 and pi * 2 * 2 are both about 12.566.
    EXPECT_NEAR(circle.Perimeter(), 12.5663704, 1e-9);
    EXPECT_NEAR(circle.Area(), 12.5663704, 1e-9);
    EXPECT_EQ(LyxCircle().radius, 1.0);

    const LyxLine line(0, 0, 3, 4);
    EXPECT_DOUBLE_EQ(line.Length(), 5);
    // The direction (3, 4) lies atan(4 / 3), about 53.13 degrees, from the horizontal, and the
    // vertical angle is the rest up to 90.
    EXPECT_NEAR(line.HorizonalAngle(), 53.1301, 1e-4);
    EXPECT_NEAR(line.VerticalAngle(), 36.8699, 1e-4);
    LyxPoint mid;
    line.MidPoint(&mid);
    EXPECT_EQ(mid, LyxPoint(1.5, 2));

    // Equal end points are not kept. The constructor leaves both at the origin instead of (1, 1),
    // and both angles are then 0.
    const LyxLine point(1, 1, 1, 1);
    EXPECT_EQ(point.start, LyxPoint(0, 0));
    EXPECT_EQ(point.end, LyxPoint(0, 0));
    EXPECT_EQ(point.VerticalAngle(), 0);
    EXPECT_EQ(point.HorizonalAngle(), 0);

    const LyxLine up(0, 5, 0, 0);
    // The result is slightly more than 180, and the tolerance of 1e-7 is tighter than that excess
    // of about 3e-6, so a version returning exactly 180 fails here.
    EXPECT_NEAR(up.VerticalAngle(), 180.00000307, 1e-7);
    EXPECT_EQ(up.HorizonalAngle(), 90.0);
    EXPECT_EQ(LyxLine(0, 0, 4, 0).VerticalAngle(), 90.0);
}

TEST(MorphStructure, CreateChecksInOrderAndCopiesValues)
{
    std::vector<int> values(15);
    for (int i = 0; i < 15; ++i)
        values[static_cast<size_t>(i)] = i;
    LyxMorphStructure e;
    ASSERT_EQ(e.CreateElement(3, 5, 4, 2, 3, values.data()), 0);
    int h = 0, w = 0, ax = 0, ay = 0, type = 0;
    int* data = nullptr;
    EXPECT_EQ(e.QueryInfo(&h, &w, &ax, &ay, &type, &data), 0);
    EXPECT_EQ(std::vector<int>({ h, w, ax, ay, type }), std::vector<int>({ 3, 5, 4, 2, 3 }));
    ASSERT_NE(data, nullptr);
    // The element must have copied the values, so a later change to the caller's array does not
    // show in data.
    values[0] = 99;
    EXPECT_EQ(data[0], 0);

    LyxMorphStructure copy(e);
    int* copied = nullptr;
    copy.QueryInfo(nullptr, nullptr, nullptr, nullptr, nullptr, &copied);
    ASSERT_NE(copied, data);
    EXPECT_EQ(copied[14], 14);

    // Anchors count from 0. Column 5 is one past the end of width 5, and row 3 in the next call
    // one past the end of height 3; each has its own error code.
    EXPECT_EQ(e.CreateElement(3, 5, 5, 2, 3, values.data()), 11401003);
    EXPECT_EQ(e.CreateElement(3, 5, 4, 3, 3, values.data()), 11401002);
    EXPECT_EQ(e.CreateElement(0, 5, 0, 0, 1, nullptr), 11401001);
    EXPECT_EQ(e.CreateElement(3, 5, -2, 0, 1, nullptr), 11401001);
    e.QueryInfo(&h, nullptr, nullptr, nullptr, nullptr, &data);
    EXPECT_EQ(h, 3); // refused calls change nothing
    EXPECT_NE(data, nullptr);
    // This call returns the same code as the refused ones but does take effect: height and type
    // change and the old values are gone. The return code alone does not tell whether the element
    // is unchanged.
    EXPECT_EQ(e.CreateElement(2, 2, 0, 0, 3, nullptr), 11401001);
    e.QueryInfo(&h, nullptr, nullptr, nullptr, &type, &data);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(type, 3);
    EXPECT_EQ(data, nullptr);
}

} // namespace
