// Camera and card commands: the busy tip's minimum time, results, focus afterwards, enabling rules,
// device-list reactions and the grabber file commands.
#include "command_tool.h"
#include "device_list_pane.h"
#include "full_disk.h"
#include "guitest/screenshot.h"
#include "listener_adapters.h"
#include "lyx/clock.h"
#include "node_maps.h"
#include "tool_widget.h"
#include "window_fixture.h"

#include <GenApi/GenApi.h>
#include <QAction>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <RODIDEZORI/interfaces.h>
#include <thread>

namespace {

using namespace std::chrono_literals;
using MainWindowCommands = WindowFixture;

// The command uses up 20 ms, then the test advances 179 ms to reach 199 and 1 ms more to reach
// 200. The tip has to be up at 199, with the focus change still to come.
TEST(BusyTip, ACommandOf20MsKeepsTheTipFor200Ms)
{
    FakeViewerService service;
    lyx::ManualClock clock;
    QTemporaryDir dir;
    ModalWatch watch;
    ZUBCameraViewerMain window({ service, clock, dir.path() });
    service.cameraInfo[{ "cam", 1 }] = "usbCard";
    service.duringCommand = [&] { clock.advance(20ms); };
    const auto start = clock.now();

    bool stillUpAt199 = false;
    // Posted before the command, since opening the camera returns only after the tip has closed;
    // the lambda runs from the event loop inside that call.
    QTimer::singleShot(0, &window, [&] {
        ASSERT_TRUE(clock.wait_for_sleepers(1));
        clock.advance(179ms);
        QCoreApplication::processEvents();
        // The step to 199 ms may wake the waiter, so the test makes sure that it is asleep again
        // before the last millisecond; otherwise that step could go by unnoticed.
        ASSERT_TRUE(clock.wait_for_sleepers(1));
        stillUpAt199 = window.findChild<COperationTipWidget*>() && !service.called("SetFocus(3,cam)");
        clock.advance(1ms);
    });
    window.openCamera("cam");
    EXPECT_TRUE(stillUpAt199);
    // The total is 200 ms and not 220: the command's own time counts towards the minimum.
    EXPECT_EQ(clock.now() - start, 200ms);
    EXPECT_EQ(watch.tips, QStringList { "Connecting Camera..." });
    EXPECT_TRUE(service.called("SetFocus(3,cam)"));
}

TEST_F(MainWindowCommands, ResultsFocusAndErrorTexts)
{
    // Each row sets the service's result for one command and lists what the user sees. A camera
    // that fails to close still gets the focus, while a failed open, start or stop moves no focus.
    struct Case {
        std::string op;
        int result;
        std::function<void(ZUBCameraViewerMain&)> run;
        QString tip;
        QString error; // empty: no box
        std::string focus; // empty: no focus change
    } cases[] = {
        { "OpenCamera", 0, [](auto& w) { w.openCamera("cam"); }, "Connecting Camera...", "", "SetFocus(3,cam)" },
        { "OpenCamera", -3, [](auto& w) { w.openCamera("cam"); }, "Connecting Camera...", "Connecting camera failed!",
            "" },
        { "OpenCamera", -20, [](auto& w) { w.openCamera("cam"); }, "Connecting Camera...",
            "Connecting camera failed! The camera is not of the camera family this viewer serves: its description "
            "places the family's features elsewhere. The log names the feature that differs.",
            "" },
        { "CloseCamera", -2, [](auto& w) { w.closeCamera("cam"); }, "Disconnecting Camera...",
            "Disconnecting camera failed!", "SetFocus(3,cam)" },
        { "CloseCamera", ViewerService::kSettingsNotSaved, [](auto& w) { w.closeCamera("cam"); },
            "Disconnecting Camera...", "The camera parameters could not be saved!", "SetFocus(3,cam)" },
        { "OpenCard", -1, [](auto& w) { w.openCard("eth0"); }, "Connecting Card...", "Connecting card failed!", "" },
        { "CloseCard", 0, [](auto& w) { w.closeCard("eth0"); }, "Disconnecting Card...", "", "SetFocus(2,eth0)" },
        { "StartGrab", -10, [](auto& w) { w.camStartGrab("cam"); }, "Start Grabbing...",
            "The camera packet size is larger than the network card packet size. Please check if Jumbo Frames are "
            "enabled or adjust the camera packet size.",
            "" },
        { "StartGrab", -3, [](auto& w) { w.camStartGrab("cam"); }, "Start Grabbing...", "Start grabbing failed!", "" },
        { "StopGrab", -1, [](auto& w) { w.camStopGrab("cam"); }, "Stop Grabbing...", "Stop grabbing failed!", "" },
    };
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op + " " + std::to_string(c.result));
        // Replacing the whole map also drops the result set by the row before.
        service.results = { { c.op, c.result } };
        watch.tips.clear();
        watch.boxes.clear();
        // The call log grows over all rows, so only the calls after this point are searched.
        // Otherwise the focus call of an earlier row would count for this one.
        const size_t before = service.calls().size();
        c.run(*window);
        EXPECT_EQ(watch.tips, QStringList { c.tip });
        EXPECT_EQ(watch.boxes, c.error.isEmpty() ? QStringList() : QStringList { c.error });
        const auto calls = service.calls();
        const bool focused = std::find(calls.begin() + long(before), calls.end(), c.focus) != calls.end();
        EXPECT_EQ(focused, !c.focus.empty());
    }
}

TEST_F(MainWindowCommands, ImagePaneButtonsStartAndStopGrabbingOnly)
{
    open();
    // Six button codes give exactly two tips, so the other four start no command that announces
    // itself.
    for (int button : { 0, 1, 2, 3, 11, 12 })
        window->onImageWndButtonClicked(4, "cam", button);
    EXPECT_EQ(watch.tips, QStringList({ "Start Grabbing...", "Stop Grabbing..." }));
    EXPECT_TRUE(service.called("StartGrab(cam)"));
    EXPECT_TRUE(service.called("StopGrab(cam)"));
}

TEST_F(MainWindowCommands, CameraLinkOpenPassesProtocolAndPort)
{
    open();
    // Vendor name and port reach the service unchanged, and after success the focus goes to the
    // camera under type 3, as with an ordinary open.
    window->openCLCamera("cl", "Basler", "/dev/ttyS0");
    EXPECT_TRUE(service.called("OpenCLCamera(cl,Basler,/dev/ttyS0)"));
    EXPECT_TRUE(service.called("SetFocus(3,cl)"));
}

// The boolean takes its value from the integer Flag, where 1 reads as true and 0 as false, so the
// argument decides what the window reads.
GenApi::CNodeMapRef filterDriverMap(bool enabled)
{
    return nodeMapOf("<Boolean Name=\"EnableFilterDriver\"><pValue>Flag</pValue><OnValue>1</OnValue>"
                     "<OffValue>0</OffValue></Boolean><Integer Name=\"Flag\"><Value>"
        + std::string(enabled ? "1" : "0") + "</Value></Integer>");
}

TEST_F(MainWindowCommands, OpenOnANetworkAdapterWithoutTheFilterDriverSaysSo)
{
    openedCamera();
    // The service is handed bare pointers, so both node maps are kept in locals that last through
    // the open calls.
    GenApi::CNodeMapRef off = filterDriverMap(false), on = filterDriverMap(true);
    open();
    service.nodeMaps["3/cam/4"] = off._Ptr;
    window->openCamera("cam");
    EXPECT_EQ(watch.boxes, QStringList { "Driver not installed." });

    // Two opens must stay silent: one with the driver enabled, and one with it disabled on an
    // adapter of another type. The boxes are cleared only once, so the check at the end covers
    // both.
    watch.boxes.clear();
    service.nodeMaps["3/cam/4"] = on._Ptr;
    window->openCamera("cam");
    service.cardInfo[{ "eth0", 1 }] = "2"; // USB: no check at all
    service.nodeMaps["3/cam/4"] = off._Ptr;
    window->openCamera("cam");
    EXPECT_TRUE(watch.boxes.isEmpty());
}

TEST_F(MainWindowCommands, FocusRuleEnablesCommandsByTheDevicesState)
{
    GenApi::CNodeMapRef remote = nodeMapOf("<Integer Name=\"Width\"><Value>640</Value></Integer>");
    // The rows differ in one condition at a time. Grabbing takes away the attribute commands but
    // leaves the description export, and so does a missing node map. An unknown device has
    // neither.
    struct Case {
        const char* name;
        std::function<void(FakeViewerService&)> setUp;
        int type;
        bool attributes, description;
    } cases[] = {
        { "network adapter",
            [](auto& s) {
                s.cardInfo[{ "eth0", 1 }] = "1";
            },
            2, false, false },
        { "open idle frame grabber",
            [](auto& s) {
                s.cardInfo[{ "fg", 1 }] = "4";
                s.cardInfo[{ "fg", 3 }] = "1";
                // Ties the grabber to a camera, whose idle state in the next line is part of what
                // allows the attribute commands.
                s.cardInfo[{ "fg", 19 }] = "cam";
                s.cameraInfo[{ "cam", 10 }] = "0";
            },
            2, true, false },
        { "grabbing camera",
            [&](auto& s) {
                s.cameraInfo[{ "cam", 4 }] = "1";
                s.cameraInfo[{ "cam", 10 }] = "1";
                s.nodeMaps["3/cam/3"] = remote._Ptr;
            },
            3, false, true },
        { "idle camera without features",
            [](auto& s) {
                s.cameraInfo[{ "cam", 4 }] = "1";
                s.cameraInfo[{ "cam", 10 }] = "0";
            },
            3, false, true },
        { "idle camera",
            [&](auto& s) {
                s.cameraInfo[{ "cam", 4 }] = "1";
                s.cameraInfo[{ "cam", 10 }] = "0";
                s.nodeMaps["3/cam/3"] = remote._Ptr;
            },
            3, true, true },
        { "unknown device", [](auto&) {}, 3, false, false },
    };
    open();
    // The tool is a single shared instance, so the state of its actions carries over between rows;
    // each row therefore checks the disabled commands as well as the enabled ones.
    CommandTool* t = CommandTool::getInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without clearing, leftovers from earlier rows would describe the device, and the last
        // row could not stand for an unknown one.
        service.cardInfo.clear();
        service.cameraInfo.clear();
        service.nodeMaps.clear();
        c.setUp(service);
        // Adapter and grabber share focus type 2, so the row's name decides which card id is used.
        const QString id = c.type == 2 ? (std::string(c.name) == "network adapter" ? "eth0" : "fg") : "cam";
        window->onFoucusChanged(FOCUS_TYPE(c.type), id);
        EXPECT_EQ(t->exportAttributeTool->isEnabled(), c.attributes);
        EXPECT_EQ(t->importAttributeAction->isEnabled(), c.attributes);
        EXPECT_EQ(t->exportGenICamXmlAction->isEnabled(), c.description);
        // The focus is recorded in every row, even for a device the service knows nothing about.
        EXPECT_EQ(window->recordedFocusId(), id);
        EXPECT_EQ(window->recordedFocusType(), c.type);
    }
}

TEST_F(MainWindowCommands, LostOpenCameraIsReportedAndFocusTypeBecomesCard)
{
    openedCamera();
    // The camera is marked as open but off line before the first notification, so that
    // notification has a loss to report.
    service.cameraInfo[{ "cam", 3 }] = "0";
    open();
    window->onFoucusChanged(FOCUS_TYPE(1), "1");
    CompletionFlag done(new std::atomic<bool>(false));
    window->onDeviceListUpdate(1, { "eth0" }, { "cam" }, done);
    // Gives queued events a turn, so that work posted by the slot is done before the flag and the
    // boxes are checked.
    QTest::qWait(0);
    EXPECT_TRUE(done->load());
    EXPECT_EQ(watch.boxes, QStringList { "cam display\nThe camera is disconnected!" });
    // The focus was set to type 1 above; the list update has moved it to type 2.
    EXPECT_EQ(window->recordedFocusType(), 2);

    // One box while it stays lost, however many notifications come; none once it is back; one more when it
    // is lost again.
    const struct {
        const char* online;
        int source;
        // A running total, since the boxes are not cleared: it starts at 1 from the call above.
        // Four lost steps keep it at 1, two steps with the camera back add nothing, the next loss
        // makes it 2 and its repeat leaves it there.
        int boxes;
    } steps[] = { { "0", 1, 1 }, { "0", 1, 1 }, { "0", 0, 1 }, { "0", 1, 1 }, { "1", 1, 1 }, { "1", 0, 1 },
        { "0", 1, 2 }, { "0", 1, 2 } };
    for (const auto& step : steps) {
        service.cameraInfo[{ "cam", 3 }] = step.online;
        window->onDeviceListUpdate(step.source, { "eth0" }, { "cam" }, CompletionFlag(new std::atomic<bool>(false)));
        QTest::qWait(0);
        EXPECT_EQ(watch.boxes.size(), step.boxes);
    }
}

TEST_F(MainWindowCommands, DeviceListNotificationsWaitForTheGui)
{
    open();
    // On the GUI thread the slot runs at once: the adapter returns without waiting.
    service.deviceListener->OnUpdate(0, { "eth0" }, {});
    // Reaching this line is part of the check: a wait for the GUI on the GUI thread itself would
    // never end.
    EXPECT_EQ(window->deviceList()->shownCameras(), QStringList());

    // From a worker the call is queued; the worker waits until the GUI has handled it.
    std::atomic<bool> returned = false;
    // The adapter gets a real clock because nothing in this test would advance a manual one while
    // the worker waits.
    lyx::SteadyClock realClock;
    DeviceListUpdate adapter(realClock);
    // The default connection type looks at the emitting thread: from the worker the call is queued
    // for the window's thread, not run directly.
    QObject::connect(&adapter, &DeviceListUpdate::valueUpdate, window.get(), &ZUBCameraViewerMain::onDeviceListUpdate);
    std::thread discovery([&] {
        adapter.OnUpdate(0, { "eth0" }, { "cam" });
        returned = true;
    });
    // Waiting here keeps the event loop turning, so the queued slot can run. Joining first would
    // block the GUI while the worker waits for it, and neither would go on.
    EXPECT_TRUE(
        lyx::guitest::waitUntil([&] { return window->deviceList()->shownCameras() == QStringList { "cam" }; }, 5000));
    discovery.join();
    // Read after the join, so the worker has certainly passed its last statement.
    EXPECT_TRUE(returned);
}

TEST_F(MainWindowCommands, GrabberFileCommandsReportFailures)
{
    open();
    QString chosen = programDir.filePath("no/such/folder/CLConfig.cam");
    // The path is captured by reference, so the new value assigned further down applies without
    // setting the chooser again.
    window->setFileChooser([&](bool, const QString&, const QString&, const QString&) { return chosen; });
    window->exportCardConfigFile("fg"); // no device node map
    window->importCardConfigFile("fg"); // no such file
    EXPECT_EQ(watch.boxes, QStringList({ "Exporting the config file failed!", "Importing the config file failed!" }));
    EXPECT_EQ(watch.tips, QStringList({ "Exporting grabber config file...", "Importing grabber config file..." }));

    watch.tips.clear();
    chosen = programDir.filePath("CLConfig.cam");
    QFile file(chosen);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The import takes "Width = 640;" apart into the pair Width and 640, without blanks or
    // semicolon. The header line yields no pair.
    file.write("; ZUB CameraLink Config File, Version 1.0\nWidth = 640;\n");
    file.close();
    window->importCardConfigFile("fg");
    EXPECT_EQ(service.cardValues, (std::vector<std::pair<std::string, std::string>> { { "Width", "640" } }));
    EXPECT_EQ(watch.tips, QStringList({ "Importing grabber config file...", "Config file imported successfully!" }));
}

// On a full disk the grabber file that was there stays whole and the user is told.
TEST_F(MainWindowCommands, GrabberFileExportOnAFullDiskKeepsTheOldFile)
{
    std::string why;
    const auto disk = lyx::testing::FullDisk::make(&why);
    if (!disk)
        GTEST_SKIP() << why;
    // The root category lists Width, and its 640 differs from the 320 in the old file, so the
    // file's text shows whether an export replaced it.
    GenApi::CNodeMapRef card = nodeMapOf("<Category Name=\"Root\"><pFeature>Width</pFeature></Category>"
                                         "<Integer Name=\"Width\"><Value>640</Value></Integer>");
    service.nodeMaps[std::to_string(ZuvozaVuv3::FOCUS_CARD) + "/fg/" + std::to_string(ZuvozaVuv3::NODEMAP_DEVICE)]
        = card._Ptr;
    open();
    const std::filesystem::path target = disk->dir() / "CLConfig.cam";
    lyx::testing::writeFile(target, "; ZUB CameraLink Config File, Version 1.0\nWidth = 320;\n");
    window->setFileChooser(
        [&](bool, const QString&, const QString&, const QString&) { return QString::fromStdString(target.string()); });
    disk->fill();
    window->exportCardConfigFile("fg");
    EXPECT_EQ(watch.boxes, QStringList { "Exporting the config file failed!" });
    EXPECT_EQ(lyx::testing::readFile(target), "; ZUB CameraLink Config File, Version 1.0\nWidth = 320;\n");
    EXPECT_EQ(disk->entries(), std::vector<std::string> { "CLConfig.cam" });
    // With space available again the same export succeeds, which shows that the full disk alone
    // caused the failure and that the window can simply try again.
    disk->drain();
    watch.boxes.clear();
    window->exportCardConfigFile("fg");
    EXPECT_TRUE(watch.boxes.isEmpty());
    // The whole file is compared: the header line, then one line for the single feature, with the
    // old 320 gone.
    EXPECT_EQ(lyx::testing::readFile(target), "; ZUB CameraLink Config File, Version 1.0\nWidth = 640;\n");
}

} // namespace

namespace {

// A stand-alone description with fixed name, suffix and content. It has no node map, so saving has
// to manage with the other three.
class DescriptionFile final : public RODIDEZORI::IXml {
public:
    std::string GetFileName() override { return "cam.zip"; }
    std::string GetFileSuffix() override { return "zip"; }
    // The length is given because the content has a zero byte in the middle; without it the string
    // would end after four bytes instead of seven.
    std::string GetFileContent() override { return std::string("PK\x03\x04\0\x01\xff", 7); }
    GenApi::INodeMap* GetNodeMap() override { return nullptr; }
};

TEST_F(MainWindowCommands, DescriptionFileSaveWritesTheBytesOrSaysItFailed)
{
    DescriptionFile xml;
    // The service keeps a pointer to this local object, so it must outlive the saves below.
    service.xml = &xml;
    openedCamera();
    open();
    window->onFoucusChanged(ZuvozaVuv3::FOCUS_CAMERA, "cam");
    QStringList asked;
    QString chosen = programDir.filePath("missing/cam.zip");
    window->setFileChooser([&](bool save, const QString& caption, const QString& path, const QString& filter) {
        EXPECT_TRUE(save);
        asked << caption << path << filter;
        return chosen;
    });
    window->saveGeniCamXML("cam");
    // The suggested name is the camera's display name plus the suffix of the description, not the
    // file name \"cam.zip\" that the description reports. The list is compared before the second
    // save adds three more entries.
    EXPECT_EQ(asked, QStringList({ "Save GeniCam config file", "cam display.zip", "*.zip" }));
    EXPECT_EQ(watch.boxes, QStringList { "Save XML failed!" });

    chosen = programDir.filePath("cam.zip");
    window->saveGeniCamXML("cam");
    QFile saved(chosen);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The comparison goes by length, so bytes after the embedded zero count too and a cut or
    // converted file would fail.
    EXPECT_EQ(saved.readAll().toStdString(), xml.GetFileContent());
    // The tips were not cleared between the saves, so the single entry also shows that the failed
    // save announced no success.
    EXPECT_EQ(watch.tips, QStringList { "Save XML successfully!" });
}

// On a full disk the description that was there stays whole and the user is told.
TEST_F(MainWindowCommands, DescriptionFileSaveOnAFullDiskKeepsTheOldFile)
{
    std::string why;
    const auto disk = lyx::testing::FullDisk::make(&why);
    if (!disk)
        GTEST_SKIP() << why;
    DescriptionFile xml;
    service.xml = &xml;
    openedCamera();
    open();
    window->onFoucusChanged(ZuvozaVuv3::FOCUS_CAMERA, "cam");
    const std::filesystem::path target = disk->dir() / "cam.zip";
    // Written while there is still room; its text differs from the new content, so any overwriting
    // would show.
    lyx::testing::writeFile(target, "old description");
    window->setFileChooser(
        [&](bool, const QString&, const QString&, const QString&) { return QString::fromStdString(target.string()); });
    disk->fill();
    window->saveGeniCamXML("cam");
    EXPECT_EQ(watch.boxes, QStringList { "Save XML failed!" });
    EXPECT_EQ(lyx::testing::readFile(target), "old description");
    // Only the old file remains, so the failed save has also removed whatever it had begun to
    // write.
    EXPECT_EQ(disk->entries(), std::vector<std::string> { "cam.zip" });
}

} // namespace
