// Review screenshots of the main program's windows on a real (virtual) display.
#include "about_widget.h"
#include "access_password.h"
#include "camera_reset_dialog.h"
#include "firmware_upgrade_dialog.h"
#include "guitest/screenshot.h"
#include "kwo_switch_button.h"
#include "login_dialog.h"
#include "window_fixture.h"

#include <QHBoxLayout>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

TEST(CamviewerScreenshots, SwitchButtons)
{
    ASSERT_TRUE(lyx::guitest::onRealDisplay()) << "run under xvfb-run";
    QWidget panel;
    panel.setStyleSheet("background:#F0F0F0;");
    auto* layout = new QHBoxLayout(&panel);
    auto* off = new KwoSwitchButton(&panel);
    auto* on = new KwoSwitchButton(&panel);
    auto* disabled = new KwoSwitchButton(&panel);
    for (auto* sw : { off, on, disabled })
        sw->setFixedSize(60, 30);
    layout->addWidget(new QLabel("Backup Parameters", &panel));
    layout->addWidget(off);
    layout->addWidget(on);
    layout->addWidget(disabled);
    on->setChecked(true);
    disabled->setEnabled(false);
    panel.show();
    while (on->animating())
        on->updateValue();
    EXPECT_FALSE(lyx::guitest::saveScreenshot(panel, "switch_buttons").isEmpty());
}

} // namespace

namespace {

TEST(CamviewerScreenshots, AboutDialog)
{
    ASSERT_TRUE(lyx::guitest::onRealDisplay()) << "run under xvfb-run";
    auto* about = new AboutWidget;
    about->setVersion("V4.0.0.0");
    about->move(100, 100);
    EXPECT_FALSE(lyx::guitest::saveScreenshot(*about, "about_dialog").isEmpty());
    delete about;
}

TEST(CamviewerScreenshots, MainWindowWithAFocusedOpenCamera)
{
    ASSERT_TRUE(lyx::guitest::onRealDisplay()) << "run under xvfb-run";
    FakeViewerService service;
    InstantClock clock;
    QTemporaryDir dir;
    for (auto [item, text] : std::initializer_list<std::pair<int, const char*>> { { 0, "SimCam(SN0001)" },
             { 1, "eth0[192.168.1.10]" }, { 3, "1" }, { 4, "1" }, { 10, "0" }, { 32, "192.168.1.20" } })
        service.cameraInfo[{ "SimCam(SN0001)", item }] = text;
    ZUBCameraViewerMain window({ service, clock, dir.path() });
    window.move(20, 20);
    window.onDeviceListUpdate(0, { "eth0[192.168.1.10]" }, { "SimCam(SN0001)" }, CompletionFlag(new std::atomic<bool>));
    window.onFoucusChanged(ZuvozaVuv3::FOCUS_CAMERA, "SimCam(SN0001)");
    EXPECT_FALSE(lyx::guitest::saveScreenshot(window, "camviewer_fake_camera").isEmpty());
}

} // namespace

namespace {

TEST(CamviewerScreenshots, CameraResetDialog)
{
    ASSERT_TRUE(lyx::guitest::onRealDisplay()) << "run under xvfb-run";
    FakeViewerService service;
    service.openedCameras = { "SimCam(SN0001)", "SimCam(SN0002)" };
    CameraResetDialog dialog(service);
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.move(100, 100);
    EXPECT_FALSE(lyx::guitest::saveScreenshot(dialog, "camera_reset_dialog").isEmpty());
}

TEST(CamviewerScreenshots, FirmwareUpgradeDialog)
{
    ASSERT_TRUE(lyx::guitest::onRealDisplay()) << "run under xvfb-run";
    FakeViewerService service;
    FirmwareUpgradeDialog dialog(service);
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.setCurrentCamera("SimCam(SN0001)");
    dialog.page()->setFileChooser([] { return QString("/opt/firmware/simcam_v2.bin"); });
    dialog.page()->btnSelect_clicked();
    dialog.move(200, 150);
    EXPECT_FALSE(lyx::guitest::saveScreenshot(dialog, "firmware_upgrade_dialog").isEmpty());
}

TEST(CamviewerScreenshots, LoginDialog)
{
    ASSERT_TRUE(lyx::guitest::onRealDisplay()) << "run under xvfb-run";
    LoginDialog dialog(access_password::defaultHash());
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.move(100, 100);
    EXPECT_FALSE(lyx::guitest::saveScreenshot(dialog, "login_dialog").isEmpty());
}

} // namespace
