// LyxROI generators with their checks, typed readers, the handle's list order and the ROI array.
#include "visiondata/roi.h"

#include <gtest/gtest.h>

namespace {

// Gives the raw stored order, without the swaps that the typed readers undo, so the table below
// pins the layout itself.
std::vector<double> paramsOf(const LyxROI& roi)
{
    std::vector<double> out;
    for (const LyxVar& v : roi.Record().params.Items())
        out.push_back(v.D());
    return out;
}

// Builds the coordinate lists for GenPolygon, which takes all x values in one list and all y
// values in the other.
LyxVarArray reals(std::initializer_list<double> values)
{
    LyxVarArray a;
    for (double v : values)
        a.Append(LyxVar(v));
    return a;
}

// Each generator runs on an ROI that already holds a circle. Accepted input must replace it with
// the exact layout, and refused input must leave neither type nor parameters.
TEST(LyxROI, GeneratorsStoreLayoutOrStayNone)
{
    struct Case {
        const char* name;
        void (*gen)(LyxROI&);
        int type;
        std::vector<double> params;
    };
    const Case cases[] = {
        { "rect1",
            [](LyxROI& r) {
                // Corners are stored y first, so (1, 2) and (5, 7) become 2, 1, 7, 5.
                r.GenRect1({ 1, 2 }, { 5, 7 });
            },
            ROI_RECT1, { 2, 1, 7, 5 } },
        { "rect1 flat",
            [](LyxROI& r) {
                r.GenRect1({ 1, 2 }, { 1, 7 });
            },
            ROI_NONE, {} },
        { "circle 0",
            [](LyxROI& r) {
                r.GenCircle({ 3, 4 }, 0);
            },
            ROI_NONE, {} },
        { "circle",
            [](LyxROI& r) {
                r.GenCircle({ 3, 4 }, 0.5);
            },
            ROI_CIRCLE, { 4, 3, 0.5 } },
        { "torus 5 5 0",
            [](LyxROI& r) {
                // Equal radii and a zero extent are accepted here; the next case, with 6 inside 5,
                // is refused. GetTorus is stricter about the extent, as the reader test shows.
                r.GenTorus({ 1, 2 }, 5, 5, 0, 0);
            },
            ROI_TORUS, { 2, 1, 5, 5, 0, 0 } },
        { "torus 6 5",
            [](LyxROI& r) {
                r.GenTorus({ 1, 2 }, 6, 5, 0, 10);
            },
            ROI_NONE, {} },
        { "arc",
            [](LyxROI& r) {
                // The arc alone keeps x before y in this table; the circle with the same centre
                // stores 4, 3.
                r.GenArc({ 3, 4 }, 2, 10, 90);
            },
            ROI_ARC, { 3, 4, 2, 10, 90 } },
        { "line equal",
            [](LyxROI& r) {
                r.GenLine({ 1, 1 }, { 1, 1 });
            },
            ROI_NONE, {} },
        { "line",
            [](LyxROI& r) {
                r.GenLine({ 1, 1 }, { 1, 2 });
            },
            ROI_LINE, { 1, 1, 2, 1 } },
        { "rect2",
            [](LyxROI& r) {
                r.GenRect2({ 1, 2 }, 3, 4, 30);
            },
            ROI_RECT2, { 2, 1, 3, 4, 30 } },
        { "rect2 flat",
            [](LyxROI& r) {
                // One zero size is enough to refuse the rectangle, even though the other is 3.
                r.GenRect2({ 1, 2 }, 3, 0, 30);
            },
            ROI_NONE, {} },
        { "ellipse",
            [](LyxROI& r) {
                r.GenEllipse({ 1, 2 }, 3, 4, 5);
            },
            ROI_ELLIPSE, { 2, 1, 3, 4, 5 } },
        { "point",
            [](LyxROI& r) {
                r.GenPoint({ 7, 8 });
            },
            ROI_POINT, { 8, 7 } },
        { "polygon xs ys",
            [](LyxROI& r) {
                // Two separate lists go in, but the record interleaves them y first: x 1, 5, 5 and
                // y 2, 2, 8 become the pairs 2, 1 and 2, 5 and 8, 5.
                r.GenPolygon(reals({ 1, 5, 5 }), reals({ 2, 2, 8 }));
            },
            ROI_POLYGON, { 2, 1, 2, 5, 8, 5 } },
        { "polygon two",
            [](LyxROI& r) {
                r.GenPolygon(reals({ 1, 5 }), reals({ 2, 2 }));
            },
            ROI_NONE, {} },
        { "polygon uneven",
            [](LyxROI& r) {
                // Three x values but two y values: the missing partner makes the whole polygon
                // invalid, and it is not shortened to the complete pairs.
                r.GenPolygon(reals({ 1, 5, 5 }), reals({ 2, 2 }));
            },
            ROI_NONE, {} },
    };
    for (const Case& c : cases) {
        LyxROI roi;
        roi.GenCircle({ 9, 9 }, 9); // every generator starts from None
        c.gen(roi);
        EXPECT_EQ(roi.ROIType(), c.type) << c.name;
        EXPECT_EQ(paramsOf(roi), c.params) << c.name;
    }
    // A type code without a shape does not survive the constructor, which falls back to ROI_NONE.
    EXPECT_EQ(LyxROI(42).ROIType(), ROI_NONE);
}

TEST(LyxROI, ReadersCheckShapeAndReport)
{
    LyxROI rect;
    rect.GenRect1({ 1, 2 }, { 5, 7 });
    LyxPoint p1, p2;
    EXPECT_TRUE(rect.GetRect1(&p1, &p2));
    EXPECT_EQ(p1, LyxPoint(1, 2));
    EXPECT_EQ(p2, LyxPoint(5, 7));
    // These markers must outlast the refused read below, since a reader of the wrong shape may not
    // touch its outputs.
    LyxPoint c(-1, -1);
    double r = -1;
    EXPECT_FALSE(rect.GetCircle(&c, &r));
    EXPECT_EQ(c, LyxPoint(-1, -1));

    LyxROI none;
    none.GenRect1({ 1, 2 }, { 1, 7 });
    // p1 already holds (1, 2) from the successful read, the same corner the refused rectangle was
    // given, so it needs a different value to show that nothing is written.
    p1 = LyxPoint(9, 9);
    EXPECT_FALSE(none.GetRect1(&p1, &p2));
    EXPECT_EQ(p1, LyxPoint(9, 9));

    // A zero extent is accepted on creation but reported false, with every output written.
    LyxROI torus;
    torus.GenTorus({ 1, 2 }, 5, 5, 3, 0);
    // The stored extent is 0, so a2 starts at -1 to make the write visible.
    double r1 = 0, r2 = 0, a1 = 0, a2 = -1;
    EXPECT_FALSE(torus.GetTorus(&c, &r1, &r2, &a1, &a2));
    EXPECT_EQ(c, LyxPoint(1, 2));
    EXPECT_EQ(r2, 5);
    EXPECT_EQ(a1, 3);
    EXPECT_EQ(a2, 0);

    LyxROI arc;
    arc.GenArc({ 3, 4 }, 2, 10, 90);
    EXPECT_TRUE(arc.GetArc(&c, &r, &a1, &a2));
    // The centre comes back as (3, 4) because generator and reader agree on the arc's x-first
    // order; changing one of them alone would swap it.
    EXPECT_EQ(c, LyxPoint(3, 4));

    // A record written directly with too few parameters is refused, not read past its end.
    LyxROI shortRect;
    shortRect.Record().type = ROI_RECT1;
    shortRect.Record().params.Append(LyxVar(1.0));
    EXPECT_FALSE(shortRect.GetRect1(&p1, &p2));
}

TEST(LyxROI, PolygonListsAtTheHandleAreXThenY)
{
    LyxROI poly;
    poly.GenPolygon(reals({ 1, 5, 5 }), reals({ 2, 2, 8 }));
    LyxVarArray xs, ys;
    ASSERT_TRUE(poly.GetPolygon(&xs, &ys));
    EXPECT_EQ(xs[2].D(), 5);
    EXPECT_EQ(ys[2].D(), 8);
    // The same polygon read as points: the reader turns each stored y, x pair back into x, y.
    LyxPointArray pts;
    ASSERT_TRUE(poly.GetPolygon(&pts));
    EXPECT_EQ(pts.Items(), (std::vector<LyxPoint> { { 1, 2 }, { 5, 2 }, { 5, 8 } }));
    // A polygon is not accepted as irregular although both hold points. pts is used again for
    // GenIrregular below, so this refused read must leave it filled.
    EXPECT_FALSE(poly.GetIrregular(&pts));

    LyxROI irregular;
    irregular.GenIrregular(pts);
    EXPECT_EQ(irregular.ROIType(), ROI_IRREGULAR);
    LyxPointArray back;
    EXPECT_TRUE(irregular.GetIrregular(&back));
    EXPECT_EQ(back.Items(), pts.Items());
}

TEST(LyxROI, MasksAndTheRoiArray)
{
    LyxROI empty;
    // A mask without runs still gets its type, so the type alone does not promise content; GetMask
    // reports false for it.
    empty.GenMask(LyxRunArray(), 4, 4);
    EXPECT_EQ(empty.ROIType(), ROI_MASK);
    LyxRunArray runs;
    int w = 0, h = 0;
    EXPECT_FALSE(empty.GetMask(&runs, &w, &h));

    runs.Append(LyxRun(1, 2, 3));
    LyxROI mask;
    mask.GenMask(runs, 10, 20);
    LyxROI circle;
    circle.GenCircle({ 1, 2 }, 3);
    LyxROIArray arr;
    arr.Append(mask);
    arr.Append(circle);
    const LyxROIArray& self = arr;
    // Assigning the array to itself must keep both elements, which the reads below check for the
    // mask's runs and the circle's parameters.
    arr = self;
    const LyxROI m = arr[0];
    LyxRunArray out;
    ASSERT_TRUE(m.GetMask(&out, &w, &h));
    EXPECT_EQ(out.Items(), runs.Items());
    EXPECT_EQ(w, 10);
    EXPECT_EQ(h, 20);
    EXPECT_EQ(paramsOf(arr[1]), (std::vector<double> { 2, 1, 3 }));
    // A mask keeps its runs and size outside the parameter list, so code that walks only the
    // parameters finds nothing for it.
    EXPECT_TRUE(arr[0].Record().params.Length() == 0);
}

} // namespace
