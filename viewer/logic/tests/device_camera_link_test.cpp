// Camera Link cameras in the registry: attach and detach by id, the opened registries, closing and loss.
#include "cl_camera.h"
#include "listener_mocks.h"
#include "registry_fixture.h"

namespace viewerlogic {
namespace {

using namespace viewerlogic::testing;
using ::testing::StrictMock;
using Ids = std::vector<std::string>;

// Drives a Camera Link camera through the registry's attach and detach calls without running a
// discovery pass. The fixture builds the camera over a fake connection and enters it in the
// registry as cl(C1) on the card "grabber". A test then decides whether that connection counts as
// open before it calls OpenCLCamera, and reads the outcome from the opened ids, the info items and
// the log.
class CameraLink : public Registry {
protected:
    CameraLink()
    {
        auto camera = std::make_shared<CLCamera>(&m_link, m_manager.get(), m_clock);
        camera->SetText(0, "cl(C1)");
        camera->m_keyId = "cl(C1)";
        camera->SetText(1, "grabber");
        // Read back as item 6, which the first test expects to be "4".
        camera->m_kind = 4;
        m_manager->AddCLCamera(camera);
    }
    // The camera ends with the registry, before its connection does.
    ~CameraLink() override { m_manager.reset(); }

    FakeCamera m_link { m_clock, m_ledger };
};

TEST_F(CameraLink, UnknownIdsAnswerMinusOneAndLogNothing)
{
    EXPECT_EQ(m_manager->OpenCLCamera("nobody(0)", "proto", "COM1"), -1);
    EXPECT_EQ(m_manager->CloseCLCamera("nobody(0)"), -1);
    // An unknown id and a failed open both answer -1. The log tells them apart: nothing here, one
    // failure line in the next test.
    EXPECT_EQ(m_log.Count("Open camera"), 0);
    EXPECT_EQ(m_log.Count("Close camera"), 0);
    EXPECT_EQ(Item("cl(C1)", 6), "4");
}

TEST_F(CameraLink, AClosedCardIsOpenedFirstAndItsFailureIsTheResult)
{
    // The camera's card is not a known frame-grabber card.
    EXPECT_EQ(m_manager->OpenCLCamera("cl(C1)", "proto", "COM1"), -1);
    EXPECT_EQ(m_log.Count("Open camera failed, ret = -1"), 1);
    EXPECT_TRUE(m_manager->GetOpenedCameraIds().empty());
}

TEST_F(CameraLink, AttachListsTheCameraAsOpenedAndCloseDetachesIt)
{
    m_link.open = true; // the grabber's device session is open
    StrictMock<MockDeviceList> list;
    Listening listListening(
        &EventManager::RegisterDeviceListUpdateListener, &EventManager::UnRegisterDeviceListUpdateListener, list);
    // One update for the attach and one for the close; the StrictMock fails on a third.
    EXPECT_CALL(list, OnUpdate(1, Ids { "grabber" }, Ids { "cl(C1)" })).Times(2);
    ASSERT_EQ(m_manager->OpenCLCamera("cl(C1)", "proto", "COM1"), 0);
    EXPECT_EQ(m_log.Count("Open camera success..."), 1);
    EXPECT_EQ(m_manager->GetOpenedCameraIds(), Ids { "cl(C1)" });
    EXPECT_EQ(Item("cl(C1)", 4), "1");

    // Closing by the ordinary call goes the Camera Link way.
    EXPECT_EQ(m_manager->CloseCamera("cl(C1)"), 0);
    listListening.End();
    EXPECT_EQ(m_log.Count("Close camera success!"), 1);
    EXPECT_TRUE(m_manager->GetOpenedCameraIds().empty());
    EXPECT_EQ(Item("cl(C1)", 0), "cl(C1)"); // still listed
}

TEST_F(CameraLink, AnAttachWithoutSerialPortLeavesTheOpenedRegistry)
{
    m_link.open = true;
    ASSERT_EQ(m_manager->OpenCLCamera("cl(C1)", "proto", "COM1"), 0);
    // Attaching the already attached camera succeeds again, and the empty port takes it out of the
    // opened ids.
    ASSERT_EQ(m_manager->OpenCLCamera("cl(C1)", "proto", ""), 0);
    EXPECT_TRUE(m_manager->GetOpenedCameraIds().empty());
}

TEST_F(CameraLink, LossRemovesTheCameraAndTeardownDetachesAnAttachedOne)
{
    m_link.open = true;
    ASSERT_EQ(m_manager->OpenCLCamera("cl(C1)", "proto", "COM1"), 0);
    // Unlike a close, which leaves the camera listed, this drops it altogether, so item 0 becomes
    // the empty string.
    m_manager->RemoveOpenedCamera("cl(C1)");
    EXPECT_TRUE(m_manager->GetOpenedCameraIds().empty());
    EXPECT_EQ(Item("cl(C1)", 0), "");

    auto camera = std::make_shared<CLCamera>(&m_link, m_manager.get(), m_clock);
    camera->m_keyId = "cl(C2)";
    camera->SetText(0, "cl(C2)");
    m_manager->AddCLCamera(camera);
    // Gives up the test's own reference, which would otherwise keep the camera alive past the
    // registry's end.
    camera.reset();
    ASSERT_EQ(m_manager->OpenCLCamera("cl(C2)", "proto", "COM1"), 0);
    m_manager.reset();
    // One logged close for two cameras: cl(C2) was still attached at teardown, cl(C1) had been
    // removed.
    EXPECT_EQ(m_log.Count("Close camera success!"), 1);
}

} // namespace
} // namespace viewerlogic
