// DataConvert: shapes to ROIs and back, invalid geometry, unsupported kinds and masks.
#include "variantdata/data_convert.h"
#include "variantdata/shape.h"
#include "visiondata/roi.h"

#include <gtest/gtest.h>

namespace {

// Copies the record's parameters out as doubles, so that two ROIs can be compared exactly with
// vector equality.
std::vector<double> params(const LyxROI& roi)
{
    std::vector<double> out;
    for (int i = 0; i < roi.Record().params.Length(); ++i)
        out.push_back(roi.Record().params[i].D());
    return out;
}

// Runs one table of shapes through ShapeToROI, including degenerate geometry, which is converted
// to an empty ROI and not reported as an error.
TEST(DataConvert, ShapeKindsGiveTheirRoiTypes)
{
    struct Case {
        KwoShape shape;
        int roiType;
    };
    KwoPointArray tri;
    for (auto [x, y] : { std::pair { 0, 0 }, { 4, 0 }, { 0, 4 } })
        tri.push_back(KwoPoint(x, y));
    // The cases are default-built and then filled in; the comma on each line below pairs a shape
    // with its expected type.
    std::vector<Case> cases(10);
    cases[0].shape.fromPoint(KwoPoint(1, 2)), cases[0].roiType = ROI_POINT;
    cases[1].shape.fromRect1(KwoPoint(1, 2), KwoPoint(3, 4)), cases[1].roiType = ROI_RECT1;
    // Equal corners leave a rectangle with no extent, so the result is ROI_NONE. The zero radius
    // in the next case has the same effect.
    cases[2].shape.fromRect1(KwoPoint(1, 2), KwoPoint(1, 2)), cases[2].roiType = ROI_NONE;
    cases[3].shape.fromCircle(KwoPoint(1, 2), 0), cases[3].roiType = ROI_NONE;
    cases[4].shape.fromCircle(KwoPoint(1, 2), 3), cases[4].roiType = ROI_CIRCLE;
    // An arrow has no ROI type of its own here and shares ROI_LINE.
    cases[5].shape.fromArrow(KwoPoint(1, 2), KwoPoint(5, 5)), cases[5].roiType = ROI_LINE;
    cases[6].shape.fromPolygon(tri), cases[6].roiType = ROI_POLYGON;
    cases[7].shape.fromIrregular(tri), cases[7].roiType = ROI_IRREGULAR;
    cases[8].shape.fromRect2(KwoPoint(1, 2), 3, 4, 30), cases[8].roiType = ROI_RECT2;
    // This shape is never built, so it covers the default kind, None.
    cases[9].roiType = ROI_NONE;
    DataConvert dc;
    for (size_t i = 0; i < cases.size(); ++i) {
        LyxROI roi;
        // The target starts as a circle with real parameters. A conversion that returned Ok
        // without writing would leave ROI_CIRCLE behind and fail the checks below.
        roi.GenCircle(LyxPoint(9, 9), 9);
        EXPECT_EQ(dc.ShapeToROI(cases[i].shape, &roi), DataConvert::Ok) << i;
        EXPECT_EQ(roi.ROIType(), cases[i].roiType) << i;
        // For ROI_NONE the old circle's parameters must be gone too, not just its type.
        if (cases[i].roiType == ROI_NONE) {
            EXPECT_TRUE(params(roi).empty()) << i;
        }
    }
}

// The trip is lossy in kind only: arrow to ROI_LINE to Line. The end points keep their values and
// their order, start before end.
TEST(DataConvert, ArrowComesBackAsLine)
{
    KwoShape arrow;
    arrow.fromArrow(KwoPoint(1, 2), KwoPoint(5, 6));
    DataConvert dc;
    LyxROI roi;
    dc.ShapeToROI(arrow, &roi);
    KwoShape back;
    EXPECT_EQ(dc.ROIToShape(roi, &back), DataConvert::Ok);
    EXPECT_EQ(back.shapeType(), KwoShape::Line);
    KwoPoint s, e;
    ASSERT_TRUE(back.toLine(&s, &e));
    EXPECT_EQ((std::vector<double> { s.x(), s.y(), e.x(), e.y() }), (std::vector<double> { 1, 2, 5, 6 }));
}

// Goes from ROI to shape and back and compares parameters with exact equality. A value such as
// 33.3 would change if any step passed through float or converted the angle's unit and back.
TEST(DataConvert, RoundTripsKeepEveryParameter)
{
    LyxROI rois[4];
    rois[0].GenEllipse(LyxPoint(10.25, 20.5), 7.125, 3.5, 33.3);
    rois[1].GenTorus(LyxPoint(1.5, 2.5), 2.25, 8.75, 12.5, 270.0);
    rois[2].GenArc(LyxPoint(-3.5, 4.0), 6.0, -45.0, 90.5);
    rois[3].GenRect2(LyxPoint(100.0, 50.0), 12.0, 4.5, -17.25);
    DataConvert dc;
    for (LyxROI& roi : rois) {
        KwoShape shape;
        ASSERT_EQ(dc.ROIToShape(roi, &shape), DataConvert::Ok);
        LyxROI again;
        ASSERT_EQ(dc.ShapeToROI(shape, &again), DataConvert::Ok);
        EXPECT_EQ(again.ROIType(), roi.ROIType());
        EXPECT_EQ(params(again), params(roi));
    }
}

// An unsupported kind must be refused before anything is written, in both directions, so the
// caller's old value survives.
TEST(DataConvert, UnsupportedKindsAreReportedAndLeaveTheTarget)
{
    DataConvert dc;
    LyxROI circle;
    circle.GenCircle(LyxPoint(3, 4), 5);
    const std::vector<double> before = params(circle);
    KwoShape text;
    text.fromText(KwoPoint(), KwoString("t"), KwoFont());
    KwoShape region;
    region.fromRegion(KwoRegion());
    KwoShape polyline;
    polyline.fromPolyLine(KwoPointArray());
    for (KwoShape* s : { &text, &region, &polyline }) {
        EXPECT_EQ(dc.ShapeToROI(*s, &circle), DataConvert::Unsupported);
        EXPECT_EQ(circle.ROIType(), ROI_CIRCLE);
        EXPECT_EQ(params(circle), before);
    }
    // The null target is harmless here because the kind is rejected before the target is used.
    // This says nothing of null with a supported kind.
    EXPECT_EQ(dc.ShapeToROI(text, nullptr), DataConvert::Unsupported);

    LyxROI odd;
    // The type is set straight in the record, since no Gen call is used to make such a ROI.
    // ROIToShape must report it and leave the circle in keep alone.
    odd.Record().type = 12;
    KwoShape keep;
    keep.fromCircle(KwoPoint(), 2);
    EXPECT_EQ(dc.ROIToShape(odd, &keep), DataConvert::Unsupported);
    EXPECT_EQ(keep.shapeType(), KwoShape::Circle);
}

// A mask travels as a region with its runs and its full 8 by 5 size, which is larger than the runs
// themselves cover.
TEST(DataConvert, MasksKeepTheirRunsAndNoneEmptiesTheRoi)
{
    LyxRunArray runs;
    runs.Append(LyxRun(2, 1, 4));
    runs.Append(LyxRun(3, 0, 6));
    LyxROI mask;
    mask.GenMask(runs, 8, 5);
    DataConvert dc;
    KwoShape shape;
    ASSERT_EQ(dc.ROIToShape(mask, &shape), DataConvert::Ok);
    KwoRegion region;
    ASSERT_TRUE(shape.toRegion(&region));
    EXPECT_EQ(region.width(), 8);
    EXPECT_EQ(region.height(), 5);
    KwoNumberArray rows, starts, ends;
    region.toRunLengthEncodeing(&rows, &starts, &ends);
    ASSERT_EQ(rows.length(), 2);
    // The third value of each run is its end column, so the second run, (3, 0, 6), gives 6.
    EXPECT_EQ(ends[1].toInt(), 6);

    // An empty shape is a valid input: it clears both the type and the runs of the mask the ROI
    // held before.
    KwoShape none;
    ASSERT_EQ(dc.ShapeToROI(none, &mask), DataConvert::Ok);
    EXPECT_EQ(mask.ROIType(), ROI_NONE);
    EXPECT_EQ(mask.Record().mask.Length(), 0);
    // The way back also overwrites: shape still held the region, and ROI_NONE turns it into None.
    ASSERT_EQ(dc.ROIToShape(mask, &shape), DataConvert::Ok);
    EXPECT_EQ(shape.shapeType(), KwoShape::None);
}

} // namespace
