// Focus, features and node maps by id, renames and IP changes through the registry.
#include "listener_mocks.h"
#include "registry_fixture.h"

#include <gevutil/gev_camera_api.h>

namespace viewerlogic {
namespace {

using namespace viewerlogic::testing;
using ::testing::StrictMock;

// Checks what a caller can do to a camera through the registry by its id: move the focus, read and
// write features, fetch node maps, rename it and change its IP address. Each test lists fake
// devices, runs a pass and compares return codes, info items and listener calls. Features and
// renames are tried on a closed camera first, where they must fail, and then on an opened one. An
// IP change works the other way round and is refused while the camera is open.
TEST_F(Registry, FocusMovesItsFlagAndIgnoresUnknownTypes)
{
    SetDevices({ { "", "S1", "A", RODIDEZORI::TL_GEV, "10.0.0.5", "00:00:00:00:00:01" },
        { "", "S2", "B", RODIDEZORI::TL_GEV, "10.0.0.6", "00:00:00:00:00:02" } });
    Pass();
    StrictMock<MockFocus> focus;
    Listening focusListening(
        &EventManager::RegisterFocusUpdateListener, &EventManager::UnRegisterFocusUpdateListener, focus);
    // The StrictMock has no expectation yet, so a notification for the refused type would fail the
    // test.
    EXPECT_EQ(m_manager->SetFocus(ZuvozaVuv3::FOCUS_TYPE { 4 }, "A(S1)"), -1);
    EXPECT_EQ(Item("A(S1)", 5), "0");

    struct Step {
        ZuvozaVuv3::FOCUS_TYPE type;
        const char* id;
        const char* card;
        const char* a;
        const char* b;
    };
    // The type does not choose the registry: a card focused as a camera gets the flag all the same.
    const Step steps[] = {
        { ZuvozaVuv3::FOCUS_CAMERA, kAdapterCard, "1", "0", "0" },
        { ZuvozaVuv3::FOCUS_CAMERA, "A(S1)", "0", "1", "0" },
        { ZuvozaVuv3::FOCUS_CAMERA, "B(S2)", "0", "0", "1" },
        { ZuvozaVuv3::FOCUS_CAMERA, "B(S2)", "0", "0", "1" },
        { ZuvozaVuv3::FOCUS_NONE, "", "0", "0", "0" },
    };
    // Each row gives the flags expected after its step, in the order card, A, B. At most one is
    // "1": focusing A(S1) must clear the card's flag, focusing B(S2) twice notifies twice and
    // leaves its flag set, and FOCUS_NONE clears all three.
    for (const Step& step : steps) {
        EXPECT_CALL(focus, OnUpdate(step.type, std::string(step.id)));
        EXPECT_EQ(m_manager->SetFocus(step.type, step.id), 0);
        EXPECT_EQ(CardItem(kAdapterCard, 4), step.card) << step.id;
        EXPECT_EQ(Item("A(S1)", 5), step.a) << step.id;
        EXPECT_EQ(Item("B(S2)", 5), step.b) << step.id;
    }
    focusListening.End();
}

TEST_F(Registry, FeaturesNodeMapsAndDescriptionsComeFromOpenedCamerasOnly)
{
    SetDevices({ { "", "S300", "Area" } });
    Pass();
    // A failed read must leave the caller's string as it was, which "kept" makes visible.
    std::string value = "kept";
    EXPECT_EQ(m_manager->GetCameraNodeValue("Area(S300)", "Width", value), -1);
    EXPECT_EQ(m_manager->SetCameraNodeValue("Area(S300)", "Width", "320"), -1);
    EXPECT_EQ(value, "kept");
    EXPECT_EQ(m_manager->GetNodeMap(ZuvozaVuv3::FOCUS_CAMERA, "Area(S300)", ZuvozaVuv3::NODEMAP_REMOTE), nullptr);
    EXPECT_EQ(m_manager->GetXML(ZuvozaVuv3::FOCUS_CAMERA, "Area(S300)"), nullptr);
    EXPECT_EQ(m_manager->FirmwareUpgrade("Area(S300)", "fw.bin", nullptr, nullptr), -1);

    ASSERT_EQ(m_manager->OpenCamera("Area(S300)"), 0);
    FakeCamera& connection = ConnectionOf("Area(S300)");
    EXPECT_EQ(m_manager->SetCameraNodeValue("Area(S300)", "Width", "320"), 0);
    EXPECT_EQ(m_manager->GetCameraNodeValue("Area(S300)", "Width", value), 0);
    EXPECT_EQ(value, "320");
    std::string min, max, inc;
    // The value 320 written above fits this range and increment: 16 + 19 * 16 = 320.
    EXPECT_EQ(m_manager->GetCameraIntNodeInfo("Area(S300)", "Width", value, min, max, inc), 0);
    EXPECT_EQ(min + " " + max + " " + inc, "16 4096 16");
    // Compares pointers: the registry hands out the connection's own map, not a copy.
    EXPECT_EQ(m_manager->GetNodeMap(ZuvozaVuv3::FOCUS_CAMERA, "Area(S300)", ZuvozaVuv3::NODEMAP_REMOTE),
        connection.GetRMXml()->GetNodeMap());
    // A map type the registry does not handle gives null even on an open camera.
    EXPECT_EQ(m_manager->GetNodeMap(ZuvozaVuv3::FOCUS_CAMERA, "Area(S300)", ZuvozaVuv3::NodeMapType { 5 }), nullptr);
    EXPECT_EQ(m_manager->GetXML(ZuvozaVuv3::FOCUS_CAMERA, "Area(S300)"), connection.GetRMXml());
    // Only frame-grabber cards can be open: an adapter card has no node map.
    EXPECT_EQ(m_manager->GetNodeMap(ZuvozaVuv3::FOCUS_CARD, kAdapterCard, ZuvozaVuv3::NODEMAP_DEVICE), nullptr);
    EXPECT_EQ(m_manager->FirmwareUpgrade("Area(S300)", "fw.bin", nullptr, nullptr), -1);
}

TEST_F(Registry, RenameWritesTheUserNameAndKeepsTheKey)
{
    SetDevices({ { "", "S300", "Area" } });
    Pass();
    EXPECT_EQ(m_manager->ModifyCameraId("Area(S300)", "left"), -1); // not open
    ASSERT_EQ(m_manager->OpenCamera("Area(S300)"), 0);
    // A camera without the feature keeps its name.
    EXPECT_EQ(m_manager->ModifyCameraId("Area(S300)", "left"), -4);
    EXPECT_EQ(Item("Area(S300)", 0), "Area(S300)");

    FakeCamera& connection = ConnectionOf("Area(S300)");
    // The new feature set is put in place before the close and reopen, so the camera is opened
    // with it and the rename can now succeed.
    connection.remote = &m_acquisitionXml;
    ASSERT_EQ(m_manager->CloseCamera("Area(S300)"), 0);
    ASSERT_EQ(m_manager->OpenCamera("Area(S300)"), 0);
    StrictMock<MockCameraId> renamed;
    Listening renamedListening(
        &EventManager::RegisterCameraIdUpdateListener, &EventManager::UnRegisterCameraIdUpdateListener, renamed);
    // The old id comes first, then the new one: an empty name and the serial S300 give "(S300)".
    EXPECT_CALL(renamed, OnUpdate(Text("Area(S300)"), Text("(S300)")));
    // An empty name leaves only the serial number: the model name is not used here.
    EXPECT_EQ(m_manager->ModifyCameraId("Area(S300)", ""), 0);
    renamedListening.End();
    std::string name = "x";
    // From here both ids reach the camera: the new "(S300)" and its key "Area(S300)", under which
    // it also stays in the opened ids.
    EXPECT_EQ(m_manager->GetCameraNodeValue("(S300)", "DeviceUserID", name), 0);
    EXPECT_EQ(name, "");
    EXPECT_EQ(Item("Area(S300)", 0), "(S300)");
    EXPECT_EQ(Item("(S300)", 38), "S300");
    EXPECT_EQ(m_manager->GetOpenedCameraIds(), std::vector<std::string> { "Area(S300)" });
    // The device list names it by its new id from now on.
    EXPECT_EQ(m_manager->SetFocus(ZuvozaVuv3::FOCUS_CAMERA, "(S300)"), 0);
    EXPECT_EQ(Item("Area(S300)", 5), "1");
    EXPECT_EQ(m_manager->SetFocus(ZuvozaVuv3::FOCUS_CARD, kAdapterCard), 0);
    EXPECT_EQ(Item("Area(S300)", 5), "0");
}

// Replaces the function behind CameraIpSetter with one that only returns kSetIpIncomplete, so
// these tests change no real address. The setter outlives the fixture, so the destructor puts
// ::SetCameraIP back; otherwise later tests in the same program would still reach the fake.
class IpChangeRegistry : public Registry {
protected:
    IpChangeRegistry() { CameraIpSetter() = &Fake; }
    ~IpChangeRegistry() override { CameraIpSetter() = &::SetCameraIP; }
    static long Fake(const std::string&, const std::string&, const std::string&, const std::string&, bool)
    {
        return kSetIpIncomplete;
    }
};

TEST_F(IpChangeRegistry, OnlyClosedCamerasChangeAndAPassFollows)
{
    // S301 gets an address of its own, because two cameras sharing one on the same adapter cannot
    // be opened.
    SetDevices({ { "", "S300", "Area" }, { "", "S301", "Area", RODIDEZORI::TL_GEV, "10.0.0.6", "00:11:22:33:44:56" } });
    Pass();
    ASSERT_EQ(m_manager->OpenCamera("Area(S300)"), 0);
    EXPECT_EQ(m_manager->ModifyCameraIP("Area(S300)", "10.0.0.9", "255.255.255.0", "0.0.0.0", false), -1);
    EXPECT_EQ(m_manager->ModifyCameraIP("nobody(0)", "10.0.0.9", "255.255.255.0", "0.0.0.0", false), -1);
    const int before = m_manager->PassCount();
    // The setter's result reaches the caller unchanged, and one more pass follows the call.
    EXPECT_EQ(m_manager->ModifyCameraIP("Area(S301)", "10.0.0.9", "255.255.255.0", "0.0.0.0", true), kSetIpIncomplete);
    EXPECT_TRUE(Eventually([&] { return m_manager->PassCount() == before + 1; }));
}

} // namespace
} // namespace viewerlogic
