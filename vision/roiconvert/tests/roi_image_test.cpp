// ROI image extraction and restore: entry codes, worked examples, round trips, element types, views.
#include "image_fixtures.h"
#include "pixel_ops.h"
#include "roi_image_ops.h"
#include "roiconvert/LyxROIDataConvert.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <tbb/task_arena.h>
#include <tuple>
#include <vector>

namespace roiconv::test {
namespace {

// Drives ROI extraction and restore through one converter: extraction turns an image and an ROI
// into a smaller image in dst, and restore puts such an image back over a source and writes out.
// Modes run from 0 to 3: the plain box, the masked shape, the straightened rotated rectangle and
// the unwrapped ring. GoogleTest builds a new fixture per test, so dst and out start empty and
// tests of refused calls can check that they stay so. Within a test they carry over, which lets
// later calls meet an existing buffer.
class RoiImage : public ::testing::Test {
protected:
    VIDEZ::LyxROIDataConvert conv;
    cv::Mat dst;
    cv::Mat out;
};

TEST_F(RoiImage, EntryChecksRunInOrder)
{
    cv::Mat src(50, 50, CV_8UC1, cv::Scalar(9));
    cv::Mat colour(50, 50, CV_8UC3, cv::Scalar::all(9));
    LyxROI point;
    point.GenPoint(LyxPoint(3, 3));
    LyxROI rect = rect1Roi(5, 5, 20, 20);
    // The point ROI comes with mode 7 and is refused for its type, so the type is tested before
    // the mode range of 0 to 3. For the 8-bit one-channel image the fill must lie in 0 to 255,
    // which 255.0 still meets and 255.5 does not; the three-channel image takes 300.
    const std::tuple<cv::Mat*, LyxROI*, int, double, Code> cases[] = {
        { &src, &point, 7, 0.0, kRoiTypeRefused },
        { &src, &rect, 4, 0.0, kArg1Range },
        { &src, &rect, -1, 0.0, kArg1Range },
        { &src, &rect, 0, 255.5, kArg2Range },
        { &src, &rect, 1, -0.5, kArg2Range },
        { &src, &rect, 0, 255.0, kOk },
        { &colour, &rect, 1, 300.0, kOk },
    };
    for (const auto& [img, roi, mode, fill, code] : cases) {
        EXPECT_EQ(conv.ROIImageExtraction(*img, *roi, &dst, mode, fill), code) << mode << " " << fill;
    }
    EXPECT_EQ(conv.ROIImageRestore(src, src, point, &out, 7), kRoiTypeRefused);
    EXPECT_EQ(conv.ROIImageRestore(src, src, rect, &out, -1), kArg1Range);
    LyxROI torus = torusRoi(20, 20, 5, 10, 0, 90);
    // Modes 2 and 3 are in range but tied to a shape: a plain rectangle is not unwrapped and a
    // ring is not straightened, so the type code comes back.
    EXPECT_EQ(conv.ROIImageExtraction(src, rect, &dst, 3, 0), kRoiTypeRefused);
    EXPECT_EQ(conv.ROIImageExtraction(src, torus, &dst, 2, 0), kRoiTypeRefused);
    EXPECT_EQ(conv.ROIImageRestore(src, src, rect, &out, 3), kRoiTypeRefused);
    EXPECT_EQ(conv.ROIImageRestore(src, src, torus, &out, 2), kRoiTypeRefused);
}

TEST_F(RoiImage, GetRectInfoCodesAndNone)
{
    LyxROI none;
    float x = -1, y = -1, w = -1, h = -1;
    // Both sizes zero count as an empty image, while a single zero is reported against its own
    // argument.
    EXPECT_EQ(conv.GetRectInfo(0, 0, none, &x, &y, &w, &h), VisionCode::ImageEmpty);
    EXPECT_EQ(conv.GetRectInfo(0, 5, none, &x, &y, &w, &h), kArg1Range);
    EXPECT_EQ(conv.GetRectInfo(5, 0, none, &x, &y, &w, &h), kArg2Range);
    ASSERT_EQ(conv.GetRectInfo(640, 480, none, &x, &y, &w, &h), kOk);
    EXPECT_EQ(std::make_tuple(x, y, w, h), std::make_tuple(0.f, 0.f, 640.f, 480.f));
    // The box is clipped to the image before its size is taken: x from -5 to 20 becomes 0 to 20,
    // width 20, and y from 10 to 30 gives height 20.
    LyxROI r = rect1Roi(-5, 10, 20, 30);
    ASSERT_EQ(conv.GetRectInfo(100, 100, r, &x, &y, &w, &h), kOk);
    EXPECT_EQ(std::make_tuple(x, y, w, h), std::make_tuple(0.f, 10.f, 20.f, 20.f));
}

TEST_F(RoiImage, MaskedCopyFillsOutsideTheShape)
{
    cv::Mat src(100, 100, CV_8UC1, cv::Scalar(200));
    LyxROI circle = circleRoi(50, 50, 10);
    ASSERT_EQ(conv.ROIImageExtraction(src, circle, &dst, 1, 127.9), kOk);
    EXPECT_EQ(dst.at<uchar>(0, 0), 127); // the kernel fill truncates
    EXPECT_EQ(dst.at<uchar>(dst.rows / 2, dst.cols / 2), 200);
    // The long side runs along x + y = 100, so the bounding box's last corner, near (60, 60), lies
    // outside the triangle and holds fill.
    LyxROI poly = polygonRoi({ { 40, 40 }, { 60, 40 }, { 40, 60 } });
    ASSERT_EQ(conv.ROIImageExtraction(src, poly, &dst, 1, 127.9), kOk);
    EXPECT_EQ(dst.at<uchar>(dst.rows - 1, dst.cols - 1), 128); // the pre-fill rounds
    LyxROI rect = rect1Roi(10, 10, 30, 20);
    cv::Mat box;
    ASSERT_EQ(conv.ROIImageExtraction(src, rect, &box, 0, 0), kOk);
    ASSERT_EQ(conv.ROIImageExtraction(src, rect, &dst, 1, 0), kOk);
    EXPECT_TRUE(sameBytes(box, dst));
    const uchar* buffer = dst.data;
    ASSERT_EQ(conv.ROIImageExtraction(src, rect, &dst, 1, 0), kOk);
    EXPECT_EQ(dst.data, buffer) << "a fitting destination is written in place";
}

TEST_F(RoiImage, UnsupportedChannelsAreRefused)
{
    cv::Mat two(40, 40, CV_8UC2, cv::Scalar::all(3));
    LyxROI rect = rect1Roi(5, 5, 20, 20);
    LyxROI turned = rect2Roi(20, 20, 10, 6, 30);
    // The plain box copy takes two channels, and columns 5 to 19 make the width 15; the masked and
    // straightening modes below want one or three.
    ASSERT_EQ(conv.ROIImageExtraction(two, rect, &dst, 0, 0), kOk);
    EXPECT_EQ(dst.size(), cv::Size(15, 15));
    dst.release();
    EXPECT_EQ(conv.ROIImageExtraction(two, rect, &dst, 1, 0), VisionCode::NotOneOrThreeChannels);
    EXPECT_EQ(conv.ROIImageExtraction(two, turned, &dst, 2, 0), VisionCode::NotOneOrThreeChannels);
    EXPECT_TRUE(dst.empty());
    cv::Mat roiImage(15, 15, CV_8UC2);
    EXPECT_EQ(conv.ROIImageRestore(two, roiImage, rect, &out, 1), VisionCode::NotOneOrThreeChannels);
    EXPECT_TRUE(out.empty());
}

TEST_F(RoiImage, Rect2StraighteningSamplesTheTurnedRectangle)
{
    // A pixel holds row * 1000 + column, so a sampled value names the source pixel it came from.
    cv::Mat src = positions(100, 100);
    LyxROI r = rect2Roi(50, 40, 20, 10, 30);
    ASSERT_EQ(conv.ROIImageExtraction(src, r, &dst, 2, 0), kOk);
    ASSERT_EQ(dst.size(), cv::Size(20, 10));
    // Output row 5, column 10 is the ROI centre. Output (0, 0) lies 10 left and 5 up along the
    // turned axes: x = 50 - 8.66 - 2.5 = 38.84 and y = 40 + 5 - 4.33 = 40.67, which round to
    // column 39 and row 41.
    EXPECT_EQ(dst.at<int>(5, 10), 40 * 1000 + 50);
    EXPECT_EQ(dst.at<int>(0, 0), 41 * 1000 + 39);
    EXPECT_EQ(dst.at<int>(0, 19), 31 * 1000 + 55);
    EXPECT_EQ(dst.at<int>(9, 19), 39 * 1000 + 60);
}

// The quarter-turn windows are open: their bounds themselves take the sampling path.
TEST_F(RoiImage, QuarterTurnWindowsAreOpen)
{
    // The second value is the number of quarter turns, or -1 for an angle that has to be sampled.
    // The window reaches less than 0.1 degree either side: 180.09 gives 2 and 180.1 gives -1. A
    // full turn counts as none, so 359.95 and 360 give 0.
    const std::pair<double, int> angles[] = { { 0.05, 0 }, { 0.1, -1 }, { -0.05, 0 }, { 89.9, -1 }, { 89.95, 1 },
        { 90.05, 1 }, { 90.1, -1 }, { 179.9, -1 }, { 180.09, 2 }, { 180.1, -1 }, { 269.9, -1 }, { 270.05, 3 },
        { 270.1, -1 }, { 359.9, -1 }, { 359.95, 0 }, { 360.0, 0 }, { 360.1, -1 }, { 45.0, -1 } };
    for (auto [angle, q] : angles) {
        EXPECT_EQ(quarterTurnOf(angle), q) << angle;
    }
    // 89.9 samples: the output has the rectangle's own size, not its turned bounding box.
    cv::Mat src = positions(100, 100);
    LyxROI r = rect2Roi(50, 40, 20, 10, 89.9);
    ASSERT_EQ(conv.ROIImageExtraction(src, r, &dst, 2, 0), kOk);
    EXPECT_EQ(dst.size(), cv::Size(20, 10));
}

TEST_F(RoiImage, Rect2LengthsAndOutsideFill)
{
    cv::Mat src(100, 100, CV_16UC1, cv::Scalar(7));
    // Lengths round to whole pixels with halves going up and one pixel as the least: 0.4 gives 1
    // column, and 10.5 gives 11 where rounding to even would give 10.
    const std::pair<double, int> widths[] = { { 0.4, 1 }, { 10.5, 11 }, { 10.49, 10 } };
    for (auto [len, w] : widths) {
        LyxROI r = rect2Roi(50, 50, len, 8, 30);
        ASSERT_EQ(conv.ROIImageExtraction(src, r, &dst, 2, 0), kOk);
        EXPECT_EQ(dst.cols, w) << len;
    }
    // Output row 4, column 0 lies 10 to the left of the centre along the turned axis, at x = 2 -
    // 8.66 = -6.66, so it is outside the source and shows the fill; 1000.7 loses its fraction.
    LyxROI edge = rect2Roi(2, 50, 20, 8, 30);
    ASSERT_EQ(conv.ROIImageExtraction(src, edge, &dst, 2, 1000.7), kOk);
    EXPECT_EQ(dst.at<unsigned short>(4, 0), 1000);
    // A three-channel fill is saturated to the element range.
    cv::Mat colour(100, 100, CV_8UC3, cv::Scalar::all(7));
    ASSERT_EQ(conv.ROIImageExtraction(colour, edge, &dst, 2, 300), kOk);
    EXPECT_EQ(dst.at<cv::Vec3b>(4, 0), cv::Vec3b(255, 255, 255));
    ASSERT_EQ(conv.ROIImageExtraction(colour, edge, &dst, 2, -5), kOk);
    EXPECT_EQ(dst.at<cv::Vec3b>(4, 0), cv::Vec3b(0, 0, 0));
}

TEST_F(RoiImage, UnwrapSamplesRadiiAndAngles)
{
    cv::Mat src = positions(200, 200);
    // The arc on the outer radius is 20 * pi / 2 = 31.4, which takes 32 columns, and radii 20 down
    // to 10 take 11 rows. Row 0 is the outer radius and column 0 the end angle, so the first pixel
    // comes from straight above the centre and the last column from its right.
    LyxROI t = torusRoi(100, 100, 10, 20, 0, 90);
    ASSERT_EQ(conv.ROIImageExtraction(src, t, &dst, 3, -1), kOk);
    ASSERT_EQ(dst.size(), cv::Size(32, 11));
    EXPECT_EQ(dst.at<int>(0, 0), 80 * 1000 + 100);
    EXPECT_EQ(dst.at<int>(0, 31), 100 * 1000 + 120);
    EXPECT_EQ(dst.at<int>(10, 0), 90 * 1000 + 100);
    // A sweep over 360 degrees is cut to one full turn: 2 * pi * 20 = 125.7 gives 126 columns for
    // both.
    LyxROI wide = torusRoi(100, 100, 10, 20, 0, 400);
    LyxROI full = torusRoi(100, 100, 10, 20, 0, 360);
    cv::Mat other;
    ASSERT_EQ(conv.ROIImageExtraction(src, wide, &dst, 3, 0), kOk);
    ASSERT_EQ(conv.ROIImageExtraction(src, full, &other, 3, 0), kOk);
    EXPECT_EQ(dst.cols, 126);
    EXPECT_TRUE(sameBytes(dst, other));
    LyxROI negative = torusRoi(100, 100, 10, 20, -30, 90);
    LyxROI turned = torusRoi(100, 100, 10, 20, 330, 90);
    ASSERT_EQ(conv.ROIImageExtraction(src, negative, &dst, 3, 0), kOk);
    ASSERT_EQ(conv.ROIImageExtraction(src, turned, &other, 3, 0), kOk);
    EXPECT_TRUE(sameBytes(dst, other));
    // Beyond the source the fill stays.
    LyxROI corner = torusRoi(5, 5, 0, 20, 0, 360);
    ASSERT_EQ(conv.ROIImageExtraction(src, corner, &dst, 3, -1), kOk);
    // The middle column looks to about 180 degrees, at x = 5 - 20 = -15, left of the image.
    EXPECT_EQ(dst.at<int>(0, dst.cols / 2), -1);
}

TEST_F(RoiImage, RewrapWritesTheSectorBack)
{
    cv::Mat src(200, 200, CV_8UC1, cv::Scalar(0));
    LyxROI t = torusRoi(100, 100, 10, 20, 0, 90);
    // The size must be what extraction gives for this ring, 11 x 32. The one 77 marks the sample
    // for radius 20 at the end angle, so its landing place can be found.
    cv::Mat unwrapped(11, 32, CV_8UC1, cv::Scalar(9));
    unwrapped.at<uchar>(0, 0) = 77;
    ASSERT_EQ(conv.ROIImageRestore(src, unwrapped, t, &out, 3), kOk);
    // One sample is written to neighbouring pixels as well as its own, which helps to cover pixels
    // that rounded positions would miss.
    EXPECT_EQ(out.at<uchar>(80, 100), 77);
    EXPECT_EQ(out.at<uchar>(79, 100), 77);
    EXPECT_EQ(out.at<uchar>(80, 99), 77);
    for (int r = 0; r < 200; ++r) {
        for (int c = 0; c < 200; ++c) {
            const double dx = c - 100.0;
            const double dy = 100.0 - r;
            const double d = std::hypot(dx, dy);
            // Half a pixel is left out along each edge, where rounding decides whether a pixel
            // belongs; inside that margin no zero from the source may remain.
            if (d > 10.5 && d < 19.5 && dx > 0.5 && dy > 0.5) {
                ASSERT_NE(out.at<uchar>(r, c), 0) << r << "," << c;
            }
            // The spread reaches past the radius of 20, as at row 79 with distance 21, so the
            // source is required unchanged beyond 22.
            if (d > 22) {
                ASSERT_EQ(out.at<uchar>(r, c), 0) << r << "," << c;
            }
        }
    }
    cv::Mat narrow(11, 31, CV_8UC1);
    EXPECT_EQ(conv.ROIImageRestore(src, narrow, t, &out, 3), VisionCode::RestoreElementType);
}

// Extract then restore with the unchanged ROI image gives the source back.
TEST_F(RoiImage, RoundTripsGiveTheSourceBack)
{
    const cv::Mat src = noise(120, 140, CV_16UC3);
    cv::Mat scrambled = noise(120, 140, CV_16UC3, 99);
    // Mode 2 appears with quarter turns alone, as those move pixels one to one; at other angles
    // sampling can skip or repeat pixels, and the source would not come back exactly.
    std::vector<std::pair<LyxROI, int>> cases;
    cases.emplace_back(rect1Roi(10, 12, 90, 70), 0);
    cases.emplace_back(rect1Roi(-10, -12, 90, 70), 1);
    cases.emplace_back(torusRoi(60, 60, 10, 40, 20, 250), 1);
    cases.emplace_back(polygonRoi({ { 10, 10 }, { 100, 20 }, { 50, 50 }, { 120, 110 }, { 5, 90 } }), 1);
    // Triples are row, first column, last column: row 5 has two runs, row 6 the full width of 140,
    // and rows 7 and 8 none.
    cases.emplace_back(maskRoi({ { 5, 3, 9 }, { 5, 20, 30 }, { 6, 0, 139 }, { 9, 50, 51 } }, 140, 120), 0);
    cases.emplace_back(circleRoi(70, 60, 30), 1);
    cases.emplace_back(ellipseRoi(70, 60, 40, 20, 25), 1);
    cases.emplace_back(rect2Roi(70, 60, 40, 20, 0), 2);
    cases.emplace_back(rect2Roi(70, 60, 40, 20, 90), 2);
    cases.emplace_back(rect2Roi(70, 60, 41, 20, 180), 2);
    cases.emplace_back(rect2Roi(70, 60, 40, 21, -90), 2);
    for (auto& [roi, mode] : cases) {
        ASSERT_EQ(conv.ROIImageExtraction(const_cast<cv::Mat&>(src), roi, &dst, mode, 0), kOk);
        // Outside the ROI the output comes from the source given to the restore.
        cv::Mat base = src.clone();
        ASSERT_EQ(conv.ROIImageRestore(base, dst, roi, &out, mode), kOk);
        EXPECT_TRUE(sameBytes(out, src)) << roi.ROIType() << " mode " << mode;
    }
}

TEST_F(RoiImage, RestoreKeepsTheSourceOutsideTheRuns)
{
    cv::Mat src(60, 60, CV_8UC1, cv::Scalar(1));
    LyxROI circle = circleRoi(30, 30, 10);
    // The fill of 200 differs from the source's 1, so a corner pixel copied back from dst would be
    // counted.
    ASSERT_EQ(conv.ROIImageExtraction(src, circle, &dst, 1, 200), kOk);
    ASSERT_EQ(conv.ROIImageRestore(src, dst, circle, &out, 1), kOk);
    EXPECT_EQ(cv::countNonZero(out != 1), 0) << "fill values do not reach the output";
    // A notched polygon keeps the source between its two runs of a row.
    LyxROI notch = polygonRoi({ { 10, 10 }, { 50, 10 }, { 50, 50 }, { 30, 20 }, { 10, 50 } });
    ASSERT_EQ(conv.ROIImageExtraction(src, notch, &dst, 1, 0), kOk);
    // Overwrites the whole box, gap included, so a restore that copied the box instead of the runs
    // would show 9 in the gap.
    dst.setTo(cv::Scalar(9));
    ASSERT_EQ(conv.ROIImageRestore(src, dst, notch, &out, 1), kOk);
    // At row 45 the slanted edges cross at x = 13.3 and 46.7, so columns 12 and 48 are inside and
    // column 30 is in the notch.
    EXPECT_EQ(out.at<uchar>(45, 30), 1);
    EXPECT_EQ(out.at<uchar>(45, 12), 9);
    EXPECT_EQ(out.at<uchar>(45, 48), 9);
}

TEST_F(RoiImage, RestoreRefusesMismatchedImages)
{
    cv::Mat src(60, 60, CV_8UC1, cv::Scalar(1));
    LyxROI rect = rect1Roi(10, 10, 30, 30);
    cv::Mat narrow(20, 19, CV_8UC1);
    EXPECT_EQ(conv.ROIImageRestore(src, narrow, rect, &out, 0), VisionCode::RestoreElementType);
    // The right size with another depth gets the same code as a wrong size.
    cv::Mat wide(20, 20, CV_16UC1);
    EXPECT_EQ(conv.ROIImageRestore(src, wide, rect, &out, 0), VisionCode::RestoreElementType);
    LyxROI upright = rect2Roi(20, 20, 10, 6, 90);
    cv::Mat odd(3, 3, CV_8UC1);
    EXPECT_EQ(conv.ROIImageRestore(src, odd, upright, &out, 2), VisionCode::RestoreElementType);
    EXPECT_TRUE(out.empty());
    cv::Mat four(60, 60, CV_8UC4);
    cv::Mat three(20, 20, CV_8UC3);
    EXPECT_EQ(conv.ROIImageRestore(four, three, rect, &out, 0), kException);
}

TEST_F(RoiImage, ChannelCountsMeetThroughGrey)
{
    cv::Mat grey(60, 60, CV_8UC1, cv::Scalar(5));
    cv::Mat colour(60, 60, CV_8UC3, cv::Scalar(1, 2, 3));
    LyxROI rect = rect1Roi(10, 10, 30, 30);
    cv::Mat greyPart(20, 20, CV_8UC1, cv::Scalar(40));
    ASSERT_EQ(conv.ROIImageRestore(colour, greyPart, rect, &out, 0), kOk);
    EXPECT_EQ(out.at<cv::Vec3b>(15, 15), cv::Vec3b(40, 40, 40));
    cv::Mat colourPart(20, 20, CV_8UC3, cv::Scalar(7, 8, 9));
    // With a colour part the output takes three channels, so the grey source around it is widened
    // to (5, 5, 5).
    ASSERT_EQ(conv.ROIImageRestore(grey, colourPart, rect, &out, 0), kOk);
    ASSERT_EQ(out.channels(), 3);
    EXPECT_EQ(out.at<cv::Vec3b>(0, 0), cv::Vec3b(5, 5, 5));
    EXPECT_EQ(out.at<cv::Vec3b>(15, 15), cv::Vec3b(7, 8, 9));
}

TEST_F(RoiImage, RestoreIntoTheSourceItself)
{
    cv::Mat src = noise(60, 60, CV_8UC1);
    const cv::Mat before = src.clone();
    cv::Mat alias = src; // shares the buffer
    LyxROI circle = circleRoi(30, 30, 10);
    ASSERT_EQ(conv.ROIImageExtraction(src, circle, &dst, 1, 0), kOk);
    dst.setTo(cv::Scalar(3));
    // The output is the source itself. Had the restore given src a new buffer, alias would still
    // hold the old one and its centre pixel would not follow.
    ASSERT_EQ(conv.ROIImageRestore(src, dst, circle, &src, 1), kOk);
    EXPECT_EQ(alias.at<uchar>(30, 30), 3) << "modes 0 and 1 write the source's own buffer";
    EXPECT_EQ(alias.at<uchar>(0, 0), before.at<uchar>(0, 0));
}

// Every element type and channel count moves bit for bit, through every kernel family.
TEST_F(RoiImage, EveryElementTypeCopiesBitExactly)
{
    for (int depth = CV_8U; depth <= CV_64F; ++depth) {
        for (int ch : { 1, 3 }) {
            const int type = CV_MAKETYPE(depth, ch);
            cv::Mat src = noise(50, 60, type, static_cast<unsigned>(type));
            LyxROI circle = circleRoi(30, 25, 15);
            LyxROI poly = polygonRoi({ { 5, 5 }, { 55, 10 }, { 30, 45 } });
            LyxROI turned = rect2Roi(30, 25, 20, 10, 30);
            LyxROI ring = torusRoi(30, 25, 5, 15, 0, 270);
            for (LyxROI* roi : { &circle, &poly }) {
                ASSERT_EQ(conv.ROIImageExtraction(src, *roi, &dst, 1, 0), kOk);
                ASSERT_EQ(conv.ROIImageRestore(src, dst, *roi, &out, 1), kOk);
                EXPECT_TRUE(sameBytes(out, src)) << "type " << type;
            }
            ASSERT_EQ(conv.ROIImageExtraction(src, turned, &dst, 2, 0), kOk);
            // The straightened centre is the source's centre pixel.
            EXPECT_EQ(std::memcmp(dst.ptr(5, 10), src.ptr(25, 30), src.elemSize()), 0) << "type " << type;
            // Sampling at 30 degrees does not promise a full round trip, so the centre pixel alone
            // is compared, by its bytes because a NaN value would differ from itself.
            ASSERT_EQ(conv.ROIImageRestore(src, dst, turned, &out, 2), kOk);
            EXPECT_EQ(std::memcmp(out.ptr(25, 30), src.ptr(25, 30), src.elemSize()), 0);
            ASSERT_EQ(conv.ROIImageExtraction(src, ring, &dst, 3, 0), kOk);
            EXPECT_EQ(std::memcmp(dst.ptr(0, 0), src.ptr(40, 30), src.elemSize()), 0)
                << "type " << type; // end angle 270, straight down
        }
    }
}

// The thread setting changes the grain of some loops, never the result.
TEST_F(RoiImage, ThreadSettingsGiveTheSameOutput)
{
    cv::Mat src = noise(80, 90, CV_8UC1);
    LyxROI circle = circleRoi(45, 40, 30);
    LyxROI ring = torusRoi(45, 40, 10, 30, 10, 200);
    ASSERT_EQ(conv.ROIImageExtraction(src, circle, &dst, 1, 0), kOk);
    cv::Mat unwrapped;
    ASSERT_EQ(conv.ROIImageExtraction(src, ring, &unwrapped, 3, 0), kOk);
    cv::Mat base(80, 90, CV_8UC1, cv::Scalar(0));
    cv::Mat refRows, refWrap, refMask;
    // These functions take the thread setting as their last argument, which the converter calls do
    // not; the results for 0 are the reference.
    ASSERT_EQ(restoreImage(base, dst, circle, &refRows, 1, 0), kOk);
    ASSERT_EQ(restoreImage(base, unwrapped, ring, &refWrap, 3, 0), kOk);
    ASSERT_EQ(maskImage(src, ring, &refMask, 1, 0, 0), kOk);
    for (int threads : { -3, 1, 4, 8 }) {
        cv::Mat rows, wrap, mask;
        ASSERT_EQ(restoreImage(base, dst, circle, &rows, 1, threads), kOk);
        ASSERT_EQ(restoreImage(base, unwrapped, ring, &wrap, 3, threads), kOk);
        ASSERT_EQ(maskImage(src, ring, &mask, 1, 0, threads), kOk);
        EXPECT_TRUE(sameBytes(rows, refRows)) << threads;
        EXPECT_TRUE(sameBytes(wrap, refWrap)) << threads;
        EXPECT_TRUE(sameBytes(mask, refMask)) << threads;
    }
}

// Views of a larger matrix are read and written inside the view only.
TEST_F(RoiImage, SubMatrixViewsStayInsideTheView)
{
    for (int type : { CV_8UC1, CV_16SC3, CV_64FC1 }) {
        cv::Mat big = noise(100, 120, type);
        const cv::Mat pristine = big.clone();
        // The view is 60 wide in rows of 120, so stepping by the width instead of the matrix step
        // would read pixels outside it. ROI coordinates count from the view's corner.
        cv::Mat view = big(cv::Rect(20, 10, 60, 50));
        const cv::Mat viewCopy = view.clone();
        LyxROI circle = circleRoi(30, 25, 15);
        LyxROI ring = torusRoi(30, 25, 5, 15, 0, 270);
        LyxROI turned = rect2Roi(30, 25, 20, 10, 30);
        cv::Mat holderBig(100, 120, type, cv::Scalar::all(0));
        for (auto [roi, mode] : { std::pair { &circle, 1 }, std::pair { &ring, 3 }, std::pair { &turned, 2 } }) {
            cv::Mat fromView, fromCopy;
            ASSERT_EQ(conv.ROIImageExtraction(view, *roi, &fromView, mode, 0), kOk);
            ASSERT_EQ(conv.ROIImageExtraction(const_cast<cv::Mat&>(viewCopy), *roi, &fromCopy, mode, 0), kOk);
            EXPECT_TRUE(sameBytes(fromView, fromCopy)) << type << " mode " << mode;
            // The restore writes into a view of the same size: the frame around it stays.
            cv::Mat outView = holderBig(cv::Rect(30, 20, 60, 50));
            cv::Mat expected;
            ASSERT_EQ(conv.ROIImageRestore(const_cast<cv::Mat&>(viewCopy), fromCopy, *roi, &expected, mode), kOk);
            if (mode != 1) {
                continue; // modes 2 and 3 hand the output a fresh buffer
            }
            // outView already has the right size and type, so the restore must keep its buffer; a
            // new one would leave holderBig untouched and change the data pointer.
            ASSERT_EQ(conv.ROIImageRestore(view, fromView, *roi, &outView, mode), kOk);
            EXPECT_EQ(outView.data, holderBig.ptr(20, 30));
            EXPECT_TRUE(sameBytes(outView, expected));
            // With the view blanked out, a nonzero value left in the clone would be a write to the
            // frame; reshape(1) is there because countNonZero takes one channel.
            cv::Mat frame = holderBig.clone();
            frame(cv::Rect(30, 20, 60, 50)).setTo(cv::Scalar::all(0));
            EXPECT_EQ(cv::countNonZero(frame.reshape(1) != 0), 0);
        }
        EXPECT_TRUE(sameBytes(big, pristine));
    }
}

// Copies split across threads once the image is large enough: every split gives the one-thread copy, at
// sizes just below, at and above where splitting starts, odd widths and offsets, one and three channels.
TEST_F(RoiImage, SplitCopiesGiveTheOneThreadCopy)
{
    struct CopyCase {
        int h; // the box's size
        int w;
        int type;
        int x; // its offset from the image's corner, which reaches a column and a row past it
        int y;
    };
    const std::size_t split = 2 * kCopyWork.taskBytes; // the bytes from which a copy takes two threads
    const int side = static_cast<int>(std::sqrt(static_cast<double>(split)));
    const CopyCase cases[] = {
        { side, side - 1, CV_8UC1, 1, 1 }, // a little under the split
        { side, side, CV_8UC1, 1, 1 }, // exactly at it
        { side, side + 1, CV_8UC1, 1, 1 }, // a little over
        { 1500, 1001, CV_8UC3, 3, 5 },
        { 2051, 1023, CV_16UC1, 7, 2 },
        { 501, 703, CV_32FC3, 0, 0 },
        { 29, 37, CV_64FC1, 2, 3 },
    };
    // An arena with one slot runs the copies on a single thread, giving the reference for the
    // split runs.
    tbb::task_arena one(1);
    for (const CopyCase& c : cases) {
        const int w = c.w;
        const int h = c.h;
        // The image exceeds the box by the offset plus one: 1500 x 1001 at (3, 5) lies in 1506
        // rows of 1005 pixels, so the box's rows are not contiguous in memory.
        cv::Mat src = noise(h + c.y + 1, w + c.x + 1, c.type, static_cast<unsigned>(w));
        LyxROI box = rect1Roi(c.x, c.y, c.x + w, c.y + h);
        // Rotated rectangles are given by centre and length, and length w - 1 runs from the first
        // to the last pixel centre: w = 37 at x = 2 has centre 20 and reaches from 2 to 38.
        LyxROI upright = rect2Roi(c.x + (w - 1) / 2.0, c.y + (h - 1) / 2.0, w - 1, h - 1, 0);
        LyxROI turned = rect2Roi(c.x + (w - 1) / 2.0, c.y + (h - 1) / 2.0, w - 1, h - 1, 90);
        LyxROI poly = polygonRoi({ { c.x, c.y }, { c.x + w - 1, c.y + 2 }, { c.x + w / 2.0, c.y + h - 1 } });
        const auto outputs = [&] {
            std::vector<cv::Mat> o(7);
            // EXPECT is used because the ASSERT macros need a function returning void, and this
            // lambda returns the images.
            EXPECT_EQ(conv.ROIImageExtraction(src, box, &o[0], 0, 0), kOk);
            EXPECT_EQ(conv.ROIImageExtraction(src, upright, &o[1], 2, 0), kOk);
            EXPECT_EQ(conv.ROIImageExtraction(src, turned, &o[2], 2, 0), kOk);
            EXPECT_EQ(conv.ROIImageExtraction(src, poly, &o[3], 1, 0), kOk);
            EXPECT_EQ(conv.ROIImageRestore(src, o[3], poly, &o[4], 1), kOk);
            EXPECT_EQ(conv.ROIImageRestore(src, o[1], upright, &o[5], 2), kOk);
            // Into an output of the right shape already: its memory is written again.
            o[6] = cv::Mat(o[0].size(), o[0].type(), cv::Scalar::all(9));
            const uchar* kept = o[6].data;
            EXPECT_EQ(conv.ROIImageExtraction(src, box, &o[6], 0, 0), kOk);
            EXPECT_EQ(o[6].data, kept);
            return o;
        };
        std::vector<cv::Mat> alone;
        one.execute([&] { alone = outputs(); });
        const std::string what = std::to_string(w) + "x" + std::to_string(h) + " type " + std::to_string(c.type);
        ASSERT_EQ(alone[0].size(), cv::Size(w, h)) << what;
        // Ties the one-thread output to the source pixels, so the split runs are measured against
        // a checked reference.
        EXPECT_TRUE(sameBytes(alone[0], src(cv::Rect(c.x, c.y, w, h)))) << what;
        EXPECT_TRUE(sameBytes(alone[6], alone[0])) << what;
        EXPECT_TRUE(sameBytes(alone[4], src)) << what;
        for (int threads : { 3, 8 }) {
            tbb::task_arena arena(threads);
            std::vector<cv::Mat> split;
            arena.execute([&] { split = outputs(); });
            for (std::size_t k = 0; k < split.size(); ++k) {
                EXPECT_TRUE(sameBytes(split[k], alone[k])) << what << " output " << k << " threads " << threads;
            }
        }
    }
}

} // namespace
} // namespace roiconv::test
