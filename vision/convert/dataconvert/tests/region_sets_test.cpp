// Region set operations: sizes, absent operands, complement, equality and separation.
#include "test_helpers.h"

#include <gtest/gtest.h>

using namespace VIDEZ;

// Checks the region set operations on small run lists whose results can be worked out by hand,
// looking at the size of the result as well as its runs. A region of width 0 counts as absent even
// if it holds runs. Several tests reuse one output, so a check after a failed or empty call also
// tells whether old content was cleared.
TEST(RegionSets, TwoOperandSizesAndAbsentOperands)
{
    LyxRegion a = MakeRegion(10, 10, { { 0, 0, 9 }, { 1, 0, 9 } });
    LyxRegion b = MakeRegion(20, 5, { { 1, 5, 14 } });
    LyxRegion absent = MakeRegion(0, 5, { { 3, 3, 3 } });
    LyxRegion out;
    ASSERT_EQ(LyxRegionAdd(a, b, &out), 0);
    EXPECT_EQ(out.Width(), 20);
    EXPECT_EQ(out.Height(), 10);
    EXPECT_EQ(out.Record().runs, (std::vector<LyxRun> { { 0, 0, 9 }, { 1, 0, 14 } }));
    ASSERT_EQ(LyxRegionAnd(a, b, &out), 0);
    // The intersection keeps the size of its first operand.
    EXPECT_EQ(out.Width(), 10);
    EXPECT_EQ(out.Height(), 10);
    EXPECT_EQ(out.Record().runs, (std::vector<LyxRun> { { 1, 5, 9 } }));
    ASSERT_EQ(LyxRegionSub(a, b, &out), 0);
    // The difference takes the larger side on each axis, 20 and 10, whereas LyxROISub keeps the
    // extent of its first operand.
    EXPECT_EQ(out.Width(), 20);
    EXPECT_EQ(out.Height(), 10);
    EXPECT_EQ(out.Record().runs, (std::vector<LyxRun> { { 0, 0, 9 }, { 1, 0, 4 } }));
    ASSERT_EQ(LyxRegionXor(a, b, &out), 0);
    // In row 1 the runs 0..9 and 5..14 share 5..9, which drops out and leaves 0..4 and 10..14.
    EXPECT_EQ(out.Record().runs, (std::vector<LyxRun> { { 0, 0, 9 }, { 1, 0, 4 }, { 1, 10, 14 } }));

    ASSERT_EQ(LyxRegionAdd(absent, b, &out), 0);
    EXPECT_EQ(out.Record().runs, b.Record().runs);
    EXPECT_EQ(out.Width(), 20);
    EXPECT_EQ(LyxRegionAdd(absent, absent, &out), 11200001);
    // A failed union resets the output, while the failed difference and intersection below leave
    // theirs alone.
    EXPECT_EQ(out.Width(), 0);
    LyxRegion untouched = a;
    EXPECT_EQ(LyxRegionSub(absent, absent, &untouched), 11200001);
    EXPECT_EQ(LyxRegionAnd(absent, absent, &untouched), 11200001);
    EXPECT_EQ(untouched.Width(), 10);
    ASSERT_EQ(LyxRegionAnd(a, absent, &out), 0);
    EXPECT_TRUE(out.Record().runs.empty());
}

TEST(RegionSets, DifferenceSortsBothOperands)
{
    // Both lists store row 2 before row 0. The result comes in row order: row 0 keeps 5..9, and
    // row 2 is split around 3..4.
    LyxRegion a = MakeRegion(10, 3, { { 2, 0, 9 }, { 0, 0, 9 } });
    LyxRegion b = MakeRegion(10, 3, { { 2, 3, 4 }, { 0, 0, 4 } });
    LyxRegion out;
    ASSERT_EQ(LyxRegionSub(a, b, &out), 0);
    EXPECT_EQ(out.Record().runs, (std::vector<LyxRun> { { 0, 5, 9 }, { 2, 0, 2 }, { 2, 5, 9 } }));
}

TEST(RegionSets, ArrayUnion)
{
    LyxRegionArray regions;
    // The empty array is refused before the result pointer is used, so null is fine here.
    EXPECT_EQ(LyxRegionArrayAdd(regions, nullptr), 11200001);
    regions.Append(MakeRegion(5, 8, { { 0, 0, 2 } }));
    regions.Append(MakeRegion(9, 2, { { 0, 2, 6 }, { 1, 0, 0 } }));
    regions.Append(MakeRegion(0, 0, {}));
    LyxRegion out;
    ASSERT_EQ(LyxRegionArrayAdd(regions, &out), 0);
    EXPECT_EQ(out.Width(), 9);
    // Width 9 and height 8 come from different regions, and the runs 0..2 and 2..6 merge into
    // 0..6.
    EXPECT_EQ(out.Height(), 8);
    EXPECT_EQ(out.Record().runs, (std::vector<LyxRun> { { 0, 0, 6 }, { 1, 0, 0 } }));
}

TEST(RegionSets, Complement)
{
    LyxRegion a = MakeRegion(4, 3, { { 1, 1, 2 } });
    LyxRegion out;
    ASSERT_EQ(LyxRegionNot(a, &out), 0);
    EXPECT_EQ(out.Record().runs, (std::vector<LyxRun> { { 0, 0, 3 }, { 1, 0, 0 }, { 1, 3, 3 }, { 2, 0, 3 } }));
    EXPECT_EQ(out.Width(), 4);
    EXPECT_EQ(out.Height(), 3);
    LyxRegion flat = MakeRegion(4, 0, {});
    EXPECT_EQ(LyxRegionNot(flat, &out), 11200001);
}

TEST(RegionSets, Equality)
{
    LyxRegion a = MakeRegion(10, 5, { { 0, 0, 5 }, { 1, 0, 5 } });
    LyxRegion moved = MakeRegion(10, 5, { { 0, 0, 5 }, { 2, 0, 5 } });
    LyxRegion wider = MakeRegion(30, 5, { { 0, 0, 5 }, { 1, 0, 5 } });
    LyxRegion absent = MakeRegion(0, 5, { { 0, 0, 5 } });
    LyxRegion noRuns = MakeRegion(10, 5, {});
    // Starts as true, so the first check proves that the call writes false.
    bool equal = true;
    ASSERT_EQ(LyxRegionEqual(a, moved, &equal), 0);
    EXPECT_FALSE(equal);
    ASSERT_EQ(LyxRegionEqual(a, wider, &equal), 0);
    // Widths of 10 and 30 do not matter as long as the runs agree.
    EXPECT_TRUE(equal);
    ASSERT_EQ(LyxRegionEqual(a, absent, &equal), 0);
    // One absent region is simply unequal; two absent ones, or a present one without runs, are
    // errors.
    EXPECT_FALSE(equal);
    EXPECT_EQ(LyxRegionEqual(absent, absent, &equal), 11200001);
    EXPECT_EQ(LyxRegionEqual(a, noRuns, &equal), 11000040);
}

TEST(RegionSets, SeparateKeepsFirstTwoParts)
{
    // Three parts lie apart in one row; the third, 8..9, is in neither output.
    LyxRegion three = MakeRegion(10, 3, { { 0, 0, 1 }, { 0, 4, 5 }, { 0, 8, 9 } });
    LyxRegion first, second;
    ASSERT_EQ(LyxRegionSeparate(three, &first, &second), 0);
    EXPECT_EQ(first.Record().runs, (std::vector<LyxRun> { { 0, 0, 1 } }));
    EXPECT_EQ(second.Record().runs, (std::vector<LyxRun> { { 0, 4, 5 } }));
    EXPECT_EQ(second.Width(), 10);
    EXPECT_EQ(second.Height(), 3);
    // The runs share column 2 on neighbouring rows, so they form one part, and the second output
    // loses its earlier run.
    LyxRegion one = MakeRegion(4, 4, { { 1, 1, 2 }, { 2, 2, 3 } });
    ASSERT_EQ(LyxRegionSeparate(one, &first, &second), 0);
    EXPECT_EQ(first.Record().runs.size(), 2u);
    EXPECT_TRUE(second.Record().runs.empty());
    EXPECT_EQ(LyxRegionSeparate(one = MakeRegion(0, 4, {}), &first, &second), 11200001);
}
