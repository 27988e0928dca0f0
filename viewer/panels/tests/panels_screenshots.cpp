// Review screenshots of the panels on a real (virtual) display.
#include "guitest/screenshot.h"
#include "log_interface.h"
#include "panels/common_config_dialog.h"
#include "panels/log_dialog.h"
#include "panels/statistics.h"
#include "panels/status_bar.h"
#include "sub_status_bar.h"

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
    dialog->resize(1100, 560);
    shoot(dialog, "panels_log");
}

} // namespace
