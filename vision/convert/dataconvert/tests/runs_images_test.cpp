// Painting runs, regions and ROIs into images, images into regions, and the radix sort.
#include "test_helpers.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <random>

using namespace VIDEZ;

// Checks the ways between runs, regions, ROIs and images, then a radix sort that carries two
// companion arrays along with its keys. The painting tests compare pixels with small pictures
// worked out by hand, and the refusal tests go through tables of bad input and expected codes. The
// sort tests build the expected rows with std::stable_sort, so equal keys must keep their input
// order. Sorted items must come back as integers, while items beyond the number of keys must stay
// unchanged.
TEST(ToMAT, PaintsOnlyInsideAndClearsReusedMatrix)
{
    std::vector<LyxRun> runs { { -1, 0, 3 }, { 0, 2, 9 }, { 1, 3, 1 }, { 2, -4, 0 } };
    // The matrix already has the target size and holds 7s, so the call can keep its buffer but
    // must overwrite every old pixel.
    cv::Mat m(3, 4, CV_8UC1, cv::Scalar(7));
    const unsigned char* before = m.data;
    ToMAT(runs, 4, 3, 1, 200, &m);
    EXPECT_EQ(m.data, before);
    // Row -1 is dropped, columns 2 to 9 are cut to 2 and 3, the reversed run 3 to 1 paints
    // nothing, and -4 to 0 leaves just column 0.
    const cv::Mat expected = (cv::Mat_<unsigned char>(3, 4) << 1, 1, 200, 200, 1, 1, 1, 1, 200, 1, 1, 1);
    EXPECT_EQ(cv::countNonZero(m != expected), 0);
    std::vector<LyxRun> none;
    // Without runs the matrix still takes the new size and is filled with the background.
    ToMAT(none, 5, 2, 9, 255, &m);
    EXPECT_EQ(m.size(), cv::Size(5, 2));
    EXPECT_EQ(cv::countNonZero(m != 9), 0);
}

TEST(RegionToImage, ChecksRunInOrder)
{
    LyxRegion good = MakeRegion(10, 4, { { 2, 3, 5 } });
    LyxRegion noWidth = MakeRegion(0, 4, { { 2, 3, 5 } });
    LyxRegion noRuns = MakeRegion(10, 4, {});
    struct Case {
        LyxRegion* region;
        int value, background, w, h;
        VisionErrorCode code;
    };
    // Each refused case breaks one condition, so its code can be tied to that condition. The codes
    // 11200001 to 11200005 follow the position of the bad argument: region, value, background,
    // width, height. A region without runs has a code of its own.
    const Case cases[] = {
        { &good, -1, 0, 10, 4, 11200002 },
        { &good, 255, 256, 10, 4, 11200003 },
        { &good, 1, 0, 0, 4, 11200004 },
        { &good, 1, 0, 10, 0, 11200005 },
        { &noWidth, 1, 0, 10, 4, 11200001 },
        { &noRuns, 1, 0, 10, 4, 11403000 },
        { &good, 9, 3, 6, 3, 0 },
    };
    for (const Case& c : cases) {
        LyxImage img;
        EXPECT_EQ(LyxRegionToImage(&img, *c.region, c.value, c.background, c.w, c.h), c.code);
    }
    LyxImage img;
    ASSERT_EQ(LyxRegionToImage(&img, good, 9, 3, 6, 3), 0);
    // The requested 6 by 3 size wins over the region's own 10 by 4, and the run in row 2 still
    // fits.
    EXPECT_EQ(img.Mat().size(), cv::Size(6, 3));
    EXPECT_EQ(img.Mat().at<unsigned char>(2, 4), 9);
    EXPECT_EQ(img.Mat().at<unsigned char>(2, 2), 3);
}

TEST(RegionToBinImage, TenByFourWithOneRun)
{
    LyxRegion r = MakeRegion(10, 4, { { 2, 3, 5 } });
    LyxImage img;
    ASSERT_EQ(LyxRegionToBinImage(&img, r), 0);
    ASSERT_EQ(img.Mat().size(), cv::Size(10, 4));
    EXPECT_EQ(img.Mat().type(), CV_8UC1);
    // Both run ends are inclusive, so columns 3 to 5 make three pixels.
    EXPECT_EQ(cv::countNonZero(img.Mat()), 3);
    for (int c = 3; c <= 5; ++c)
        EXPECT_EQ(img.Mat().at<unsigned char>(2, c), 255);
}

TEST(ROIToBinImage, CircleKeepsAbsolutePositionAndMaskIsCut)
{
    LyxROI circle;
    circle.GenCircle(LyxPoint(100, 100), 5);
    LyxImage img;
    ASSERT_EQ(LyxROIToBinImage(&img, circle), 0);
    // The image reaches from the origin past the circle and is not cropped to it, so the centre
    // stays at row 100, column 100.
    EXPECT_GT(img.Mat().cols, 100);
    EXPECT_GT(img.Mat().rows, 100);
    EXPECT_EQ(img.Mat().at<unsigned char>(100, 100), 255);
    EXPECT_EQ(img.Mat().at<unsigned char>(0, 0), 0);

    // In a 4 by 4 mask the run 2 to 9 is cut to columns 2 and 3, and row 7 lies outside, which
    // leaves two pixels.
    LyxROI mask = MakeMask({ { 1, 2, 9 }, { 7, 0, 3 } }, 4, 4);
    ASSERT_EQ(LyxROIToBinImage(&img, mask), 0);
    EXPECT_EQ(img.Mat().size(), cv::Size(4, 4));
    EXPECT_EQ(cv::countNonZero(img.Mat()), 2);
    EXPECT_EQ(img.Mat().at<unsigned char>(1, 3), 255);

    LyxRegion region;
    ASSERT_EQ(LyxROIToRegion(mask, &region), 0);
    // The region gets the run already cut to the mask's width, not the 2 to 9 it was given.
    EXPECT_EQ(region.Record().runs, (std::vector<LyxRun> { { 1, 2, 3 } }));
}

TEST(ROIToBinImage, RefusedRois)
{
    LyxROI none;
    LyxROI point;
    point.GenPoint(LyxPoint(3, 3));
    LyxROI emptyMask = MakeMask({}, 4, 4);
    emptyMask.Record().type = ROI_MASK;
    // A single pixel is set, so it is the declared width and height that lead to the refusal.
    LyxROI far = MakeMask({ { 0, 0, 0 } }, 100000, 100000);
    LyxImage img;
    LyxRegion region;
    EXPECT_EQ(LyxROIToBinImage(&img, none), 11200001);
    EXPECT_EQ(LyxROIToRegion(point, &region), 11200001);
    EXPECT_EQ(LyxROIToBinImage(&img, emptyMask), 11000037);
    // An extent of 10^10 pixels is refused rather than allocated.
    EXPECT_EQ(LyxROIToBinImage(&img, far), 11000003);
}

TEST(ImageToRegion, CodesAndCoveredPixels)
{
    LyxImage grey = ImageOf((cv::Mat_<unsigned char>(2, 3) << 0, 1, 255, 0, 0, 7));
    LyxRegion r;
    ASSERT_EQ(LyxImageToRegion(grey, &r), 0);
    EXPECT_EQ(r.Width(), 3);
    EXPECT_EQ(r.Height(), 2);
    // Any nonzero pixel counts as covered, so 1 and 255 join into one run and 7 makes another.
    EXPECT_EQ(r.Record().runs, (std::vector<LyxRun> { { 0, 1, 2 }, { 1, 2, 2 } }));

    struct Case {
        int type;
        VisionErrorCode image, bin;
    };
    const Case cases[] = { { CV_16UC1, 11000009, 11000009 }, { CV_8UC3, 11000005, 11000005 },
        { CV_8UC2, 11000005, 11000005 }, { CV_8UC4, 11000005, 11000005 } };
    for (const Case& c : cases) {
        LyxImage img = ImageOf(cv::Mat::zeros(2, 2, c.type));
        // The region starts with recognisable content, so the width check below shows that a
        // refused image leaves it alone.
        LyxRegion untouched = MakeRegion(5, 5, { { 0, 0, 0 } });
        EXPECT_EQ(LyxImageToRegion(img, &untouched), c.image) << c.type;
        EXPECT_EQ(LyxBinImageToRegion(img, &untouched), c.bin) << c.type;
        EXPECT_EQ(untouched.Width(), 5);
    }
    LyxImage empty;
    EXPECT_EQ(LyxImageToRegion(empty, &r), 11000001);
    EXPECT_EQ(LyxBinImageToRegion(empty, &r), 11000001);
}

namespace {
LyxVarArray Vars(std::vector<LyxVar> v)
{
    LyxVarArray a;
    for (auto& x : v)
        a.Append(x);
    return a;
}
// Reads each item through L(), which turns 99.5 into 99, so a test that cares about the stored
// kind must check ValType as well.
std::vector<long> Ints(LyxVarArray& a)
{
    std::vector<long> out;
    for (const LyxVar& v : a.Items())
        out.push_back(v.L());
    return out;
}
} // namespace

TEST(RadixSort, StableWithCompanions)
{
    // The result is the number of decimal digits of the largest key, and 1 for an empty array.
    EXPECT_EQ(maxbit(LyxVarArray()), 1);
    EXPECT_EQ(maxbit(Vars({ 5, 999999999, 10 })), 9);
    LyxVarArray keys = Vars({ 30, 4, 12, 4 });
    LyxVarArray first = Vars({ 1, 2, 3, 4 });
    // This companion has one item more than there are keys. The first four are sorted and become
    // integers, so 1.9 ends as 1; the fifth is out of the sort's reach and stays real.
    LyxVarArray second = Vars({ 1.9, 2.5, 3.0, 4.7, 99.5 });
    radixsort(keys, first, second);
    EXPECT_EQ(Ints(keys), (std::vector<long> { 4, 4, 12, 30 }));
    // The two keys of 4 stood at positions 2 and 4 and keep that order, which shows the sort is
    // stable.
    EXPECT_EQ(Ints(first), (std::vector<long> { 2, 4, 3, 1 }));
    EXPECT_EQ(Ints(second), (std::vector<long> { 2, 4, 3, 1, 99 }));
    EXPECT_EQ(second[0].ValType(), LyxVar::Integer);
    EXPECT_EQ(second[4].ValType(), LyxVar::Real);
}

TEST(RadixSort, RefusedInputStaysAsItIs)
{
    struct Case {
        std::vector<LyxVar> keys;
        int companions;
    };
    // The three refusals are a negative key, a key of ten digits, and companions shorter than the
    // keys. The keys are out of order in each case, so a sort that ran anyway would move the 3
    // from the front.
    const Case cases[] = { { { 3, -1, 2 }, 3 }, { { 3, 1000000000, 2 }, 3 }, { { 3, 1, 2 }, 2 } };
    for (const Case& c : cases) {
        LyxVarArray keys = Vars(c.keys);
        LyxVarArray first, second;
        for (int i = 0; i < c.companions; ++i) {
            first.Append(LyxVar(i));
            second.Append(LyxVar(i));
        }
        radixsort(keys, first, second);
        EXPECT_EQ(keys[0].L(), 3);
        EXPECT_EQ(keys[2].L(), 2);
    }
}

// Many keys with repeats against std::stable_sort; companions that hold values beyond int come back as
// the ints read from them, and an array passed twice is sorted by its own keys.
TEST(RadixSort, MatchesStableSortOfTheIntsRead)
{
    std::mt19937 rng(3);
    const int n = 5000;
    std::vector<std::array<long, 3>> rows;
    LyxVarArray keys, first, second;
    for (int i = 0; i < n; ++i) {
        // Odd positions draw from just 50 values and so repeat often, while even positions spread
        // over nearly the whole accepted range.
        const long key = static_cast<long>(rng() % (i % 2 ? 50u : 999999999u));
        // Every seventh value lies beyond int, which needs a long of 64 bits.
        const long wide = i % 7 == 0 ? (1L << 40) + i : -i;
        keys.Append(LyxVar(key));
        first.Append(LyxVar(i));
        second.Append(LyxVar(wide));
        // The expected value is read through LyxVar too, so the test relies on that class's
        // narrowing and not on a rule of its own.
        rows.push_back({ key, i, static_cast<long>(LyxVar(wide).I()) });
    }
    std::stable_sort(rows.begin(), rows.end(), [](const auto& x, const auto& y) { return x[0] < y[0]; });
    radixsort(keys, first, second);
    for (int i = 0; i < n; ++i) {
        ASSERT_EQ(keys[i].L(), rows[i][0]) << i;
        ASSERT_EQ(first[i].L(), rows[i][1]) << i;
        ASSERT_EQ(second[i].L(), rows[i][2]) << i;
        ASSERT_EQ(second[i].ValType(), LyxVar::Integer) << i;
    }
    LyxVarArray both = Vars({ 9, 3, 7, 3 });
    LyxVarArray other = Vars({ 1, 2, 3, 4 });
    // The first companion is the key array itself, so it must end in key order, and the second
    // must follow the same moves.
    radixsort(both, both, other);
    EXPECT_EQ(Ints(both), (std::vector<long> { 3, 3, 7, 9 }));
    EXPECT_EQ(Ints(other), (std::vector<long> { 2, 4, 3, 1 }));
}

namespace {
// One row of the reference sort: a key with the two companion values that must travel with it.
// Rows are compared by key alone, so equal keys keep their input order.
struct SortRow {
    int key, first, second;
};

// Keys of a given count drawn below a bound, companions their positions and negated positions.
std::vector<LyxVar> KeysBelow(int n, long bound, unsigned seed)
{
    // A fixed seed gives the same keys on each run, so a failure can be repeated.
    std::mt19937 rng(seed);
    std::vector<LyxVar> out;
    for (int i = 0; i < n; ++i)
        out.emplace_back(static_cast<long>(rng() % static_cast<unsigned long>(bound)));
    return out;
}
} // namespace

// Keys of every kind the arrays hold, edge values, repeats and the sizes where another digit pass starts,
// against std::stable_sort of the ints read; every sorted item is a plain integer, items past the keys'
// count stay as they were, and one thread's repeated sorts of other sizes give the same.
TEST(RadixSort, TableAgainstStableSortOfTheIntsRead)
{
    // Reals, texts, an empty value and a number beyond int stand side by side; the expected order
    // comes from what I() reads from each.
    std::vector<LyxVar> mixed { LyxVar(3.9), LyxVar("12"), LyxVar(L"wide"), LyxVar(), LyxVar(-0.5), LyxVar(7),
        LyxVar(1L << 40), LyxVar(2.0) };
    std::vector<LyxVar> equal(300, LyxVar(42));
    std::vector<LyxVar> edges { LyxVar(999999999), LyxVar(0), LyxVar(999999999), LyxVar(1), LyxVar(0) };
    const struct {
        const char* name;
        std::vector<LyxVar> keys;
    } cases[] = {
        { "empty", {} },
        { "one", { LyxVar(5) } },
        { "one zero", { LyxVar(0) } },
        { "equal keys", equal },
        { "largest and smallest", edges },
        { "mixed kinds", mixed },
        { "below 1024", KeysBelow(3000, 1024, 1) },
        { "up to 1024",
            [] {
                auto k = KeysBelow(3000, 1024, 2);
                // 1024 is the first key to need an eleventh bit. One such key among thousands that
                // fit in ten must still be placed correctly.
                k[1234] = LyxVar(1024);
                return k;
            }() },
        { "below 2^20", KeysBelow(3000, 1 << 20, 3) },
        { "up to 2^20",
            [] {
                auto k = KeysBelow(3000, 1 << 20, 4);
                // The same edge at 2^20, the first key that needs 21 bits.
                k[17] = LyxVar(1 << 20);
                return k;
            }() },
        { "many below 10^9", KeysBelow(70000, 1000000000, 5) },
        { "few distinct, many", KeysBelow(20000, 3, 6) },
    };
    // The second round starts again with the empty and one-key cases right after the large ones,
    // so anything kept from a bigger sort would show up.
    for (int round = 0; round < 2; ++round)
        for (const auto& c : cases) {
            const int n = static_cast<int>(c.keys.size());
            LyxVarArray keys = Vars(c.keys);
            LyxVarArray first, second;
            std::vector<SortRow> rows;
            for (int i = 0; i < n; ++i) {
                // A wide text keeps a narrow copy once read; the sorted item must not keep it.
                keys[i].S();
                first.Append(i % 5 == 0 ? LyxVar(i + 0.75) : LyxVar(i));
                second.Append(i % 3 == 0 ? LyxVar("x") : LyxVar(-i));
                // The expected ints are read before the sort, because it replaces the reals and
                // texts in the companions.
                rows.push_back({ c.keys[static_cast<size_t>(i)].I(), first[i].I(), second[i].I() });
            }
            // A companion longer than the keys keeps what lies beyond them, texts as texts.
            first.Append(LyxVar(L"tail"));
            second.Append(LyxVar(2.5));
            // The text is readable before the sort, so the comparison after it shows that the text
            // was kept.
            ASSERT_NE(first[n].S(), nullptr);
            std::stable_sort(
                rows.begin(), rows.end(), [](const SortRow& x, const SortRow& y) { return x.key < y.key; });
            radixsort(keys, first, second);
            ASSERT_EQ(keys.Length(), n) << c.name;
            for (int i = 0; i < n; ++i) {
                ASSERT_EQ(keys[i].L(), rows[static_cast<size_t>(i)].key) << c.name << " " << i;
                ASSERT_EQ(first[i].L(), rows[static_cast<size_t>(i)].first) << c.name << " " << i;
                ASSERT_EQ(second[i].L(), rows[static_cast<size_t>(i)].second) << c.name << " " << i;
                for (LyxVarArray* a : { &keys, &first, &second }) {
                    ASSERT_EQ((*a)[i].ValType(), LyxVar::Integer) << c.name << " " << i;
                    // A null text together with the Integer type shows that nothing of a former
                    // text value is left in the item.
                    ASSERT_EQ((*a)[i].S(), nullptr) << c.name << " " << i;
                }
            }
            EXPECT_STREQ(first[n].S(), "tail") << c.name;
            EXPECT_EQ(second[n].D(), 2.5) << c.name;
        }
}

// An array given in two or three places is sorted by the keys it holds.
TEST(RadixSort, ArraysGivenMoreThanOnce)
{
    const std::vector<LyxVar> keys { LyxVar(9), LyxVar(3.5), LyxVar(7), LyxVar(3), LyxVar(0) };
    const std::vector<long> sorted { 0, 3, 3, 7, 9 };
    LyxVarArray all = Vars(keys);
    // With one array in all three places the result must be the plain sorted keys, as if it had
    // been moved once.
    radixsort(all, all, all);
    EXPECT_EQ(Ints(all), sorted);
    LyxVarArray k = Vars(keys), both = Vars({ 1, 2, 3, 4, 5 });
    radixsort(k, both, both);
    EXPECT_EQ(Ints(k), sorted);
    // 3.5 is read as 3 and ties with the later 3, so position 2 comes before position 4: the keys
    // 0, 3, 3, 7, 9 come from positions 5, 2, 4, 3, 1.
    EXPECT_EQ(Ints(both), (std::vector<long> { 5, 2, 4, 3, 1 }));
    LyxVarArray k2 = Vars(keys), other = Vars({ 1, 2, 3, 4, 5 });
    // Here the keys double as the second companion, while the separate array in between shows the
    // moves.
    radixsort(k2, other, k2);
    EXPECT_EQ(Ints(other), (std::vector<long> { 5, 2, 4, 3, 1 }));
    EXPECT_EQ(Ints(k2), sorted);
}
