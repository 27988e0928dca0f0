// Centre cross and grid: default texts, key reading, clamping, image mode, round trip, gaps, grabbing.
#include "image_ctrl_scene.h"
#include "image_ctrl_view.h"
#include "image_layer.h"
#include "plain_view.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// Sends JSON texts to the cross and grid setters of a shown 640 x 480 view and checks the result
// through the getter texts, the stored cross point, the drag state or the painted pixels. The
// fixture builds a fresh view for each test, but within a test the settings add up, since a text
// changes just the keys it names. Image-mode tests also load a 200 x 100 picture and set a zoom
// first, because the point is then converted between image and viewport pixels.
struct CrossFixture : testing::Test {
    ImageCtrlView view { nullptr };
    void SetUp() override { showPlainView(view, QSize(640, 480)); }
    QString cross() const
    {
        QString t;
        view.getCrossLineInfo(t);
        return t;
    }
    QString grid() const
    {
        QString t;
        view.getGridLineInfo(t);
        return t;
    }
};

} // namespace

TEST_F(CrossFixture, DefaultTexts)
{
    view.setCrossLineInfo(R"({"point":"320,240"})");
    EXPECT_EQ(cross(),
        R"({"circleRadius":10,"color":"255,0,0,128","emphasisColor":"255,0,0,255",)"
        R"("emphasisLength":20,"lineWidth":1,"mode":false,"point":"320,240","visible":false})");
    EXPECT_EQ(grid(), R"({"color":"255,0,0,255","gap":10,"lineWidth":1,"visible":false})");
}

TEST_F(CrossFixture, TextsThatAreNoObjectsChangeNothing)
{
    const QString before = cross();
    for (const char* text : { "", "[]", "null", "{\"visible\":", "\xff\xfe" }) {
        view.setCrossLineInfo(QString::fromUtf8(text));
        view.setGridLineInfo(QString::fromUtf8(text));
        EXPECT_EQ(cross(), before) << text;
    }
}

TEST_F(CrossFixture, ReadsEachKeyByItsRule)
{
    // The cases share one view, so their order matters: both colours with a wrong number of parts
    // must come before "0,x,0,255", which has four parts and does replace the default, its
    // unreadable part read as 0. The point -20,900 is pulled to 0,479, the nearest pixel of the
    // 640 x 480 viewport.
    const struct {
        const char* text;
        const char* expectPart;
    } cases[] = {
        { R"({"visible":1})", R"("visible":false)" },
        { R"({"visible":true})", R"("visible":true)" },
        { R"({"mode":1.5})", R"("mode":false)" },
        { R"({"color":"0,255,0"})", R"("color":"255,0,0,128")" },
        { R"({"color":"0,255,0,1,2"})", R"("color":"255,0,0,128")" },
        { R"({"color":"0,x,0,255"})", R"("color":"0,0,0,255")" },
        { R"({"point":"100,50"})", R"("point":"100,50")" },
        { R"({"point":"-20,900"})", R"("point":"0,479")" },
        { R"({"lineWidth":2.5})", R"("lineWidth":0)" },
    };
    for (const auto& c : cases) {
        view.setCrossLineInfo(c.text);
        EXPECT_TRUE(cross().contains(c.expectPart)) << c.text << " -> " << cross().toStdString();
    }
}

TEST_F(CrossFixture, ImageModeStoresViewportPixelsAndRoundTrips)
{
    QImage image(200, 100, QImage::Format_RGB32);
    view.GetImageCtrlScene()->GetImageLayer()->setIsLyxImg(false);
    view.GetImageCtrlScene()->GetImageLayer()->SetZoomModel(LYX_ZOOM_ORG);
    view.DisplayImage(image);
    view.Zoom(2.0);
    view.setCrossLineInfo(R"({"mode":1,"point":"10,10"})");
    // Image point 10 at zoom 2 is stored as viewport pixel 20; the getter divides by the zoom
    // again and reports 10.
    EXPECT_EQ(view.crossPoint(), QPoint(20, 20));
    EXPECT_TRUE(cross().contains(R"("mode":true,"point":"10,10")"));
    // The getter's own text, mode written as a boolean, keeps image mode.
    view.setCrossLineInfo(cross());
    EXPECT_EQ(view.crossPoint(), QPoint(20, 20));
    EXPECT_TRUE(cross().contains(R"("mode":true)"));
}

TEST_F(CrossFixture, GapsBelowOneAreIgnored)
{
    view.setGridLineInfo(R"({"visible":true,"gap":0})");
    view.setGridLineInfo(R"({"gap":-5})");
    EXPECT_TRUE(grid().contains(R"("gap":10)"));
    view.setGridLineInfo(R"({"gap":25})");
    EXPECT_TRUE(grid().contains(R"("gap":25)"));
    view.viewport()->grab(); // paints the visible grid without hanging
}

TEST_F(CrossFixture, LeftPressNearTheCrossGrabsIt)
{
    view.setCrossLineInfo(R"({"point":"300,200"})");
    // The distance to either line counts, not the distance to the centre: 100,197 lies 200 pixels
    // left of the centre but 3 from the horizontal line, so it grabs. At 312,209 the lines are 12
    // and 9 pixels away, which is too far.
    const struct {
        QPoint at;
        bool grabs;
    } cases[] = { { { 100, 197 }, true }, { { 305, 205 }, true }, { { 312, 209 }, false }, { { 500, 100 }, false } };
    for (const auto& c : cases) {
        QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, c.at);
        EXPECT_EQ(view.crossDragging(), c.grabs) << c.at.x() << "," << c.at.y();
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, c.at);
        EXPECT_FALSE(view.crossDragging());
    }
}

TEST_F(CrossFixture, ImageModePaintClampsThePointOntoTheImage)
{
    QImage image(200, 100, QImage::Format_RGB32);
    view.GetImageCtrlScene()->GetImageLayer()->setIsLyxImg(false);
    view.GetImageCtrlScene()->GetImageLayer()->SetZoomModel(LYX_ZOOM_ORG);
    view.DisplayImage(image);
    view.Zoom(1.0);
    view.setCrossLineInfo(R"({"visible":true,"mode":1,"point":"500,50"})");
    EXPECT_EQ(view.crossPoint(), QPoint(500, 50)); // not clamped when set
    // Painting does the clamping, so the stored point changes here. At zoom 1 the 200 pixel wide
    // image ends at x 200, which is the limit, not the last column 199.
    view.viewport()->grab();
    EXPECT_EQ(view.crossPoint(), QPoint(200, 50));
    EXPECT_TRUE(cross().contains(R"("point":"200,50")"));
}

TEST_F(CrossFixture, GridLinesLieEveryGapFromTheViewportCorner)
{
    view.resize(100, 100);
    view.setGridLineInfo(R"({"visible":true,"gap":10,"color":"0,0,255,255"})");
    const QImage shot = view.viewport()->grab().toImage();
    // Row 5 lies between the horizontal lines at 0 and 10, so blue found here can come only from a
    // vertical line.
    for (int x : { 10, 50, 90 })
        EXPECT_EQ(shot.pixelColor(x, 5), QColor(Qt::blue)) << x;
    // The first line is one gap in: x 0 stays free although it is a multiple of 10.
    for (int x : { 0, 5, 95 })
        EXPECT_NE(shot.pixelColor(x, 5), QColor(Qt::blue)) << x;
    EXPECT_EQ(shot.pixelColor(5, 10), QColor(Qt::blue));
}
