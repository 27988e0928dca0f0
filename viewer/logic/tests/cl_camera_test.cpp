// Camera Link camera: serial-port connection and disconnection, card device objects, placeholders, features.
#include "cl_camera.h"
#include "delivery_recorder.h"
#include "recorders.h"
#include "scripted_camera.h"

#include <gtest/gtest.h>

namespace viewerlogic {
namespace {

using namespace viewerlogic::testing;

// Drives a CLCamera over a scripted connection that records each serial-port call as text, so the
// tests can compare both the arguments and their order. Connecting goes through SetCLParam with a
// protocol and a port, and disconnecting shows up as the same call with nulls. The opened, online
// and occupied items are read together as one string, "111" when connected and "000" when not. A
// manual clock lets the tests see whether the watchdog is asleep.
class CameraLinkCamera : public ::testing::Test {
protected:
    CameraLinkCamera()
    {
        m_camera.SetText(0, "cl(S1)");
        m_camera.m_keyId = "cl(S1)";
        // Text 1 decides what OpenCamera does: with this value it connects a serial-port camera,
        // with "card0" in the table further down it opens a card device.
        m_camera.SetText(1, "GenCPCamera");
    }
    std::string Item(int item) const { return m_camera.GetInfo(ZuvozaVuv3::CAM_INFO { item }); }
    // Opened, online and occupied.
    std::string Flags() const { return Item(4) + Item(3) + Item(2); }
    // Gives only the result code, for checks where the value does not matter.
    int Read(const std::string& name, bool remote)
    {
        std::string value;
        return m_camera.GetNodeValue(name, value, remote);
    }

    lyx::ManualClock m_clock;
    FrameLedger m_ledger;
    ScriptedCamera m_connection { m_clock, m_ledger, "", IntegerFeature("GrabberTemperature", 40) };
    DeliveryRecorder m_host;
    LogRecorder m_log;
    // Last member, so it is destroyed before the connection, host and clock it refers to.
    CLCamera m_camera { &m_connection, &m_host, m_clock };
};

TEST_F(CameraLinkCamera, PlaceholderEntryOnlyMovesItsFlags)
{
    // An entry with this id changes its flags without touching the connection, which the empty
    // call list at the end confirms. Features stay refused with -1.
    m_camera.SetText(0, "Virtual camera-1");
    EXPECT_EQ(m_camera.SetCLParam("GenCP", "COM1"), 0);
    EXPECT_EQ(Flags(), "111");
    EXPECT_EQ(Read("Width", true), -1);
    // Empty texts mean disconnect.
    EXPECT_EQ(m_camera.SetCLParam("", ""), 0);
    EXPECT_EQ(Flags(), "000");
    EXPECT_TRUE(m_connection.Calls().empty());
}

TEST_F(CameraLinkCamera, ConnectPrefersTheStoredProtocolAndPort)
{
    struct Case {
        const char* name;
        const char* storedProtocol;
        const char* storedPort;
        const char* call;
    };
    // Stored values win only as a pair: with "Stored" but no port, the call falls back to both
    // arguments, GenCP and COM1.
    const Case cases[] = {
        { "nothing stored", "", "", "SetCLParam(GenCP, COM1)" },
        { "both stored", "Stored", "COM7", "SetCLParam(Stored, COM7)" },
        { "only a protocol stored", "Stored", "", "SetCLParam(GenCP, COM1)" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Item 65 holds the stored protocol and item 66 the stored port.
        m_camera.SetText(65, c.storedProtocol);
        m_camera.SetText(66, c.storedPort);
        ASSERT_EQ(m_camera.SetCLParam("GenCP", "COM1"), 0);
        EXPECT_EQ(m_connection.Calls().back(), c.call);
        EXPECT_EQ(Flags(), "111");
        std::string value;
        EXPECT_EQ(m_camera.GetNodeValue("Width", value, true), 0);
        EXPECT_EQ(value, "640");
        ASSERT_EQ(m_camera.CloseCLCamera(false), 0);
        EXPECT_EQ(m_connection.Calls().back(), "SetCLParam(null, null)");
        EXPECT_EQ(Flags(), "000");
        // After the disconnect a read is refused with -2, the code for a camera that is not
        // connected.
        EXPECT_EQ(Read("Width", true), -2);
    }
    // The connection's error code comes back unchanged, and the flags must not rise on a failed
    // connect.
    m_connection.clParamResult = -1005;
    EXPECT_EQ(m_camera.SetCLParam("GenCP", "COM1"), -1005);
    EXPECT_EQ(Flags(), "000");
}

TEST_F(CameraLinkCamera, CloseOfAGrabbingCameraStopsFirstThenDisconnectsAndEndsTheWatchdog)
{
    ASSERT_EQ(m_camera.SetCLParam("GenCP", "COM1"), 0);
    // Makes sure the watchdog is running, so that the count of 0 sleepers at the end proves it
    // ended and not that it never started.
    ASSERT_TRUE(m_clock.wait_for_sleepers(1));
    ASSERT_EQ(m_camera.StartGrab(0, 4294967295ULL), 0);
    ASSERT_EQ(m_camera.CloseCLCamera(true), 0);
    const std::vector<std::string> calls = m_connection.Calls();
    // Guards the iterator arithmetic below, which takes the last two calls.
    ASSERT_GE(calls.size(), 3u);
    // Grabbing has to stop while the serial port is still connected, so the order of these two
    // calls matters.
    EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()),
        (std::vector<std::string> { "StopGrab", "SetCLParam(null, null)" }));
    EXPECT_EQ(Item(10), "0");
    EXPECT_EQ(m_log.Count("Stop grab image..."), 1);
    ASSERT_FALSE(m_host.StateChanges().empty());
    // The host gets text 1 and text 0 joined by a slash.
    EXPECT_EQ(m_host.StateChanges().back(), "GenCPCamera/cl(S1)");
    // The watchdog no longer sleeps on the clock.
    EXPECT_EQ(m_clock.sleepers(), 0);
}

TEST_F(CameraLinkCamera, OpenConnectsASerialPortCameraOrOpensACardDevice)
{
    // Each case sets up the connection's answers and lists the expected code, flags and log line.
    // An opened card device succeeds with 0 but keeps the flags at "000"; only a connected camera
    // reaches "111".
    struct Case {
        const char* name;
        const char* card;
        int openResult;
        int clParamResult;
        bool deviceMap;
        int result;
        const char* flags;
        const char* logLine;
    };
    const Case cases[] = {
        { "serial-port camera", "GenCPCamera", 0, 0, true, 0, "111", "Open camera success, cost time = " },
        { "serial port refuses", "GenCPCamera", 0, -1005, true, -1005, "000",
            "Failed to open the camera, errorcode = -1005" },
        { "connection refuses", "GenCPCamera", -1009, 0, true, -1009, "000",
            "Failed to open the camera, errorcode = -1009" },
        { "card device", "card0", 0, 0, true, 0, "000", "Open card success, cost time = " },
        { "card without device map", "card0", 0, 0, false, -2, "000",
            "Failed to open the card, card node map is NULL" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clock, connection and camera are new for each case, so an open state does not carry
        // over. The log recorder is shared, which is why lines are counted as a difference.
        lyx::ManualClock clock;
        ScriptedCamera connection { clock, m_ledger, "", IntegerFeature("GrabberTemperature", 40) };
        CLCamera camera { &connection, &m_host, clock };
        camera.SetText(0, "cl(S1)");
        camera.SetText(1, c.card);
        camera.SetText(65, "Stored");
        camera.SetText(66, "COM3");
        connection.stream.openResult = c.openResult;
        connection.clParamResult = c.clParamResult;
        connection.hasDevice = c.deviceMap;
        const int linesBefore = m_log.Count(c.logLine);
        EXPECT_EQ(camera.OpenCamera(1), c.result);
        EXPECT_EQ(camera.GetInfo(ZuvozaVuv3::CAM_INFO { 4 }) + camera.GetInfo(ZuvozaVuv3::CAM_INFO { 3 })
                + camera.GetInfo(ZuvozaVuv3::CAM_INFO { 2 }),
            c.flags);
        EXPECT_EQ(m_log.Count(c.logLine) - linesBefore, 1);
        // Compared with the connection's own state, because the flags say nothing about an opened
        // card device.
        EXPECT_EQ(camera.cardIsOpen(), connection.stream.open.load());
        if (c.result == 0) {
            // A second open is refused with -1 for cameras and card devices alike.
            EXPECT_EQ(camera.OpenCamera(1), -1);
        }
        // The features of a card device stay closed to this object; a connected camera has no device map.
        std::string value;
        EXPECT_EQ(camera.GetNodeValue("GrabberTemperature", value, false), std::string(c.flags) == "111" ? -1 : -2);
    }
}

TEST_F(CameraLinkCamera, FeatureWritesNeedAConnectionAndLogEveryRefusal)
{
    EXPECT_EQ(m_camera.SetNodeValue("Width", "320", true), -2);
    ASSERT_EQ(m_camera.SetCLParam("GenCP", "COM1"), 0);
    EXPECT_EQ(m_camera.SetNodeValue("Width", "320", true), 0);
    EXPECT_EQ(m_connection.Feature("Width"), "320");
    // "wide" is no integer; the test asks only for a negative code, not for a particular one.
    EXPECT_LT(m_camera.SetNodeValue("Width", "wide", true), 0);
    // The count is 1, so the -2 refusal before the connection has not written this line.
    EXPECT_EQ(m_log.Count("Failed to SetNodeValue. nodeName = Width, message = "), 1);
    // Without a device map the local flag finds no node map.
    EXPECT_EQ(m_camera.SetNodeValue("Width", "320", false), -1);
    EXPECT_EQ(m_log.Count("Failed to SetNodeValue. nodeName = Width, message = "), 2);
}

TEST(CameraLinkWithoutConnection, IsOnlineAndCardOpenButCannotConnect)
{
    // Without a connection both state queries answer true, so true does not prove that a device is
    // there. Connecting and opening still refuse with -1.
    CLCamera camera { nullptr };
    EXPECT_TRUE(camera.IsOnline());
    EXPECT_TRUE(camera.cardIsOpen());
    EXPECT_EQ(camera.SetCLParam("GenCP", "COM1"), -1);
    EXPECT_EQ(camera.OpenCamera(1), -1);
}

} // namespace
} // namespace viewerlogic
