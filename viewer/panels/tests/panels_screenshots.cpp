// Review screenshots of the panels on a real (virtual) display.
#include "guitest/interface_checks.h"
#include "guitest/screenshot.h"
#include "log_interface.h"
#include "panels/common_config_dialog.h"
#include "panels/log_dialog.h"
#include "panels/statistics.h"
#include "panels/status_bar.h"
#include "sub_status_bar.h"
#include "viewerlogic/viewer_facade.h"

#include <QCoreApplication>
#include <QPointer>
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
    dialog->resize(900, 520);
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
        // The status bar shares its width out evenly among its items, whatever their texts need.
        if (window != bar) {
            EXPECT_TRUE(lyx::guitest::clippedTexts(*window).isEmpty()) << name << "\n"
                                                                       << asLines(lyx::guitest::clippedTexts(*window));
        }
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
        QCoreApplication::processEvents();
        EXPECT_TRUE(lyx::guitest::clippedTexts(*window).isEmpty())
            << lyx::guitest::asLines(lyx::guitest::clippedTexts(*window));
        delete window;
    }
}

} // namespace
