// LyxRegion construction from lists and arrays, run read-back, move and union.
#include "visiondata/region.h"

#include <gtest/gtest.h>

namespace {

// Builds the separate row, start and end lists that the region constructors take; an empty brace
// gives an empty list.
LyxVarArray ints(std::initializer_list<int> values)
{
    LyxVarArray a;
    for (int v : values)
        a.Append(LyxVar(v));
    return a;
}

std::vector<LyxRun> runsOf(const LyxRegion& r)
{
    return r.Record().runs;
}

// Without a given extent, the region takes its width from the greatest end and its height from the
// greatest row, with nothing added: ends 4 and 9 give 9, rows 0 and 2 give 2.
TEST(LyxRegion, FromThreeListsTakesGreatestEndAndRow)
{
    LyxRegion r(ints({ 0, 2 }), ints({ 1, 3 }), ints({ 4, 9 }));
    EXPECT_EQ(r.Width(), 9);
    EXPECT_EQ(r.Height(), 2);
    EXPECT_EQ(runsOf(r), (std::vector<LyxRun> { { 0, 1, 4 }, { 2, 3, 9 } }));

    // One list is longer than the others, so the whole input is dropped instead of being cut to
    // the shortest.
    LyxRegion uneven(ints({ 0, 2 }), ints({ 1, 3 }), ints({ 4, 9, 1 }));
    EXPECT_EQ(uneven.Width(), 0);
    EXPECT_TRUE(runsOf(uneven).empty());
    LyxRegion empty(ints({}), ints({}), ints({}));
    EXPECT_EQ(empty.Height(), 0);
    // Negative coordinates do not pull the extent below 0, but the run itself is kept.
    LyxRegion negative(ints({ -3 }), ints({ -5 }), ints({ -1 }));
    EXPECT_EQ(negative.Width(), 0);
    EXPECT_EQ(negative.Height(), 0);
    EXPECT_EQ(runsOf(negative).size(), 1u);
}

TEST(LyxRegion, WithExtentChecksSizeAndLengths)
{
    // With a given extent, empty lists are valid and make a region without runs. A zero width, as
    // in the next case, discards the height and the runs too.
    LyxRegion blank(640, 480, ints({}), ints({}), ints({}));
    EXPECT_EQ(blank.Width(), 640);
    EXPECT_EQ(blank.Height(), 480);
    LyxRegion zero(0, 480, ints({ 1 }), ints({ 1 }), ints({ 1 }));
    EXPECT_EQ(zero.Height(), 0);
    EXPECT_TRUE(runsOf(zero).empty());
    LyxRegion uneven(5, 5, ints({ 1 }), ints({ 1, 2 }), ints({ 1 }));
    EXPECT_EQ(uneven.Width(), 0);
}

TEST(LyxRegion, RunsRoundTripThroughLists)
{
    LyxRunArray runs;
    // The rows go in as 3, then 1, and the comparisons below are ordered, so neither building nor
    // reading back may sort them.
    runs.Append(LyxRun(3, 1, 2));
    runs.Append(LyxRun(1, 5, 9));
    LyxRegion source(10, 4, runs);
    LyxVarArray rows, starts, ends;
    source.GetRegionRuns(&rows, &starts, &ends);
    EXPECT_EQ(rows[0].ValType(), LyxVar::Integer);
    LyxRegion rebuilt(10, 4, rows, starts, ends);
    EXPECT_EQ(runsOf(rebuilt), runsOf(source));

    LyxRunArray back;
    // This leftover run must vanish: GetRegionRuns replaces the array's content and does not
    // append to it.
    back.Append(LyxRun(0, 0, 0));
    rebuilt.GetRegionRuns(&back);
    EXPECT_EQ(back.Items(), runs.Items());

    // A shorter end list is never read past its end.
    LyxRegion r;
    // Unlike the constructor, CreateRegion accepts uneven lists. It keeps the one run that has an
    // end and leaves the extent at 3.
    r.CreateRegion(3, 3, ints({ 0, 1, 2 }), ints({ 0, 0, 0 }), ints({ 1 }));
    EXPECT_EQ(runsOf(r).size(), 1u);
    EXPECT_EQ(r.Width(), 3);
}

TEST(LyxRegion, MoveLeavesExtentAndNoRuns)
{
    LyxRunArray runs;
    runs.Append(LyxRun(0, 0, 3));
    LyxRegion a(7, 8, runs);
    LyxRegion b;
    b = std::move(a);
    EXPECT_EQ(runsOf(b).size(), 1u);
    // A moved-from region still has its size and only loses its runs, so an extent above 0 does
    // not mean that there is something in it.
    EXPECT_EQ(a.Width(), 7); // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(a.Height(), 8);
    EXPECT_TRUE(runsOf(a).empty());
}

// The extent grows in each direction separately: width 100 comes from the first region and height
// 60 from the second. Runs follow in array order without being merged.
TEST(LyxRegionArray, UnionGrowsExtentAndAppendsRuns)
{
    LyxRunArray one, two;
    one.Append(LyxRun(0, 0, 1));
    two.Append(LyxRun(1, 1, 2));
    two.Append(LyxRun(2, 2, 3));
    LyxRegion first(100, 50, one);
    first.Record().contours = { { { 0, 0 }, { 1, 1 } } };
    first.Record().hierarchy = { { -1, -1, -1, -1 } };
    LyxRegionArray arr;
    arr.Append(first);
    arr.Append(LyxRegion(80, 60, two));
    LyxRegion out;
    arr.Union(&out);
    EXPECT_EQ(out.Width(), 100);
    EXPECT_EQ(out.Height(), 60);
    EXPECT_EQ(runsOf(out), (std::vector<LyxRun> { { 0, 0, 1 }, { 1, 1, 2 }, { 2, 2, 3 } }));
    ASSERT_EQ(out.Record().contours.size(), 1u);
    EXPECT_EQ(out.Record().hierarchy[0], cv::Vec4i(-1, -1, -1, -1));
    // Union adds to what out already holds. Repeating it turns 3 runs into 6 and one hierarchy
    // entry into two, so a caller who wants just the union must pass an empty region.
    arr.Union(&out);
    EXPECT_EQ(runsOf(out).size(), 6u);
    EXPECT_EQ(out.Record().hierarchy.size(), 2u);
}

} // namespace
