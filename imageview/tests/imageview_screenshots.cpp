// The image window as a real window: a gradient frame with tool bar, status line, cross and grid, saved for review.
#include "guitest/screenshot.h"
#include "imageview/kwoimagewnd.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <opencv2/core.hpp>

namespace {

// Builds a real 800 by 600 window around the image facade, fills it and stores a picture of it for
// a person to look at. The fixture shows the host pane and then passes its address to create as an
// integer handle. Both tests set a background before they draw, and save the picture last so that
// the earlier settings are in it; the checks cover return codes, ids and a non-empty answer from
// the saver.
struct WindowShot : testing::Test {
    QWidget pane;
    // Declared after the pane, so it is destroyed first, while the widget behind its handle still
    // exists.
    KwoImageWnd wnd;
    void SetUp() override
    {
        pane.resize(800, 600);
        pane.show();
        ASSERT_EQ(wnd.create(reinterpret_cast<qlonglong>(&pane)), 0);
    }
};

} // namespace

TEST_F(WindowShot, GradientFrame)
{
    cv::Mat bgr(512, 768, CV_8UC3);
    // Blue rises with x and green with y: 767 / 3 and 511 / 2 both give 255, so the ramps end at
    // the byte limit without wrapping.
    for (int y = 0; y < bgr.rows; ++y)
        for (int x = 0; x < bgr.cols; ++x)
            bgr.at<cv::Vec3b>(y, x) = cv::Vec3b(static_cast<uchar>(x / 3), static_cast<uchar>(y / 2), 128);
    LyxImage image;
    image.Mat() = bgr;
    ASSERT_EQ(wnd.setBackground(image), 0);
    wnd.setCrossLineInfo(R"({"visible":true,"mode":1,"point":"384,256","circleRadius":20})");
    wnd.setGridLineInfo(R"({"visible":true,"gap":64,"color":"255,255,255,90"})");
    EXPECT_FALSE(lyx::guitest::saveScreenshot(pane, "imageview_window").isEmpty());
}

// Static items on the image and fore layers, a region picture and the float area, saved for review.
TEST_F(WindowShot, StaticItemsAndFloatArea)
{
    LyxImage image;
    image.Mat() = cv::Mat(400, 600, CV_8UC3, cv::Scalar(90, 80, 70));
    ASSERT_EQ(wnd.setBackground(image), 0);

    LyxRegion region;
    LyxVarArray rows, starts, ends;
    // A wedge narrowing downwards: row 250 runs from 40 to 200, row 329 from 119 to 121.
    for (int r = 250; r < 330; ++r) {
        rows.Append(LyxVar(static_cast<long long>(r)));
        starts.Append(LyxVar(static_cast<long long>(40 + (r - 250))));
        ends.Append(LyxVar(static_cast<long long>(200 - (r - 250))));
    }
    region.CreateRegion(600, 400, rows, starts, ends);
    LyxOverlayPath run;
    run.AddRegion(region);
    wnd.displayRunShapes(run);
    wnd.repaint();

    LyxFont font(LyxVar("DejaVu Sans"), 16);
    LyxOverlayPath path;
    path.AddRect2(LyxPoint(150, 120), 160, 60, 30);
    path.AddEllipse(LyxPoint(380, 120), 80, 40, -20);
    path.AddArrowLine(LyxPoint(60, 220), LyxPoint(260, 220));
    path.AddTorus(LyxPoint(450, 290), 40, 80, 20, 200);
    // The literal is split because a hex escape swallows every hex digit after it, and the final e
    // is one.
    path.AddText(LyxPoint(260, 360),
        "Static items: Gr\xc3\xb6\xc3\x9f"
        "e",
        font);
    wnd.setPen(255, 255, 0, 2);
    EXPECT_NE(wnd.displayOverlayPath(path, KwoImageWnd::ImageLayerIndex), -1);

    wnd.setPen(0, 255, 255, 1);
    LyxROI cross;
    // Outside the 600 by 400 image, yet inside the pane, because fore items are placed in viewport
    // pixels.
    cross.GenPoint(LyxPoint(700, 470));
    LyxROI box;
    box.GenRect1(LyxPoint(560, 440), LyxPoint(760, 500));
    EXPECT_NE(wnd.displayROI(cross, KwoImageWnd::ForeLayerIndex), -1);
    EXPECT_NE(wnd.displayROI(box, KwoImageWnd::ForeLayerIndex), -1);

    wnd.SetFloatAreaVisible(true);
    wnd.SetIntoBtnVisible(true);
    wnd.SetFloatTipText("Camera 1");
    EXPECT_FALSE(lyx::guitest::saveScreenshot(pane, "imageview_static_items").isEmpty());
}
