// The image window as a real window: a gradient frame with tool bar, status line, cross and grid, saved for review.
#include "guitest/screenshot.h"
#include "imageview/kwoimagewnd.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <opencv2/core.hpp>

TEST(ImageViewScreenshot, GradientFrame)
{
    QWidget pane;
    pane.resize(800, 600);
    pane.show();
    KwoImageWnd wnd;
    ASSERT_EQ(wnd.create(reinterpret_cast<qlonglong>(&pane)), 0);
    cv::Mat bgr(512, 768, CV_8UC3);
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
