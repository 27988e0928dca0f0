// Every way a user can enter a value into the panes' editors has the same effect: typed, stepped, pasted.
#include "histogram_widget.h"
#include "ui_histogram_widget.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

using imagewnd::GreyHistogramWidget;

// A histogram panel in local ROI mode over a 640 x 480 frame, with a second editor to take the focus.
struct RoiEditors : testing::Test {
    QWidget window;
    GreyHistogramWidget* panel = new GreyHistogramWidget(&window);
    QLineEdit* elsewhere = new QLineEdit(&window);
    Ui::GreyHistogramWidget& ui() { return *panel->ui; }
    void SetUp() override
    {
        elsewhere->move(0, 700);
        window.resize(1000, 760);
        panel->resize(1000, 680);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        panel->setImageInfo(640, 480);
        ui().btnLocalROI->click();
        panel->setMeasureROI(320, 240, 100, 80);
    }
    // Focus in the box, all its text selected, as a user's click and select-all leave it.
    void focusAndSelect(QSpinBox* box)
    {
        box->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }, 1000));
        box->selectAll();
    }
};

// The ROI the panel reports last: centre x, centre y, width, height.
std::vector<quint32> lastRoi(const QSignalSpy& spy)
{
    if (spy.isEmpty())
        return {};
    const QList<QVariant>& a = spy.last();
    return { a[0].value<quint32>(), a[1].value<quint32>(), a[2].value<quint32>(), a[3].value<quint32>() };
}

TEST_F(RoiEditors, EveryWayOfEnteringAWidthReachesTheRoi)
{
    using Enter = std::function<void(RoiEditors&, QSpinBox*)>;
    const struct {
        const char* name;
        Enter enter;
        quint32 width;
    } paths[] = {
        { "typed and Enter",
            [](RoiEditors& f, QSpinBox* b) {
                f.focusAndSelect(b);
                QTest::keyClicks(b, "150");
                QTest::keyClick(b, Qt::Key_Return);
            },
            150 },
        { "typed and Tab",
            [](RoiEditors& f, QSpinBox* b) {
                f.focusAndSelect(b);
                QTest::keyClicks(b, "160");
                QTest::keyClick(b, Qt::Key_Tab);
            },
            160 },
        { "typed and focus elsewhere",
            [](RoiEditors& f, QSpinBox* b) {
                f.focusAndSelect(b);
                QTest::keyClicks(b, "170");
                f.elsewhere->setFocus();
            },
            170 },
        { "pasted and Enter",
            [](RoiEditors& f, QSpinBox* b) {
                QApplication::clipboard()->setText("180");
                f.focusAndSelect(b);
                QTest::keyClick(b, Qt::Key_V, Qt::ControlModifier);
                QTest::keyClick(b, Qt::Key_Return);
            },
            180 },
        { "arrow key",
            [](RoiEditors& f, QSpinBox* b) {
                f.focusAndSelect(b);
                QTest::keyClick(b, Qt::Key_Up);
            },
            101 },
        { "page key",
            [](RoiEditors& f, QSpinBox* b) {
                f.focusAndSelect(b);
                QTest::keyClick(b, Qt::Key_PageUp);
            },
            110 },
        { "step button", [](RoiEditors&, QSpinBox* b) { b->stepUp(); }, 101 },
    };
    for (const auto& p : paths) {
        panel->setMeasureROI(320, 240, 100, 80);
        QSignalSpy changed(panel, &GreyHistogramWidget::ROIChanged);
        p.enter(*this, ui().spinBoxWidth);
        // The value shown in the editor is the one in use as soon as the user has entered it.
        EXPECT_EQ(ui().spinBoxWidth->value(), int(p.width)) << p.name;
        EXPECT_EQ(lastRoi(changed), (std::vector<quint32> { 320, 240, p.width, 80 })) << p.name;
        elsewhere->setFocus();
    }
}

// Setting the whole ROI from the image reports it once, complete, never a mix of the old and new values.
TEST_F(RoiEditors, AnRoiSetFromTheImageIsReportedOnceWhole)
{
    QSignalSpy changed(panel, &GreyHistogramWidget::ROIChanged);
    panel->setMeasureROI(50, 60, 30, 20);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(lastRoi(changed), (std::vector<quint32> { 50, 60, 30, 20 }));
}

} // namespace
