// The match-model data block: exact layouts, round trips of every kind, and refusal of bad blocks.
#include "visiondata/match_model.h"

#include <cstring>
#include <gtest/gtest.h>
#include <opencv2/core.hpp>

namespace {

// Writes match models to a byte block and reads them back, checking exact offsets, round trips of
// kinds 1 to 7, and refusal of damaged input. A block starts with a word for the kind, followed by
// that kind's fields, with counts in front of lists and a five-word header in front of matrix
// pixels. GetLenth must be called first to size the buffer, and it can exceed what GetData fills.
// This helper does both steps and prefills the buffer with 0xAA, so bytes the writer skips stand
// out.
std::vector<unsigned char> blockOf(const LyxMatchModel& m)
{
    std::vector<unsigned char> buf(m.GetLenth(), 0xAA);
    m.GetData(buf.data());
    return buf;
}

// Copies n four-byte words in the machine's own byte order. Using memcpy lets the offset be
// unaligned, but nothing checks the range, so from + n * 4 must not pass the end of the block.
std::vector<int32_t> wordsOf(const std::vector<unsigned char>& b, size_t from, size_t n)
{
    std::vector<int32_t> out(n);
    std::memcpy(out.data(), b.data() + from, n * 4);
    return out;
}

// Bytes the writer really filled: the buffer is prefilled with 0xAA, the slack must come back zero.
size_t writtenEnd(const std::vector<unsigned char>& b, size_t expected)
{
    for (size_t i = expected; i < b.size(); ++i)
        EXPECT_EQ(b[i], 0) << "slack byte " << i;
    return expected;
}

TEST(ModelBlock, DefaultBlocksHaveTheirFixedLayout)
{
    struct Case {
        int type;
        uint64_t length;
        size_t written;
        std::vector<int32_t> words;
    };
    // Counts start at 0 and parameters at -1. In the kind 3 row each run 0, 0, 0, 1, 0 is the
    // header of an empty matrix: columns, rows, depth, channels, step. Its 22 words fill 88 bytes,
    // and the other 40 of the 128 are slack, 20 for each of the two matrices.
    const std::vector<Case> cases = {
        { 1, 36, 36, { 1, 0, 0, 0, 0, 0, 0, 0, -1 } },
        { 3, 128, 88, { 3, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0 } },
        { 7, 20, 20, { 7, 0, 0, -1, -1 } },
    };
    for (const Case& c : cases) {
        LyxMatchModel m;
        m.Record().type = c.type;
        ASSERT_EQ(m.GetLenth(), c.length) << c.type;
        const auto b = blockOf(m);
        writtenEnd(b, c.written);
        EXPECT_EQ(wordsOf(b, 0, c.words.size()), c.words) << c.type;
    }
    LyxMatchModel none;
    EXPECT_EQ(none.GetLenth(), 0u);
    // A record of type 0 has no block, so GetData must not touch the buffer at all.
    unsigned char untouched[4] = { 9, 9, 9, 9 };
    none.GetData(untouched);
    EXPECT_EQ(untouched[0], 9);
}

TEST(ModelBlock, OneMatrixGreyModel)
{
    LyxMatchModel m;
    m.Record().type = 1;
    cv::Mat px(2, 3, CV_8UC1);
    for (int i = 0; i < 6; ++i)
        px.data[i] = static_cast<uchar>(10 + i);
    m.Record().greyMatsA = { px };
    // The empty grey block takes 36 bytes; the matrix adds a 20-byte header, 6 pixel bytes and 20
    // bytes of slack, which makes 82. Only the first 62 are filled with content.
    EXPECT_EQ(m.GetLenth(), 82u);
    const auto b = blockOf(m);
    writtenEnd(b, 62);
    // The word at byte 12 is the matrix count, followed by 3 columns, 2 rows, depth 0, 1 channel
    // and a step of 3. Those six words end at byte 36, where the pixels begin.
    EXPECT_EQ(wordsOf(b, 12, 6), (std::vector<int32_t> { 1, 3, 2, 0, 1, 3 }));
    EXPECT_EQ(std::vector<unsigned char>(b.begin() + 36, b.begin() + 42),
        (std::vector<unsigned char> { 10, 11, 12, 13, 14, 15 }));
}

TEST(ModelBlock, ContourShapesAndScaleParametersInOrder)
{
    LyxMatchModel m;
    ILyxModelPara& r = m.Record();
    r.type = 2;
    r.contourShapes.Append(LyxContour({ { 1, 2 }, { 3, 4 }, { 5, 6 } }));
    r.contourShapes.Append(LyxContour());
    const auto b = blockOf(m);
    // type, seven empty lists, then the contour section.
    EXPECT_EQ(wordsOf(b, 32, 2), (std::vector<int32_t> { 2, 3 }));
    // Byte 32 holds the number of shapes and byte 36 the point count of the first. Its points
    // start at 40 and take 3 * 16 = 48 bytes, so the count of the empty second shape lies at 88.
    double first[2];
    std::memcpy(first, b.data() + 40, sizeof first);
    EXPECT_EQ(first[1], 2.0);
    EXPECT_EQ(wordsOf(b, 88, 1), (std::vector<int32_t> { 0 }));

    LyxMatchModel s;
    s.Record().type = 4;
    for (int i = 0; i < 10; ++i)
        s.Record().scaleParams[static_cast<size_t>(i)] = i;
    const auto sb = blockOf(s);
    // The ten parameters follow the type word directly, with no count in front because their
    // number is fixed.
    EXPECT_EQ(wordsOf(sb, 4, 10), (std::vector<int32_t> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
}

// Sample content for every field type, and a field-wise comparison.
template <class T> void fillSample(T& v, int seed);
template <class T> bool same(const T& a, const T& b);

// Picks the filling by type, and the order of the branches matters: std::array is recognised by
// tuple_size before the last branch, which would call resize on it. That last branch takes the
// growable lists and calls itself for the element, so nested lists are filled at each level.
template <class T> void fillSample(T& v, int seed)
{
    if constexpr (std::is_arithmetic_v<T>) {
        // The result lies between 1 and 100 for the seeds used here, so it never equals a default
        // of 0 or -1.
        v = static_cast<T>(seed % 100 + 1);
    } else if constexpr (requires { std::tuple_size<T>::value; }) {
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = static_cast<typename T::value_type>(seed + static_cast<int>(i));
    } else if constexpr (std::is_same_v<T, cv::Mat>) {
        // The seed varies the shape as well: seed 6 gives 2 rows of depth 6 with 1 channel, seed 7
        // gives 3 rows of depth 0 with 2 channels.
        v = cv::Mat(2 + seed % 3, 3, CV_MAKETYPE(seed % 7, 1 + seed % 3));
        cv::randu(v, 0, 100);
    } else if constexpr (std::is_same_v<T, LyxContourArray>) {
        v.Append(LyxContour({ { static_cast<double>(seed), 1.5 }, { 2, 3 } }));
        v.Append(LyxContour());
    } else if constexpr (
        std::is_same_v<T,
            cv::Size> || std::is_same_v<T, cv::Point> || std::is_same_v<T, cv::Point2f> || std::is_same_v<T, cv::Point2d>) {
        v = T(seed, seed + 1);
    } else {
        v.resize(2);
        fillSample(v[0], seed + 1); // the second element stays empty or zero
    }
}

// Compares by content and goes down into lists element by element. Matrices need their own branch
// because == on cv::Mat yields a matrix of per-element results, not one answer.
template <class T> bool same(const T& a, const T& b)
{
    if constexpr (std::is_same_v<T, cv::Mat>) {
        // Size and type are compared first because cv::norm raises an error on matrices that do
        // not match. Two empty matrices of equal type count as the same without calling it.
        return a.size() == b.size() && a.type() == b.type() && (a.empty() || cv::norm(a, b, cv::NORM_INF) == 0);
    } else if constexpr (std::is_same_v<T, LyxContourArray>) {
        return a.Items() == b.Items();
    } else if constexpr (requires {
                             a.size();
                             typename T::value_type;
                         }
        && !std::is_same_v<T, cv::Size>) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i) {
            if (!same(a[i], b[i]))
                return false;
        }
        return true;
    } else {
        return a == b;
    }
}

// A model of the given kind whose every field holds sample content.
LyxMatchModel sampleModel(int kind)
{
    LyxMatchModel source;
    ILyxModelPara& s = source.Record();
    s.type = kind;
    // The seed grows by one with each field of the kind, so two neighbouring fields of the same
    // type hold different values and a swap between them shows.
    int seed = kind;
#define LYX_FILL(k, T, name)                                                                                           \
    if (k == kind)                                                                                                     \
        fillSample(s.name, seed++);
    LYX_MODEL_FIELDS(LYX_FILL)
#undef LYX_FILL
    return source;
}

TEST(ModelBlock, EveryKindRoundTrips)
{
    for (int kind = 1; kind <= 7; ++kind) {
        const LyxMatchModel source = sampleModel(kind);
        const ILyxModelPara& s = source.Record();
        const auto block = blockOf(source);
        LyxMatchModel back;
        // The target starts with content of another kind, so the read must also clear what was
        // there before.
        back.Record().type = 5;
        back.Record().deformFloatListsA = { { 1.0f } };
        ASSERT_TRUE(back.SetData(block.data(), block.size())) << kind;
        const ILyxModelPara& r = back.Record();
        EXPECT_EQ(r.type, kind);
// Fields of the block's kind must equal the source, and those of the other kinds must be at their
// initial value. A deform list left over from the setup above would fail here.
#define LYX_CHECK(k, T, name)                                                                                          \
    if (k == kind) {                                                                                                   \
        EXPECT_TRUE(same(r.name, s.name)) << #name;                                                                    \
    } else {                                                                                                           \
        EXPECT_TRUE(same(r.name, lyx_model::initialValue<T>())) << #name;                                              \
    }
        LYX_MODEL_FIELDS(LYX_CHECK)
#undef LYX_CHECK
    }
}

TEST(ModelBlock, ThreeChannelSixteenBitMatrixKeepsTypeStepAndPixels)
{
    LyxMatchModel m;
    m.Record().type = 6;
    cv::Mat px(3, 4, CV_16UC3);
    cv::randu(px, 0, 60000);
    m.Record().surfaceMat = px;
    const auto block = blockOf(m);
    LyxMatchModel back;
    ASSERT_TRUE(back.SetData(block.data(), block.size()));
    const cv::Mat& got = back.Record().surfaceMat;
    // OpenCV packs the type as depth + (channels - 1) * 8, so 16-bit unsigned with three channels
    // is 2 + 2 * 8 = 18.
    EXPECT_EQ(got.type(), 18);
    EXPECT_EQ(got.step[0], px.step[0]);
    EXPECT_EQ(cv::norm(got, px, cv::NORM_INF), 0);
}

TEST(ModelBlock, ViewsAreWrittenPacked)
{
    cv::Mat parent(4, 5, CV_8UC1);
    cv::randu(parent, 0, 255);
    LyxMatchModel m;
    m.Record().type = 7;
    // The view's rows lie 5 bytes apart in the parent, but the block must hold only its own 2 * 2
    // pixels, hence the step of 2 in the last header word below.
    m.Record().colorMats = { parent(cv::Rect(1, 1, 2, 2)) };
    const auto block = blockOf(m);
    EXPECT_EQ(wordsOf(block, 12, 5), (std::vector<int32_t> { 2, 2, 0, 1, 2 }));
    LyxMatchModel back;
    ASSERT_TRUE(back.SetData(block.data(), block.size()));
    EXPECT_EQ(cv::norm(back.Record().colorMats[0], parent(cv::Rect(1, 1, 2, 2)), cv::NORM_INF), 0);
}

// Holds a filled kind 7 record and offers it bad blocks. After each refusal the type, a parameter
// and a list must be as before, so a reader that changed the record before finding the error would
// be caught. GoogleTest builds a new fixture object for each test, so an accepted block in one
// test does not affect the next.
class RefusedBlocks : public ::testing::Test {
protected:
    // The record every refused block must leave untouched.
    void SetUp() override
    {
        model_.Record().type = 7;
        model_.Record().colorParams = { 11, 12 };
        model_.Record().colorSizes = { cv::Size(1, 2) };
    }
    void expectRefused(const std::vector<unsigned char>& block, const char* why)
    {
        EXPECT_FALSE(model_.SetData(block.data(), block.size())) << why;
        EXPECT_EQ(model_.ModelType(), 7) << why;
        EXPECT_EQ(model_.Record().colorParams[1], 12) << why;
        EXPECT_EQ(model_.Record().colorSizes.size(), 1u) << why;
    }
    static std::vector<unsigned char> words(std::initializer_list<int32_t> w)
    {
        std::vector<unsigned char> b(w.size() * 4);
        std::memcpy(b.data(), std::data(w), b.size());
        return b;
    }
    LyxMatchModel model_;
};

TEST_F(RefusedBlocks, UnknownFirstWord)
{
    // Valid kinds run from 1 to 7, so 0 and 8 are the nearest values outside.
    expectRefused(words({ 0, 0, 0, 0, 0 }), "type 0");
    expectRefused(words({ 8, 0, 0, 0, 0 }), "type 8");
    expectRefused({ 1, 0 }, "shorter than a word");
    EXPECT_FALSE(model_.SetData(nullptr, 10));
}

TEST_F(RefusedBlocks, EveryTruncationOfARichBlock)
{
    LyxMatchModel rich;
    ILyxModelPara& r = rich.Record();
    r.type = 2;
    r.contourMats = { cv::Mat(2, 2, CV_32FC1, cv::Scalar(1)) };
    // One group with a one-point list and an empty list, then an empty group, so that cuts also
    // fall between nested counts.
    r.contourPointGroups = { { { { 1, 2 } }, {} }, {} };
    r.contourShapes.Append(LyxContour({ { 1, 1 } }));
    const auto block = blockOf(rich);
    const size_t written = block.size() - 20; // one matrix: 20 spare bytes
    // Each shorter prefix lacks at least one byte the fields need and must fail. The slack is not
    // needed, so the prefix of exactly the written length is accepted at the end.
    for (size_t len = 0; len < written; ++len) {
        std::vector<unsigned char> cut(block.begin(), block.begin() + static_cast<long>(len));
        EXPECT_FALSE(model_.SetData(cut.data(), cut.size())) << len;
    }
    EXPECT_EQ(model_.ModelType(), 7);
    EXPECT_TRUE(model_.SetData(block.data(), written));
}

TEST_F(RefusedBlocks, CraftedCountsAndMatrixHeaders)
{
    // Colour block: sizes count, then the matrix list, then two parameters.
    expectRefused(words({ 7, -1, 0, 1, 2 }), "negative flat count");
    expectRefused(words({ 7, 0x7fffffff, 0, 1, 2 }), "count beyond the bytes");
    // At 20 bytes for each header this count asks for 5 GiB, a product that no longer fits 32
    // bits. The count has to be checked against the bytes left before it is used for a size.
    expectRefused(words({ 7, 0, 0x10000000, 1, 2 }), "matrix count beyond the bytes");
    struct Header {
        const char* why;
        int32_t cols, rows, type, channels, step;
    };
    // Each header breaks one rule. A row of 4 pixels cannot fit a step of 2, 513 is one above
    // OpenCV's channel limit of 512, and 4 * 1000 pixel bytes exceed the 16 that follow. The huge
    // row needs 2^30 * 512 * 8 = 2^42 bytes, whose low 32 bits are 0 and would match the step of 0
    // in 32-bit arithmetic.
    const Header bad[] = {
        { "step shorter than a row", 4, 2, 0, 1, 2 },
        { "depth 7", 1, 1, 7, 1, 2 },
        { "no channels", 1, 1, 0, 0, 1 },
        { "too many channels", 1, 1, 0, 513, 513 },
        { "negative rows", 1, -1, 0, 1, 1 },
        { "pixels beyond the bytes", 4, 1000, 0, 1, 4 },
        { "huge row", 0x40000000, 1, 6, 512, 0 },
    };
    for (const Header& h : bad) {
        auto b = words({ 7, 0, 1, h.cols, h.rows, h.type, h.channels, h.step });
        // The 16 zero bytes leave room for a few pixels and the two parameters, so the small
        // headers are not refused merely because the block ends.
        b.resize(b.size() + 16, 0);
        expectRefused(b, h.why);
    }
    // Rows without pixels hold no bytes: taken at once, not walked row by row.
    EXPECT_TRUE(model_.SetData(words({ 7, 0, 1, 0, 0x7fffffff, 0, 1, 0, -5, -6 }).data(), 40));
    EXPECT_EQ(model_.Record().colorParams[0], -5);
    auto ok = words({ 7, 0, 1, 2, 1, 0, 1, 2, 0x0201, -5, -6 });
    // The pixel word 0x0201 is stored as 1, 2, 0, 0 in little-endian order, and dropping its last
    // two bytes leaves pixels 1 and 2. The parameters then start at byte 34, so the reader must
    // cope with words that are not aligned.
    ok.erase(ok.begin() + 34, ok.begin() + 36); // two pixel bytes, not a whole word
    EXPECT_TRUE(model_.SetData(ok.data(), ok.size()));
    EXPECT_EQ(model_.Record().colorMats[0].at<uchar>(0, 1), 2);
}

// Random corruptions of valid blocks of every kind: never an exception, and whatever is accepted
// writes back to a block that reads again.
TEST(ModelBlock, CorruptedBlocksAreRefusedOrConsistent)
{
    // The fixed seed gives the same positions, values and cuts on each run, so the kind and round
    // in a failure message are enough to find the case again.
    cv::RNG rng(1234);
    for (int kind = 1; kind <= 7; ++kind) {
        const LyxMatchModel source = sampleModel(kind);
        const auto block = blockOf(source);
        for (int round = 0; round < 300; ++round) {
            auto bad = block;
            // The upper bound of uniform is exclusive, so 1 to 4 bytes are overwritten.
            const int flips = 1 + rng.uniform(0, 4);
            for (int f = 0; f < flips; ++f) {
                bad[static_cast<size_t>(rng.uniform(0, static_cast<int>(bad.size())))]
                    = static_cast<unsigned char>(rng.uniform(0, 256));
            }
            // The new length runs from 1 to the full size, so some blocks are damaged without
            // being cut.
            bad.resize(static_cast<size_t>(rng.uniform(1, static_cast<int>(bad.size()) + 1)));
            LyxMatchModel m;
            bool accepted = false;
            ASSERT_NO_THROW(accepted = m.SetData(bad.data(), bad.size())) << kind << " " << round;
            if (!accepted)
                continue;
            const auto again = blockOf(m);
            LyxMatchModel back;
            EXPECT_TRUE(back.SetData(again.data(), again.size()));
            EXPECT_EQ(back.ModelType(), m.ModelType());
        }
    }
}

TEST(ModelBlock, PerKindFunctionsMatchTheHandle)
{
    ILyxModelPara p;
    p.type = 1;
    uint64_t len = 0;
    GetGreyModelLenth(len, &p);
    EXPECT_EQ(len, 36u);
    std::vector<unsigned char> buf(len);
    GetGreyModelData(&p, buf.data());
    ILyxModelPara q;
    EXPECT_TRUE(SetGreyModelData(buf.data(), buf.size(), &q));
    EXPECT_EQ(q.type, 1);
    ILyxModelPara u;
    // This overload gets no length and so cannot check one: the caller must pass a complete block.
    SetGreyModelData(buf.data(), &u);
    EXPECT_EQ(u.greyParam, -1);
    EXPECT_EQ(u.type, 1);
    LyxMatchModel m;
    m.Record() = p;
    std::vector<unsigned char> small(10);
    // A buffer of 10 bytes is too small for the 36 needed, and the sized GetData reports that as 0
    // bytes written.
    EXPECT_EQ(m.GetData(small.data(), small.size()), 0u);
    EXPECT_EQ(m.GetData(buf.data(), buf.size()), 36u);
}

} // namespace
