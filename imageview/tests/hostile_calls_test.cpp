// Public calls with hostile arguments: zoom factors, geometry, shapes with broken coordinates, then use and paint.
#include "cmain_window.h"
#include "image_ctrl_scene.h"
#include "image_ctrl_view.h"
#include "image_layer.h"
#include "imageview/kwoimagewnd.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <opencv2/core.hpp>

namespace {

// Feeds extreme numbers, odd pictures and broken shapes into the public window calls and checks
// that they are refused or clamped and that the window still works. The fixture creates a
// KwoImageWnd inside a parent widget, finds the frame it made there and loads a 320 x 200 grey
// picture. After a hostile call most tests run useAndPaint(), which zooms, pans and paints, so
// that a bad value that was stored would show up later. Results are read back through the zoom
// ratio, the view's transform, widget sizes, return codes or elapsed time.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kMax = std::numeric_limits<double>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();
constexpr int kIntMax = std::numeric_limits<int>::max();

struct HostileFixture : testing::Test {
    // Declared before wnd, so it is destroyed after it; members go in reverse order and the window
    // must not outlive its parent widget.
    QWidget parent;
    KwoImageWnd wnd;
    CMainWindow* frame = nullptr;
    void SetUp() override
    {
        parent.resize(640, 480);
        parent.show();
        // The parent travels as an integer holding the widget's address. The frame can be looked
        // up only after this call, because it becomes a child of the parent here.
        ASSERT_EQ(wnd.create(reinterpret_cast<qlonglong>(&parent)), 0);
        frame = parent.findChild<CMainWindow*>();
        ASSERT_NE(frame, nullptr);
        QImage image(320, 200, QImage::Format_Grayscale8);
        image.fill(90);
        ASSERT_EQ(wnd.setBackground(image), 0);
    }
    double ratio()
    {
        // Starts at 0, so a getter that writes nothing yields a ratio that no test here accepts.
        double r = 0;
        wnd.getZoomRatio(&r);
        return r;
    }
    QWidget* viewport() { return frame->view()->viewport(); }
    void wheel(int delta)
    {
        const QPointF at(100, 100);
        // The pixel delta is left empty and the angle delta carries the movement; 120 is one notch
        // of a common mouse wheel.
        QWheelEvent e(at, viewport()->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, delta), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport(), &e);
    }
    // Everything a user does next with the view; each must leave a finite zoom and a drawable window.
    void useAndPaint()
    {
        wheel(120);
        wheel(-120);
        QTest::mousePress(viewport(), Qt::RightButton, Qt::NoModifier, QPoint(50, 50));
        // Built by hand because QTest::mouseMove has no parameter for a held button, and the pan
        // needs the right button down during the move.
        QMouseEvent move(QEvent::MouseMove, QPoint(90, 20), Qt::NoButton, Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(viewport(), &move);
        QTest::mouseRelease(viewport(), Qt::RightButton, Qt::NoModifier, QPoint(90, 20));
        // Pixel values are switched on just for the grab, so high zooms also run the code that
        // writes a text into each image cell.
        wnd.enablePixelVisible(true);
        parent.grab();
        wnd.enablePixelVisible(false);
    }
};

} // namespace

// Refused factors leave the zoom as it was; none of them may reach the view's transform.
TEST_F(HostileFixture, ZoomFactorsOutsideTheUsableRangeAreRefused)
{
    // Too small to show anything: ignored, as a zoom out past the smallest step is. Undrawable: refused.
    const struct {
        double factor;
        long result;
    } cases[] = { { 0.0, 0 }, { -0.0, 0 }, { -1.0, 0 }, { -kInf, 0 }, { 0.01, 0 },
        { std::numeric_limits<double>::denorm_min(), 0 }, { kNaN, -1 }, { -kNaN, -1 }, { kInf, -1 }, { kMax, -1 },
        { 1e300, -1 }, { 1e30, -1 }, { 1e6, -1 }, { 10000.001, -1 } };
    for (const auto& [factor, result] : cases) {
        // Set anew for each case, because useAndPaint() turns the wheel and the check below needs
        // a known zoom to compare with.
        ASSERT_EQ(wnd.zoom(2.0), 0);
        EXPECT_EQ(wnd.zoom(factor), result) << factor;
        EXPECT_DOUBLE_EQ(ratio(), 2.0) << factor;
        // The reported ratio and the transform are checked separately, since a refused factor
        // could leave one untouched and still reach the other.
        EXPECT_DOUBLE_EQ(frame->view()->transform().m11(), 2.0) << factor;
        useAndPaint();
        EXPECT_TRUE(std::isfinite(ratio())) << factor;
    }
    // The bounds themselves still zoom.
    for (double factor : { 0.03, 1.0, 500.0, 10000.0 }) {
        EXPECT_EQ(wnd.zoom(factor), 0);
        EXPECT_NEAR(ratio(), factor, 1e-6);
        useAndPaint();
    }
}

// Button, float-area command and wheel all stop zooming in at the same place: one image pixel per view side.
TEST_F(HostileFixture, EveryZoomInPathStopsAtTheSameLimit)
{
    // Three ways to ask for the same step: the public call, the view's signal emitted directly,
    // and a wheel event that passes through the viewport.
    const std::pair<const char*, std::function<void()>> paths[] = {
        { "facade", [&] { wnd.zoomIn(); } },
        { "view command", [&] { emit frame->view()->ZoomInPushButtonClicked(); } },
        { "wheel", [&] { wheel(120); } },
    };
    double limit = 0;
    for (const auto& [name, zoomIn] : paths) {
        wnd.zoom(1.0);
        // Far more steps than needed: 200 factors of 1.25 would give about 2.4e19 without a limit,
        // so a path that lacks the stop cannot pass the check below 1000.
        for (int i = 0; i < 200; ++i)
            zoomIn();
        const double reached = ratio();
        EXPECT_TRUE(std::isfinite(reached)) << name;
        EXPECT_LT(reached, 1000.0) << name;
        // The first path sets the reference, with 0 meaning not yet set; the later ones must reach
        // it within 0.01 percent.
        if (limit == 0)
            limit = reached;
        EXPECT_NEAR(reached, limit, limit * 1e-4) << name;
        useAndPaint();
    }
    // Zooming out from there comes back in steps, not in one jump.
    const double before = ratio();
    wnd.zoomOut();
    EXPECT_NEAR(ratio(), before / 1.25, before * 1e-4);
}

// A zoom set by value stays while frames of any size keep coming and the window changes size.
TEST_F(HostileFixture, AZoomByValueHoldsAcrossFramesAndResizes)
{
    ASSERT_EQ(wnd.zoomFitWnd(), 0);
    const double fitted = ratio();
    ASSERT_EQ(wnd.zoom(3.0), 0);
    // Twice the width and height of the first picture, so a view that still fitted its frames
    // would halve its ratio instead of staying at 3.
    QImage next(640, 400, QImage::Format_Grayscale8);
    next.fill(30);
    ASSERT_EQ(wnd.setBackground(next), 0);
    EXPECT_DOUBLE_EQ(ratio(), 3.0);
    parent.resize(500, 300);
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(ratio(), 3.0);
    ASSERT_EQ(wnd.zoom(0.5), 0);
    ASSERT_EQ(wnd.setBackground(next), 0);
    EXPECT_DOUBLE_EQ(ratio(), 0.5);
    // Fitting again follows the frames once more.
    ASSERT_EQ(wnd.zoomFitWnd(), 0);
    // A tenth of the first picture in each direction. Its fitted ratio is therefore larger than
    // the first one, even though the parent has shrunk to 500 x 300 since.
    QImage small(32, 20, QImage::Format_Grayscale8);
    small.fill(30);
    ASSERT_EQ(wnd.setBackground(small), 0);
    EXPECT_GT(ratio(), fitted);
}

// Pictures of every depth, channel count and odd shape: shown or refused, then read out, zoomed and painted.
TEST_F(HostileFixture, PicturesOfEveryKindShowOrAreRefused)
{
    cv::Mat nanFloat(3, 5, CV_32FC1, cv::Scalar(1.5));
    nanFloat.at<float>(1, 1) = std::numeric_limits<float>::quiet_NaN();
    nanFloat.at<float>(2, 2) = std::numeric_limits<float>::infinity();
    // The values span 2e300, which a double still holds but a float does not, so scaling them to a
    // display range in float would overflow.
    cv::Mat wide(2, 3, CV_64FC3, cv::Scalar(-1e300, 0, 1e300));
    const std::pair<const char*, cv::Mat> mats[] = {
        { "one pixel", cv::Mat(1, 1, CV_8UC1, cv::Scalar(7)) },
        { "one column", cv::Mat(65535, 1, CV_8UC1, cv::Scalar(9)) },
        { "one row", cv::Mat(1, 65535, CV_8UC3, cv::Scalar(1, 2, 3)) },
        { "odd width colour", cv::Mat(7, 641, CV_8UC3, cv::Scalar(4, 5, 6)) },
        { "four channels", cv::Mat(4, 4, CV_8UC4, cv::Scalar(1, 2, 3, 4)) },
        { "two channels", cv::Mat(4, 4, CV_8UC2, cv::Scalar(1, 2)) },
        { "signed 16", cv::Mat(4, 3, CV_16SC1, cv::Scalar(-5)) },
        { "float NaN", nanFloat },
        { "double extremes", wide },
        { "empty", cv::Mat() },
    };
    for (const auto& [name, mat] : mats) {
        LyxImage image;
        image.Mat() = mat;
        // The result is left open on purpose, because a picture may be shown or refused; what
        // counts is that the calls after it work and the zoom stays finite.
        wnd.setBackground(image);
        QTest::mouseMove(viewport(), QPoint(60, 60));
        // High enough for pixel values to be drawn, which begins at zoom 100, so the grab in
        // useAndPaint() also turns the picture's data into text.
        wnd.zoom(200.0);
        useAndPaint();
        LyxImage back;
        wnd.getBackground(&back);
        EXPECT_TRUE(std::isfinite(ratio())) << name;
    }
    const QImage::Format formats[] = { QImage::Format_Mono, QImage::Format_MonoLSB, QImage::Format_Indexed8,
        QImage::Format_Grayscale16, QImage::Format_Alpha8, QImage::Format_RGBA64, QImage::Format_RGB16,
        QImage::Format_BGR30, QImage::Format_RGB888, QImage::Format_Grayscale8 };
    for (QImage::Format format : formats)
        for (QSize size : { QSize(1, 1), QSize(3, 1), QSize(1, 3), QSize(641, 3) }) {
            QImage picture(size, format);
            // A new QImage has undefined pixels; filling it gives the indexed and mono formats a
            // known index in each pixel.
            picture.fill(0);
            EXPECT_EQ(wnd.setBackground(picture), 0) << format;
            QTest::mouseMove(viewport(), QPoint(60, 60));
            wnd.zoom(200.0);
            useAndPaint();
        }
    // The cast picks the constructor that takes outside pixel data. Without data QImage becomes a
    // null image, which setBackground() must refuse.
    QImage none(static_cast<const uchar*>(nullptr), 10, 10, QImage::Format_Grayscale8);
    EXPECT_EQ(wnd.setBackground(none), -1);
}

// Sides that overflow or are negative give an empty or clamped window, never a wrapped size.
TEST_F(HostileFixture, GeometryAtTheIntegerBounds)
{
    // In the first row right minus left is about 4.29e9, twice what an int holds; the second gives
    // the same size negative. 10,10,5,5 is a small negative size, and the last row is an ordinary
    // 150 x 150 window that starts outside the parent.
    const struct {
        int left, top, right, bottom;
    } cases[] = {
        { kIntMin, kIntMin, kIntMax, kIntMax },
        { kIntMax, kIntMax, kIntMin, kIntMin },
        { 0, 0, kIntMin, kIntMin },
        { 10, 10, 5, 5 },
        { -100, -100, 50, 50 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wnd.move(c.left, c.top, c.right, c.bottom), 0);
        EXPECT_GE(frame->width(), 0);
        EXPECT_GE(frame->height(), 0);
        KwoImageWnd other;
        // Creating with a rectangle must accept the same values as moving does. The second window
        // is removed within the loop, so the cases do not pile up under the parent.
        EXPECT_EQ(other.create(reinterpret_cast<qlonglong>(&parent), c.left, c.top, c.right, c.bottom), 0);
        other.destory();
        wnd.setViewRect(c.left, c.top, c.right, c.bottom);
        useAndPaint();
    }
    // Back to a normal size first, so that the scroll bars are tested on a viewport that has an
    // area.
    wnd.move(0, 0, 640, 480);
    for (QScrollBar* bar : { frame->view()->horizontalScrollBar(), frame->view()->verticalScrollBar() }) {
        bar->setValue(kIntMax);
        bar->setValue(kIntMin);
        EXPECT_GE(bar->value(), bar->minimum());
        EXPECT_LE(bar->value(), bar->maximum());
    }
    useAndPaint();
}

// Shapes with broken coordinates or sizes, on every layer: what cannot be drawn is refused, the rest paints quickly.
TEST_F(HostileFixture, ShapesWithBrokenCoordinatesPaintInBoundedTime)
{
    using Make = std::function<void(LyxROI&)>;
    // A true flag demands the id -1. A false one demands nothing about the id, only that painting
    // stays quick, since inverted or empty shapes may be handled either way. The last two rows fix
    // the coordinate bound: 1e7 is still accepted and 10000001 is not.
    const struct {
        const char* name;
        Make make;
        bool refused;
    } shapes[] = {
        { "rect NaN", [](LyxROI& r) { r.GenRect1(LyxPoint(kNaN, 0), LyxPoint(10, kNaN)); }, true },
        { "rect huge", [](LyxROI& r) { r.GenRect1(LyxPoint(-1e300, -1e300), LyxPoint(1e300, 1e300)); }, true },
        { "rect inf", [](LyxROI& r) { r.GenRect1(LyxPoint(-kInf, 0), LyxPoint(kInf, 10)); }, true },
        { "rect inverted", [](LyxROI& r) { r.GenRect1(LyxPoint(50, 50), LyxPoint(10, 10)); }, false },
        { "circle zero", [](LyxROI& r) { r.GenCircle(LyxPoint(10, 10), 0); }, false },
        { "circle negative", [](LyxROI& r) { r.GenCircle(LyxPoint(10, 10), -5); }, false },
        { "circle NaN", [](LyxROI& r) { r.GenCircle(LyxPoint(kNaN, 10), kNaN); }, true },
        { "circle huge", [](LyxROI& r) { r.GenCircle(LyxPoint(10, 10), 1e300); }, true },
        { "ellipse", [](LyxROI& r) { r.GenEllipse(LyxPoint(10, 10), -1, 1e300, kNaN); }, true },
        { "torus", [](LyxROI& r) { r.GenTorus(LyxPoint(10, 10), 1e300, -3, kInf, kNaN); }, true },
        { "rect2", [](LyxROI& r) { r.GenRect2(LyxPoint(10, 10), -4, 1e300, kInf); }, true },
        { "arc", [](LyxROI& r) { r.GenArc(LyxPoint(10, 10), 1e12, -kInf, kInf); }, true },
        { "line", [](LyxROI& r) { r.GenLine(LyxPoint(kNaN, kInf), LyxPoint(-kInf, 1e300)); }, true },
        { "point", [](LyxROI& r) { r.GenPoint(LyxPoint(kNaN, -kInf)); }, true },
        { "line at the bound", [](LyxROI& r) { r.GenLine(LyxPoint(-1e7, 0), LyxPoint(1e7, 10)); }, false },
        { "line past the bound", [](LyxROI& r) { r.GenLine(LyxPoint(0, 0), LyxPoint(1.0000001e7, 0)); }, true },
    };
    for (const auto& [name, make, refused] : shapes)
        for (auto layer :
            { KwoImageWnd::ImageLayerIndex, KwoImageWnd::ActiveLayerIndex, KwoImageWnd::ForeLayerIndex }) {
            LyxROI roi;
            make(roi);
            const long id = wnd.displayROI(roi, layer);
            if (refused) {
                EXPECT_EQ(id, -1) << name << " on layer " << layer;
            }
            QElapsedTimer t;
            t.start();
            // Zoom 40 stretches an accepted shape most: the line from -1e7 to 1e7 becomes 8e8
            // pixels long, so its cost must not grow with its length. The 3 seconds cover all
            // three paints together.
            for (double factor : { 1.0, 40.0, 0.05 }) {
                wnd.zoom(factor);
                parent.grab();
            }
            EXPECT_LT(t.elapsed(), 3000) << name << " on layer " << layer;
            // Removed before the next case, so the time measured there belongs to one shape and
            // not to those left from earlier rounds.
            if (id >= 0) {
                EXPECT_EQ(wnd.removeShape(id), 0) << name;
            }
        }
}
