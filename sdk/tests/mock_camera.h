// A gmock connection, for tests that act in the middle of a connection call.
#pragma once

#include <RODIDEZORI/interfaces.h>
#include <gmock/gmock.h>

namespace sdktest {

// Stands in for a connection whose calls a test scripts one by one, for instance to change state
// from inside Open or GrabImage. A call without an action gives gmock's default, which is 0, false
// or null, so an unscripted Open returns 0 while IsOpen still says false.
class MockCamera : public RODIDEZORI::ICamera {
public:
    MOCK_METHOD(int, Open, (RODIDEZORI::DEVICE_OPEN_MODE), (override));
    MOCK_METHOD(void, Close, (), (override));
    MOCK_METHOD(bool, IsOpen, (), (override));
    MOCK_METHOD(bool, IsOnline, (), (override));
    MOCK_METHOD(void, SetAnnounceBufCount, (std::uint64_t), (override));
    MOCK_METHOD(std::uint64_t, GetAnnounceBufCount, (), (override));
    MOCK_METHOD(int, StartGrab, (RODIDEZORI::GRAB_STRATEGY, std::uint64_t), (override));
    MOCK_METHOD(void, StopGrab, (), (override));
    MOCK_METHOD(bool, IsGrabbing, (), (override));
    // By default this returns 0 and leaves the image pointer unwritten; a test that lets a grab
    // succeed must set both.
    MOCK_METHOD(int, GrabImage, (RODIDEZORI::IImage**, std::uint64_t), (override));
    MOCK_METHOD(void, ClearImageBuffer, (), (override));
    MOCK_METHOD(RODIDEZORI::ICameraInfo*, GetCameraInfo, (), (override));
    MOCK_METHOD(RODIDEZORI::IXml*, GetTLXml, (), (override));
    MOCK_METHOD(RODIDEZORI::IXml*, GetIFXml, (), (override));
    MOCK_METHOD(RODIDEZORI::IXml*, GetDEVXml, (), (override));
    MOCK_METHOD(RODIDEZORI::IXml*, GetRMXml, (), (override));
    MOCK_METHOD(RODIDEZORI::IXml*, GetDSXml, (), (override));
    MOCK_METHOD(bool, IsCLCamOnline, (), (override));
    MOCK_METHOD(int, SetCLParam, (const char*, const char*), (override));
    MOCK_METHOD(
        int, RegisterNotify, (RODIDEZORI::NOTIFY_SRC, RODIDEZORI::NOTIFY_TYPE, RODIDEZORI::INotify*), (override));
    MOCK_METHOD(void, RegisterEventListener, (RODIDEZORI::IEvent*), (override));
    // Does nothing unless given an action, so the object stays with whoever made it.
    MOCK_METHOD(void, Release, (), (override));
};

} // namespace sdktest
