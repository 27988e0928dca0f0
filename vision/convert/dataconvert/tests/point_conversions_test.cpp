// Contours, point and value arrays, regions, mask ROIs, binary images and matrices.
#include "test_helpers.h"

#include <gtest/gtest.h>

using namespace VIDEZ;

namespace {
// Checks conversions among contours, point and value arrays, regions, mask ROIs, images and
// matrices, mostly with inputs small enough to work out by hand. The helpers turn literal lists
// into the library's array types. Outputs are reused from call to call, so the order of the calls
// inside a test matters: some checks look at what a failed call leaves behind.
LyxVarArray Vars(std::vector<LyxVar> v)
{
    LyxVarArray a;
    for (auto& x : v)
        a.Append(x);
    return a;
}
LyxPointArray Points(std::vector<LyxPoint> v)
{
    LyxPointArray a;
    for (auto& p : v)
        a.Append(p);
    return a;
}
} // namespace

TEST(PointConversions, ContourAndValueArrays)
{
    LyxContour c({ { 1.5, 2 }, { 3, 4 } });
    LyxVarArray xs, ys;
    ASSERT_EQ(LyxContourToVarArray(c, &xs, &ys), 0);
    EXPECT_EQ(xs[0].D(), 1.5);
    EXPECT_EQ(ys[1].D(), 4);
    LyxContour back;
    ASSERT_EQ(LyxVarArrayToContour(xs, ys, &back), 0);
    EXPECT_EQ(back.Points(), c.Points());

    // The text sits at index 1, behind a valid number, so the failure comes only at the second
    // pair.
    LyxVarArray empty, shorter = Vars({ 1 }), text = Vars({ 1, "a" }), two = Vars({ 1, 2 });
    EXPECT_EQ(LyxVarArrayToContour(empty, ys, &back), 11200001);
    EXPECT_EQ(LyxVarArrayToContour(xs, empty, &back), 11200002);
    // Arrays of different length have a code of their own, not that of either argument.
    EXPECT_EQ(LyxVarArrayToContour(shorter, ys, &back), 11000007);
    EXPECT_EQ(LyxVarArrayToContour(two, text, &back), 11200002);
    // The pair at index 0 was read before the text stopped the call, and it stays in the output.
    EXPECT_EQ(back.Length(), 1);
    LyxContour none;
    EXPECT_EQ(LyxContourToVarArray(none, &xs, &ys), 11200001);
    // The refused call also clears the output, which held two values before.
    EXPECT_EQ(xs.Length(), 0);

    LyxPointArray pts;
    ASSERT_EQ(LyxContourToPointArray(c, &pts), 0);
    EXPECT_EQ(pts[1], LyxPoint(3, 4));
    ASSERT_EQ(LyxPointArrayToContour(pts, &back), 0);
    EXPECT_EQ(back.Points(), c.Points());
    LyxPointArray noPoints;
    EXPECT_EQ(LyxPointArrayToContour(noPoints, &back), 11200001);
}

TEST(PointConversions, ValuesAndPointsToRegion)
{
    // The point (3, 1) is given twice and counts once; columns 2 and 3 touch and join into one
    // run. The largest coordinates, 3 and 1, give the size 4 x 2.
    LyxVarArray xs = Vars({ 0, 2, 3, 3 }), ys = Vars({ 1, 1, 1, 1 });
    LyxRegion r;
    ASSERT_EQ(LyxVarArrayToRegion(xs, ys, &r), 0);
    EXPECT_EQ(r.Width(), 4);
    EXPECT_EQ(r.Height(), 2);
    EXPECT_EQ(r.Record().runs, (std::vector<LyxRun> { { 1, 0, 0 }, { 1, 2, 3 } }));

    // Fractions are cut towards zero: 2.9 becomes 2, and both 0.5 and -0.5 become 0, so -0.5 is
    // still a valid column.
    LyxPointArray pts = Points({ { 2.9, 0.5 }, { -0.5, 3 } });
    ASSERT_EQ(LyxPointArrayToRegion(pts, &r), 0);
    EXPECT_EQ(r.Width(), 3);
    EXPECT_EQ(r.Height(), 4);
    EXPECT_EQ(r.Record().runs, (std::vector<LyxRun> { { 0, 2, 2 }, { 3, 0, 0 } }));

    // Pixels on row 0 or column 0 are pixels like any other.
    LyxPointArray row0 = Points({ { 0, 0 }, { 1, 0 }, { 5, 0 } });
    ASSERT_EQ(LyxPointArrayToRegion(row0, &r), 0);
    EXPECT_EQ(r.Height(), 1);
    EXPECT_EQ(r.Record().runs, (std::vector<LyxRun> { { 0, 0, 1 }, { 0, 5, 5 } }));

    LyxPointArray negative = Points({ { -3, -1 } });
    EXPECT_EQ(LyxPointArrayToRegion(negative, &r), 11200001);
    // Despite its name negY holds a valid 1; the negative value is in badY.
    LyxVarArray negY = Vars({ 1 }), badY = Vars({ -2 }), text = Vars({ "x" });
    EXPECT_EQ(LyxVarArrayToRegion(negY, badY, &r), 11200002);
    EXPECT_EQ(LyxVarArrayToRegion(text, negY, &r), 11200001);
    // Four x values against one y value: the lengths differ.
    EXPECT_EQ(LyxVarArrayToRegion(xs, negY, &r), 11000007);
    // A point near the coordinate limit costs no image of its extent.
    LyxPointArray far = Points({ { 0, 0 }, { 2000000000.0, 2000000000.0 } });
    ASSERT_EQ(LyxPointArrayToRegion(far, &r), 0);
    EXPECT_EQ(r.Record().runs.size(), 2u);
}

TEST(PointConversions, RegionToPointsAndValues)
{
    // The second run lies in row 5 although the height is 2, and its pixel is still expected among
    // the points.
    LyxRegion r = MakeRegion(10, 2, { { 0, 1, 2 }, { 5, 3, 3 } });
    LyxPointArray pts;
    ASSERT_EQ(LyxRegionToPointArray(r, &pts), 0);
    EXPECT_EQ(pts.Length(), 3);
    // Points are x then y, so row 5, column 3 becomes (3, 5).
    EXPECT_EQ(pts[2], LyxPoint(3, 5));
    LyxVarArray xs, ys;
    ASSERT_EQ(LyxRegionToVarArray(r, &xs, &ys), 0);
    EXPECT_EQ(xs.Length(), 2);
    EXPECT_EQ(ys[1].ValType(), LyxVar::Integer);
    LyxRegion noRuns = MakeRegion(10, 2, {}), noWidth = MakeRegion(0, 2, { { 0, 0, 0 } });
    EXPECT_EQ(LyxRegionToPointArray(noRuns, &pts), 11403000);
    EXPECT_EQ(LyxRegionToVarArray(noWidth, &xs, &ys), 11200001);
    LyxROI roi;
    EXPECT_EQ(LyxRegionToROI(noRuns, &roi), 11403000);
    ASSERT_EQ(LyxRegionToROI(r, &roi), 0);
    EXPECT_EQ(roi.ROIType(), ROI_MASK);
    EXPECT_EQ(roi.Record().maskWidth, 10);
}

TEST(PointConversions, RegionContours)
{
    LyxRegion traced = MakeRegion(5, 5, { { 1, 1, 3 }, { 2, 1, 3 }, { 3, 1, 3 } });
    LyxContourArray out;
    ASSERT_EQ(LyxRegionToContourArray(traced, &out), 0);
    ASSERT_EQ(out.Length(), 1);
    EXPECT_EQ(out.Items()[0].front(), out.Items()[0].back());
    LyxRegion stored = traced;
    // Stored contours win over tracing: the three points come back as given, neither closed nor
    // matching the runs.
    stored.Record().contours = { { { 0, 0 }, { 4, 0 }, { 4, 4 } } };
    ASSERT_EQ(LyxRegionToContourArray(stored, &out), 0);
    EXPECT_EQ(out.Items()[0], (std::vector<cv::Point2d> { { 0, 0 }, { 4, 0 }, { 4, 4 } }));
}

TEST(PointConversions, BinImagesAndMerge)
{
    LyxImage img = ImageOf(Picture({ "##..", "##..", "...." }));
    LyxROI roi;
    ASSERT_EQ(LyxBinImageToROI(img, &roi), 0);
    EXPECT_EQ(roi.Record().maskWidth, 4);
    EXPECT_EQ(roi.Record().mask.Items(), (std::vector<LyxRun> { { 0, 0, 1 }, { 1, 0, 1 } }));
    LyxContourArray out;
    ASSERT_EQ(LyxBinImageToContourArray(img, &out), 0);
    EXPECT_EQ(out.Length(), 1);
    LyxImage colour = ImageOf(cv::Mat::zeros(2, 2, CV_8UC3));
    EXPECT_EQ(LyxBinImageToROI(colour, &roi), 11000005);
    EXPECT_EQ(LyxBinImageToContourArray(colour, &out), 11000005);

    // The square covers the whole 2 x 2 block, and with false no outline remains. The image pixel
    // is still 255 afterwards, so the merge leaves the caller's pixels alone.
    LyxContour square({ { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } });
    ASSERT_EQ(LyxMergContour(img, square, false, &out), 0);
    EXPECT_EQ(out.Length(), 0);
    EXPECT_EQ(img.Mat().at<unsigned char>(0, 0), 255);
    // Two equal points at column 3, row 2, clear of the block even diagonally, so with true two
    // separate outlines are expected.
    LyxContour far({ { 3, 2 }, { 3, 2 } });
    ASSERT_EQ(LyxMergContour(img, far, true, &out), 0);
    EXPECT_EQ(out.Length(), 2);
    LyxContour empty;
    EXPECT_EQ(LyxMergContour(img, empty, true, &out), 11200001);
    EXPECT_EQ(LyxMergContour(colour, square, true, &out), 11000005);
}

TEST(PointConversions, MatrixAndImage)
{
    LyxMatrix reals;
    // One value below the byte range, one fraction and one value above it: the ends are clamped to
    // 0 and 255, and 12.5 becomes 12.
    reals.Mat() = (cv::Mat_<double>(1, 3) << -3.7, 12.5, 300);
    LyxImage img;
    ASSERT_EQ(LyxMatrixToImage(&img, reals), 0);
    EXPECT_EQ(img.Mat().at<unsigned char>(0, 0), 0);
    EXPECT_EQ(img.Mat().at<unsigned char>(0, 1), 12);
    EXPECT_EQ(img.Mat().at<unsigned char>(0, 2), 255);
    LyxMatrix empty;
    EXPECT_EQ(LyxMatrixToImage(&img, empty), 11200001);

    LyxMatrix shared;
    ASSERT_EQ(LyxImageToMatrix(img, &shared), 0);
    // Writing through the matrix shows up in the image, because both share the same pixels.
    shared.Mat().at<unsigned char>(0, 0) = 9;
    EXPECT_EQ(img.Mat().at<unsigned char>(0, 0), 9);
    LyxImage deep = ImageOf(cv::Mat::zeros(2, 2, CV_16UC1));
    EXPECT_EQ(LyxImageToMatrix(deep, &shared), 11000009);
}
