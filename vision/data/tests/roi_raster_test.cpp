// Raster helpers: painting runs and contours, contour rounding and depth conversion.
#include "visiondata/roi.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

namespace {

// Copies one row as m.cols bytes, which is the full row only for a single-channel 8-bit image.
std::vector<uchar> rowOf(const cv::Mat& m, int r)
{
    return { m.ptr<uchar>(r), m.ptr<uchar>(r) + m.cols };
}

TEST(RoiRaster, RunsPaintClippedAndReuseTheImage)
{
    LyxRunArray runs;
    // A run is row, first and last column, both ends painted. On 4 by 2 pixels, (0, 1, 2) fills
    // columns 1 and 2, (1, 3, 9) is cut to column 3, rows 2 and -1 fall outside, and (0, 3, 2)
    // ends before it starts and paints nothing.
    for (const LyxRun& r : { LyxRun(0, 1, 2), LyxRun(1, 3, 9), LyxRun(2, 0, 3), LyxRun(-1, 0, 0), LyxRun(0, 3, 2) }) {
        runs.Append(r);
    }
    // The image already has the right size and type, so ToMAT must keep its buffer. The 77s show
    // whether it clears the old content before painting.
    cv::Mat out(2, 4, CV_8UC1, cv::Scalar(77));
    const uchar* buffer = out.data;
    ILyxROIPara tool;
    EXPECT_TRUE(tool.ToMAT(runs, 4, 2, out));
    EXPECT_EQ(out.data, buffer);
    EXPECT_EQ(rowOf(out, 0), (std::vector<uchar> { 0, 255, 255, 0 }));
    EXPECT_EQ(rowOf(out, 1), (std::vector<uchar> { 0, 0, 0, 255 }));
}

TEST(RoiRaster, ContoursPaintFilled)
{
    LyxContourArray contours;
    // The outline is painted along with the inside, so corners 1 to 3 cover 3 by 3 = 9 pixels.
    contours.Append(LyxContour({ { 1, 1 }, { 3, 1 }, { 3, 3 }, { 1, 3 } }));
    cv::Mat out;
    ILyxROIPara().ToMAT(contours, 5, 5, out);
    EXPECT_EQ(out.type(), CV_8UC1);
    EXPECT_EQ(cv::countNonZero(out), 9);
    EXPECT_EQ(out.at<uchar>(2, 2), 255);
    EXPECT_EQ(out.at<uchar>(0, 0), 0);
}

TEST(RoiRaster, RoundingIsHalfToEven)
{
    std::vector<std::vector<cv::Point>> ints;
    // Halves go to the even neighbour: 1.5 and 2.5 both become 2, and -0.5 becomes 0. Rounding
    // away from zero would give 3 and -1 for the last two.
    ILyxROIPara().VectorD2I({ { { 1.5, 2.5 }, { -0.5, 0.4 } } }, ints);
    ASSERT_EQ(ints.size(), 1u);
    EXPECT_EQ(ints[0], (std::vector<cv::Point> { { 2, 2 }, { 0, 0 } }));
    std::vector<std::vector<cv::Point2d>> back;
    ILyxROIPara().VectorI2D(ints, back);
    EXPECT_EQ(back[0][0], cv::Point2d(2, 2));
}

TEST(RoiRaster, DepthConversionTable)
{
    struct Case {
        int srcType;
        double value;
        int mode;
        bool ok;
        int dstType;
        double expected;
    };
    // Mode 0 scales to 8 bits and shifts signed types up by half the range: 512 / 256 = 2, -128 +
    // 128 = 0, -256 / 256 + 128 = 127. Mode 2 widens 8 bits to 16 by 257, so 255 reaches exactly
    // 65535. Other source types and mode 1 are refused.
    const Case cases[] = {
        { CV_16UC1, 512, 0, true, CV_8UC1, 2 },
        { CV_8SC1, -128, 0, true, CV_8UC1, 0 },
        { CV_8SC1, 127, 0, true, CV_8UC1, 255 },
        { CV_16SC1, -256, 0, true, CV_8UC1, 127 },
        { CV_32SC1, 1 << 24, 0, true, CV_8UC1, 129 },
        { CV_32FC1, 1, 0, false, 0, 0 },
        { CV_8UC3, 1, 0, false, 0, 0 },
        { CV_8UC1, 255, 2, true, CV_16UC1, 65535 },
        { CV_8UC1, 1, 2, true, CV_16UC1, 257 },
        { CV_8UC3, 2, 2, true, CV_16UC3, 514 },
        { CV_16SC1, 1, 2, false, 0, 0 },
        { CV_8UC1, 1, 1, false, 0, 0 },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        cv::Mat src(2, 3, c.srcType, cv::Scalar::all(c.value));
        cv::Mat dst;
        ASSERT_EQ(ILyxROIPara().ImageDataCovert(src, &dst, c.mode), c.ok) << i;
        if (!c.ok)
            continue;
        EXPECT_EQ(dst.type(), c.dstType) << i;
        cv::Mat asDouble;
        // Spreading the channels over the columns lets one scalar read serve both the one-channel
        // and the three-channel cases.
        dst.reshape(1).convertTo(asDouble, CV_64F);
        EXPECT_EQ(asDouble.at<double>(1, 2), c.expected) << i;
    }
    cv::Mat grey(2, 2, CV_8UC1, cv::Scalar(3));
    cv::Mat shared;
    ILyxROIPara().ImageDataCovert(grey, &shared, 0);
    // An image that is already 8-bit is passed on without a copy, so writing to the result also
    // changes the source.
    EXPECT_EQ(shared.data, grey.data);
}

} // namespace
