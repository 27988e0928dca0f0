// Review screenshots of the panels on a real (virtual) display.
#include "custom_label.h"
#include "guitest/interface_checks.h"
#include "guitest/screenshot.h"
#include "log_interface.h"
#include "panels/common_config_dialog.h"
#include "panels/log_dialog.h"
#include "panels/statistics.h"
#include "panels/status_bar.h"
#include "scripted_reads.h"
#include "sub_status_bar.h"
#include "viewerlogic/viewer_facade.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

template <class W> void shoot(W* window, const char* name)
{
    QPointer<W> guard(window);
    window->move(100, 100);
    EXPECT_FALSE(lyx::guitest::saveScreenshot(*window, name).isEmpty()) << name;
    delete guard.data();
}

TEST(PanelsScreenshots, SettingsDialog)
{
    auto* dialog = new CommonConfigDialog;
    dialog->set2DCommonConfigEnable(true);
    dialog->setCurrentTabIndex(0);
    dialog->resize(700, 780);
    shoot(dialog, "panels_settings");
}

TEST(PanelsScreenshots, StatusBar)
{
    auto* bar = new StatusBar;
    bar->bar()->show();
    bar->resize(1200, 30);
    shoot(bar, "panels_status_bar");
}

// A camera a person would have open: large counters, a real resolution, a cursor and colour read-out.
ScriptedCamera busyCamera()
{
    ScriptedCamera camera = ScriptedReads::Opened();
    camera.info[11] = "1234567";
    camera.info[12] = "149.875";
    camera.info[13] = "1570.113";
    camera.info[17] = "12345";
    camera.info[22] = "59.9";
    camera.info[41] = "5472 * 3648";
    camera.info[42] = "5471.0,3647.0";
    camera.info[43] = "255,255,255";
    camera.info[40] = "12.345";
    camera.features["DeviceTemperature"] = "41.75";
    return camera;
}

TEST(PanelsScreenshots, StatusBarShowsEveryValueInFullWithAllItemsTicked)
{
    ASSERT_TRUE(lyx::guitest::onRealDisplay()) << "run under xvfb-run";
    ScriptedReads reads;
    reads.cameras["A"] = busyCamera();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    auto* bar = new SubStatusBar(&window);
    layout->addWidget(bar);
    bar->setCameraReads(&reads);
    window.resize(1300, 200);
    window.show();
    bar->FocusDevChange(ZuvozaVuv3::FOCUS_CAMERA, "A");
    bar->DisplayInfo("A", true);
    bar->updateCustomInfo();
    QCoreApplication::processEvents();
    ASSERT_TRUE(bar->itemBox("All")->isChecked());
    EXPECT_EQ(window.width(), 1300);
    const struct {
        const char* label;
        const char* value;
    } items[] = { { "TotalNumber", "1234567" }, { "AcquisitionRate", "149.87Fps" }, { "TransRate", "1570.11Mbps" },
        { "ErrorNumber", "12345" }, { "DisplayRate", "59.9Fps" }, { "Resolution", "5472 * 3648" },
        { "POS", "5471.0,3647.0" }, { "RGB", "255,255,255" }, { "ZOOM", "12.34" }, { "Temperature", "41.75" } };
    for (const auto& item : items) {
        auto* label = bar->findChild<CustomLabel*>(QString("lb") + item.label);
        ASSERT_NE(label, nullptr) << item.label;
        EXPECT_TRUE(label->isVisible()) << item.label;
        // The value stands whole in the text, and the text fits the label: nothing is clipped.
        EXPECT_TRUE(label->text().contains(item.value)) << label->text().toStdString();
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text().trimmed()), label->contentsRect().width())
            << label->text().toStdString() << " in " << label->width();
        // A shortened caption leaves the whole text in the tool tip.
        if (!label->text().contains(item.label)) {
            EXPECT_TRUE(label->toolTip().contains(item.label)) << item.label;
        }
    }
    EXPECT_FALSE(lyx::guitest::saveScreenshot(window, "panels_status_bar_1300").isEmpty());
    // A wide window needs no shortening at all.
    window.resize(2600, 200);
    QCoreApplication::processEvents();
    auto* total = bar->findChild<CustomLabel*>("lbTotalNumber");
    EXPECT_EQ(total->text(), "  TotalNumber: 1234567 ");
    EXPECT_TRUE(total->toolTip().isEmpty());
    // The Chinese captions at the main window's width: Chinese, whole, and every value in full.
    lyx::guitest::ChineseTranslation zh;
    ASSERT_TRUE(zh.loaded());
    ZuvozaVuv3::SetLang("Chinese");
    window.resize(1300, 200);
    bar->updateCustomInfo();
    QCoreApplication::processEvents();
    for (const auto& item : items) {
        EXPECT_TRUE(bar->findChild<CustomLabel*>(QString("lb") + item.label)->text().contains(item.value))
            << item.label;
    }
    EXPECT_TRUE(lyx::guitest::englishTexts(window).isEmpty())
        << lyx::guitest::asLines(lyx::guitest::englishTexts(window));
    EXPECT_TRUE(lyx::guitest::clippedTexts(window).isEmpty())
        << lyx::guitest::asLines(lyx::guitest::clippedTexts(window));
    EXPECT_FALSE(lyx::guitest::saveScreenshot(window, "panels_zh_status_bar_1300").isEmpty());
    ZuvozaVuv3::SetLang("English");
}

TEST(PanelsScreenshots, Statistics)
{
    shoot(new Statistics, "panels_statistics");
}

TEST(PanelsScreenshots, LogDialog)
{
    auto* dialog = new LogDialog;
    dialog->page()->addLog("Cam_001", "Info", "Camera opened");
    dialog->page()->addLog("Cam_001", "Warning", "Frame lost");
    dialog->page()->addLog("Cam_002", "Error", "Grab failed");
    dialog->resize(1100, 560);
    shoot(dialog, "panels_log");
}

// Every panel opened after the switch to Chinese shows Chinese texts, whole.
TEST(PanelsScreenshots, InChinese)
{
    using lyx::guitest::asLines;
    lyx::guitest::ChineseTranslation zh;
    ASSERT_TRUE(zh.loaded());
    auto* settings = new CommonConfigDialog;
    settings->set2DCommonConfigEnable(true);
    settings->setCurrentTabIndex(0);
    settings->resize(700, 780);
    auto* bar = new StatusBar;
    bar->bar()->show();
    bar->resize(1200, 30);
    auto* log = new LogDialog;
    log->page()->addLog("Cam_001", "Info", "Camera opened");
    log->resize(900, 520);
    const std::pair<QWidget*, const char*> windows[] = { { settings, "panels_zh_settings" },
        { bar, "panels_zh_status_bar" }, { new Statistics, "panels_zh_statistics" }, { log, "panels_zh_log" } };
    // The panels that live on hear of the switch from the viewer logic, as in the program.
    ZuvozaVuv3::SetLang("Chinese");
    for (auto [window, name] : windows) {
        window->move(100, 100);
        window->show();
        QCoreApplication::processEvents();
        // Log records are the cameras' own words, their level included.
        const QStringList allowed { "Cam", "Camera", "opened", "Info" };
        EXPECT_TRUE(lyx::guitest::englishTexts(*window, allowed).isEmpty())
            << name << "\n"
            << asLines(lyx::guitest::englishTexts(*window, allowed));
        EXPECT_TRUE(lyx::guitest::clippedTexts(*window).isEmpty()) << name << "\n"
                                                                   << asLines(lyx::guitest::clippedTexts(*window));
        EXPECT_FALSE(lyx::guitest::saveScreenshot(*window, name).isEmpty()) << name;
        delete window;
    }
    ZuvozaVuv3::SetLang("English");
}

TEST(PanelsScreenshots, DialogsShowWholeTextsInEnglish)
{
    auto* settings = new CommonConfigDialog;
    settings->set2DCommonConfigEnable(true);
    settings->setCurrentTabIndex(0);
    settings->resize(700, 780);
    auto* log = new LogDialog;
    log->page()->addLog("Cam_001", "Info", "Camera opened");
    log->resize(900, 520);
    for (QWidget* window : std::initializer_list<QWidget*> { settings, new Statistics, log }) {
        window->show();
        // Shown and laid out as on the screen: the window system may still resize it after show().
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        QTest::qWait(100);
        EXPECT_TRUE(lyx::guitest::clippedTexts(*window).isEmpty())
            << lyx::guitest::asLines(lyx::guitest::clippedTexts(*window));
        delete window;
    }
}

} // namespace
