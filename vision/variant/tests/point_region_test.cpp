// KwoPoint ranges, run-length regions, the region list's union and the ROI alignment store.
#include "variantdata/image.h"
#include "variantdata/matrix.h"
#include "variantdata/number.h"
#include "variantdata/point.h"
#include "variantdata/region.h"
#include "variantdata/roi_alignment.h"
#include "variantdata/shape.h"

#include <functional>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {

// Builds a list of Integer numbers for use as run rows, start columns or end columns.
KwoNumberArray numbers(std::initializer_list<long> values)
{
    KwoNumberArray a;
    for (long v : values)
        a.push_back(KwoNumber(v));
    return a;
}

// The reverse of numbers(). It also checks that each element is still Integer, which toLong()
// alone would hide by converting a Real.
std::vector<long> longs(const KwoNumberArray& a)
{
    std::vector<long> out;
    for (int i = 0; i < a.length(); ++i) {
        EXPECT_EQ(a[i].numType(), KwoNumber::Integer);
        out.push_back(a[i].toLong());
    }
    return out;
}

// Range and step are attributes that travel with a point. They don't limit it: 2e6 is stored
// although the default maximum is 999999, and stays after the maximum drops to 10.
TEST(KwoPoint, RangesAreAttributesOnly)
{
    KwoPoint p;
    EXPECT_EQ(p.x(), 0.0);
    EXPECT_EQ(p.getXMaxVal(), 999999.0);
    EXPECT_EQ(p.getYMinVal(), -999999.0);
    EXPECT_EQ(p.getYStepVal(), 1.0);
    p.setX(2e6);
    EXPECT_EQ(p.x(), 2e6);
    p.setXMaxVal(10.0);
    p.setYStepVal(0.25);
    const KwoPoint copy(p);
    EXPECT_EQ(copy.getXMaxVal(), 10.0);
    EXPECT_EQ(copy.getYStepVal(), 0.25);
    EXPECT_EQ(copy.x(), 2e6);
}

// An array keeps x and y alone. Code that needs a point's range must keep it elsewhere.
TEST(KwoPointArray, KeepsCoordinatesOnly)
{
    KwoPoint ranged(3, 4);
    ranged.setXMaxVal(10.0);
    ranged.setXMinVal(0.0);
    KwoPointArray a;
    a.push_back(ranged);
    // Rebuilt from the stored coordinates, so the range is the default and not the 0 to 10 set on
    // ranged.
    const KwoPoint back = a[0];
    EXPECT_EQ(back.x(), 3.0);
    EXPECT_EQ(back.y(), 4.0);
    EXPECT_EQ(back.getXMaxVal(), 999999.0);
    EXPECT_EQ(back.getXMinVal(), -999999.0);
    KwoPoint out;
    // select() writes the coordinates into the caller's point and leaves its other attributes, so
    // this maximum of 5 remains.
    out.setYMaxVal(5.0);
    EXPECT_TRUE(a.select(0, &out));
    EXPECT_EQ(out.x(), 3.0);
    EXPECT_EQ(out.getYMaxVal(), 5.0);
}

// A region is three parallel lists, row, start and end column per run, plus a width and a height.
TEST(KwoRegion, RunLengthRoundTrip)
{
    KwoRegion r;
    // With a width of -1 the size comes from the runs: the width is the largest end column, 5, and
    // the height the largest row, 1. Neither has one added, so the two rows 0 and 1 give a height
    // of 1.
    r.fromRunLengthEncodeing(numbers({ 0, 1 }), numbers({ 2, 3 }), numbers({ 5, 4 }), -1, 0);
    EXPECT_EQ(r.width(), 5);
    EXPECT_EQ(r.height(), 1);
    // rows starts with a stray 9 to show that the output lists are replaced, not appended to.
    KwoNumberArray rows = numbers({ 9 }), starts, ends;
    EXPECT_TRUE(r.toRunLengthEncodeing(&rows, &starts, &ends));
    EXPECT_EQ(longs(rows), (std::vector<long> { 0, 1 }));
    EXPECT_EQ(longs(starts), (std::vector<long> { 2, 3 }));
    EXPECT_EQ(longs(ends), (std::vector<long> { 5, 4 }));

    KwoRegion sized;
    // A given width of 10 with a height of 0 isn't filled in from the runs; the region becomes
    // empty.
    sized.fromRunLengthEncodeing(numbers({ 0, 1 }), numbers({ 2, 3 }), numbers({ 5, 4 }), 10, 0);
    EXPECT_EQ(sized.width(), 0);
    // Reading an empty region still succeeds and gives empty lists, so the result can't serve as a
    // test for emptiness.
    EXPECT_TRUE(sized.toRunLengthEncodeing(&rows, &starts, &ends));
    EXPECT_EQ(rows.length(), 0);
    // With both sizes positive they are taken as given, even though the runs need less.
    sized.fromRunLengthEncodeing(numbers({ 0, 1 }), numbers({ 2, 3 }), numbers({ 5, 4 }), 10, 8);
    EXPECT_EQ(sized.width(), 10);
    EXPECT_EQ(sized.height(), 8);
    // Column lists shorter than the rows give the empty region, never a read past their end.
    sized.fromRunLengthEncodeing(numbers({ 0, 1 }), numbers({ 2 }), numbers({ 5, 4 }), 10, 8);
    EXPECT_EQ(sized.width(), 0);
    KwoImage image;
    // Returns false even though r holds runs, so callers need a path for having no image.
    EXPECT_FALSE(r.toBinImage(&image));
}

// The target takes part in the union: its own run stays first and the list's runs follow in list
// order. The rows are therefore 1, 0, 5, not sorted. Each size is the largest found: width from 2,
// 4 and 3 is 4, height from 2, 2 and 9 is 9.
TEST(KwoRegionArray, UnionAppendsRunsAndGrowsTheSize)
{
    KwoRegion a, b, target;
    a.fromRunLengthEncodeing(numbers({ 0 }), numbers({ 0 }), numbers({ 3 }), 4, 2);
    b.fromRunLengthEncodeing(numbers({ 5 }), numbers({ 1 }), numbers({ 2 }), 3, 9);
    target.fromRunLengthEncodeing(numbers({ 1 }), numbers({ 1 }), numbers({ 1 }), 2, 2);
    KwoRegionArray list;
    list.push_back(a);
    list.push_back(b);
    list.toUnionedRegion(&target);
    EXPECT_EQ(target.width(), 4);
    EXPECT_EQ(target.height(), 9);
    KwoNumberArray rows, starts, ends;
    target.toRunLengthEncodeing(&rows, &starts, &ends);
    EXPECT_EQ(longs(rows), (std::vector<long> { 1, 0, 5 }));
    EXPECT_EQ(list.length(), 2);
}

// Matrices are copied on the way out, so a caller can edit the result freely. This matters because
// array elements are otherwise shared views.
TEST(KwoROIAlignment, StoresDeepCopiesOfItsMatrices)
{
    KwoMatrixArray matrices;
    matrices.push_back(KwoMatrix(2, 3, KwoMatrix::F64));
    KwoROIAlignment al;
    // Success is 0 here, while toMatrixArray reports success as true.
    EXPECT_EQ(al.fromMatrixArray(matrices), 0);
    KwoROIAlignment copy(al);
    KwoMatrixArray out;
    EXPECT_TRUE(copy.toMatrixArray(&out));
    ASSERT_EQ(out.length(), 1);
    EXPECT_EQ(out[0].cols(), 3);
    // Writing into what was handed out leaves the stored matrix alone.
    static_cast<double*>(out[0].dataPtr())[0] = 7.0;
    KwoMatrixArray again;
    // A second read must still give 0.0; the 7.0 above went into the first output only.
    EXPECT_TRUE(copy.toMatrixArray(&again));
    ASSERT_EQ(again.length(), 1);
    EXPECT_EQ(static_cast<const double*>(again[0].dataPtr())[0], 0.0);
}

// True means just that the list lengths agree. No matrices are produced, and those stored before
// are dropped whether the call succeeds or not.
TEST(KwoROIAlignment, SequencesCheckLengthsAndComputeNothing)
{
    const KwoNumberArray two = numbers({ 1, 2 }), three = numbers({ 1, 2, 3 });
    KwoPointArray points;
    points.push_back(KwoPoint(1, 2));
    points.push_back(KwoPoint(3, 4));
    struct Case {
        const char* what;
        // Holding the call in a std::function lets one table cover both overloads: six number
        // lists, or two pairs of points and angles.
        std::function<bool(KwoROIAlignment&)> gen;
        bool expected;
    } cases[] = {
        { "six empty",
            [](KwoROIAlignment& a) {
                // Empty lists have equal lengths, so they are accepted.
                const KwoNumberArray e;
                return a.genAlignmentSequence(e, e, e, e, e, e);
            },
            true },
        { "six of three",
            [&](KwoROIAlignment& a) { return a.genAlignmentSequence(three, three, three, three, three, three); },
            true },
        { "last shorter",
            [&](KwoROIAlignment& a) { return a.genAlignmentSequence(three, three, three, three, three, two); }, false },
        { "first shorter",
            [&](KwoROIAlignment& a) { return a.genAlignmentSequence(two, three, three, three, three, three); }, false },
        { "points and angles of two",
            [&](KwoROIAlignment& a) { return a.genAlignmentSequence(points, two, points, two); }, true },
        { "four empty",
            [](KwoROIAlignment& a) {
                return a.genAlignmentSequence(KwoPointArray(), KwoNumberArray(), KwoPointArray(), KwoNumberArray());
            },
            true },
        { "angles longer", [&](KwoROIAlignment& a) { return a.genAlignmentSequence(points, three, points, two); },
            false },
    };
    for (const auto& c : cases) {
        KwoMatrixArray matrices;
        // Gives the alignment something to lose; without it the final length of 0 would prove
        // nothing.
        matrices.push_back(KwoMatrix(2, 2, KwoMatrix::F64));
        KwoROIAlignment al;
        al.fromMatrixArray(matrices);
        EXPECT_EQ(c.gen(al), c.expected) << c.what;
        KwoMatrixArray out;
        EXPECT_TRUE(al.toMatrixArray(&out));
        EXPECT_EQ(out.length(), 0) << c.what; // cleared either way
    }
}

// The result tells whether the kind is accepted, not whether anything was aligned: circle and
// rectangle return true with an empty output.
TEST(KwoROIAlignment, AlignsNoShapeAndRefusesSomeKinds)
{
    KwoShape circle, rect, region, text, arrow, none;
    circle.fromCircle(KwoPoint(1, 1), 2);
    rect.fromRect1(KwoPoint(0, 0), KwoPoint(2, 2));
    region.fromRegion(KwoRegion());
    text.fromText(KwoPoint(0, 0), KwoString("t"), KwoFont());
    arrow.fromArrow(KwoPoint(0, 0), KwoPoint(1, 1));
    ASSERT_EQ(none.shapeType(), KwoShape::None);
    const std::pair<const KwoShape*, bool> cases[] = { { &circle, true }, { &rect, true }, { &region, false },
        { &text, false }, { &arrow, false }, { &none, false } };
    // No matrices are stored, so these answers come from the shape's kind alone.
    const KwoROIAlignment al;
    for (const auto& [shape, expected] : cases) {
        KwoShapeArray aligned;
        // Puts a shape in the output first, to show that refused kinds clear it too.
        aligned.push_back(circle);
        EXPECT_EQ(al.alignROI(*shape, &aligned), expected) << shape->shapeType();
        EXPECT_EQ(aligned.length(), 0) << shape->shapeType();
    }
}

} // namespace
