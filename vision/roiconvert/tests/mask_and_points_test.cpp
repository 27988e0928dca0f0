// Mask images, point and angle mapping, and the point-in-ROI tests.
#include "image_fixtures.h"
#include "roiconvert/LyxROIDataConvert.h"
#include "roiconvert/LyxROIDataConvertAlg.h"
#include "visiondata/image.h"

#include <cmath>
#include <gtest/gtest.h>

namespace roiconv::test {
namespace {

// The image has 50 rows and 80 columns, and its pixels are left unset, so the expectations may
// depend only on its size. Its three 16-bit channels differ from the one-channel 8-bit mask, which
// shows that the mask does not take its type from the image.
class MaskImage : public ::testing::Test {
protected:
    VIDEZ::LyxROIDataConvert conv;
    cv::Mat image = cv::Mat(50, 80, CV_16UC3);
    cv::Mat mask;
};

TEST_F(MaskImage, ModesPaintTheClippedRuns)
{
    LyxROI r = rect1Roi(70, 40, 100, 60); // sticks out right and below
    ASSERT_EQ(conv.GenMaskImage(image, r, &mask, 1, 0), kOk);
    ASSERT_EQ(mask.size(), cv::Size(80, 50));
    // Columns 70 to 79 and rows 40 to 49 remain after clipping, which makes 10 * 10 pixels.
    EXPECT_EQ(cv::countNonZero(mask), 10 * 10);
    EXPECT_EQ(mask.at<uchar>(40, 70), 255);
    // Mode 0 paints 1 where mode 1 paints 255. Row 39, checked below, is the last row above the
    // ROI.
    ASSERT_EQ(conv.GenMaskImage(image, r, &mask, 0, 0), kOk);
    EXPECT_EQ(mask.at<uchar>(49, 79), 1);
    EXPECT_EQ(mask.at<uchar>(39, 79), 0);
    // Mode 2 shrinks the mask to the clipped rectangle and paints with the last argument, so (0,
    // 0) is now the ROI's own corner.
    ASSERT_EQ(conv.GenMaskImage(image, r, &mask, 2, 77), kOk);
    ASSERT_EQ(mask.size(), cv::Size(10, 10));
    EXPECT_EQ(mask.at<uchar>(0, 0), 77);
}

TEST_F(MaskImage, FittingMaskIsReusedOthersReplaced)
{
    LyxROI r = rect1Roi(10, 10, 20, 20);
    // This mask already has the image's size and the mask type, so its buffer must be kept. The
    // old nines must still be cleared, which is why (0, 0), outside the ROI, has to read 0.
    mask = cv::Mat(50, 80, CV_8UC1, cv::Scalar(9));
    const uchar* buffer = mask.data;
    ASSERT_EQ(conv.GenMaskImage(image, r, &mask, 1, 0), kOk);
    EXPECT_EQ(mask.data, buffer);
    EXPECT_EQ(mask.at<uchar>(0, 0), 0);
    // The size fits but the channel count does not, so the matrix has to be replaced by a
    // one-channel one.
    cv::Mat three(50, 80, CV_8UC3);
    ASSERT_EQ(conv.GenMaskImage(image, r, &three, 1, 0), kOk);
    EXPECT_EQ(three.type(), CV_8UC1);
}

// A mask large enough to be drawn in bands on several threads, fresh, reused with old contents, or a view
// into a wider image, holds the ROI's runs and nothing else; a ring gives rows of two runs.
TEST_F(MaskImage, LargeMasksHoldTheRunsAndNothingElse)
{
    cv::Mat big(1400, 1700, CV_8UC1);
    // The ring starts at 30 degrees and covers 300, so it has a gap of 60 degrees beside its hole.
    for (LyxROI r : { rect1Roi(100, 200, 1500, 1100), torusRoi(850, 700, 300, 650, 30, 300) }) {
        std::vector<LyxRun> runs;
        ASSERT_EQ(conv.ROItoRun(r, &runs, big.cols, big.rows, nullptr), kOk);
        cv::Mat expected(big.size(), CV_8UC1, cv::Scalar(0));
        for (const LyxRun& run : runs) {
            // The end column of a run belongs to the run, while colRange excludes its end, hence
            // the + 1.
            expected.row(run.row).colRange(run.colStart, run.colEnd + 1).setTo(255);
        }
        // With an empty expectation, a call that painted nothing would pass the comparison below.
        ASSERT_GT(cv::countNonZero(expected), 0);
        cv::Mat wide(1400, 1900, CV_8UC1, cv::Scalar(9));
        // Copying a cv::Mat copies the header only, so painting m through the view writes into
        // wide. The wide image is created anew for each ROI and therefore starts out full of
        // nines.
        for (cv::Mat m : { cv::Mat(), cv::Mat(1400, 1700, CV_8UC1, cv::Scalar(9)), wide.colRange(100, 1800) }) {
            const uchar* buffer = m.data;
            ASSERT_EQ(conv.GenMaskImage(big, r, &m, 1, 0), kOk);
            if (buffer != nullptr) {
                EXPECT_EQ(m.data, buffer);
            }
            // The comparison marks pixels that differ in either direction, so it finds missed
            // runs, paint outside the runs and nines left from the old contents.
            EXPECT_EQ(cv::countNonZero(m != expected), 0) << r.ROIType()
                                                          << (buffer == nullptr         ? " fresh"
                                                                     : m.isContinuous() ? " whole"
                                                                                        : " view");
        }
        // The view begins at column 100, so column 0 belongs to the wider image alone.
        EXPECT_EQ(wide.at<uchar>(0, 0), 9); // the view's neighbours stay
    }
}

// Most calls carry several faults at once, and the returned code tells which check comes first:
// mode, empty image, grey value, ROI type, then position. Reordering the checks in GenMaskImage
// changes these codes.
TEST_F(MaskImage, ChecksRunInOrder)
{
    cv::Mat empty;
    LyxROI r = rect1Roi(10, 10, 20, 20);
    LyxROI outside = rect1Roi(100, 100, 120, 120);
    LyxROI line;
    line.GenLine(LyxPoint(1, 1), LyxPoint(5, 5));
    mask = cv::Mat(2, 2, CV_8UC1, cv::Scalar(4));
    EXPECT_EQ(conv.GenMaskImage(empty, r, &mask, 3, 0), kArg1Range);
    EXPECT_EQ(conv.GenMaskImage(empty, r, &mask, -1, 0), kArg1Range);
    EXPECT_EQ(conv.GenMaskImage(empty, r, &mask, 1, 300), VisionCode::ImageEmpty);
    EXPECT_EQ(conv.GenMaskImage(image, r, &mask, 1, 300), kArg2Range);
    // The grey value is range-checked in mode 0 too, although that mode paints 1.
    EXPECT_EQ(conv.GenMaskImage(image, r, &mask, 0, -1), kArg2Range);
    EXPECT_EQ(conv.GenMaskImage(image, line, &mask, 0, 0), kRoiTypeRefused);
    EXPECT_EQ(conv.GenMaskImage(image, outside, &mask, 0, 0), kOutside);
    // The failed calls must leave the caller's mask alone, so the 4 is still there.
    EXPECT_EQ(mask.at<uchar>(0, 0), 4);
}

// The members w, h and q are output slots that keep their values from one call to the next within
// a test. Some tests use this to show that a call wrote nothing.
class PointMapping : public ::testing::Test {
protected:
    VIDEZ::LyxROIDataConvert conv;
    LyxROIDataConvertAlg alg;
    cv::Mat image = cv::Mat(480, 640, CV_8UC1);
    double w = 0;
    double h = 0;
    LyxPoint q;
};

TEST_F(PointMapping, CanvasOfATurnedImage)
{
    LyxPoint centre(50, 25);
    // A quarter turn swaps the sides, so 100 x 50 becomes 50 x 100 and the centre (50, 25) moves
    // to (25, 50).
    ASSERT_EQ(conv.srcTodst(100, 50, centre, 90, &w, &h, &q), kOk);
    EXPECT_NEAR(w, 50, 1e-4);
    EXPECT_NEAR(h, 100, 1e-4);
    EXPECT_NEAR(q.x, 25, 1e-4);
    EXPECT_NEAR(q.y, 50, 1e-4);
    // The middle of the right edge ends at the middle of the top edge, which fixes the direction
    // of the turn as counter-clockwise on screen.
    LyxPoint edge(100, 25);
    ASSERT_EQ(conv.srcTodst(100, 50, edge, 90, &w, &h, &q), kOk);
    EXPECT_NEAR(q.x, 25, 1e-3);
    EXPECT_NEAR(q.y, 0, 1e-3);
    ASSERT_EQ(conv.srcTodst(100, 50, edge, 0, &w, &h, &q), kOk);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 50);
}

TEST_F(PointMapping, CanvasMappingInvertsAndReducesAngles)
{
    // The angles cover several quadrants, and 370 and -30 have to be brought into one turn first.
    // The canvas and point from srcTodst go straight into dstTosrc, which must recover both the
    // 100 x 50 size and the point (30, 12).
    for (double angle : { 10.0, 370.0, -30.0, 120.0, 250.0, 300.0 }) {
        LyxPoint p(30, 12);
        double W = 0, H = 0, bw = 0, bh = 0;
        LyxPoint c, back;
        ASSERT_EQ(conv.srcTodst(100, 50, p, angle, &W, &H, &c), kOk);
        ASSERT_EQ(conv.dstTosrc(W, H, c, angle, &bw, &bh, &back), kOk) << angle;
        EXPECT_NEAR(bw, 100, 1e-3) << angle;
        EXPECT_NEAR(bh, 50, 1e-3) << angle;
        EXPECT_NEAR(back.x, 30, 1e-3) << angle;
        EXPECT_NEAR(back.y, 12, 1e-3) << angle;
    }
    LyxPoint p(1, 1);
    w = -1;
    // A canvas measures W = w|cos| + h|sin| and H = w|sin| + h|cos|. At 45 degrees both equations
    // become the same, so w and h cannot be recovered. The refused band reaches 45.05 but not
    // 45.2, and a refusal must leave the -1 in w.
    EXPECT_EQ(conv.dstTosrc(50, 100, p, 45.05, &w, &h, &q), VisionCode::PointNotMappable);
    EXPECT_EQ(w, -1);
    EXPECT_EQ(conv.dstTosrc(50, 100, p, 45.2, &w, &h, &q), kOk);
    ASSERT_EQ(conv.dstTosrc(50, 100, p, 90, &w, &h, &q), kOk);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 50);
}

TEST_F(PointMapping, PointListsOfNoneAndChecks)
{
    LyxROI none;
    LyxPointArray pts;
    // Without a ROI the limits are those of the 640 x 480 image, and its far corner still counts
    // as inside. The other two points miss by half a pixel; they are flagged 0, but the first of
    // them is seen to come back with its x unchanged.
    pts.Append(LyxPoint(640, 480));
    pts.Append(LyxPoint(-0.5, 10));
    pts.Append(LyxPoint(10, 480.5));
    LyxPointArray out;
    LyxVarArray flags;
    ASSERT_EQ(conv.PointArrayRestore(image, none, pts, 0, &out, &flags), kOk);
    ASSERT_EQ(out.Length(), 3);
    EXPECT_EQ(out[1].x, -0.5);
    EXPECT_EQ(flags[0].I(), 1);
    EXPECT_EQ(flags[1].I(), 0);
    EXPECT_EQ(flags[2].I(), 0);
    LyxPointArray empty;
    // A refused call keeps the earlier output, so the three points remain.
    EXPECT_EQ(conv.PointArrayRestore(image, none, empty, 0, &out, &flags), kArg1Range);
    EXPECT_EQ(out.Length(), 3);
    LyxROI torus = torusRoi(100, 100, 10, 20, 0, 90);
    EXPECT_EQ(conv.PointArrayRestore(image, torus, pts, 2, &out, &flags), kRoiTypeRefused);
    cv::Mat two(10, 10, CV_8UC2);
    EXPECT_EQ(conv.PointArrayRestore(two, none, pts, 0, &out, &flags), VisionCode::NotOneOrThreeChannels);
}

TEST_F(PointMapping, PointsBackFromEachMode)
{
    cv::Mat img(200, 200, CV_8UC1);
    LyxROI torus = torusRoi(100, 100, 10, 50, 0, 90);
    // Row 0 of the unwrapped ring lies at the outer radius and column 0 at the end angle, here 90
    // degrees, which points up. That gives (100, 100 - 50). Row 40 below lies at radius 10 and
    // gives (100, 90).
    ASSERT_EQ(alg.PointRestore(img, LyxPoint(0, 0), torus, 3, &q), kOk);
    EXPECT_EQ(q, LyxPoint(100, 50));
    ASSERT_EQ(alg.PointRestore(img, LyxPoint(0, 40), torus, 3, &q), kOk);
    EXPECT_EQ(q, LyxPoint(100, 90));
    cv::Mat small(100, 100, CV_8UC1);
    // The lengths 20 and 10 are whole sides, so the corner is (50 - 10, 40 - 5) = (40, 35), and
    // patch point (5, 2) maps to (45, 37).
    LyxROI rect = rect2Roi(50, 40, 20, 10, 0);
    ASSERT_EQ(alg.PointRestore(small, LyxPoint(0, 0), rect, 2, &q), kOk);
    EXPECT_NEAR(q.x, 40, 1e-4);
    EXPECT_NEAR(q.y, 35, 1e-4);
    ASSERT_EQ(alg.PointRestore(small, LyxPoint(5, 2), rect, 2, &q), kOk);
    EXPECT_NEAR(q.x, 45, 1e-4);
    EXPECT_NEAR(q.y, 37, 1e-4);
    LyxPointArray pts;
    pts.Append(LyxPoint(5, 2));
    LyxPointArray out;
    LyxVarArray flags;
    LyxROI r1 = rect1Roi(10, 20, 60, 50);
    ASSERT_EQ(conv.PointArrayRestore(small, r1, pts, 1, &out, &flags), kOk);
    EXPECT_EQ(out[0], LyxPoint(15, 22));
    EXPECT_EQ(flags[0].I(), 1);
    ASSERT_EQ(conv.PointArrayRestore(small, rect, pts, 2, &out, &flags), kOk);
    EXPECT_NEAR(out[0].x, 45, 1e-4);
    EXPECT_NEAR(out[0].y, 37, 1e-4);
    q = LyxPoint(-1, -1);
    // PointRestore answers kOk for mode 5 but writes no point, so the marker set above must
    // survive.
    EXPECT_EQ(alg.PointRestore(small, LyxPoint(1, 1), r1, 5, &q), kOk);
    EXPECT_EQ(q, LyxPoint(-1, -1));
}

TEST_F(PointMapping, AnglesBackFromEachMode)
{
    LyxVarArray angles;
    LyxPointArray pts;
    LyxVarArray out;
    LyxROI mask = maskRoi({ { 1, 1, 4 } }, 10, 10);
    LyxROI poly = polygonRoi({ { 10, 10 }, { 100, 20 }, { 50, 50 } });
    // Empty lists are accepted for the mask ROI and give an empty result, while the polygon below
    // refuses the same lists.
    EXPECT_EQ(conv.AngleArrayRestore(image, mask, angles, pts, 0, &out), kOk);
    EXPECT_EQ(out.Length(), 0);
    EXPECT_EQ(conv.AngleArrayRestore(image, poly, angles, pts, 0, &out), kArg1Range);
    LyxROI rect = rect2Roi(100, 100, 40, 20, 20);
    angles.Append(LyxVar(350.0));
    angles.Append(LyxVar(300.0));
    // The rectangle's 20 degrees are added and the sum is reduced to one turn: 350 + 20 gives 10,
    // and 300 + 20 gives 320. The point list is still empty here, so this mode does not need it.
    ASSERT_EQ(conv.AngleArrayRestore(image, rect, angles, pts, 2, &out), kOk);
    EXPECT_DOUBLE_EQ(out[0].D(), 10.0);
    EXPECT_DOUBLE_EQ(out[1].D(), 320.0);
    LyxROI torus = torusRoi(100, 100, 10, 50, 0, 360);
    angles.Append(LyxVar(0.0));
    pts.Append(LyxPoint(0, 0));
    pts.Append(LyxPoint(0, 0));
    // There are now three angles but only two points, and mode 3 needs one point for each angle.
    EXPECT_EQ(conv.AngleArrayRestore(image, torus, angles, pts, 3, &out), VisionCode::ValuePointLengthMismatch);
    // Column j of the unwrapped full ring lies j / r2 radians clockwise from the end angle (straight right).
    const double quarter = 50 * M_PI / 2;
    // The expected value is the column's direction plus 90 degrees. Column 0 points right, at 0,
    // and gives 90; a quarter further on the direction is 270, which gives 360.
    const std::pair<double, double> dirs[]
        = { { 0, 90 }, { 3 * quarter, 180 }, { 2 * quarter, 270 }, { quarter, 360 } };
    for (auto [column, expected] : dirs) {
        LyxVarArray a(LyxVar(0.0));
        LyxPointArray p;
        p.Append(LyxPoint(column, 0));
        ASSERT_EQ(conv.AngleArrayRestore(image, torus, a, p, 3, &out), kOk);
        // One column spans 1 / 50 radian, about 1.15 degrees, so the tolerance allows for slightly
        // more than one column.
        EXPECT_NEAR(std::remainder(out[0].D() - expected, 360.0), 0.0, 1.5) << column; // 360 and 0 meet
    }
}

TEST_F(PointMapping, PointInRoiAnswersOneOrZero)
{
    LyxROI none;
    // Without a mode, (0, 0) counts as inside but x = 640 does not, unlike in PointArrayRestore,
    // where 640 is accepted. With mode 0, (0, 0) is outside as well.
    const std::tuple<double, double, long, long> cases[] = { { 0, 0, 1, 0 }, { 0.5, 0.5, 1, 1 }, { 640, 10, 0, 0 } };
    for (auto [x, y, plain, mapped] : cases) {
        LyxPoint p(x, y);
        EXPECT_EQ(conv.PointIsInROI(image, none, p), plain) << x;
        EXPECT_EQ(conv.PointIsInROI(image, none, p, 0), mapped) << x;
    }
    LyxROI circle = circleRoi(100, 100, 20);
    LyxPoint rim(120, 100);
    EXPECT_EQ(conv.PointIsInROI(image, circle, rim), 1);
    LyxROI poly = polygonRoi({ { 0, 10 }, { 50, 10 }, { 50, 40 }, { 0, 40 } });
    // The polygon's left edge is at x = 0, and a point half a pixel beyond it still counts as
    // inside.
    LyxPoint left(-0.5, 20);
    EXPECT_EQ(conv.PointIsInROI(image, poly, left), 1);
    LyxROI r1 = rect1Roi(10, 20, 60, 50);
    LyxPoint origin(0, 0);
    // As an image position the origin lies outside the corners (10, 20) and (60, 50), so the
    // answer 1 shows that the mode changes how the point is read.
    EXPECT_EQ(conv.PointIsInROI(image, r1, origin, 0), 1);
    LyxROI rect2 = rect2Roi(100, 100, 40, 20, 30);
    // Error codes come back through the same return value as the answer, so a caller must compare
    // with 1 instead of testing for non-zero.
    EXPECT_EQ(conv.PointIsInROI(image, rect2, origin, 3), kRoiTypeRefused);
    EXPECT_EQ(conv.PointIsInROI(image, rect2, origin, 4), kArg1Range);
    LyxImage blank;
    EXPECT_EQ(conv.PointIsInROI(blank, r1, origin), VisionCode::ImageEmpty);
    LyxROI emptyMask;
    emptyMask.GenMask(LyxRunArray(), 10, 10);
    // The expectation applies only if GenMask really leaves a mask ROI when it is given no runs.
    if (emptyMask.ROIType() == ROI_MASK) {
        EXPECT_EQ(conv.PointIsInROI(image, emptyMask, origin), kMaskNoRuns);
    }
}

TEST_F(PointMapping, GeometricTestsOfTheShapes)
{
    // A sector from 0 to 90 degrees covers right to up, since y grows downwards. Both of its
    // straight edges count as inside, and (100, 120) lies below the centre.
    LyxROI sector = torusRoi(100, 100, 0, 50, 0, 90);
    EXPECT_EQ(alg.PointIsAtROI2(LyxPoint(120, 100), sector), 1);
    EXPECT_EQ(alg.PointIsAtROI2(LyxPoint(100, 80), sector), 1);
    EXPECT_EQ(alg.PointIsAtROI2(LyxPoint(100, 120), sector), 0);
    EXPECT_EQ(alg.PointIsAtROI2(LyxPoint(100, 100), sector), 0) << "the centre has no angle";
    LyxROI round = ellipseRoi(50, 50, 10, 10, 0);
    EXPECT_EQ(alg.PointIsAtROI2(LyxPoint(60, 50), round), 1);
    EXPECT_EQ(alg.PointIsAtROI2(LyxPoint(60.1, 50), round), 0);
    // At angle 0 the first half axis, 5, runs along x and the second, 20, along y. A distance of
    // 19 down is inside, and 6 across is outside.
    LyxROI tall = ellipseRoi(50, 50, 5, 20, 0);
    EXPECT_EQ(alg.PointIsAtROI2(LyxPoint(50, 69), tall), 1);
    EXPECT_EQ(alg.PointIsAtROI2(LyxPoint(56, 50), tall), 0);
    // After a quarter turn the side of 40 runs along y. It reaches 20 from the centre, while the
    // side of 10 reaches only 5 along x.
    LyxROI turned = rect2Roi(50, 50, 40, 10, 90);
    EXPECT_EQ(alg.PointIsAtROI2(LyxPoint(50, 69), turned), 1);
    EXPECT_EQ(alg.PointIsAtROI2(LyxPoint(69, 50), turned), 0);
}

} // namespace
} // namespace roiconv::test
