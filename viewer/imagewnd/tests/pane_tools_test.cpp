// Pane tools: the cross and grid texts, reading the view's cross point, the measured lengths.
#include "measure_length.h"
#include "overlay_settings.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

TEST(OverlaySettings, CrossAndGridTexts)
{
    imagewnd::CrossSettings cross;
    cross.visible = true;
    cross.point = { 640, 512 };
    EXPECT_EQ(imagewnd::crossJson(cross),
        R"({"circleRadius":15,"color":"165,42,42,255","emphasisColor":"255,255,0,255","emphasisLength":20,)"
        R"("lineWidth":2,"mode":1,"point":"640,512","visible":true})");
    imagewnd::GridSettings grid;
    grid.visible = true;
    EXPECT_EQ(imagewnd::gridJson(grid), R"({"color":"20,255,255,255","gap":24,"lineWidth":2,"visible":true})");

    QPoint p;
    EXPECT_TRUE(imagewnd::crossPoint(R"({"point":"12,34"})", p));
    EXPECT_EQ(p, QPoint(12, 34));
    for (const char* bad : { "[1]", "{\"point\":\"1,2,3\"}", "{\"point\":\"a,2\"}", "not json" })
        EXPECT_FALSE(imagewnd::crossPoint(bad, p)) << bad;
}

TEST(MeasureLength, LengthsAndTexts)
{
    imagewnd::MeasureLengthWidget widget;
    widget.setMeasurePos({ 0, 0 }, { 400, 400 });
    EXPECT_EQ(widget.labelStartPoint->text(), "(0, 0)");
    EXPECT_EQ(widget.labelStopPoint->text(), "(400, 400)");
    EXPECT_EQ(widget.labelHLength->text(), "400");
    EXPECT_EQ(widget.labelVLength->text(), "400");
    EXPECT_EQ(widget.labelCLength->text(), "565.685");

    widget.lineEdit->setText("2.5");
    widget.setMeasurePos({ 13, 24 }, { 10.5, 20.25 });
    EXPECT_EQ(widget.labelStopPoint->text(), "(10.5, 20.25)");
    EXPECT_EQ(widget.labelHLength->text(), "6.25");
    // The pixel length alone changes nothing until "Set".
    widget.lineEdit->setText("x");
    EXPECT_EQ(widget.labelHLength->text(), "6.25");
    widget.pushButton->click();
    EXPECT_EQ(widget.labelCLength->text(), "0");

    const imagewnd::MeasuredLengths big = imagewnd::measureLengths({ 0, 0 }, { 1234567, 0 }, 1);
    EXPECT_EQ(QString::number(big.horizontal, 'g', 6), "1.23457e+06");
}

} // namespace
