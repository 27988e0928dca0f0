// ILyxOverlay layouts and checks, pen and brush, FromROI and FromContour, and the overlay handle.
#include "visiondata/overlay.h"

#include <gtest/gtest.h>

namespace {

// Flattens the stored parameters into doubles in stored order, so that one vector comparison
// checks count, order and values together. An overlay with no parameters gives an empty vector,
// which is what the refused cases below compare against.
std::vector<double> paramsOf(const LyxOverlay& o)
{
    std::vector<double> out;
    for (const LyxVar& v : o.Record().Params().Items())
        out.push_back(v.D());
    return out;
}

// Lets a case write its vertices as a braced list. Append keeps the order given, and the polygon
// case depends on that for its expected 2, 1, 4, 3, 6, 5.
LyxPointArray pointsOf(std::initializer_list<LyxPoint> pts)
{
    LyxPointArray a;
    for (const LyxPoint& p : pts)
        a.Append(p);
    return a;
}

TEST(Overlay, DefaultPenBrushAndFont)
{
    LyxOverlay o;
    EXPECT_EQ(o.OverlayType(), OVERLAY_NONE);
    long r = 0, g = 0, b = 0, w = 0;
    EXPECT_TRUE(o.GetPen(&r, &g, &b, &w));
    // The default pen has just its third channel set, at full strength, with width 1.
    EXPECT_EQ(std::vector<long>({ r, g, b, w }), std::vector<long>({ 0, 0, 255, 1 }));
    o.GetBrush(&r, &g, &b, &w);
    EXPECT_EQ(std::vector<long>({ r, g, b, w }), std::vector<long>({ 227, 224, 184, 0 }));
    // Reading the defaults through GetPen and GetBrush does not count as setting them, so both
    // redraw flags are still down here. SetPen raises the pen's flag, as the reset test below
    // shows.
    EXPECT_FALSE(o.Record().isRedrawPen());
    EXPECT_FALSE(o.Record().isRedrawBrush());

    const LyxFont def;
    EXPECT_STREQ(def.faceName.S(), "Times");
    EXPECT_EQ(def.size, 9);
    EXPECT_EQ(def.weight, 1);
    EXPECT_EQ(def.italic, 1);
    // Naming a face and size does not build on the default font: weight becomes 500 instead of 1,
    // and italic goes from 1 to 0.
    const LyxFont sized(LyxVar(L"Arial"), 12);
    EXPECT_EQ(sized.weight, 500);
    EXPECT_EQ(sized.bold + sized.italic + sized.underline + sized.strikeOut, 0);
}

// Runs each generator on an overlay that already holds a circle, then compares kind and
// parameters. A generator that returned early without clearing would leave OVERLAY_CIRCLE with 4,
// 3, 9 behind and fail its None case.
TEST(Overlay, SettersStoreLayoutOrLeaveNone)
{
    const LyxPoint c(3, 4);
    struct Case {
        const char* name;
        // A plain function pointer takes only lambdas without captures, so the cases spell out
        // their points instead of using c.
        void (*gen)(LyxOverlay&);
        int kind;
        std::vector<double> params;
    };
    const Case cases[] = {
        { "circle 0",
            [](LyxOverlay& o) {
                o.GenCircle({ 3, 4 }, 0);
            },
            OVERLAY_NONE, {} },
        { "circle",
            [](LyxOverlay& o) {
                // Points are stored y first: the centre x = 3, y = 4 becomes 4, 3, followed by the
                // radius.
                o.GenCircle({ 3, 4 }, 5);
            },
            OVERLAY_CIRCLE, { 4, 3, 5 } },
        { "arc x first",
            [](LyxOverlay& o) {
                // The arc is the exception to the y-first order. Its centre stays 3, 4, and GetArc
                // has to read it back without swapping.
                o.GenArc({ 3, 4 }, 5, 0, 90);
            },
            OVERLAY_ARC, { 3, 4, 5, 0, 90 } },
        { "line equal",
            [](LyxOverlay& o) {
                o.GenLine({ 1, 1 }, { 1, 1 });
            },
            OVERLAY_NONE, {} },
        { "line in y",
            [](LyxOverlay& o) {
                // Sharing x = 1 does not make the points equal. A line is refused when both
                // coordinates match, as in the case above; here the end point (1, 2) is stored as
                // 2, 1.
                o.GenLine({ 1, 1 }, { 1, 2 });
            },
            OVERLAY_LINE, { 1, 1, 2, 1 } },
        { "arrow",
            [](LyxOverlay& o) {
                o.GenArrowLine({ 1, 1 }, { 2, 2 });
            },
            OVERLAY_ARROW_LINE, { 1, 1, 2, 2 } },
        { "rect1 flat",
            [](LyxOverlay& o) {
                // Both corners have x = 1, so the rectangle has no width and is refused although y
                // runs from 1 to 5.
                o.GenRect1({ 1, 1 }, { 1, 5 });
            },
            OVERLAY_NONE, {} },
        { "rake 3 2",
            [](LyxOverlay& o) {
                o.GenRakeRect1({ 1, 1 }, { 4, 5 }, 3, 2);
            },
            OVERLAY_RAKE_RECT1, { 1, 1, 5, 4, 3, 2 } },
        { "rake dir 4",
            [](LyxOverlay& o) {
                // The same corners and count were stored with 3 in this place, so 4 alone causes
                // the refusal.
                o.GenRakeRect1({ 1, 1 }, { 4, 5 }, 4, 2);
            },
            OVERLAY_NONE, {} },
        { "rake count 1",
            [](LyxOverlay& o) {
                // One is too few for the last argument; the accepted rake above has 2.
                o.GenRakeRect1({ 1, 1 }, { 4, 5 }, 0, 1);
            },
            OVERLAY_NONE, {} },
        { "spoke",
            [](LyxOverlay& o) {
                o.GenSpokeTorus({ 3, 4 }, 10, 20, 0, 90, 4, 8);
            },
            OVERLAY_SPOKE_TORUS, { 4, 3, 10, 20, 0, 90, 4, 8 } },
        { "spoke dir 6",
            [](LyxOverlay& o) {
                // The spoke takes other direction values than the rake: 4 is stored above and 5 in
                // the getter test, while 6 here and 3 in the next case are refused.
                o.GenSpokeTorus({ 3, 4 }, 10, 20, 0, 90, 6, 8);
            },
            OVERLAY_NONE, {} },
        { "spoke dir 3",
            [](LyxOverlay& o) {
                o.GenSpokeTorus({ 3, 4 }, 10, 20, 0, 90, 3, 8);
            },
            OVERLAY_NONE, {} },
        { "torus inner 0",
            [](LyxOverlay& o) {
                o.GenTorus({ 3, 4 }, 0, 20, 0, 90);
            },
            OVERLAY_NONE, {} },
        { "rake rect2",
            [](LyxOverlay& o) {
                o.GenRakeRect2({ 3, 4 }, 1, 2, 30, 0, 2);
            },
            OVERLAY_RAKE_RECT2, { 4, 3, 1, 2, 30, 0, 2 } },
        { "ellipse",
            [](LyxOverlay& o) {
                o.GenEllipse({ 3, 4 }, 1, 2, 30);
            },
            OVERLAY_ELLIPSE, { 4, 3, 1, 2, 30 } },
        { "polyline two",
            [](LyxOverlay& o) {
                // Two distinct points make a line but not a polyline, so nothing is stored. The
                // polygon below passes with three.
                o.GenPolyLine(pointsOf({ { 1, 2 }, { 3, 4 } }));
            },
            OVERLAY_NONE, {} },
        { "polygon",
            [](LyxOverlay& o) {
                // Vertices are flattened one after another, each y first: (1, 2), (3, 4), (5, 6)
                // become 2, 1, 4, 3, 6, 5.
                o.GenPolygon(pointsOf({ { 1, 2 }, { 3, 4 }, { 5, 6 } }));
            },
            OVERLAY_POLYGON, { 2, 1, 4, 3, 6, 5 } },
        { "point",
            [](LyxOverlay& o) {
                o.GenPoint({ 1, 2 });
            },
            OVERLAY_POINT, { 2, 1 } },
    };
    for (const Case& k : cases) {
        LyxOverlay o;
        o.GenCircle(c, 9); // a valid shape beforehand: failing setters still end in None
        k.gen(o);
        EXPECT_EQ(o.OverlayType(), k.kind) << k.name;
        EXPECT_EQ(paramsOf(o), k.params) << k.name;
    }
}

// A getter can return false in two ways. On the wrong kind it leaves its outputs alone; on the
// right kind with a degenerate value it fills them and then reports false. The odd starting values
// tell the two apart.
TEST(Overlay, GettersCheckKindAndReport)
{
    LyxOverlay circle;
    circle.GenCircle({ 3, 4 }, 5);
    LyxPoint p(-1, -1), q(-1, -1);
    EXPECT_FALSE(circle.GetPoint(&p));
    EXPECT_EQ(p, LyxPoint(-1, -1));
    double r = 0;
    EXPECT_TRUE(circle.GetCircle(&p, &r));
    EXPECT_EQ(p, LyxPoint(3, 4));

    LyxOverlay line;
    line.GenLine({ 1, 2 }, { 3, 4 });
    double untouched = -7;
    // GetCircle succeeded above and wrote (3, 4) here, so the marker is put back before the next
    // refused read.
    p = LyxPoint(-1, -1);
    EXPECT_FALSE(line.GetCircle(&p, &untouched));
    EXPECT_EQ(untouched, -7);
    EXPECT_TRUE(line.GetLine(&p, &q));
    EXPECT_EQ(q, LyxPoint(3, 4));

    // A zero extent passes the setter and fails the getter, with every output written.
    LyxOverlay torus;
    torus.GenTorus({ 3, 4 }, 10, 20, 30, 0);
    ASSERT_EQ(torus.OverlayType(), OVERLAY_TORUS);
    // a2 starts at -1 because the stored extent is 0: a start of 0 would look the same whether or
    // not the getter wrote it.
    double r1 = 0, r2 = 0, a1 = 0, a2 = -1;
    EXPECT_FALSE(torus.GetTorus(&p, &r1, &r2, &a1, &a2));
    EXPECT_EQ(std::vector<double>({ p.x, p.y, r1, r2, a1, a2 }), std::vector<double>({ 3, 4, 10, 20, 30, 0 }));

    LyxOverlay spoke;
    spoke.GenSpokeTorus({ 3, 4 }, 10, 20, 0, 90, 5, 3);
    int dir = 0, n = 0;
    EXPECT_TRUE(spoke.GetSpokeTorus(&p, &r1, &r2, &a1, &a2, &dir, &n));
    EXPECT_EQ(dir, 5);
    EXPECT_EQ(n, 3);

    LyxOverlay contour;
    // Two points are enough for FromContour to set the kind and store four numbers. GetIrregular
    // still reports false for so few, yet hands both points out.
    contour.FromContour(LyxContour({ { 1, 2 }, { 3, 4 } }));
    EXPECT_EQ(contour.OverlayType(), OVERLAY_IRREGULAR);
    EXPECT_EQ(paramsOf(contour).size(), 4u);
    LyxPointArray pts;
    EXPECT_FALSE(contour.GetIrregular(&pts));
    EXPECT_EQ(pts.Length(), 2);
}

TEST(Overlay, FromRoiMapsEveryShapeCode)
{
    // Indexed by the ROI's type code, so code 0 must become overlay kind 4 and code 11 kind 19.
    // The loop goes one code further; 12 has no entry and must give OVERLAY_NONE.
    const int expected[] = { 4, 6, 12, 20, 8, 15, 10, 3, 7, 14, 1, 19 };
    for (int code = 0; code < 13; ++code) {
        LyxROI roi;
        // Writing the record directly skips the ROI generators and their checks, so each code
        // reaches FromROI with a single parameter, too few for most shapes. The mapping must
        // depend on the code alone.
        roi.Record().type = code;
        roi.Record().params.Append(LyxVar(1.0));
        LyxOverlay o;
        o.FromROI(roi);
        EXPECT_EQ(o.OverlayType(), code < 12 ? expected[code] : OVERLAY_NONE) << code;
    }
    LyxROI arc;
    // Both sides keep the arc's centre x first, so the parameters carry over as they are. A swap
    // on either side would return (4, 3).
    arc.GenArc({ 3, 4 }, 2, 10, 90);
    LyxOverlay o;
    o.FromROI(arc);
    LyxPoint c;
    double r = 0, a1 = 0, a2 = 0;
    EXPECT_TRUE(o.GetArc(&c, &r, &a1, &a2));
    EXPECT_EQ(c, LyxPoint(3, 4));

    LyxRunArray runs;
    runs.Append(LyxRun(1, 2, 3));
    LyxROI mask;
    mask.GenMask(runs, 30, 40);
    // The overlay still holds the arc at this point, so the mask must replace it completely. Its
    // extent 30 by 40 and its runs come back as a region.
    o.FromROI(mask);
    LyxRegion region;
    ASSERT_TRUE(o.GetRegion(&region));
    EXPECT_EQ(region.Width(), 30);
    EXPECT_EQ(region.Height(), 40);
    EXPECT_EQ(region.Record().runs, runs.Items());
}

TEST(Overlay, TextImageAndRegion)
{
    LyxFont font(LyxVar("Mono"), 14);
    font.underline = 1;
    LyxOverlay text;
    LyxPoint pos(5, 6);
    text.GenText(pos, L"wide", font);
    LyxFont out;
    // A marker in a field that GetText does not fill. The stored font has bold 0, so a whole-font
    // copy would overwrite the 7.
    out.bold = 7;
    LyxVar t;
    LyxPoint where;
    ASSERT_TRUE(text.GetText(&where, &t, &out));
    EXPECT_EQ(where, pos);
    EXPECT_EQ(t.ValType(), LyxVar::Wide);
    EXPECT_EQ(std::wstring(t.WS()), L"wide");
    EXPECT_EQ(out.size, 14);
    EXPECT_EQ(out.underline, 1);
    EXPECT_EQ(out.bold, 7);
    EXPECT_STREQ(out.faceName.S(), "Mono");
    // The font output may be null; position and text are still delivered.
    EXPECT_TRUE(text.GetText(&where, &t, nullptr));
    LyxVar kept("keep");
    EXPECT_FALSE(LyxOverlay().GetText(&where, &kept, nullptr));
    EXPECT_STREQ(kept.S(), "keep");

    std::vector<unsigned char> px(4, 8);
    LyxImage img(px.data(), 0, 2, 2, 1, LYX_IMAGE_8U);
    LyxOverlay image;
    image.GenImage(pos, img);
    // Changes the source image after it was handed over. The overlay must still give 8, which
    // proves that it keeps pixels of its own.
    img.ImageData()[0] = 0;
    LyxImage got;
    ASSERT_TRUE(image.GetImage(&where, &got));
    EXPECT_EQ(got.ImageData()[0], 8);
    EXPECT_EQ(where, pos);
    LyxRegion r;
    EXPECT_FALSE(image.GetRegion(&r));
    EXPECT_FALSE(text.GetImage(&where, &got));
}

TEST(Overlay, PenSurvivesResetAndCopiesAreDeep)
{
    LyxOverlay o;
    o.GenCircle({ 1, 1 }, 2);
    o.SetPen(1, 2, 3, 4);
    // Reset drops the shape but keeps the pen and its redraw flag, so a caller can reuse one
    // overlay for several shapes without setting the pen again.
    o.Reset();
    EXPECT_EQ(o.OverlayType(), OVERLAY_NONE);
    long r = 0, g = 0, b = 0, w = 0;
    o.Record().GetPen(&r, &g, &b, &w);
    EXPECT_EQ(std::vector<long>({ r, g, b, w }), std::vector<long>({ 1, 2, 3, 4 }));
    EXPECT_TRUE(o.Record().isRedrawPen());

    LyxOverlay source;
    source.GenPoint({ 1, 2 });
    LyxOverlay copy(source);
    // Clearing the copy must not reach the source, which would lose its point if the two shared a
    // record.
    copy.Reset();
    EXPECT_EQ(source.OverlayType(), OVERLAY_POINT);
}

} // namespace
