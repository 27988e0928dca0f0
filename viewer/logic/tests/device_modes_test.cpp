// Image modes of line-profile cameras and show modes of structured-light cameras, by camera id.
#include "listener_mocks.h"
#include "registry_fixture.h"
#include "scripted_camera.h"

#include <future>

namespace viewerlogic {
namespace {

using namespace viewerlogic::testing;
using ::testing::StrictMock;
using namespace std::chrono_literals;

// Checks which cameras accept an image mode or a show mode, and when listeners hear of a change.
// The fixture lists four cameras of different kinds and runs a pass; the tests then set and read
// modes by id. A camera of the wrong kind answers -2, an unknown one -1, and for image modes a
// camera that is not open answers -1 too.
class Modes : public Registry {
protected:
    Modes()
    {
        // The network cameras need different addresses, since sharing one on the same adapter
        // would make the registry refuse to open them.
        SetDevices({ { "front", "F100", "LP-3D", RODIDEZORI::TL_GEV, "10.0.0.5", "00:00:00:00:00:01" },
            { "", "S200", "KX-F1000", RODIDEZORI::TL_GEV, "10.0.0.6", "00:00:00:00:00:02" },
            { "", "S300", "Area", RODIDEZORI::TL_GEV, "10.0.0.7", "00:00:00:00:00:03" },
            { "usb", "F600", "LP-3D", RODIDEZORI::TL_U3V } });
        Pass();
    }
};

TEST_F(Modes, ImageModeOnlyForOpenedLineProfileCameras)
{
    EXPECT_EQ(m_manager->SetCameraImageMode("front(F100)", 3, true), -1); // not open
    EXPECT_EQ(m_manager->GetCameraImageMode("front(F100)"), -1);
    for (const char* id : { "front(F100)", "Area(S300)", "usb(F600)" }) {
        ASSERT_EQ(m_manager->OpenCamera(id), 0) << id;
    }
    StrictMock<MockImageMode> modes;
    Listening modesListening(
        &EventManager::RegisterImageModeUpdateListener, &EventManager::UnRegisterImageModeUpdateListener, modes);
    // Area-scan cameras and line-profile cameras on USB are of another kind.
    for (const char* id : { "Area(S300)", "usb(F600)" }) {
        EXPECT_EQ(m_manager->SetCameraImageMode(id, 3, true), -2) << id;
        EXPECT_EQ(m_manager->SetCameraImageMode(id, 0, true), -2) << id;
        EXPECT_EQ(m_manager->GetCameraImageMode(id), -2) << id;
    }
    // Mode 3 asks the listeners to show the current mode again, even without notify, and writes nothing.
    EXPECT_CALL(modes, OnUpdate("front(F100)", 3));
    EXPECT_EQ(m_manager->SetCameraImageMode("front(F100)", 3, false), 0);
    // The mode read back is still 1: the request for mode 3 did not replace it.
    EXPECT_EQ(m_manager->GetCameraImageMode("front(F100)"), 1);
    // A mode the camera refuses is logged and nobody is told.
    EXPECT_EQ(m_manager->SetCameraImageMode("front(F100)", 5, true), -1);
    EXPECT_EQ(m_log.Count("Set camera image mode 5 failed!"), 1);
    // The getter answers with the mode last asked for, not with the one from before the refused
    // call.
    EXPECT_EQ(m_manager->GetCameraImageMode("front(F100)"), 5);
    modesListening.End();
}

TEST_F(Modes, AcceptedImageModeIsAnnouncedOnlyWhenAsked)
{
    FeatureXml features(R"(<Integer Name="EnableExtraction"><Value>0</Value></Integer>
<Integer Name="EnableImage"><Value>0</Value></Integer>
<Integer Name="EnableCalibration"><Value>0</Value></Integer>
<Integer Name="BatchEnable"><Value>0</Value></Integer>
)");
    // Set before OpenCamera, so that the camera opens with these features in place.
    ConnectionOf("front(F100)").remote = &features;
    ASSERT_EQ(m_manager->OpenCamera("front(F100)"), 0);
    StrictMock<MockImageMode> modes;
    Listening modesListening(
        &EventManager::RegisterImageModeUpdateListener, &EventManager::UnRegisterImageModeUpdateListener, modes);
    // The camera pauses between its writes on the registry's clock, which the test drives.
    const auto setMode = [&](int mode, bool notify) {
        // The call needs its own thread: its pauses end only when this thread advances the clock,
        // so calling it directly would never return.
        auto call = std::async(
            std::launch::async, [&] { return m_manager->SetCameraImageMode("front(F100)", mode, notify); });
        // Each round waits up to 1 ms of real time and then moves the clock by 10 ms, until the
        // call has finished.
        while (call.wait_for(1ms) != std::future_status::ready) {
            m_clock.advance(10ms);
        }
        return call.get();
    };
    EXPECT_CALL(modes, OnUpdate("front(F100)", 0));
    EXPECT_EQ(setMode(0, true), 0);
    EXPECT_EQ(m_manager->GetCameraImageMode("front(F100)"), 0);
    // The StrictMock expects the update for mode 0 alone, so announcing this silent change would
    // fail the test.
    EXPECT_EQ(setMode(2, false), 0);
    EXPECT_EQ(m_manager->GetCameraImageMode("front(F100)"), 2);
    modesListening.End();
    // The text leaves out the mode number, so a failure line for either mode would be counted.
    EXPECT_EQ(m_log.Count("Set camera image mode"), 0);
}

TEST_F(Modes, ShowModeOnlyForStructuredLightCamerasOpenOrNot)
{
    // No camera is opened in this test: reading and setting the show mode work on a listed camera,
    // and it starts at 0.
    EXPECT_EQ(m_manager->GetSLCameraShowMode("KX-F1000(S200)"), 0);
    EXPECT_EQ(m_manager->GetSLCameraShowMode("Area(S300)"), -2);
    EXPECT_EQ(m_manager->GetSLCameraShowMode("nobody(0)"), -1);
    EXPECT_EQ(m_manager->SetSLCameraShowMode("Area(S300)", 2), -2);
    EXPECT_EQ(m_manager->SetSLCameraShowMode("nobody(0)", 2), -1);
    StrictMock<MockShowMode> show;
    Listening showListening(&EventManager::RegisterSLImageShowModeUpdateListener,
        &EventManager::UnRegisterSLImageShowModeUpdateListener, show);
    EXPECT_CALL(show, OnUpdate("KX-F1000(S200)", 2));
    EXPECT_EQ(m_manager->SetSLCameraShowMode("KX-F1000(S200)", 2), 0);
    showListening.End();
    EXPECT_EQ(m_manager->GetSLCameraShowMode("KX-F1000(S200)"), 2);
}

} // namespace
} // namespace viewerlogic
