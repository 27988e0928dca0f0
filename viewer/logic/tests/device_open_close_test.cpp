// Opening and closing through the registry: IP conflicts, frame counts, notifications, rescans and cards.
#include "full_disk.h"
#include "listener_mocks.h"
#include "program_dir.h"
#include "registry_fixture.h"
#include "result_codes.h"

namespace viewerlogic {
namespace {

using namespace viewerlogic::testing;
using namespace std::chrono_literals;
using ::testing::_;
using ::testing::AnyNumber;
using ::testing::StrictMock;
using Ids = std::vector<std::string>;

// Follows cameras and frame-grabber cards through opening, grabbing, closing and loss. Each test
// lists fake devices, runs a pass and calls the registry by id, then compares the return code with
// what can be seen afterwards: opened ids, info items, log lines, listener calls and the counters
// of the fakes. Where a step depends on the timer or a camera's watchdog, the test waits until
// they sleep on the manual clock and then advances it. The text below is logged when an open is
// refused because of its address.
constexpr char kConflict[] = "Ip conflict.Please check if there are devices with the same IP address.";

TEST_F(Registry, AddressConflictsOnOneAdapterRefuseTheOpen)
{
    m_adapters.push_back(Adapter("eth1", "10.0.1.1"));
    struct Case {
        DeviceFacts facts;
        int result;
    };
    // S2 is refused although S3 is not open, and the other way round: the comparison covers the
    // listed cameras, not just the opened ones.
    const Case cases[] = {
        { { "", "S1", "Area", RODIDEZORI::TL_GEV, "10.0.0.1", "00:00:00:00:00:01" }, -10 }, // the adapter's own address
        { { "", "S2", "Area", RODIDEZORI::TL_GEV, "10.0.0.7", "00:00:00:00:00:02" }, -10 }, // shared on eth0
        { { "", "S3", "Area", RODIDEZORI::TL_GEV, "10.0.0.7", "00:00:00:00:00:03" }, -10 },
        { { "", "S4", "Area", RODIDEZORI::TL_GEV, "10.0.0.9", "00:00:00:00:00:04" }, 0 }, // same address, two adapters
        { { "", "S5", "Area", RODIDEZORI::TL_GEV, "10.0.0.9", "00:00:00:00:00:05", RODIDEZORI::DEVICE_STATUS_READWRITE,
              "10.0.1.1" },
            0 },
        { { "", "S6", "Area", RODIDEZORI::TL_U3V }, 0 }, // no address to compare
    };
    std::vector<DeviceFacts> factsList;
    for (const Case& c : cases) {
        factsList.push_back(c.facts);
    }
    SetDevices(factsList);
    Pass();
    Ids opened;
    for (const Case& c : cases) {
        const std::string id = "Area(" + c.facts.serial + ")";
        EXPECT_EQ(m_manager->OpenCamera(id), c.result) << id;
        if (c.result == 0) {
            opened.push_back(id);
        }
        EXPECT_EQ(Item(id, 4), c.result == 0 ? "1" : "0") << id;
    }
    // One line for each of the refused cameras S1, S2 and S3.
    EXPECT_EQ(m_log.Count(kConflict), 3);
    // The whole list is compared, so it must hold Area(S4), Area(S5) and Area(S6) in this order.
    EXPECT_EQ(m_manager->GetOpenedCameraIds(), opened);
    EXPECT_EQ(m_manager->OpenCamera("nobody(0)"), -1);
}

TEST_F(Registry, OpenStartAndCloseNotifyTheCameraAndACloseRescansTwice)
{
    SetDevices({ { "", "S300", "Area" } });
    Pass();
    StrictMock<MockDeviceList> list;
    Listening listListening(
        &EventManager::RegisterDeviceListUpdateListener, &EventManager::UnRegisterDeviceListUpdateListener, list);
    // Open, start, and the close and stop that the camera reports itself.
    EXPECT_CALL(list, OnUpdate(1, Ids { kAdapterCard }, Ids { "Area(S300)" })).Times(4);
    // Updates with 0 as first argument may come any number of times; without this line the
    // StrictMock would fail on them. The two expectations cannot be mixed up, because their first
    // arguments differ.
    EXPECT_CALL(list, OnUpdate(0, _, _)).Times(AnyNumber());
    ASSERT_EQ(m_manager->OpenCamera("Area(S300)"), 0);
    ASSERT_EQ(m_manager->StartGrab("Area(S300)"), 0);
    EXPECT_TRUE(m_manager->IsGrabbing("Area(S300)"));
    EXPECT_EQ(m_manager->StopGrab("Area(S300)"), 0);
    EXPECT_FALSE(m_manager->IsGrabbing("Area(S300)"));
    EXPECT_EQ(m_manager->StartGrab("Area(S301)"), -1);
    EXPECT_EQ(m_manager->StopGrab("Area(S301)"), -1);

    // The fake stream moved the clock while it grabbed: count from where the timer is now.
    const int ticks = m_manager->Ticks();
    // Three ticks give the timer a count above zero, so that its return to 0 at the close can be
    // told from a timer that never ran.
    for (int n = 1; n <= 3; ++n) {
        ASSERT_TRUE(m_clock.wait_for_sleepers(2)); // the timer and the camera's watchdog
        m_clock.advance(1s);
        ASSERT_TRUE(Eventually([&] { return m_manager->Ticks() == ticks + n; }));
    }
    // An id that is not open goes the Camera Link way and leaves the timer alone.
    EXPECT_EQ(m_manager->CloseCamera("Area(S301)"), -1);
    EXPECT_EQ(m_manager->Ticks(), ticks + 3);
    // With the camera open, one request leads to one pass. The same request is repeated after the
    // close for comparison.
    int before = m_manager->PassCount();
    m_manager->RefreshDeviceList(7);
    ASSERT_TRUE(Eventually([&] { return m_manager->PassCount() == before + 1; }));

    EXPECT_EQ(m_manager->CloseCamera("Area(S300)"), 0);
    EXPECT_EQ(m_manager->Ticks(), 0);
    EXPECT_TRUE(m_manager->GetOpenedCameraIds().empty());
    EXPECT_EQ(Item("Area(S300)", 4), "0"); // listed until the next pass
    listListening.End();
    // The single request now leads to two passes instead of one. Waiting for the discovery thread
    // to sleep as well makes sure that no third is on its way.
    before = m_manager->PassCount();
    m_manager->RefreshDeviceList(7);
    ASSERT_TRUE(Eventually([&] { return m_manager->DiscoveryAsleep() && m_manager->PassCount() >= before + 2; }));
    EXPECT_EQ(m_manager->PassCount(), before + 2);
}

TEST_F(Registry, AcquisitionModeChoosesTheFrameCount)
{
    SetDevices({ { "", "S300", "Area" } });
    Pass();
    ASSERT_EQ(m_manager->OpenCamera("Area(S300)"), 0);
    FakeCamera& connection = ConnectionOf("Area(S300)");
    // Without the features the acquisition runs until stopped.
    ASSERT_EQ(m_manager->StartGrab("Area(S300)"), 0);
    // 4294967295 is 2^32 - 1, the largest 32-bit unsigned number.
    EXPECT_EQ(connection.startLimit, 4294967295ULL);
    ASSERT_EQ(m_manager->StopGrab("Area(S300)"), 0);

    // The features are put in place before the close and reopen, so that the modes below can be
    // written.
    connection.remote = &m_acquisitionXml;
    ASSERT_EQ(m_manager->CloseCamera("Area(S300)"), 0);
    ASSERT_EQ(m_manager->OpenCamera("Area(S300)"), 0);
    struct Case {
        const char* mode;
        const char* count;
        unsigned long long limit;
    };
    // Only MultiFrame takes its limit from the frame count. SingleFrame gives 1 in spite of the
    // count 3, and Continuous gives the same limit as a camera without the features, in spite of
    // the count 10.
    const Case cases[]
        = { { "SingleFrame", "3", 1 }, { "MultiFrame", "10", 10 }, { "Continuous", "10", 4294967295ULL } };
    for (const Case& c : cases) {
        ASSERT_EQ(m_manager->SetCameraNodeValue("Area(S300)", "AcquisitionMode", c.mode), 0) << c.mode;
        ASSERT_EQ(m_manager->SetCameraNodeValue("Area(S300)", "AcquisitionFrameCount", c.count), 0);
        ASSERT_EQ(m_manager->StartGrab("Area(S300)"), 0) << c.mode;
        EXPECT_EQ(connection.startLimit, c.limit) << c.mode;
        m_manager->StopGrab("Area(S300)");
    }
}

TEST_F(Registry, LostUsbCameraRenamedElsewhereLeavesNoOpenedEntry)
{
    SetDevices({ { "", "U1", "Usb", RODIDEZORI::TL_U3V } });
    Pass();
    ASSERT_EQ(m_manager->OpenCamera("Usb(U1)"), 0);
    // Another program renames it: its opened entry moves to the new id, its key stays.
    SetDevices({ { "side", "U1", "Usb", RODIDEZORI::TL_U3V } });
    Pass();
    ASSERT_EQ(m_manager->GetOpenedCameraIds(), Ids { "side(U1)" });
    // The key still leads to the connection, although the opened ids now say side(U1).
    FakeCamera& connection = ConnectionOf("Usb(U1)");
    ASSERT_TRUE(m_clock.wait_for_sleepers(2));
    connection.online = false;
    m_clock.advance(1s);
    // Losing the camera must clear the opened entry under its new id. Clearing only the key
    // Usb(U1) would leave side(U1) behind in the opened ids.
    ASSERT_TRUE(Eventually([&] { return m_manager->FindCamera("side(U1)") == nullptr; }));
    EXPECT_TRUE(m_manager->GetOpenedCameraIds().empty());
    EXPECT_TRUE(Eventually([&] { return connection.releases == 1; }));
}

// The device of a frame-grabber card; its counts outlive it, since the registry destroys the card.
struct CardCounts {
    std::atomic<int> opens { 0 };
    std::atomic<int> closes { 0 };
};

// Counts opens and closes in the test's CardCounts and hands out its own FakeXml, so that
// comparing pointers shows whether the registry asked this device. IsOpened answers false even
// after an open, so the opened state checked in the test cannot come from it.
class FakeCardDevice final : public CardDevice {
public:
    explicit FakeCardDevice(CardCounts& counts)
        : m_counts(counts)
    {
    }
    int OpenCamera(int) override
    {
        ++m_counts.opens;
        return 0;
    }
    bool IsOpened() override { return false; }
    std::string GetKeyId() override { return {}; }
    int CloseCamera(bool) override
    {
        ++m_counts.closes;
        return 0;
    }
    RODIDEZORI::IXml* GetXML(ZuvozaVuv3::FOCUS_TYPE) override { return &xml; }
    GenApi_3_4::INodeMap* GetNodeMap(ZuvozaVuv3::NodeMapType) override { return xml.GetNodeMap(); }
    int GetNodeValue(std::string name, std::string& value, bool) override
    {
        // Echoes the feature's name as its value, so that reading "Width" gives "Width" and proves
        // that the name reached the device.
        value = name;
        return 0;
    }

    FakeXml xml;

private:
    CardCounts& m_counts;
};

TEST_F(Registry, OnlyFrameGrabberCardsOpenAndTeardownClosesThem)
{
    SetDevices({ { "", "S300", "Area" }, { "", "S9", "Usb", RODIDEZORI::TL_U3V } });
    Pass();
    auto grabber = std::make_unique<Card>();
    grabber->m_id = "grabber";
    grabber->m_type = kGrabberCard;
    CardCounts counts;
    auto device = std::make_unique<FakeCardDevice>(counts);
    // Taken before the device moves into the card and the card into the registry. Moving the
    // pointers leaves the object where it is, so the reference holds until the registry is reset.
    FakeCardDevice& fake = *device;
    grabber->m_device = std::move(device);
    m_manager->AddGrabberCard(std::move(grabber));

    for (const char* id : { kAdapterCard, "usbCard", "nobody" }) {
        EXPECT_EQ(m_manager->OpenCard(id), -1) << id;
        EXPECT_EQ(m_manager->CloseCard(id), -1) << id;
        EXPECT_EQ(m_manager->GetNodeMap(ZuvozaVuv3::FOCUS_CARD, id, ZuvozaVuv3::NODEMAP_DEVICE), nullptr) << id;
    }
    std::string value;
    // The same call answers 0 once the card is open.
    EXPECT_EQ(m_manager->GetCardNodeValue("grabber", "Width", value), -1); // not open yet

    StrictMock<MockDeviceList> list;
    Listening listListening(
        &EventManager::RegisterDeviceListUpdateListener, &EventManager::UnRegisterDeviceListUpdateListener, list);
    // An update for a card names no camera: the list of camera ids holds one empty string and is
    // not itself empty.
    EXPECT_CALL(list, OnUpdate(1, Ids { "grabber" }, Ids { "" }));
    ASSERT_EQ(m_manager->OpenCard("grabber"), 0);
    listListening.End();
    EXPECT_EQ(CardItem("grabber", 3), "1");
    EXPECT_EQ(m_manager->GetOpenedCardIds(), Ids { "grabber" });
    // A card answers with its device-module map whatever map is asked.
    EXPECT_EQ(
        m_manager->GetNodeMap(ZuvozaVuv3::FOCUS_CARD, "grabber", ZuvozaVuv3::NODEMAP_REMOTE), fake.xml.GetNodeMap());
    EXPECT_EQ(m_manager->GetXML(ZuvozaVuv3::FOCUS_CARD, "grabber"), &fake.xml);
    EXPECT_EQ(m_manager->GetCardNodeValue("grabber", "Width", value), 0);
    EXPECT_EQ(value, "Width");

    ASSERT_EQ(m_manager->CloseCard("grabber"), 0);
    EXPECT_TRUE(m_manager->GetOpenedCardIds().empty());
    EXPECT_EQ(counts.closes, 1);
    ASSERT_EQ(m_manager->OpenCard("grabber"), 0);
    // The card is open again at this point, so ending the registry has to close it: closes goes
    // from 1 to 2 and matches the opens.
    m_manager.reset();
    EXPECT_EQ(counts.opens, 2);
    EXPECT_EQ(counts.closes, 2);
    EXPECT_EQ(m_log.Count("Close card success..."), 2);
}

// A close whose settings file cannot be written still closes the camera, keeps the old file and says so.
TEST_F(Registry, CloseOnAFullDiskClosesTheCameraAndReportsTheUnsavedSettings)
{
    std::string why;
    const auto disk = lyx::testing::FullDisk::make(&why);
    if (!disk)
        GTEST_SKIP() << why;
    const std::string old = "[front(F100)]\nimageBits = 12\n";
    // The old file must be written while the disk still has room; its section carries the camera's
    // id.
    lyx::testing::writeFile(disk->dir() / "CameraParameters.ini", old);
    // The library path is kept outside the fixture, so the previous one is remembered here and put
    // back after the close for the tests that follow.
    const std::string programDir = LibraryPath();
    ASSERT_TRUE(SetLibraryPath(disk->dir().string()));
    SetDevices({ { "front", "F100", "LP-3D" } });
    Pass();
    ASSERT_EQ(m_manager->OpenCamera("front(F100)"), 0);
    ASSERT_EQ(m_manager->SetCameraInfo("front(F100)", ZuvozaVuv3::CAM_INFO { 50 }, "8"), 0);
    // The disk fills up only after the camera is open and item 50 has been changed, so that the
    // lack of space meets the close and nothing before it.
    disk->fill();
    EXPECT_EQ(m_manager->CloseCamera("front(F100)"), result::kSettingsNotSaved);
    SetLibraryPath(programDir);
    EXPECT_TRUE(m_manager->GetOpenedCameraIds().empty());
    EXPECT_EQ(lyx::testing::readFile(disk->dir() / "CameraParameters.ini"), old);
}

} // namespace
} // namespace viewerlogic
