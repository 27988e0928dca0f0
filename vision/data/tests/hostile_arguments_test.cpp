// Arguments no caller should pass: sizes whose products pass 2^64 or the address space, negative sizes, and
// coordinates without an integer (NaN, infinities, far reals) where rows and columns are made from them.
#include "visiondata/image.h"
#include "visiondata/matrix.h"
#include "visiondata/morph_structure.h"
#include "visiondata/region.h"
#include "visiondata/roi.h"

#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <opencv2/core.hpp>
#include <vector>

namespace {

// rows x cols whose byte counts wrap 2^64 to a few bytes (8 bytes an element, then 24), the largest ints, and a
// product that fits 64 bits but no address space.
struct Size {
    int rows;
    int cols;
    const char* why;
};
constexpr Size kHugeSizes[] = {
    { 1263665316, 1824726041, "x8 wraps to 32 bytes" },
    { 1073807362, 2147352580, "x8 wraps to 64 bytes" },
    { 421221772, 1824726041, "x24 wraps to 32 bytes" },
    { INT_MAX, INT_MAX, "largest ints" },
    { 1 << 21, 1 << 21, "4 TiB of bytes" },
};

TEST(HostileSizes, MatricesPastEveryBoundStayEmptyOrKeepTheirElements)
{
    for (const Size& s : kHugeSizes) {
        for (int type : { LYX_DATA_8U, LYX_DATA_32F, LYX_DATA_64F }) {
            SCOPED_TRACE(::testing::Message() << s.why << " type " << type);
            LyxMatrix made(s.rows, s.cols, LyxDataType(type));
            EXPECT_EQ(made.Rows(), 0);
            EXPECT_EQ(made.MatrixData(), nullptr);

            LyxMatrix kept(2, 3, LYX_DATA_16S);
            kept.Replace(1, 2, LyxVar(-7));
            kept.SetMatrix(s.rows, s.cols, LyxDataType(type));
            EXPECT_EQ(kept.Rows(), 2);
            EXPECT_EQ(kept.Cols(), 3);
            LyxVar v;
            kept.Select(1, 2, &v);
            EXPECT_EQ(v.I(), -7);

            // The buffer is far too short, so only a refusal before any read passes under the sanitizers.
            const double few[4] = {};
            LyxMatrix copied(few, s.rows, s.cols, LyxDataType(type));
            EXPECT_EQ(copied.Rows(), 0);
        }
    }
}

TEST(HostileSizes, ImageBuffersPastEveryBoundAreRefused)
{
    unsigned char few[64] = {};
    struct Buffer {
        int step;
        int rows;
        int cols;
        int channels;
        LyxImageType depth;
    };
    std::vector<Buffer> cases;
    for (const Size& s : kHugeSizes) {
        for (int channels : { 1, 3 }) {
            for (LyxImageType depth : { LYX_IMAGE_8U, LYX_IMAGE_16U, LYX_IMAGE_64F })
                cases.push_back({ 0, s.rows, s.cols, channels, depth });
        }
    }
    // A step that covers the row but makes rows x step pass every bound.
    cases.push_back({ INT_MAX, INT_MAX, 1, 1, LYX_IMAGE_8U });
    cases.push_back({ 1 << 30, 1 << 11, 4, 1, LYX_IMAGE_8U });
    for (const Buffer& b : cases) {
        SCOPED_TRACE(::testing::Message()
            << b.step << " " << b.rows << "x" << b.cols << "x" << b.channels << " depth " << b.depth);
        LyxImage made(few, b.step, b.rows, b.cols, b.channels, b.depth);
        EXPECT_EQ(made.Width(), 0);
        EXPECT_EQ(made.ImageData(), nullptr);

        LyxImage kept(few, 0, 2, 4, 1, LYX_IMAGE_8U);
        EXPECT_FALSE(kept.CreateImage(few, b.step, b.rows, b.cols, b.channels, b.depth));
        EXPECT_EQ(kept.Width(), 4);
        EXPECT_EQ(kept.Height(), 2);
    }
}

TEST(HostileSizes, MasksOfImpossibleSizesAreFalseAndKeepTheOutput)
{
    struct Mask {
        int width;
        int height;
        bool ok;
    };
    const Mask cases[] = {
        { -1, 5, false },
        { 5, -1, false },
        { INT_MIN, INT_MIN, false },
        { INT_MAX, INT_MAX, false },
        { 1 << 21, 1 << 21, false },
        { 0, 0, true },
        { 0, 3, true },
        { 3, 0, true },
        { 6, 4, true },
    };
    LyxRunArray runs;
    runs.Append(LyxRun(1, 0, 100));
    LyxContourArray contours;
    contours.Append(LyxContour({ { 1, 1 }, { 3, 1 }, { 3, 3 } }));
    const ILyxROIPara tool;
    for (const Mask& m : cases) {
        SCOPED_TRACE(::testing::Message() << m.width << "x" << m.height);
        cv::Mat byRuns(2, 2, CV_8UC1, cv::Scalar(9));
        cv::Mat byContours(2, 2, CV_8UC1, cv::Scalar(9));
        EXPECT_EQ(tool.ToMAT(runs, m.width, m.height, byRuns), m.ok);
        EXPECT_EQ(tool.ToMAT(contours, m.width, m.height, byContours), m.ok);
        for (const cv::Mat* out : { &byRuns, &byContours }) {
            if (m.ok) {
                EXPECT_EQ(out->cols, m.width);
                EXPECT_EQ(out->rows, m.height);
            } else {
                ASSERT_EQ(out->cols, 2);
                EXPECT_EQ(cv::countNonZero(*out - 9), 0);
            }
        }
    }
}

// A band whose left corners lie anywhere to the left paints the same columns 0..6 of rows 1..6, quickly; a corner
// without a position is left out of its contour.
TEST(HostileSizes, FarAndUndefinedCornersPaintWhatTheShapeCovers)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const ILyxROIPara tool;
    cv::Mat expected = cv::Mat::zeros(8, 8, CV_8UC1);
    expected(cv::Rect(0, 1, 7, 6)).setTo(255);
    for (double left : { -1.0, -1e5, -1e9, -2.2e9, -3e9, -1e300, -inf }) {
        SCOPED_TRACE(left);
        LyxContourArray contours;
        contours.Append(LyxContour({ { left, 1 }, { 6, 1 }, { 6, 6 }, { left, 6 } }));
        contours.Append(LyxContour()); // covers nothing
        cv::Mat out;
        ASSERT_TRUE(tool.ToMAT(contours, 8, 8, out));
        EXPECT_EQ(cv::countNonZero(out != expected), 0);
    }
    // Far corners on every side and no corner in the mask: the whole mask is inside.
    for (double far : { 3e9, 1e300, inf }) {
        LyxContourArray around;
        around.Append(LyxContour({ { -far, -far }, { far, -far }, { far, far }, { -far, far } }));
        cv::Mat out;
        ASSERT_TRUE(tool.ToMAT(around, 8, 8, out));
        EXPECT_EQ(cv::countNonZero(out), 64) << far;
    }
    LyxContourArray withNan;
    withNan.Append(LyxContour({ { nan, 1 }, { 6, 1 }, { 6, 6 }, { 1, nan }, { 1, 6 } }));
    LyxContourArray without;
    without.Append(LyxContour({ { 6, 1 }, { 6, 6 }, { 1, 6 } }));
    cv::Mat a;
    cv::Mat b;
    ASSERT_TRUE(tool.ToMAT(withNan, 8, 8, a));
    ASSERT_TRUE(tool.ToMAT(without, 8, 8, b));
    EXPECT_EQ(cv::countNonZero(a != b), 0);
    EXPECT_GT(cv::countNonZero(a), 0);
}

TEST(HostileSizes, CustomElementsPastEveryBoundAreBadArguments)
{
    const int few[4] = { 1, 2, 3, 4 };
    for (const Size& s : kHugeSizes) {
        SCOPED_TRACE(s.why);
        LyxMorphStructure e;
        int result = 0;
        ASSERT_NO_THROW(result = e.CreateElement(s.rows, s.cols, 0, 0, LyxMorphStructure::kCustom, few));
        EXPECT_EQ(result, LYX_MORPH_BAD_ARGUMENT);
        int* data = const_cast<int*>(few);
        e.QueryInfo(nullptr, nullptr, nullptr, nullptr, nullptr, &data);
        EXPECT_EQ(data, nullptr);
        // A shape without values needs no buffer, so any size is taken.
        EXPECT_EQ(e.CreateElement(s.rows, s.cols, 0, 0, 0, nullptr), LYX_MORPH_OK);
    }
    LyxMorphStructure e;
    EXPECT_EQ(e.CreateElement(1, 4, 0, 0, LyxMorphStructure::kCustom, few), LYX_MORPH_OK);
}

// Reals that no int holds become the nearest int (NaN none at all: 0), for every list a region is built from.
TEST(HostileCoordinates, RegionListsOfAnyRealSaturate)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double real;
        int expected;
    };
    const Case cases[] = { { nan, 0 }, { inf, INT_MAX }, { -inf, INT_MIN }, { 1e300, INT_MAX }, { -1e300, INT_MIN },
        { 2147483648.0, INT_MAX }, { -2147483649.0, INT_MIN }, { -2.9, -2 }, { 2.9, 2 } };
    LyxVarArray reals;
    for (const Case& c : cases)
        reals.Append(LyxVar(c.real));
    const LyxRegion region(reals, reals, reals);
    LyxRunArray runs;
    region.GetRegionRuns(&runs);
    ASSERT_EQ(runs.Length(), static_cast<int>(std::size(cases)));
    for (int i = 0; i < runs.Length(); ++i) {
        EXPECT_EQ(runs[i], LyxRun(cases[i].expected, cases[i].expected, cases[i].expected)) << cases[i].real;
    }
    EXPECT_EQ(region.Width(), INT_MAX);
    EXPECT_EQ(region.Height(), INT_MAX);
}

} // namespace
