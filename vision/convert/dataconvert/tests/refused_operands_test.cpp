// Region and ROI set operations on runs the run library refuses, and images of sizes no image has.
#include "test_helpers.h"

#include <climits>
#include <functional>
#include <gtest/gtest.h>
#include <string>

using namespace VIDEZ;

namespace {

// A run ending at the largest int is refused by every set operation: the call reports it instead of
// storing an empty result as a success.
TEST(RefusedOperands, SetOperationsReportRefusedRuns)
{
    LyxRegion far = MakeRegion(10, 10, { LyxRun(1, 5, INT_MAX) });
    LyxRegion near = MakeRegion(10, 10, { LyxRun(1, 2, 6) });
    LyxROI farMask = MakeMask({ LyxRun(1, 5, INT_MAX) }, 10, 10);
    LyxROI nearMask = MakeMask({ LyxRun(1, 2, 6) }, 10, 10);
    const struct {
        const char* name;
        std::function<VisionErrorCode()> call;
    } cases[] = {
        { "LyxRegionAdd",
            [&] {
                LyxRegion out;
                return LyxRegionAdd(far, near, &out);
            } },
        { "LyxRegionXor",
            [&] {
                LyxRegion out;
                return LyxRegionXor(near, far, &out);
            } },
        { "LyxRegionSub",
            [&] {
                LyxRegion out;
                return LyxRegionSub(far, near, &out);
            } },
        { "LyxRegionAnd",
            [&] {
                LyxRegion out;
                return LyxRegionAnd(far, near, &out);
            } },
        { "LyxRegionNot",
            [&] {
                LyxRegion out;
                return LyxRegionNot(far, &out);
            } },
        { "LyxRegionArrayAdd",
            [&] {
                LyxRegionArray all;
                all.Append(far);
                all.Append(near);
                LyxRegion out;
                return LyxRegionArrayAdd(all, &out);
            } },
        { "LyxROIAdd",
            [&] {
                LyxROI out;
                return LyxROIAdd(farMask, nearMask, &out);
            } },
        { "LyxROIXor",
            [&] {
                LyxROI out;
                return LyxROIXor(nearMask, farMask, &out);
            } },
        { "LyxROISub",
            [&] {
                LyxROI out;
                return LyxROISub(farMask, nearMask, &out);
            } },
        { "LyxROIAnd",
            [&] {
                LyxROI out;
                return LyxROIAnd(farMask, nearMask, &out);
            } },
        { "LyxROINot",
            [&] {
                LyxROI out;
                return LyxROINot(farMask, &out);
            } },
        { "LyxROIAdd of an array",
            [&] {
                LyxROIArray all;
                all.Append(farMask);
                all.Append(nearMask);
                LyxROI out;
                return LyxROIAdd(all, &out);
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(c.call(), VisionCode::Success);
    }
}

// Painting sizes come from the caller: one beyond any image is refused before anything is allocated,
// and a size no matrix has leaves the matrix alone rather than throwing out of the call.
TEST(RefusedOperands, PaintingSizesBeyondAnyImage)
{
    LyxRegion region = MakeRegion(10, 10, { LyxRun(1, 2, 6) });
    LyxImage image;
    EXPECT_EQ(LyxRegionToImage(&image, region, 255, 0, 1 << 20, 1 << 20), VisionCode::OutOfRange);
    EXPECT_EQ(LyxRegionToImage(&image, region, 255, 0, INT_MAX, INT_MAX), VisionCode::OutOfRange);
    EXPECT_TRUE(image.Mat().empty());
    EXPECT_EQ(LyxRegionToImage(&image, region, 255, 0, 8, 4), VisionCode::Success);
    EXPECT_EQ(image.Mat().size(), cv::Size(8, 4));

    std::vector<LyxRun> runs { LyxRun(0, 1, 2) };
    cv::Mat m(3, 3, CV_8UC1, cv::Scalar(7));
    for (const cv::Size s : { cv::Size(-1, 3), cv::Size(3, -5), cv::Size(1 << 20, 1 << 20), cv::Size(INT_MAX, 2) }) {
        SCOPED_TRACE(std::to_string(s.width) + " x " + std::to_string(s.height));
        EXPECT_NO_THROW(ToMAT(runs, s.width, s.height, 0, 255, &m));
        EXPECT_EQ(m.size(), cv::Size(3, 3));
    }
    EXPECT_NO_THROW(ToMAT(runs, 3, 3, 0, 255, nullptr));
    ToMAT(runs, 4, 2, 0, 255, &m);
    EXPECT_EQ(m.size(), cv::Size(4, 2));
    EXPECT_EQ(m.at<uint8_t>(0, 2), 255);
}

} // namespace
