// Pane tools: the cross and grid texts, reading the view's cross point, the measured lengths.
#include "measure_length.h"
#include "overlay_config_widgets.h"
#include "overlay_settings.h"
#include "ui_cross_config_widget.h"
#include "ui_grid_config_widget.h"
#include "ui_measure_length.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace {

// Checks the texts and editor widgets for the cross, the grid and the length measurement. Settings
// are turned into JSON text, and a cross point is read back out of such text. The widgets are
// driven both through their setters and through the controls of their forms, with signal spies
// telling silent changes from reported ones. Each test builds its own widgets, so no state passes
// between tests.
TEST(OverlaySettings, CrossAndGridTexts)
{
    imagewnd::CrossSettings cross;
    cross.visible = true;
    cross.point = { 640, 512 };
    // The whole text is compared, which also pins the key order and the defaults of the fields not
    // set here, such as a circle radius of 15.
    EXPECT_EQ(imagewnd::crossJson(cross),
        R"({"circleRadius":15,"color":"165,42,42,255","emphasisColor":"255,255,0,255","emphasisLength":20,)"
        R"("lineWidth":2,"mode":1,"point":"640,512","visible":true})");
    imagewnd::GridSettings grid;
    grid.visible = true;
    EXPECT_EQ(imagewnd::gridJson(grid), R"({"color":"20,255,255,255","gap":24,"lineWidth":2,"visible":true})");

    QPoint p;
    EXPECT_TRUE(imagewnd::crossPoint(R"({"point":"12,34"})", p));
    EXPECT_EQ(p, QPoint(12, 34));
    // In turn: an array instead of an object, three coordinates, a coordinate that is not a
    // number, and text that is not JSON.
    for (const char* bad : { "[1]", "{\"point\":\"1,2,3\"}", "{\"point\":\"a,2\"}", "not json" })
        EXPECT_FALSE(imagewnd::crossPoint(bad, p)) << bad;
}

TEST(MeasureLength, LengthsAndTexts)
{
    imagewnd::MeasureLengthWidget widget;
    widget.setMeasurePos({ 0, 0 }, { 400, 400 });
    EXPECT_EQ(widget.ui->labelStartPoint->text(), "(0, 0)");
    EXPECT_EQ(widget.ui->labelStopPoint->text(), "(400, 400)");
    EXPECT_EQ(widget.ui->labelHLength->text(), "400");
    EXPECT_EQ(widget.ui->labelVLength->text(), "400");
    // The direct distance: the root of 400² + 400² is 565.685 at six significant digits.
    EXPECT_EQ(widget.ui->labelCLength->text(), "565.685");

    widget.ui->lineEdit->setText("2.5");
    widget.setMeasurePos({ 13, 24 }, { 10.5, 20.25 });
    EXPECT_EQ(widget.ui->labelStopPoint->text(), "(10.5, 20.25)");
    // The points differ by 13 - 10.5 = 2.5 pixels, times 2.5 per pixel. The stop point lies left
    // of the start, yet the length is positive.
    EXPECT_EQ(widget.ui->labelHLength->text(), "6.25");
    // The pixel length alone changes nothing until "Set".
    widget.ui->lineEdit->setText("x");
    EXPECT_EQ(widget.ui->labelHLength->text(), "6.25");
    widget.ui->pushButton->click();
    // "x" is not a number and counts as a pixel length of 0, which makes the lengths 0.
    EXPECT_EQ(widget.ui->labelCLength->text(), "0");
    // Every length shows the unit one pixel's length is given in.
    EXPECT_EQ(widget.ui->labelCUnit->text(), "mm");
    // A new unit shows at once on all three labels, without "Set".
    widget.ui->comboBox->setCurrentIndex(2);
    for (const QLabel* unit : { widget.ui->labelHUnit, widget.ui->labelVUnit, widget.ui->labelCUnit })
        EXPECT_EQ(unit->text(), "cm");

    const imagewnd::MeasuredLengths big = imagewnd::measureLengths({ 0, 0 }, { 1234567, 0 }, 1);
    EXPECT_EQ(QString::number(big.horizontal, 'g', 6), "1.23457e+06");
}

} // namespace

namespace {

TEST(OverlayEditors, SettersAreSilentUserChangesAreReported)
{
    imagewnd::CrossConfigWidget cross;
    QSignalSpy pos(&cross, &imagewnd::CrossConfigWidget::posChanged);
    QSignalSpy mode(&cross, &imagewnd::CrossConfigWidget::coordinateModeChanged);
    cross.setPosXAttr(1280, 640);
    cross.setPosYAttr(1024, 512);
    cross.setLineWidth(40);
    cross.setColor(QColor(165, 42, 42));
    EXPECT_TRUE(pos.isEmpty());
    // The form's maximum of 30 cuts the 40 down, still without a signal.
    EXPECT_EQ(cross.ui->spinBoxWidth->value(), 30);
    EXPECT_EQ(cross.ui->btnColor->styleSheet(), "background-color: rgb(165,42,42);");
    // The swatch is flat: its middle shows the colour itself, not a shaded tint of it.
    cross.ui->btnColor->resize(40, 20);
    // The middle is taken from the grabbed image's own size, which can differ from 40 x 20 on a
    // scaled display.
    const QImage swatch = cross.ui->btnColor->grab().toImage();
    EXPECT_EQ(swatch.pixelColor(swatch.width() / 2, swatch.height() / 2), QColor(165, 42, 42));

    // Both sizes must be in place before the mode changes, because the switch takes the new range
    // from them.
    cross.wndSize = { 600, 400 };
    cross.imageSize = { 1280, 1024 };
    cross.setCoordinateMode(0); // the window's range clamps the position, which is reported
    ASSERT_EQ(mode.size(), 1);
    EXPECT_EQ(mode[0].at(0).toInt(), 0);
    EXPECT_EQ(cross.ui->spinBoxPosX->maximum(), 600);
    EXPECT_EQ(cross.ui->spinBoxPosX->toolTip(), "0-600");
    ASSERT_FALSE(pos.isEmpty());
    // The last signal is the one to read: X and Y change one after the other, so an earlier one
    // may carry only one clamped value.
    EXPECT_EQ(pos.last().at(0).toInt(), 600);
    EXPECT_EQ(pos.last().at(1).toInt(), 400);
    pos.clear();
    cross.ui->btnCenter->click();
    // One signal per box, X first: 600 / 2 = 300, then 400 / 2 = 200.
    ASSERT_EQ(pos.size(), 2);
    EXPECT_EQ(pos[0].at(0).toInt(), 300);
    EXPECT_EQ(pos[1].at(1).toInt(), 200);

    imagewnd::GridConfigWidget grid;
    QSignalSpy space(&grid, &imagewnd::GridConfigWidget::lineSpaceChanged);
    grid.setLineSpace(5);
    EXPECT_EQ(grid.ui->spinBoxLineSpace->value(), 10);
    EXPECT_TRUE(space.isEmpty());
    // Setting the box itself takes the same path as a user's edit, so it is reported, once.
    grid.ui->spinBoxLineSpace->setValue(24);
    ASSERT_EQ(space.size(), 1);
}

// The forms fix the editors' ranges and the measuring units; a setter's range never leaks into another box.
TEST(OverlayEditors, FormsGiveRangesAndUnits)
{
    imagewnd::CrossConfigWidget cross;
    imagewnd::GridConfigWidget grid;
    struct Range {
        QWidget* form;
        const char* box;
        int minimum, maximum;
    } ranges[] = {
        { &cross, "spinBoxPosX", 0, 99 },
        { &cross, "spinBoxPosY", 0, 99 },
        { &cross, "spinBoxWidth", 0, 30 },
        { &grid, "spinBoxLineWidth", 0, 99 },
        { &grid, "spinBoxLineSpace", 10, 99 },
    };
    for (const Range& r : ranges) {
        // The lookup goes by object name, so renaming a box in the form ends the test at the check
        // below.
        auto* box = r.form->findChild<QSpinBox*>(r.box);
        ASSERT_NE(box, nullptr) << r.box;
        EXPECT_EQ(std::pair(box->minimum(), box->maximum()), std::pair(r.minimum, r.maximum)) << r.box;
    }
    // Neither mode is preselected; one must be set or clicked first.
    EXPECT_FALSE(cross.ui->radioWndCoordinate->isChecked() || cross.ui->radioImageCoordinate->isChecked());
    cross.ui->radioImageCoordinate->click();
    cross.ui->radioWndCoordinate->click();
    EXPECT_FALSE(cross.ui->radioImageCoordinate->isChecked()) << "the modes exclude each other";

    imagewnd::MeasureLengthWidget measure;
    QComboBox* units = measure.ui->comboBox;
    ASSERT_EQ(units->count(), 3);
    // This is the Greek letter mu, U+03BC. The look-alike micro sign U+00B5 would not compare
    // equal.
    EXPECT_EQ(units->itemText(0), QString::fromUtf8("\u03bcm"));
    EXPECT_EQ(units->itemText(2), "cm");
    EXPECT_EQ(units->currentText(), "mm");
    EXPECT_EQ(measure.ui->lineEdit->text(), "1");
}

} // namespace
