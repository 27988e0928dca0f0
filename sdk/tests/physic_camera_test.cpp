// Physical camera: opening and closing, references held across a close, acquisition checks, Camera Link.
#include "camera_fixture.h"
#include "mock_camera.h"
#include "sdk_codes.h"

#include <gtest/gtest.h>

namespace {

using sdktest::OpenCameraTest;
using ::testing::_;
using ::testing::NiceMock;
using ::testing::Return;

using PhysicCameraOpen = OpenCameraTest;

// The fixture hands each test a camera that is already open, so the first check is a precondition
// for the codes that follow.
TEST_F(PhysicCameraOpen, OpenTwiceIsRefusedAndCloseEndsTheConnection)
{
    EXPECT_TRUE(physic.IsOpen());
    EXPECT_EQ(physic.Open(&connection.info), LYXSDK::kAlreadyOpen);
    // The count stays at 1 because the refused Open must return before it asks the access layer
    // for another connection.
    EXPECT_EQ(access.creations, 1);
    EXPECT_EQ(physic.Close(), 0);
    // Close has to do both steps on the connection, closing it and then giving it back, each
    // exactly once; the second Close below finds nothing to act on and returns kNotOpen.
    EXPECT_EQ(connection.closes, 1);
    EXPECT_EQ(connection.releases, 1);
    EXPECT_FALSE(physic.IsOpen());
    EXPECT_EQ(physic.Close(), LYXSDK::kNotOpen);
}

TEST_F(PhysicCameraOpen, StaleConnectionIsDroppedOnTheNextOpen)
{
    // The device went away: the old connection still exists but no longer answers.
    connection.online = false;
    // IsOpen follows whether the connection is online, not merely whether one is held. That is why
    // the Open below is not refused with kAlreadyOpen.
    EXPECT_FALSE(physic.IsOpen());
    EXPECT_EQ(physic.Open(&connection.info), 0);
    // One close and one release belong to the old connection, and the second creation is its
    // replacement. Without this cleanup each lost device would leave a connection behind.
    EXPECT_EQ(connection.closes, 1);
    EXPECT_EQ(connection.releases, 1);
    EXPECT_EQ(access.creations, 2);
    // Flag restored first, because IsOpen would keep answering false for a connection that is
    // offline.
    connection.online = true;
    EXPECT_TRUE(physic.IsOpen());
}

TEST_F(PhysicCameraOpen, AcquisitionChecks)
{
    RODIDEZORI::IImage* image = nullptr;
    EXPECT_EQ(physic.Grab(&image, 100), LYXSDK::kNotGrabbing);
    EXPECT_EQ(physic.StartGrab(RODIDEZORI::GRAB_ONE_BY_ONE, 0), 0);
    // A frame limit of 0 means no limit and reaches the connection as the largest 64-bit value,
    // while a limit such as 5 further down is passed on unchanged.
    EXPECT_EQ(connection.startLimit, ~std::uint64_t { 0 });
    EXPECT_TRUE(physic.IsGrabbing());
    // The refused start leaves the running acquisition alone; only after StopGrab does a start
    // with limit 5 succeed.
    EXPECT_EQ(physic.StartGrab(RODIDEZORI::GRAB_ONE_BY_ONE, 5), LYXSDK::kAlreadyGrabbing);
    EXPECT_EQ(physic.StopGrab(), 0);
    EXPECT_EQ(physic.StartGrab(RODIDEZORI::GRAB_ONE_BY_ONE, 5), 0);
    EXPECT_EQ(connection.startLimit, 5u);

    // Acquisition is still running here, so this also covers Close ending a grab. Afterwards the
    // codes differ by method: StartGrab gives its general failure, StopGrab says not grabbing, and
    // only Grab says not open.
    physic.Close();
    EXPECT_EQ(physic.StartGrab(RODIDEZORI::GRAB_ONE_BY_ONE, 0), LYXSDK::kStartGrabFailed);
    EXPECT_EQ(physic.StopGrab(), LYXSDK::kNotGrabbing);
    EXPECT_EQ(physic.Grab(&image, 100), LYXSDK::kNotOpen);
    EXPECT_FALSE(physic.IsGrabbing());
}

TEST_F(PhysicCameraOpen, CameraLinkParametersAreCutToTheCallersBuffers)
{
    connection.info.exInfo[static_cast<RODIDEZORI::EX_INFOID>(28)] = "BaseProtocol";
    // Five bytes hold four characters and the terminator, so "BaseProtocol" must come back as
    // "Base".
    char protocol[5];
    char port[16];
    EXPECT_EQ(physic.GetCLCameraParam(protocol, sizeof protocol, port, sizeof port), 0);
    EXPECT_STREQ(protocol, "Base");
    EXPECT_STREQ(port, "");
    EXPECT_EQ(physic.GetCLCameraParam(nullptr, 0, port, sizeof port), LYXSDK::kInvalidParameter);
    // After Close both Camera Link methods answer kInvalidHandle, not the kNotOpen that Grab
    // gives.
    physic.Close();
    EXPECT_EQ(physic.GetCLCameraParam(protocol, sizeof protocol, port, sizeof port), LYXSDK::kInvalidHandle);
    EXPECT_EQ(physic.SetCLCameraParam("p", "s"), LYXSDK::kInvalidHandle);
}

TEST(PhysicCameraFailures, OpenFailuresLeaveTheCameraClosed)
{
    sdktest::FakeAccess access;
    lyx::ManualClock clock;
    viewerlogic::testing::FrameLedger ledger;
    viewerlogic::testing::FakeCamera refusing { clock, ledger };
    refusing.openResult = -3;
    access.cameras["R"] = &refusing;
    // Declared last so that it is destroyed first, while the access layer, clock and fake camera
    // it works with still exist.
    LYXSDK::PhysicCamera physic(access, clock);

    EXPECT_EQ(physic.Open(""), LYXSDK::kInvalidParameter);
    EXPECT_EQ(physic.Open("unknown"), LYXSDK::kCreateCameraFailed);
    // The connection's own result, -3, is not passed through; callers see kOpenFailed. The
    // connection had already been created by then, so it must be released once.
    EXPECT_EQ(physic.Open("R"), LYXSDK::kOpenFailed);
    EXPECT_EQ(refusing.releases, 1);
    EXPECT_FALSE(physic.IsOpen());
}

TEST(PhysicCameraIp, ChangeGoesToTheIpLibraryBySerial)
{
    sdktest::FakeAccess access;
    LYXSDK::PhysicCamera physic(access);
    sdktest::FakeInfo info;
    info.serial = "S9";
    // No camera is opened beforehand: the device is picked by the serial in the info, so an
    // address can be changed on a closed camera.
    EXPECT_EQ(physic.SetGevIpAddress(info, "10.0.0.2", "255.0.0.0", "10.0.0.1", true), 0);
    EXPECT_EQ(access.ipChange->serial, "S9");
    // A failure of the library, here -1, is turned into kInvalidParameter.
    access.ipResult = -1;
    EXPECT_EQ(physic.SetGevIpAddress(info, "10.0.0.2", "255.0.0.0", "10.0.0.1", true), LYXSDK::kInvalidParameter);
}

// A connection that is closed while an operation is still inside it.
class ClosedMidCall : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An unset mock method returning bool answers false, which would make the camera look
        // closed or idle. These defaults let operations get past the state checks and into the
        // connection.
        ON_CALL(connection, Open(_)).WillByDefault(Return(0));
        ON_CALL(connection, IsOpen()).WillByDefault(Return(true));
        ON_CALL(connection, IsOnline()).WillByDefault(Return(true));
        ON_CALL(connection, IsGrabbing()).WillByDefault(Return(true));
        access.cameras["S1"] = &connection;
        ASSERT_EQ(physic.Open("S1"), 0);
    }

    sdktest::FakeAccess access;
    NiceMock<sdktest::MockCamera> connection;
    // Stands after access and connection because members are destroyed in reverse order, so the
    // camera goes before what it refers to.
    LYXSDK::PhysicCamera physic { access };
    viewerlogic::testing::FrameLedger ledger;
    viewerlogic::testing::FakeImage frame { ledger, 1, 4, 4 };
};

TEST_F(ClosedMidCall, OperationReleasesTheConnectionWhenItReturns)
{
    bool returned = false;
    // Close runs inside the operation, on the same thread, which gives the case a fixed order
    // without a second thread. The flag is set as the last act before returning.
    EXPECT_CALL(connection, RegisterNotify(_, _, _)).WillOnce([&](auto, auto, auto) {
        EXPECT_EQ(physic.Close(), 0);
        returned = true;
        return 0;
    });
    EXPECT_CALL(connection, Close()).Times(1);
    // Release must come after the callback has ended. If Close released at once, the flag would
    // still be false and the connection would vanish beneath the running call.
    EXPECT_CALL(connection, Release()).WillOnce([&] { EXPECT_TRUE(returned) << "released under the caller"; });
    // The connection's result still reaches the caller although the camera was closed on the way.
    EXPECT_EQ(physic.RegisterNotify(RODIDEZORI::NOTIFY_SRC_DEVICE, RODIDEZORI::NOTIFY_NEW_BUFFER, nullptr), 0);
    EXPECT_FALSE(physic.IsOpen());
}

TEST_F(ClosedMidCall, GrabHoldingTheLastReferenceGivesItsFrameBackAndReleasesTheConnection)
{
    ::testing::InSequence order;
    // The camera is closed first and the frame is delivered afterwards, with success. Grab
    // therefore ends up with a frame that belongs to a connection already closed.
    EXPECT_CALL(connection, GrabImage(_, 300)).WillOnce([&](RODIDEZORI::IImage** image, std::uint64_t) {
        EXPECT_EQ(physic.Close(), 0);
        *image = &frame;
        return 0;
    });
    // The frame must go back before its connection does, so the ledger has to read 1 at this
    // moment.
    EXPECT_CALL(connection, Release()).WillOnce([&] { EXPECT_EQ(ledger.released, 1) << "frame after connection"; });

    RODIDEZORI::IImage* image = nullptr;
    // A successful grab is turned into kNotOpen, and the caller gets a null image and so has
    // nothing to release.
    EXPECT_EQ(physic.Grab(&image, 300), LYXSDK::kNotOpen);
    EXPECT_EQ(image, nullptr);
    EXPECT_EQ(ledger.released, 1);
}

TEST_F(ClosedMidCall, GrabOnAnOpenCameraKeepsItsFrameAndTheConnection)
{
    EXPECT_CALL(connection, GrabImage(_, 300)).WillOnce([&](RODIDEZORI::IImage** image, std::uint64_t) {
        *image = &frame;
        return 0;
    });
    // The counterpart to the test above: with no Close in between, the camera keeps its reference
    // and the frame stays unreleased, because it now belongs to the caller.
    EXPECT_CALL(connection, Release()).Times(0);
    RODIDEZORI::IImage* image = nullptr;
    EXPECT_EQ(physic.Grab(&image, 300), 0);
    EXPECT_EQ(image, &frame);
    EXPECT_EQ(ledger.released, 0);
}

} // namespace
