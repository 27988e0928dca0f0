// Review screenshots of the main program's windows on a real (virtual) display.
#include "about_widget.h"
#include "access_password.h"
#include "camera_reset_dialog.h"
#include "firmware_upgrade_dialog.h"
#include "guitest/interface_checks.h"
#include "guitest/screenshot.h"
#include "imagewnd/lyx_viewer_image_wnd.h"
#include "kwo_switch_button.h"
#include "login_dialog.h"
#include "viewerlogic/viewer_facade.h"
#include "window_fixture.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// The device list learns of devices from the viewer logic's notification, which a fake service does not send:
// the list is handed the same notification the logic would give.
void listDevices(QWidget& window, FakeViewerService& service, const QString& card, const QString& camera)
{
    // The copies are named so that they outlive the loop below: its first table entry keeps
    // c.c_str(), a raw pointer that is good only while c lives. Both strings also serve as table
    // keys.
    const std::string c = card.toStdString(), cam = camera.toStdString();
    for (auto [item, text] : std::initializer_list<std::pair<int, const char*>> {
             { 0, c.c_str() }, { 1, "1" }, { 3, "1" }, { 8, "192.168.1.10" }, { 9, "255.255.255.0" } })
        service.cardInfo[{ c, item }] = text; // a GigE adapter
    // Each answer is keyed by the pair of id and item number, and a pair without an entry is
    // answered with an empty string. Both tables are filled before the notification goes out, so
    // that a lookup made while the slot runs already finds its text.
    for (auto [item, text] : std::initializer_list<std::pair<int, const char*>> { { 6, "0" }, { 30, "1" },
             { 31, "00:11:22:33:44:55" }, { 33, "255.255.255.0" }, { 35, "SimCam" }, { 36, "Lyx" }, { 38, "SN0001" } })
        service.cameraInfo[{ cam, item }] = text;
    // The widget is found by its class name and the slot by its name and argument types, all at
    // run time. Renaming any of them still compiles, but the list then stays without devices. The
    // direct connection runs the slot before invokeMethod returns.
    for (QWidget* w : window.findChildren<QWidget*>())
        if (QString(w->metaObject()->className()) == "DeviceListWidget")
            QMetaObject::invokeMethod(w, "on_DeviceListUpdate", Qt::DirectConnection, Q_ARG(int, 0),
                Q_ARG(QStringList, QStringList { card }), Q_ARG(QStringList, QStringList { camera }));
    // Handles the events that the slots have queued, so that the caller sees the finished list.
    QCoreApplication::processEvents();
}

// The list and the details learn of the focus the same way.
void focusCamera(QWidget& window, const QString& camera)
{
    for (QWidget* w : window.findChildren<QWidget*>()) {
        const QString kind = w->metaObject()->className();
        // Both kinds of widget get the same focus. The enum value is cast to int because
        // invokeMethod matches the slot by the type name given to Q_ARG, which here is "int".
        if (kind == "DeviceListWidget" || kind == "DeviceDetilWidget")
            QMetaObject::invokeMethod(w, "on_FocusUpdate", Qt::DirectConnection,
                Q_ARG(int, int(ZuvozaVuv3::FOCUS_CAMERA)), Q_ARG(QString, camera));
    }
    QCoreApplication::processEvents();
}

// The device tree's texts, to check that a shot shows the camera its name speaks of.
QStringList listedTexts(QWidget& window)
{
    QStringList texts;
    // Only labels and line edits that sit as widgets inside a tree are read; text held by a tree
    // item itself is not collected. The result suits a contains() check, as its order is just that
    // of findChildren.
    for (QTreeWidget* tree : window.findChildren<QTreeWidget*>())
        for (QWidget* w : tree->findChildren<QWidget*>()) {
            if (auto* label = qobject_cast<QLabel*>(w))
                texts << label->text();
            else if (auto* edit = qobject_cast<QLineEdit*>(w))
                texts << edit->text();
        }
    return texts;
}

TEST(CamviewerScreenshots, SwitchButtons)
{
    // A failed ASSERT leaves the test here, before a window is made, and the message says how to
    // run it. The other tests in this suite start the same way.
    ASSERT_TRUE(lyx::guitest::onRealDisplay()) << "run under xvfb-run";
    QWidget panel;
    panel.setStyleSheet("background:#F0F0F0;");
    auto* layout = new QHBoxLayout(&panel);
    // The panel is the parent of the layout, the label and the buttons, so they are destroyed with
    // it when the test ends.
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
    // Steps the switch by hand until it reports that it has come to rest, so that the shot shows
    // its end position and not one on the way. No timer or event loop is needed, but the loop ends
    // only if updateValue() at some point makes animating() false.
    while (on->animating())
        on->updateValue();
    // An empty result from saveScreenshot counts as failure, here and in the tests below.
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
    // An EXPECT that fails does not leave the test, so this delete is reached whether or not the
    // shot was saved.
    delete about;
}

TEST(CamviewerScreenshots, MainWindowWithAFocusedOpenCamera)
{
    ASSERT_TRUE(lyx::guitest::onRealDisplay()) << "run under xvfb-run";
    FakeViewerService service;
    InstantClock clock;
    QTemporaryDir dir;
    // These item numbers and those that listDevices adds for the same camera do not overlap, so
    // neither call overwrites the other's answers. The table is filled before the window is built
    // and can ask for it.
    for (auto [item, text] : std::initializer_list<std::pair<int, const char*>> { { 0, "SimCam(SN0001)" },
             { 1, "eth0[192.168.1.10]" }, { 3, "1" }, { 4, "1" }, { 10, "0" }, { 32, "192.168.1.20" } })
        service.cameraInfo[{ "SimCam(SN0001)", item }] = text;
    // Declared after the service, the clock and the folder, so the window is destroyed before the
    // things it was given.
    ZUBCameraViewerMain window({ service, clock, dir.path() });
    window.move(20, 20);
    // The window itself is told of the devices here, and the list widget inside it separately by
    // listDevices. The focus below goes the same two ways, and comes after the devices so that it
    // names a camera already listed.
    window.onDeviceListUpdate(0, { "eth0[192.168.1.10]" }, { "SimCam(SN0001)" }, CompletionFlag(new std::atomic<bool>));
    window.show();
    listDevices(window, service, "eth0[192.168.1.10]", "SimCam(SN0001)");
    window.onFoucusChanged(ZuvozaVuv3::FOCUS_CAMERA, "SimCam(SN0001)");
    focusCamera(window, "SimCam(SN0001)");
    // A missing name fails the test but still lets the shot be taken, and the message prints what
    // the tree holds instead.
    EXPECT_TRUE(listedTexts(window).contains("SimCam(SN0001)")) << listedTexts(window).join(", ").toStdString();
    EXPECT_FALSE(lyx::guitest::saveScreenshot(window, "camviewer_fake_camera").isEmpty());
}

} // namespace

namespace {

TEST(CamviewerScreenshots, CameraResetDialog)
{
    ASSERT_TRUE(lyx::guitest::onRealDisplay()) << "run under xvfb-run";
    FakeViewerService service;
    // Set before the dialog is built, so that the two open cameras are there whenever it asks for
    // them.
    service.openedCameras = { "SimCam(SN0001)", "SimCam(SN0002)" };
    CameraResetDialog dialog(service);
    // The dialog lives on the stack. With this attribute set, closing it would delete an object
    // that was not made with new.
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
    // The chooser hands back a fixed path, so the click on the next line gets its file name
    // without a user to answer a file dialog.
    dialog.page()->setFileChooser([] { return QString("/opt/firmware/simcam_v2.bin"); });
    dialog.page()->btnSelect_clicked();
    dialog.move(200, 150);
    EXPECT_FALSE(lyx::guitest::saveScreenshot(dialog, "firmware_upgrade_dialog").isEmpty());
}

TEST(CamviewerScreenshots, LoginDialog)
{
    ASSERT_TRUE(lyx::guitest::onRealDisplay()) << "run under xvfb-run";
    // The dialog takes the stored form of a password, so a hash is made here on the spot. Nothing
    // is typed before the shot.
    LoginDialog dialog(access_password::hashText("s3cret", "salt", 1000));
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    dialog.move(100, 100);
    EXPECT_FALSE(lyx::guitest::saveScreenshot(dialog, "login_dialog").isEmpty());
}

} // namespace

namespace {

using lyx::guitest::asLines;

// The main window while its camera grabs, switched to Chinese through its own language box.
TEST(CamviewerScreenshots, MainWindowInChineseWhileGrabbing)
{
    ASSERT_TRUE(lyx::guitest::onRealDisplay()) << "run under xvfb-run";
    FakeViewerService service;
    InstantClock clock;
    QTemporaryDir dir;
    // The window gets this folder as its own, so the translation must lie there before the
    // language is switched. QFile::copy returns false when the source is missing, and the test
    // then stops here rather than failing later on English texts.
    ASSERT_TRUE(QFile::copy(
        QCoreApplication::applicationDirPath() + "/ZUBCameraViewer_zh.qm", dir.path() + "/ZUBCameraViewer_zh.qm"));
    // The same answers as in the test with the open camera, except that item 10 is "1" here and
    // "0" there.
    for (auto [item, text] : std::initializer_list<std::pair<int, const char*>> { { 0, "SimCam(SN0001)" },
             { 1, "eth0[192.168.1.10]" }, { 3, "1" }, { 4, "1" }, { 10, "1" }, { 32, "192.168.1.20" } })
        service.cameraInfo[{ "SimCam(SN0001)", item }] = text;
    ZUBCameraViewerMain window({ service, clock, dir.path() });
    window.move(20, 20);
    window.show();
    // Clipping is checked here, before the devices and the switch, and again at the end. A text
    // that only the second check reports was therefore cut by what came in between.
    EXPECT_TRUE(lyx::guitest::clippedTexts(window).isEmpty()) << asLines(lyx::guitest::clippedTexts(window));
    window.onDeviceListUpdate(0, { "eth0[192.168.1.10]" }, { "SimCam(SN0001)" }, CompletionFlag(new std::atomic<bool>));
    listDevices(window, service, "eth0[192.168.1.10]", "SimCam(SN0001)");
    window.onFoucusChanged(ZuvozaVuv3::FOCUS_CAMERA, "SimCam(SN0001)");
    focusCamera(window, "SimCam(SN0001)");
    EXPECT_TRUE(listedTexts(window).contains("SimCam(SN0001)")) << listedTexts(window).join(", ").toStdString();
    // The grabbing camera's frame in its pane, as the viewer logic would deliver it.
    QImage frame(640, 480, QImage::Format_Grayscale8);
    // A grey ramp from left to right: x = 0 gives 0, x = 320 gives 127 and x = 639 gives 254. Rows
    // are addressed through bytesPerLine because QImage may pad them beyond the width.
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            frame.bits()[y * frame.bytesPerLine() + x] = uchar((x * 255) / frame.width());
    LyxViewerImageWnd* images = window.imageWnd();
    images->setImageWndMode(1, LyxViewerImageWnd::Image2DMode);
    images->setImageWndTitle(1, "SimCam(SN0001)");
    images->show2DImage(1, frame);
    // Reads the frame back from the same pane. If nothing is stored there, the image stays null
    // and its size differs from 640 x 480. Only the sizes are compared, not the pixels.
    QImage shown;
    images->get2DImage(1, &shown);
    EXPECT_EQ(shown.size(), frame.size()) << "the grabbing shot shows no frame";
    auto* language = window.findChild<QComboBox*>("languageBox");
    // The pointer is used on the next line, so a box that is not found must end the test here.
    ASSERT_NE(language, nullptr);
    language->setCurrentIndex(1);
    // The real viewer logic passes the switch on to the parts that listen to it, as the program's does.
    ZuvozaVuv3::SetLang("Chinese");
    // Lets events queued by the switch run before the texts are examined.
    QCoreApplication::processEvents();
    // The program's name, device names, the transport layers' standard names, and the language box's own entries.
    const QStringList names { "ZUB Camera Viewer", "SimCam(SN0001)", "eth0[192.168.1.10]", "Camera Link", "CoaXPress",
        "GenTL", "English", "Chinese" };
    // Texts given in names may stay as they are; any other English text that is found fails the
    // test and is listed in the message.
    EXPECT_TRUE(lyx::guitest::englishTexts(window, names).isEmpty())
        << asLines(lyx::guitest::englishTexts(window, names));
    EXPECT_TRUE(lyx::guitest::clippedTexts(window).isEmpty()) << asLines(lyx::guitest::clippedTexts(window));
    EXPECT_FALSE(lyx::guitest::saveScreenshot(window, "camviewer_zh_grabbing").isEmpty());
    // Both switches are set back. SetLang is called without reference to this window, so
    // destroying the window cannot be relied on to undo it for the tests that follow.
    language->setCurrentIndex(0);
    ZuvozaVuv3::SetLang("English");
}

} // namespace
