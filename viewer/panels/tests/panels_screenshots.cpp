// Review screenshots of the panels on a real (virtual) display.
#include "custom_label.h"
#include "guitest/interface_checks.h"
#include "guitest/screenshot.h"
#include "log_interface.h"
#include "log_texts.h"
#include "panels/common_config_dialog.h"
#include "panels/log_dialog.h"
#include "panels/statistics.h"
#include "panels/status_bar.h"
#include "scripted_reads.h"
#include "status_table.h"
#include "sub_status_bar.h"
#include "viewerlogic/viewer_facade.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <optional>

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

// The demo camera as a person has it open for an hour: long counters, its resolution, a cursor read-out.
ScriptedCamera busyCamera()
{
    ScriptedCamera camera = ScriptedReads::Opened();
    camera.info[11] = "176543";
    camera.info[12] = "49.875";
    camera.info[13] = "185.583";
    camera.info[17] = "12345";
    camera.info[22] = "49.81";
    camera.info[41] = "1280 * 1024";
    camera.info[42] = "1967.1,1013.9";
    camera.info[43] = "255,255,255";
    camera.info[40] = "0.189";
    camera.features["DeviceTemperature"] = "41.75";
    camera.features["ExposureTime"] = "10000.000000";
    return camera;
}

struct BarItem {
    const char* key; // the label's name, and the caption's source text
    const char* shortKey; // the short caption's source text
    const char* value; // value and unit as the bar shows them
};
const BarItem kBarItems[] = { { "TotalNumber", "Total", "176543" }, { "AcquisitionRate", "Acq", "49.87Fps" },
    { "TransRate", "Trans", "185.58Mbps" }, { "ErrorNumber", "Errors", "12345" }, { "DisplayRate", "Disp", "49.81Fps" },
    { "Resolution", "Res", "1280 * 1024" }, { "POS", "POS", "1967.1,1013.9" }, { "RGB", "RGB", "255,255,255" },
    { "ZOOM", "ZOOM", "0.18" }, { "Temperature", "Temp", "41.75" }, { "ExposureTime", "ETime", "10000" } };

// Every label shows its whole caption or its short one, never a cut one, with the whole value, in the room it has.
void expectWholeCaptions(SubStatusBar& bar, const char* language)
{
    for (const BarItem& item : kBarItems) {
        SCOPED_TRACE(std::string(language) + " " + item.key);
        auto* label = bar.findChild<CustomLabel*>(QString("lb") + item.key);
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->isVisible());
        const QString full = QCoreApplication::translate("SubStatusBar", item.key);
        const QString brief = item.shortKey ? QCoreApplication::translate("SubStatusBar", item.shortKey) : full;
        // The caption may stand tight to its value where the bar is short of room.
        const QString text = label->text().trimmed();
        const QStringList forms { full + ": " + item.value, brief + ": " + item.value, brief + ":" + item.value };
        EXPECT_TRUE(forms.contains(text)) << text.toStdString();
        EXPECT_FALSE(text.contains(QChar(0x2026))) << text.toStdString();
        EXPECT_LE(label->fontMetrics().horizontalAdvance(text), label->contentsRect().width())
            << text.toStdString() << " in " << label->width();
        EXPECT_LE(label->geometry().right(), bar.width()) << text.toStdString();
        if (text != full + ": " + item.value) {
            EXPECT_TRUE(label->toolTip().contains(full));
        }
    }
}

// A status bar at the bottom of a window of the main window's width, shown.
SubStatusBar* barAtTheBottom(QWidget& window, ScriptedReads& reads)
{
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    auto* bar = new SubStatusBar(&window);
    layout->addWidget(bar);
    bar->setCameraReads(&reads);
    window.resize(1300, 200);
    window.show();
    return bar;
}

// The main window's width with every item ticked and a feature of the user's: long live values, both languages.
TEST(PanelsScreenshots, StatusBarShowsEveryCaptionWholeOrShortAndEveryValueInFull)
{
    ASSERT_TRUE(lyx::guitest::onRealDisplay()) << "run under xvfb-run";
    ScriptedReads reads;
    reads.cameras["A"] = busyCamera();
    QWidget window;
    SubStatusBar* bar = barAtTheBottom(window, reads);
    bar->FocusDevChange(ZuvozaVuv3::FOCUS_CAMERA, "A");
    bar->featureField()->setText("ExposureTime");
    bar->onAddParamterClicked();
    // Ticked in the menu, as the user does to show it.
    for (QWidget* w : QApplication::allWidgets())
        if (w->objectName() == "wdgExposureTime")
            if (auto* box = w->findChild<QCheckBox*>())
                box->setChecked(true);
    bar->DisplayInfo("A", true);
    bar->updateCustomInfo();
    QCoreApplication::processEvents();
    ASSERT_TRUE(bar->itemBox("All")->isChecked());
    EXPECT_EQ(window.width(), 1300);
    expectWholeCaptions(*bar, "English");
    EXPECT_FALSE(lyx::guitest::saveScreenshot(window, "panels_status_bar_1300").isEmpty());
    // A wide window needs no shortening at all.
    window.resize(2600, 200);
    QCoreApplication::processEvents();
    auto* total = bar->findChild<CustomLabel*>("lbTotalNumber");
    EXPECT_EQ(total->text(), "  TotalNumber: 176543 ");
    EXPECT_TRUE(total->toolTip().isEmpty());
    // The Chinese captions at the main window's width.
    lyx::guitest::ChineseTranslation zh;
    ASSERT_TRUE(zh.loaded());
    ZuvozaVuv3::SetLang("Chinese");
    window.resize(1300, 200);
    bar->updateCustomInfo();
    QCoreApplication::processEvents();
    expectWholeCaptions(*bar, "Chinese");
    EXPECT_TRUE(lyx::guitest::englishTexts(window, { "ExposureTime", "ETime" }).isEmpty())
        << lyx::guitest::asLines(lyx::guitest::englishTexts(window, { "ExposureTime", "ETime" }));
    EXPECT_TRUE(lyx::guitest::clippedTexts(window).isEmpty())
        << lyx::guitest::asLines(lyx::guitest::clippedTexts(window));
    EXPECT_FALSE(lyx::guitest::saveScreenshot(window, "panels_zh_status_bar_1300").isEmpty());
    ZuvozaVuv3::SetLang("English");
}

// The demo camera's row: every column, the last one too, and every value whole when the dialog opens.
TEST(PanelsScreenshots, Statistics)
{
    ScriptedReads reads;
    reads.cameras["LX-DEMO1280(DEMO0001)"] = busyCamera();
    auto* statistics = new Statistics;
    statistics->table()->setCameraReads(&reads);
    statistics->table()->onDeviceListUpdate(1, {}, { "LX-DEMO1280(DEMO0001)" });
    statistics->move(100, 100);
    statistics->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(lyx::guitest::clippedTexts(*statistics).isEmpty())
        << lyx::guitest::asLines(lyx::guitest::clippedTexts(*statistics));
    auto* view = statistics->findChild<QTableView*>();
    ASSERT_NE(view, nullptr);
    const int last = view->model()->columnCount() - 1;
    EXPECT_LE(view->columnViewportPosition(last) + view->columnWidth(last), view->viewport()->width());
    shoot(statistics, "panels_statistics");
}

// A count typed past its range and confirmed: refused beside the buttons, the typed count still in its box.
TEST(PanelsScreenshots, SettingsRefuseACountOutsideItsRange)
{
    ASSERT_TRUE(lyx::guitest::onRealDisplay()) << "run under xvfb-run";
    auto* dialog = new CommonConfigDialog;
    dialog->set2DCommonConfigEnable(true);
    dialog->setCurrentTabIndex(2);
    dialog->resize(700, 780);
    dialog->move(100, 100);
    dialog->show();
    QApplication::setActiveWindow(dialog);
    auto* box = dialog->findChild<QSpinBox*>("sbox_streamCache");
    auto* line = box->findChild<QLineEdit*>();
    line->setFocus();
    line->selectAll();
    QTest::keyClicks(QApplication::focusWidget(), "300");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::mouseClick(dialog->findChild<QPushButton*>("btn_confirmCache"), Qt::LeftButton);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(line->text(), "300");
    const QString refusal
        = dialog->findChild<QTabWidget*>("tabWidget")->currentWidget()->findChild<QLabel*>("refusalLine")->text();
    EXPECT_EQ(refusal, "Stream Cache Count: out of range: 1..200");
    shoot(dialog, "panels_settings_refused_count");
}

// Every item ticked and five user features tried at 1300 px: the ones without room are refused in words.
TEST(PanelsScreenshots, StatusBarRefusesUserFeaturesItHasNoRoomFor)
{
    ASSERT_TRUE(lyx::guitest::onRealDisplay()) << "run under xvfb-run";
    for (const bool chinese : { false, true }) {
        std::optional<lyx::guitest::ChineseTranslation> zh;
        if (chinese) {
            zh.emplace();
            ASSERT_TRUE(zh->loaded());
        }
        ScriptedReads reads;
        reads.cameras["A"] = busyCamera();
        for (const char* name : { "AcquisitionFrameRate", "Gain", "ExposureTime", "DeviceTemperature", "Width" })
            reads.cameras["A"].features[name] = "30.500000";
        QWidget window;
        SubStatusBar* bar = barAtTheBottom(window, reads);
        QCoreApplication::processEvents();
        bar->FocusDevChange(ZuvozaVuv3::FOCUS_CAMERA, "A");
        for (const char* name : { "AcquisitionFrameRate", "Gain", "ExposureTime", "DeviceTemperature", "Width" }) {
            bar->featureField()->setText(name);
            bar->onAddParamterClicked();
            bar->featureBox(name)->setChecked(true);
        }
        bar->DisplayInfo("A", true);
        bar->updateCustomInfo();
        QCoreApplication::processEvents();
        for (CustomLabel* label : bar->findChildren<CustomLabel*>()) {
            if (!label->isHidden()) {
                EXPECT_TRUE(label->text().contains(':')) << label->text().toStdString();
            }
        }
        EXPECT_FALSE(bar->tip()->text().isEmpty());
        EXPECT_FALSE(lyx::guitest::saveScreenshot(
            window, chinese ? "panels_zh_status_bar_1300_features" : "panels_status_bar_1300_features")
                         .isEmpty());
        bar->menu()->popup(window.mapToGlobal(QPoint(0, 0)));
        QCoreApplication::processEvents();
        EXPECT_FALSE(lyx::guitest::saveScreenshot(
            *bar->menu(), chinese ? "panels_zh_status_menu_refused" : "panels_status_menu_refused")
                         .isEmpty());
        bar->menu()->hide();
    }
}

TEST(PanelsScreenshots, LogDialog)
{
    auto* dialog = new LogDialog;
    dialog->page()->addLog("LX-DEMO1280(DEMO0001)", "Error", "Failed to open the camera, errorcode = -20");
    dialog->page()->addLog("Cam_001", "Info", "Camera opened");
    dialog->page()->addLog("Cam_001", "Warning", "Frame lost");
    dialog->page()->addLog("Cam_002", "Error", "Grab failed");
    dialog->resize(1100, 560);
    shoot(dialog, "panels_log");
}

// A line far longer than the page and a device's text in another encoding: the one cut with the count of what
// was left out, the other with its foreign bytes as \xNN.
TEST(PanelsScreenshots, LogDialogWithLongAndForeignLines)
{
    auto* dialog = new LogDialog;
    dialog->page()->addLog(
        "Cam_001", "Error", "Failed to SetNodeValue. nodeName = DeviceUserID, message = " + QString(200000, 'x'));
    dialog->page()->addLog(panels::textOfBytes("Cam_\xb5"), "Warning",
        panels::textOfBytes("Set DeviceUserID value failed, message = caf\xe9 \xff"));
    dialog->page()->addLog("Cam_002", "Info", "Camera opened");
    dialog->resize(1100, 560);
    shoot(dialog, "panels_log_long_and_foreign_lines");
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
    // Records as the viewer logic writes them: level and message are shown in the viewer's language.
    log->page()->addLog("Cam_001", "Info", "Open camera success, cost time = 35ms");
    log->page()->addLog("Cam_001", "Warning", "The frame id increment is not 1, pre id = 5, current id = 9, lost = 3");
    log->page()->addLog("Cam_002", "Error", "Failed to start grab, errorcode = -1004");
    log->resize(900, 520);
    const std::pair<QWidget*, const char*> windows[] = { { settings, "panels_zh_settings" },
        { bar, "panels_zh_status_bar" }, { new Statistics, "panels_zh_statistics" }, { log, "panels_zh_log" } };
    // The panels that live on hear of the switch from the viewer logic, as in the program.
    ZuvozaVuv3::SetLang("Chinese");
    for (auto [window, name] : windows) {
        window->move(100, 100);
        window->show();
        QCoreApplication::processEvents();
        // Device names are no English left behind.
        const QStringList allowed { "Cam" };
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
    // Records as the viewer logic writes them: level and message are shown in the viewer's language.
    log->page()->addLog("Cam_001", "Info", "Open camera success, cost time = 35ms");
    log->page()->addLog("Cam_001", "Warning", "The frame id increment is not 1, pre id = 5, current id = 9, lost = 3");
    log->page()->addLog("Cam_002", "Error", "Failed to start grab, errorcode = -1004");
    log->resize(900, 520);
    for (QWidget* window : std::initializer_list<QWidget*> { settings, new Statistics, log }) {
        window->show();
        // Shown and laid out as on the screen: the window system may still resize it after show().
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        QTest::qWait(100);
        EXPECT_TRUE(lyx::guitest::clippedTexts(*window).isEmpty())
            << lyx::guitest::asLines(lyx::guitest::clippedTexts(*window));
        // Every page of the settings, the cache range "(1~10000)" among them.
        if (window == settings)
            if (auto* tabs = settings->findChild<QTabWidget*>())
                for (int i = 1; i < tabs->count(); ++i) {
                    tabs->setCurrentIndex(i);
                    QTest::qWait(50);
                    EXPECT_TRUE(lyx::guitest::clippedTexts(*window).isEmpty())
                        << "page " << i << "\n"
                        << lyx::guitest::asLines(lyx::guitest::clippedTexts(*window));
                }
        delete window;
    }
}

} // namespace
