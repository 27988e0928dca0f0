// LyxOverlayPath: Add operations build on the scratch overlay, list edits and path copies.
#include "visiondata/overlay_path.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Builds overlay paths through the Add calls and list edits, then checks the order of the overlay
// types and that copies are independent. List edits with a bad index are ignored, while reading
// through the record throws. This helper reduces a path to its type numbers so that the order can
// be compared at once.
std::vector<int> kindsOf(const LyxOverlayPath& p)
{
    std::vector<int> out;
    for (int i = 0; i < p.Length(); ++i)
        out.push_back(p[i].OverlayType());
    return out;
}

TEST(OverlayPath, AddsAppendDefaultStyledOverlays)
{
    LyxOverlayPath path;
    // A negative radius makes no circle, yet an empty overlay is still appended, so the later
    // overlays sit one index further on.
    path.AddCircle({ 1, 1 }, -1);
    path.AddPoint({ 1, 2 });
    std::vector<unsigned char> px(4, 1);
    path.AddImage({ 0, 0 }, LyxImage(px.data(), 0, 2, 2, 1, LYX_IMAGE_8U));
    path.AddPoint({ 3, 4 });
    EXPECT_EQ(kindsOf(path), (std::vector<int> { OVERLAY_NONE, OVERLAY_POINT, OVERLAY_IMAGE, OVERLAY_POINT }));
    LyxPoint pos;
    LyxImage img;
    // This point was added after an image, and none of that image may remain in it.
    EXPECT_FALSE(path[3].GetImage(&pos, &img));
    EXPECT_FALSE(path[1].Record().isRedrawPen());

    LyxOverlay styled;
    styled.GenLine({ 0, 0 }, { 1, 1 });
    styled.SetPen(9, 9, 9, 2);
    // Unlike the other Add calls, AddOverlay keeps the pen set on its argument.
    path.AddOverlay(styled);
    EXPECT_TRUE(path[4].Record().isRedrawPen());
}

TEST(OverlayPath, AddPathToItselfDoubles)
{
    LyxOverlayPath path;
    path.AddPoint({ 1, 1 });
    path.AddCircle({ 1, 1 }, 2);
    path.AddLine({ 1, 1 }, { 2, 2 });
    // The path grows while it is being read, so only the three overlays present at the start may
    // be copied.
    path.AddPath(path);
    EXPECT_EQ(kindsOf(path), (std::vector<int> { 1, 6, 3, 1, 6, 3 }));
}

TEST(OverlayPath, ListEditsAndBounds)
{
    LyxOverlayPath path;
    LyxOverlay point;
    point.GenPoint({ 1, 1 });
    LyxOverlay circle;
    circle.GenCircle({ 1, 1 }, 1);
    path.Insert(0, point);
    path.Insert(1, circle);
    // Index 5 is past the end and ignored, while 0 on the empty path and 1 on a path of one were
    // accepted as appends.
    path.Insert(5, circle);
    path.Insert(0, circle);
    EXPECT_EQ(kindsOf(path), (std::vector<int> { 6, 1, 6 }));
    path.Remove(1);
    path.Remove(7);
    path.Replace(0, point);
    path.Replace(-1, point);
    EXPECT_EQ(kindsOf(path), (std::vector<int> { 1, 6 }));
    path[1].GenPoint({ 2, 2 });
    EXPECT_EQ(path[1].OverlayType(), OVERLAY_POINT);

    const ILyxOverlayPath& rec = path.Record();
    EXPECT_THROW(rec[path.Length()], std::out_of_range);
    EXPECT_THROW(path.Reserve(-1), std::length_error);

    LyxOverlayPath copy(path);
    copy.Clear();
    EXPECT_EQ(path.Length(), 2);
    copy = path;
    EXPECT_EQ(copy.Length(), 2);
}

} // namespace
