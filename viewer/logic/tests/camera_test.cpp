// Camera connection: open and close codes, the lost-camera watchdog, features, items and the IP change.
#include "camera.h"
#include "fake_devices.h"
#include "recorders.h"

#include <RODIDEZORI/simple_log.h>
#include <gevutil/gev_camera_api.h>
#include <gtest/gtest.h>

namespace viewerlogic {
namespace {

using namespace viewerlogic::testing;
using namespace std::chrono_literals;

// Drives a Camera over a fake connection, with a manual clock for the watchdog and recorders for
// the host's notifications and the log. The tests check the returned codes together with their
// side effects: item texts, log lines, and what the host is told. Tests that need features or the
// watchdog open the camera first. IpChange adds a replaced IP setter to the same set-up.
class CameraConnection : public ::testing::Test {
protected:
    CameraConnection()
    {
        m_camera.SetText(0, "cam(S1)");
        m_camera.m_keyId = "cam(S1)";
    }
    std::string Item(int item) const { return m_camera.GetInfo(ZuvozaVuv3::CAM_INFO { item }); }

    lyx::ManualClock m_clock;
    FrameLedger m_ledger;
    FakeCamera m_connection { m_clock, m_ledger };
    RecordingHost m_host;
    LogRecorder m_log;
    // Declared last so that it is destroyed first, while the clock, connection and host it was
    // given still exist.
    Camera m_camera { &m_connection, &m_host, m_clock };
};

TEST_F(CameraConnection, SecondOpenIsRefusedAndCloseOfAClosedConnectionSaysNothing)
{
    // Closing before any open gives -2, and the count of "Failed to close" at the end shows that
    // it logs nothing.
    EXPECT_EQ(m_camera.CloseCamera(true), -2);
    ASSERT_EQ(m_camera.OpenCamera(1), 0);
    EXPECT_EQ(Item(4), "1");
    EXPECT_EQ(Item(2), "1");
    EXPECT_EQ(m_log.Count("Open camera success, cost time = "), 1);
    EXPECT_EQ(m_camera.OpenCamera(1), -1);
    EXPECT_EQ(m_log.Count("Failed to open the camera. The camera is already open."), 1);
    EXPECT_EQ(m_camera.CloseCamera(true), 0);
    EXPECT_EQ(m_log.Count("Close camera success!"), 1);
    EXPECT_EQ(Item(4), "0");
    // A requested close must not be taken for a lost camera by the watchdog.
    EXPECT_EQ(m_log.Count("Camera is lost."), 0);
    EXPECT_EQ(m_log.Count("Failed to close"), 0);
}

TEST_F(CameraConnection, OpenFailuresLeaveTheCameraClosed)
{
    m_connection.openResult = -1009;
    EXPECT_EQ(m_camera.OpenCamera(1), -1009);
    EXPECT_EQ(m_log.Count("Failed to open the camera, errorcode = -1009"), 1);
    m_connection.openResult = 0;
    // Here the connection itself opens but offers no remote node map, so OpenCamera has to close
    // it again before returning -2. The single close counted below belongs to this attempt; the
    // one refused with -1009 adds none.
    m_connection.hasRemote = false;
    EXPECT_EQ(m_camera.OpenCamera(1), -2);
    EXPECT_EQ(m_log.Count("Failed to open the camera, camera node map is NULL"), 1);
    EXPECT_FALSE(m_connection.open);
    EXPECT_EQ(m_connection.closes, 1);
    EXPECT_EQ(Item(4), "0");
}

TEST_F(CameraConnection, FamilyRefusalPutsTheLayersReasonIntoTheLog)
{
    // The layer keeps the reason for the thread that called Open; the log takes it once, beside the code.
    _log_refusal("Not a camera of the served family: Width at address 0x100");
    m_connection.openResult = -20;
    EXPECT_EQ(m_camera.OpenCamera(1), -20);
    EXPECT_EQ(m_log.Count("Failed to open the camera, errorcode = -20"), 1);
    EXPECT_EQ(m_log.Count("Not a camera of the served family: Width at address 0x100"), 1);
    EXPECT_EQ(m_log.LevelOf("Not a camera of the served family"), "Error");
    // A later failure with another code must not repeat the reason, so its count stays at 1.
    m_connection.openResult = -1009;
    EXPECT_EQ(m_camera.OpenCamera(1), -1009);
    EXPECT_EQ(m_log.Count("Not a camera of the served family"), 1);
}

TEST_F(CameraConnection, LostCameraIsReportedWithinASecondAndHandedToTheRegistry)
{
    ASSERT_EQ(m_camera.OpenCamera(1), 0);
    // The watchdog must be asleep before the clock moves; a sleep begun after the advance would
    // wait for time that never comes.
    ASSERT_TRUE(m_clock.wait_for_sleepers(1));
    m_connection.online = false;
    m_clock.advance(1s);
    // The removal arrives from the watchdog's thread, so the test polls for it.
    ASSERT_TRUE(Eventually([&] { return !m_host.Removed().empty(); }));
    EXPECT_EQ(m_host.Removed(), std::vector<std::string> { "cam(S1)" });
    EXPECT_EQ(m_log.Count("Camera is lost."), 1);
    // Items 3 and 2, online and occupied, both fall back to 0 with the loss.
    EXPECT_EQ(Item(3), "0");
    EXPECT_EQ(Item(2), "0");
    // Feature access needs the watchdog, which has ended.
    std::string value;
    EXPECT_EQ(m_camera.GetNodeValue("Width", value, true), -12);
}

TEST_F(CameraConnection, FeaturesNeedAnOpenedCamera)
{
    // The preset text shows that a refused read leaves the output alone.
    std::string value = "untouched";
    EXPECT_EQ(m_camera.GetNodeValue("Width", value, true), -12);
    EXPECT_EQ(m_camera.SetNodeValue("Width", "320", true), -12);
    EXPECT_EQ(value, "untouched");
    ASSERT_EQ(m_camera.OpenCamera(1), 0);
    EXPECT_EQ(m_camera.GetNodeValue("Width", value, true), 0);
    EXPECT_EQ(value, "640");
    EXPECT_EQ(m_camera.SetNodeValue("Width", "320", true), 0);
    EXPECT_EQ(m_camera.GetNodeValue("Width", value, true), 0);
    EXPECT_EQ(value, "320");
    EXPECT_EQ(m_camera.GetNodeValue("Missing", value, true), -4);
    // Neither the -12 refusal nor the missing node's -4 writes this log line for a read.
    EXPECT_EQ(m_log.Count("Failed to GetNodeValue"), 0);
}

TEST_F(CameraConnection, ItemsBeforeAnyWriter)
{
    // Pairs of item number and the text expected on a new camera. Counters start at "0", rates at
    // "0.000", display texts at dashes, and the unknown item -1 gives an empty text.
    const std::pair<int, const char*> items[] = { { 2, "0" }, { 4, "0" }, { 5, "0" }, { 6, "0" }, { 7, "" },
        { 10, "0" }, { 11, "0" }, { 12, "0.000" }, { 13, "0.000" }, { 14, "0" }, { 17, "0" }, { 21, "0" },
        { 22, "0.000" }, { 30, "0" }, { 40, "-" }, { 41, "---" }, { 42, "-, -" }, { 43, "- - -" }, { 50, "16" },
        { 51, "4" }, { 52, "0.002" }, { 53, "0" }, { 55, "" }, { 67, "0" }, { 68, "3199" }, { 69, "" }, { -1, "" } };
    for (const auto& [item, text] : items) {
        EXPECT_EQ(Item(item), text) << "item " << item;
    }
}

TEST_F(CameraConnection, OnlyDisplayTextsAreWritableAndEachWriteIsAnnounced)
{
    // Items 44 and 0 are refused, and a refused write must not notify the host.
    EXPECT_EQ(m_camera.SetInfo(ZuvozaVuv3::CAM_INFO { 44 }, "x"), -1);
    EXPECT_EQ(m_camera.SetInfo(ZuvozaVuv3::CAM_INFO { 0 }, "x"), -1);
    EXPECT_EQ(m_host.displayNotes, 0);
    EXPECT_EQ(m_camera.SetInfo(ZuvozaVuv3::CAM_INFO { 41 }, "640 x 480"), 0);
    EXPECT_EQ(Item(41), "640 x 480");
    // An accepted write gives one display note and leaves the statistics note alone.
    EXPECT_EQ(m_host.displayNotes, 1);
    EXPECT_EQ(m_host.statisticNotes, 0);
}

// Swaps the process-wide IP setter for a fake that records its arguments, and restores the real
// one afterwards so that later tests do not run against the fake. The recorded values are static
// and survive from test to test, so each test sets s_result before the setter is reached.
class IpChange : public CameraConnection {
protected:
    IpChange() { CameraIpSetter() = &Fake; }
    ~IpChange() override { CameraIpSetter() = &::SetCameraIP; }
    static long Fake(const std::string& serial, const std::string& ip, const std::string& mask,
        const std::string& gateway, bool persistent)
    {
        s_serial = serial;
        s_sent = ip + "," + mask + "," + gateway + "," + (persistent ? "1" : "0");
        return s_result;
    }
    static inline long s_result = 0;
    static inline std::string s_serial, s_sent;
};

TEST_F(IpChange, ResultsAndRediscovery)
{
    ASSERT_EQ(m_camera.OpenCamera(1), 0);
    // An open camera is refused with -1, and no rediscovery is requested.
    EXPECT_EQ(m_camera.ModifyCameraIP("10.0.0.9", "255.255.255.0", "0.0.0.0", false), -1);
    EXPECT_TRUE(m_host.refreshes.empty());
    ASSERT_EQ(m_camera.CloseCamera(false), 0);

    // This result is passed back unchanged, whereas kSetIpNoCamera below turns into -1 with a log
    // line. Both attempts ask for a rediscovery, hence the two entries at the end.
    s_result = kSetIpIncomplete;
    EXPECT_EQ(m_camera.ModifyCameraIP("10.0.0.9", "255.255.255.0", "0.0.0.0", false), kSetIpIncomplete);
    // The setter gets the serial number from between the parentheses of "cam(S1)".
    EXPECT_EQ(s_serial, "S1");
    s_result = kSetIpNoCamera;
    EXPECT_EQ(m_camera.ModifyCameraIP("10.0.0.9", "255.255.255.0", "0.0.0.0", true), -1);
    EXPECT_EQ(m_log.Count("Set camera ip failed, ip = 10.0.0.9, mask = 255.255.255.0, gateway = 0.0.0.0, ret = -1"), 1);
    EXPECT_EQ(m_host.refreshes, (std::vector<int> { 1, 1 }));
}

// The DHCP choice sends empty texts, which the camera library refuses: they go out as 0.0.0.0.
TEST_F(IpChange, EmptyAddressesGoOutAsZero)
{
    s_result = 0;
    EXPECT_EQ(m_camera.ModifyCameraIP("", "", "", false), 0);
    EXPECT_EQ(s_sent, "0.0.0.0,0.0.0.0,0.0.0.0,0");
    EXPECT_EQ(m_camera.ModifyCameraIP("10.0.0.9", "255.255.255.0", "10.0.0.1", true), 0);
    EXPECT_EQ(s_sent, "10.0.0.9,255.255.255.0,10.0.0.1,1");
}

} // namespace
} // namespace viewerlogic
