// ILyxModelPara defaults, clearing, copying and moving by kind, and handle independence.
#include "visiondata/match_model.h"

#include <gtest/gtest.h>

namespace {

// Checks how a model record resets, copies and moves, where the type number decides which group of
// fields counts. A handle wraps one record, reached through Record(), and assigning handles must
// never leave two of them on the same record. Matrix pixels are the exception to separate storage,
// since copied records still share them.
TEST(MatchModel, NewAndClearedRecordsHoldDefaults)
{
    LyxMatchModel m;
    EXPECT_EQ(m.ModelType(), 0);
    ILyxModelPara& r = m.Record();
    r.type = 4;
    r.scaleParams.fill(3);
    r.scaleFloatsA = { 1.0f };
    r.surfaceFloatParams.fill(2.0f);
    r.Clear();
    EXPECT_EQ(r.type, 0);
    for (int32_t v : r.scaleParams)
        EXPECT_EQ(v, -1);
    for (float v : r.surfaceFloatParams)
        EXPECT_EQ(v, -1.0f);
    EXPECT_EQ(r.contourParamF, -1.0f);
    EXPECT_EQ(r.surfaceDoubleParam, -1.0);
    EXPECT_TRUE(r.scaleFloatsA.empty());
    // Capacity 0 shows that Clear gives the memory back, which clear() on a vector does not do.
    EXPECT_EQ(r.scaleFloatsA.capacity(), 0u);
    m = LyxMatchModel();
    EXPECT_EQ(m.ModelType(), 0);
}

TEST(MatchModel, CopyTakesOnlyTheSourceKindAndSharesPixels)
{
    ILyxModelPara contour;
    contour.type = 2;
    contour.contourFloatListsA = { { 1.0f, 2.0f } };
    contour.contourParamsA.fill(7);
    ILyxModelPara feature;
    feature.type = 3;
    feature.featureMatA = cv::Mat(2, 2, CV_8UC1, cv::Scalar(1));
    feature.featureParams.fill(5);
    // The target held kind 2, so its contour fields must fall back to their defaults while the
    // kind 3 fields are taken over.
    contour = feature;
    EXPECT_EQ(contour.type, 3);
    EXPECT_TRUE(contour.contourFloatListsA.empty());
    EXPECT_EQ(contour.contourParamsA[0], -1);
    EXPECT_EQ(contour.featureParams[4], 5);
    feature.featureMatA.at<uchar>(0, 0) = 99;
    EXPECT_EQ(contour.featureMatA.at<uchar>(0, 0), 99);

    ILyxModelPara odd;
    // Type 9 has no field group: the number itself is copied, but greyParam stays at its default
    // of -1 instead of becoming 4.
    odd.type = 9;
    odd.greyParam = 4;
    ILyxModelPara copy(odd);
    EXPECT_EQ(copy.type, 9);
    EXPECT_EQ(copy.greyParam, -1);

    const ILyxModelPara& alias = feature;
    feature = alias;
    EXPECT_EQ(feature.featureParams[0], 5);
}

TEST(MatchModel, MoveLeavesSourceTypeAndParameters)
{
    LyxMatchModel a;
    a.Record().type = 1;
    a.Record().greyParam = 12;
    a.Record().greySizes = { cv::Size(3, 4) };
    a.Record().greyMatsA = { cv::Mat(1, 1, CV_8UC1) };
    LyxMatchModel b;
    b = std::move(a);
    EXPECT_EQ(b.Record().greySizes.size(), 1u);
    EXPECT_EQ(b.Record().greyParam, 12);
    // A move empties the source's lists but leaves its type and plain parameters, so a moved-from
    // handle is not a cleared one.
    EXPECT_EQ(a.ModelType(), 1); // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(a.Record().greyParam, 12);
    EXPECT_TRUE(a.Record().greySizes.empty());
    EXPECT_TRUE(a.Record().greyMatsA.empty());
}

TEST(MatchModel, HandlesNeverShareARecord)
{
    LyxMatchModel a;
    a.Record().type = 7;
    a.Record().colorMats = { cv::Mat(2, 2, CV_8UC1, cv::Scalar(4)) };
    a.Record().colorParams = { 1, 2 };
    LyxMatchModel b;
    b = a;
    std::vector<unsigned char> grey(36, 0);
    // On a little-endian machine this makes the first word 1, and the 32 zero bytes after it read
    // as empty lists and zero parameters.
    grey[0] = 1;
    ASSERT_TRUE(b.SetData(grey.data(), grey.size()));
    EXPECT_EQ(b.ModelType(), 1);
    EXPECT_EQ(a.ModelType(), 7);
    EXPECT_EQ(a.Record().colorParams[1], 2);
    EXPECT_EQ(a.Record().colorMats[0].at<uchar>(1, 1), 4);
}

} // namespace
