// Code-reader records, scratch groups and layers, feature points and descriptors.
#include "visiondata/code_results.h"
#include "visiondata/feature.h"
#include "visiondata/scratch.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

TEST(CodeResults, DefaultTextsAndDeepCopies)
{
    const LyxDMCode dm;
    // The blank at the end belongs to the default text, and the comparison is exact, so trimming
    // it breaks this line.
    EXPECT_EQ(std::wstring(dm.texts[1].WS()), L"ECC-200 ");
    EXPECT_EQ(std::wstring(dm.texts[2].WS()), L"BlackOnWhite");
    EXPECT_EQ(dm.texts[0].ValType(), LyxVar::None);
    EXPECT_EQ(dm.texts[4].ValType(), LyxVar::None);
    const LyxQRCode qr;
    EXPECT_EQ(std::wstring(qr.texts[1].WS()), L"QR Mode 2");
    EXPECT_EQ(std::wstring(LyxPDF417Code().texts[1].WS()), L"BlackOnWhite");
    EXPECT_EQ(Lyx1DCode().text.ValType(), LyxVar::None);
    EXPECT_EQ(LyxVCode().texts[3].ValType(), LyxVar::None);

    Lyx1DCode source;
    for (int i = 0; i < 3; ++i)
        source.corners.Append(LyxPoint(i, i));
    Lyx1DCode copy(source);
    // Clearing the copy's corners must leave the source's three in place, so the corner array is
    // not shared.
    copy.corners.Clear();
    EXPECT_EQ(source.corners.Length(), 3);

    LyxQRCodeArray arr;
    // Inserting into an empty array does nothing, even at index 0; the first element has to come
    // in through Append.
    arr.Insert(0, qr);
    EXPECT_EQ(arr.Length(), 0);
    arr.Append(qr);
    LyxQRCodeArray moved;
    moved = std::move(arr);
    EXPECT_EQ(moved.Length(), 1);
    EXPECT_EQ(arr.Length(), 0); // NOLINT(bugprone-use-after-move)
}

// Makes features that differ in their key, so the order after Sort can be read from the keys
// alone.
LyxScratchFeature withKey(int key)
{
    LyxScratchFeature f;
    f.key = key;
    return f;
}

TEST(Scratch, SortGroupsAndClampedLayerIndex)
{
    LyxScratchGroup group(LyxVar("g"));
    for (int k : { 5, -1, 3 })
        group.Append(withKey(k));
    group.Sort();
    EXPECT_EQ(std::vector<int>({ group[0].key, group[1].key, group[2].key }), std::vector<int>({ -1, 3, 5 }));
    LyxScratchGroup copy(group);
    copy.Remove(0);
    EXPECT_EQ(group.GetFeatureNum(), 3);
    // Index 3 equals the current count and is accepted as an append. Index 9 in the next call lies
    // beyond the end and is ignored, so the count stops at 4.
    group.Insert(3, withKey(9));
    group.Insert(9, withKey(9));
    EXPECT_EQ(group.GetFeatureNum(), 4);

    LyxScratchLayer layer;
    EXPECT_EQ(layer.GetGroupNum(), 0);
    EXPECT_EQ(layer.Params().mode, 0);
    EXPECT_EQ(layer.Params().scale, 9.0f);
    EXPECT_EQ(std::vector<int>(std::begin(layer.Params().values), std::end(layer.Params().values)),
        std::vector<int>({ 0, 255, 0, 0 }));
    // An empty layer has no group to clamp to, so indexing throws here. Once there are groups, -4
    // gives the first and 7 the last.
    EXPECT_THROW(layer[0], std::out_of_range);
    for (int i = 0; i < 3; ++i)
        layer.Append(LyxScratchGroup(LyxVar(i)));
    EXPECT_EQ(layer[-4].Label().I(), 0);
    EXPECT_EQ(layer[7].Label().I(), 2);
    // Self-assignment written through a reference. An assignment that cleared its own groups
    // before copying would end with 0 instead of 3.
    LyxScratchLayer& alias = layer;
    layer = alias;
    EXPECT_EQ(layer.GetGroupNum(), 3);

    LyxScratchLayerArray layers;
    layers.Append(layer);
    // The layer array already has an element, so inserting at 0 works and moves the filled layer
    // to index 1.
    layers.Insert(0, LyxScratchLayer());
    EXPECT_EQ(layers.GetLayerNum(), 2);
    EXPECT_EQ(layers[1].GetGroupNum(), 3);
}

TEST(Features, ConstructorsAndDescriptorCopies)
{
    const LyxFeaturePoint three(1, 2, 3);
    EXPECT_EQ(three.x, 1);
    EXPECT_EQ(three.y, 2);
    EXPECT_EQ(three.score, 3);
    // The third argument changes meaning with the constructor: it is the score when three are
    // given, but the response when five are, where octave and score follow.
    const LyxFeaturePoint five(1, 2, 3, 4, 5);
    EXPECT_EQ(five.response, 3);
    EXPECT_EQ(five.score, 5);
    EXPECT_EQ(five.octave, 4);

    LyxFeatureDescriptor empty;
    EXPECT_EQ(empty.Row(), 0);
    EXPECT_EQ(empty.MatData(), nullptr);
    LyxFeatureDescriptor d;
    // Mat gives access to the descriptor's own matrix. Copying a cv::Mat normally shares its data,
    // so the differing pointers below show that the descriptor's copy clones it.
    d.Mat() = cv::Mat(2, 3, CV_32FC1, cv::Scalar(1));
    LyxFeatureDescriptor copy(d);
    EXPECT_EQ(copy.Row(), 2);
    EXPECT_EQ(copy.Col(), 3);
    EXPECT_NE(copy.MatData(), d.MatData());
}

} // namespace
