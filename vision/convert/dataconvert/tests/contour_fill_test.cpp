// Tracing binary matrices into contours and filling contours into images and regions.
#include "test_helpers.h"

#include <gtest/gtest.h>

using namespace VIDEZ;

namespace {
// Checks the way from pixels to outlines and back: a binary matrix is traced into contours, and
// contours are filled into images and regions. The helpers build the input shapes from corner
// points. Output objects are reused between calls inside a test, so several checks also show that
// a call replaces what an earlier one left.
LyxContour Square(double x0, double y0, double x1, double y1)
{
    return LyxContour({ { x0, y0 }, { x1, y0 }, { x1, y1 }, { x0, y1 } });
}
LyxContourArray Array(std::vector<LyxContour> cs)
{
    LyxContourArray a;
    for (auto& c : cs)
        a.Append(c);
    return a;
}
} // namespace

TEST(MatToContours, OuterOutlinesClosed)
{
    // The output starts with one contour, so a length of 0 proves that the call drops old content.
    LyxContourArray out = Array({ Square(0, 0, 1, 1) });
    EXPECT_TRUE(MatToContours(cv::Mat::zeros(5, 5, CV_8UC1), &out));
    EXPECT_EQ(out.Length(), 0);

    ASSERT_TRUE(MatToContours(Picture({ ".....", ".###.", ".###.", ".###.", "....." }), &out));
    ASSERT_EQ(out.Length(), 1);
    const auto& pts = out.Items().front();
    EXPECT_EQ(pts.front(), pts.back());

    // Three channels are no failure: the call returns true and clears the outline found just
    // before.
    EXPECT_TRUE(MatToContours(cv::Mat::zeros(5, 5, CV_8UC3), &out));
    EXPECT_EQ(out.Length(), 0);
}

TEST(ContourArrayToBinImage, SizeChecks)
{
    LyxContourArray one = Array({ Square(0, 0, 1, 1) });
    LyxContourArray emptyOne = Array({ LyxContour() });
    LyxContourArray none;
    struct Case {
        LyxContourArray* c;
        int w, h;
        VisionErrorCode code;
    };
    // 1 and 32001 are refused for either side, while 32000 x 2 passes. An array holding just an
    // empty contour gets the same code as an empty array.
    const Case cases[] = { { &none, 5, 5, 11200001 }, { &emptyOne, 5, 5, 11200001 }, { &one, 1, 5, 11200002 },
        { &one, 5, 1, 11200003 }, { &one, 32001, 5, 11200002 }, { &one, 5, 32001, 11200003 }, { &one, 32000, 2, 0 } };
    for (const Case& c : cases) {
        LyxImage img;
        EXPECT_EQ(LyxContourArrayToBinImage(&img, *c.c, c.w, c.h), c.code) << c.w << "x" << c.h;
    }
}

TEST(ContourArrayToBinImage, NestedSquaresGiveRingAndTiesRoundToEven)
{
    LyxContourArray nested = Array({ Square(0, 0, 9, 9), Square(3, 3, 6, 6) });
    LyxImage img;
    ASSERT_EQ(LyxContourArrayToBinImage(&img, nested, 10, 10), 0);
    EXPECT_EQ(img.Mat().at<unsigned char>(1, 1), 255);
    // Row 3, column 3 lies on the inner outline, which stays painted; only the pixels inside it
    // are cleared.
    EXPECT_EQ(img.Mat().at<unsigned char>(3, 3), 255);
    EXPECT_EQ(img.Mat().at<unsigned char>(4, 4), 0);

    // 2.5 goes to column 2 and 3.5 to column 4. Rounding halves up would fail the first check,
    // cutting fractions off the second.
    LyxContourArray ties = Array({ LyxContour({ { 2.5, 0 }, { 2.5, 3 } }), LyxContour({ { 3.5, 5 }, { 3.5, 8 } }) });
    ASSERT_EQ(LyxContourArrayToBinImage(&img, ties, 10, 10), 0);
    EXPECT_EQ(img.Mat().at<unsigned char>(1, 2), 255);
    EXPECT_EQ(img.Mat().at<unsigned char>(6, 4), 255);
    EXPECT_EQ(img.Mat().at<unsigned char>(6, 3), 0);
}

TEST(ContourToRegion, ExtentFromLargestPoint)
{
    LyxContour triangle({ { 0, 0 }, { 10, 0 }, { 0, 10 } });
    LyxRegion r;
    ASSERT_EQ(LyxContourToRegion(triangle, &r), 0);
    // Columns 0 to 10 make 11, so the extent is the largest coordinate plus one.
    EXPECT_EQ(r.Width(), 11);
    EXPECT_EQ(r.Height(), 11);
    EXPECT_EQ(r.Record().runs.front(), (LyxRun { 0, 0, 10 }));

    LyxContour half({ { 0, 0 }, { 9.5, 0 }, { 9.5, 2 } });
    ASSERT_EQ(LyxContourToRegion(half, &r), 0);
    // 9.5 counts as column 10, which again gives 11.
    EXPECT_EQ(r.Width(), 11);

    LyxContour empty;
    EXPECT_EQ(LyxContourToRegion(empty, &r), 11200001);
    LyxContour negative({ { -9, -9 }, { -5, -9 }, { -5, -5 } });
    EXPECT_EQ(LyxContourToRegion(negative, &r), 11403002);
    LyxContour far({ { 0, 0 }, { 900000, 0 }, { 900000, 900000 } });
    EXPECT_EQ(LyxContourToRegion(far, &r), 11403002);
}

TEST(ContourArrayToRegion, ClipsToRequestedSize)
{
    LyxContourArray wide = Array({ Square(0, 0, 50, 30) });
    LyxRegion r;
    ASSERT_EQ(LyxContourArrayToRegion(wide, 20, 10, &r), 0);
    EXPECT_EQ(r.Width(), 20);
    EXPECT_EQ(r.Height(), 10);
    // One run for each of the 10 rows kept, each cut from column 50 to the last one, 19.
    ASSERT_EQ(r.Record().runs.size(), 10u);
    for (const LyxRun& run : r.Record().runs) {
        EXPECT_LT(run.row, 10);
        EXPECT_EQ(run.colEnd, 19);
    }

    // The position of the empty contour matters: in first place it fails the call, later it is
    // accepted.
    LyxContourArray firstEmpty = Array({ LyxContour(), Square(0, 0, 3, 3) });
    LyxContourArray laterEmpty = Array({ Square(0, 0, 3, 3), LyxContour() });
    LyxContourArray none;
    EXPECT_EQ(LyxContourArrayToRegion(firstEmpty, 10, 10, &r), 11403002);
    EXPECT_EQ(LyxContourArrayToRegion(laterEmpty, 10, 10, &r), 0);
    EXPECT_EQ(LyxContourArrayToRegion(none, 10, 10, &r), 11200001);
    EXPECT_EQ(LyxContourArrayToRegion(wide, 1, 10, &r), 11200002);
    EXPECT_EQ(LyxContourArrayToRegion(wide, 10, 1, &r), 11200003);
}
