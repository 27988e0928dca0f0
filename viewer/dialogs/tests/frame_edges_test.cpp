// Edge resizing of frameless windows: which edges each zone moves and which results are refused.
#include "dialogkit/frame_edges.h"

#include <gtest/gtest.h>

namespace {

using namespace lyx::frame;

// Checks resizedFrame as plain arithmetic, with no window involved. The first test drags each edge
// and corner by the same distance and compares the whole rectangle, so a side that should have
// stayed put is noticed too. The second looks for the exact point at which a shrinking drag is
// refused.
TEST(FrameEdges, EachZoneMovesItsEdges)
{
    const QRect start(100, 100, 400, 300); // right 499, bottom 399
    struct Case {
        int zone;
        QRect expected;
    } cases[] = {
        { kLeft, QRect(QPoint(110, 100), QPoint(499, 399)) },
        { kTopLeft, QRect(QPoint(110, 120), QPoint(499, 399)) },
        { kTop, QRect(QPoint(100, 120), QPoint(499, 399)) },
        { kTopRight, QRect(QPoint(100, 120), QPoint(509, 399)) },
        { kRight, QRect(QPoint(100, 100), QPoint(509, 399)) },
        { kBottomRight, QRect(QPoint(100, 100), QPoint(509, 419)) },
        { kBottom, QRect(QPoint(100, 100), QPoint(499, 419)) },
        { kBottomLeft, QRect(QPoint(110, 100), QPoint(499, 419)) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        // The two distances differ so that swapping them would show: kLeft uses only the 10, kTop
        // only the 20, and the corners use both.
        auto r = resizedFrame(start, c.zone, 10, 20);
        ASSERT_TRUE(r);
        EXPECT_EQ(*r, c.expected);
    }
    EXPECT_FALSE(resizedFrame(start, kInside, 10, 20));
    EXPECT_FALSE(resizedFrame(start, kNoZone, 10, 20));
}

TEST(FrameEdges, ResizeKeepsAtLeastOnePixel)
{
    const QRect start(0, 0, 400, 300);
    // 400 - 399 leaves a width of 1, the smallest accepted; one pixel more is refused.
    EXPECT_EQ(resizedFrame(start, kLeft, 399, 0)->width(), 1);
    EXPECT_FALSE(resizedFrame(start, kLeft, 400, 0));
    EXPECT_FALSE(resizedFrame(start, kRight, -400, 0));
    EXPECT_FALSE(resizedFrame(start, kTop, 0, 300));
    // Here only the height falls to 0. The width would stay 400, yet the whole resize is refused.
    EXPECT_FALSE(resizedFrame(start, kBottomLeft, 0, -300));
}

} // namespace
