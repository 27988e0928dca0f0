// The registry: requests and passes, ids and kinds, cards, opened cameras kept or lost, information lookups.
#include "listener_mocks.h"
#include "registry_fixture.h"

#include <clocale>
#include <cwchar>
#include <locale.h>

namespace viewerlogic {
namespace {

using namespace viewerlogic::testing;
using namespace std::chrono_literals;
using ::testing::StrictMock;

// Exercises discovery in the registry: which requests and timer ticks lead to a pass, what a pass
// makes of the devices it finds, and which cameras survive it. Tests describe devices as facts or
// build a DeviceSource by hand, trigger a pass, wait until it is counted, and read the outcome by
// id through the info items. The registry works on threads of its own and on a manual clock, so a
// test waits for those threads to sleep on the clock before it advances it, and polls for results
// that arrive later.
TEST_F(Registry, CameraLinkOnlyRequestStartsNoDiscovery)
{
    // Both requests answer 0 but leave the discovery thread unstarted; it exists only after the
    // ordinary pass below.
    EXPECT_EQ(m_manager->RefreshDeviceList(4), 0);
    EXPECT_EQ(m_manager->RefreshDeviceList(0x8000), 0);
    EXPECT_FALSE(m_manager->HasDiscoveryThread());
    Pass();
    EXPECT_TRUE(m_manager->HasDiscoveryThread());
    std::lock_guard<std::mutex> lock(m_mutex);
    // 11 is 8 + 2 + 1: the bit of value 4, which started nothing when requested alone, is left out
    // of the search.
    EXPECT_EQ(m_masks, std::vector<std::uint64_t> { 11 });
}

TEST_F(Registry, TenRequestsDuringOnePassCauseExactlyOneMorePass)
{
    // The gate holds the first pass inside its search, so that the ten requests all arrive while
    // it is still running.
    SetGate(true);
    m_manager->RefreshDeviceList(7);
    ASSERT_TRUE(Eventually([&] {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_masks.size() == 1;
    }));
    for (int i = 0; i < 10; ++i) {
        m_manager->RefreshDeviceList(7);
    }
    SetGate(false);
    // The count alone could reach 2 while a third pass is still to come. Asking that the discovery
    // thread sleeps as well makes the exact comparison below final.
    ASSERT_TRUE(Eventually([&] { return m_manager->DiscoveryAsleep() && m_manager->PassCount() >= 2; }));
    EXPECT_EQ(m_manager->PassCount(), 2);
}

TEST_F(Registry, TimerRequestsAPassEveryThirtiethTick)
{
    // This is pass 1, so ticks 1 to 29 must leave the count at 1 and tick 30 must bring it to 2.
    Pass();
    const auto tick = [&](int n) {
        // The clock moves only once the timer sleeps on it, and the tick must be counted before
        // the next step. Otherwise an advance could pass unnoticed and the count of thirty would
        // be off.
        ASSERT_TRUE(m_clock.wait_for_sleepers(1));
        m_clock.advance(1s);
        ASSERT_TRUE(Eventually([&] { return m_manager->Ticks() == n; }));
    };
    for (int n = 1; n < 30; ++n) {
        tick(n);
    }
    EXPECT_EQ(m_manager->PassCount(), 1);
    tick(30);
    EXPECT_TRUE(Eventually([&] { return m_manager->PassCount() == 2; }));
}

TEST_F(Registry, IdsKindsCardsAndFlagsOfOnePass)
{
    struct Case {
        DeviceFacts facts;
        std::string id;
        const char* kind;
        const char* card;
        const char* inSubnet;
        const char* occupied;
    };
    // An id is the user name, or the model name if that is empty, followed by the serial in
    // brackets: { "front", "F100", "LP-3D" } gives front(F100), { "", "S300", "Area" } gives
    // Area(S300). The transport matters for the kind: LP-3D is kind 1 in the first row and 3 with
    // TL_U3V. S400 and S500 are both busy, but S500 lies outside the adapter's subnet and is not
    // reported as occupied.
    const Case cases[] = {
        { { "front", "F100", "LP-3D" }, "front(F100)", "1", kAdapterCard, "1", "0" },
        { { "", "S200", "KX-F1000" }, "KX-F1000(S200)", "5", kAdapterCard, "1", "0" },
        { { "", "S300", "Area" }, "Area(S300)", "0", kAdapterCard, "1", "0" },
        { { "", "S400", "Area", RODIDEZORI::TL_GEV, "10.0.0.7", "00:11:22:33:44:66", RODIDEZORI::DEVICE_STATUS_BUSY },
            "Area(S400)", "0", kAdapterCard, "1", "1" },
        { { "", "S500", "Area", RODIDEZORI::TL_GEV, "192.168.3.7", "00:11:22:33:44:77",
              RODIDEZORI::DEVICE_STATUS_BUSY },
            "Area(S500)", "0", kAdapterCard, "0", "0" },
        { { "usb", "F600", "LP-3D", RODIDEZORI::TL_U3V }, "usb(F600)", "3", "usbCard", "1", "0" },
        { { "", "S700", "Coax", RODIDEZORI::TL_CXP }, "Coax(S700)", "0", "", "0", "0" },
    };
    std::vector<DeviceFacts> factsList;
    for (const Case& c : cases) {
        factsList.push_back(c.facts);
    }
    SetDevices(factsList);
    Pass();
    for (const Case& c : cases) {
        EXPECT_EQ(Item(c.id, 0), c.id);
        EXPECT_EQ(Item(c.id, 6), c.kind) << c.id;
        EXPECT_EQ(Item(c.id, 1), c.card) << c.id;
        EXPECT_EQ(Item(c.id, 30), c.inSubnet) << c.id;
        EXPECT_EQ(Item(c.id, 2), c.occupied) << c.id;
        EXPECT_EQ(Item(c.id, 38), c.facts.serial);
        EXPECT_EQ(Item(c.id, 64), c.facts.serial);
    }
    // The facts of S300 name neither address nor MAC, so these are the defaults. The USB camera
    // gets no address in its facts either, but reports an empty one.
    EXPECT_EQ(Item("Area(S300)", 32), "10.0.0.5");
    EXPECT_EQ(Item("Area(S300)", 31), "00:11:22:33:44:55");
    EXPECT_EQ(Item("usb(F600)", 32), "");
    EXPECT_EQ(Item("nobody(0)", 0), "");
    EXPECT_EQ(m_manager->SetCameraInfo("nobody(0)", ZuvozaVuv3::CAM_INFO { 41 }, "x"), -1);
    // Five of the seven cameras belong to the adapter: F100, S200, S300, S400 and S500. Being
    // outside the subnet does not take S500 off its card.
    EXPECT_EQ(CardItem(kAdapterCard, 5), "5");
    EXPECT_EQ(CardItem(kAdapterCard, 10), "0.0.0.0");
    EXPECT_EQ(CardItem("usbCard", 1), "2");
    EXPECT_EQ(CardItem("usbCard", 5), "1");
    EXPECT_EQ(CardItem("usbCard", 8), "");
    // Every info of the search went back.
    for (FakeInfo& info : m_infos) {
        EXPECT_EQ(info.releases, 1);
    }
}

// Whether `text` decodes as UTF-8 by the C library's own decoder.
bool DecodesAsUtf8(const std::string& text)
{
    // A locale object set for this thread alone makes mbrtowc decode UTF-8 whatever locale the
    // program runs in.
    const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t {});
    if (utf8 == locale_t {}) {
        ADD_FAILURE() << "no C.UTF-8 locale";
        return false;
    }
    const locale_t old = uselocale(utf8);
    std::mbstate_t state {};
    bool valid = true;
    for (std::size_t pos = 0; pos < text.size();) {
        wchar_t c;
        const std::size_t n = std::mbrtowc(&c, text.data() + pos, text.size() - pos, &state);
        // -1 means an invalid sequence, -2 one that is cut short by the end of the text; neither
        // may occur in an id.
        if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2)) {
            valid = false;
            break;
        }
        // mbrtowc returns 0 for a null character, so it is stepped over as one byte; adding 0
        // would keep the loop in place forever.
        pos += n == 0 ? 1 : n;
    }
    // The previous locale goes back before the new one is freed, because a locale must not be
    // freed while a thread uses it.
    uselocale(old);
    freelocale(utf8);
    return valid;
}

// The GUI holds ids as Unicode text and sends them back as UTF-8: an id must be valid UTF-8 to name its camera
// again. Bytes that are none are written out, so that names differing only in them stay apart.
TEST_F(Registry, IdsOfNamesThatAreNoUtf8AreWrittenOutAndStayApart)
{
    // A doubled backslash in an expected id stands for a real backslash, so \\xFF is four
    // characters of text. In "M\xC3(" the byte C3 calls for a continuation byte and "(" is none:
    // C3 alone is written out, the "(" stays, and the id becomes M\\xC3((S3).
    const struct {
        const char* name;
        const char* model;
        const char* serial;
        const char* id;
    } cases[] = {
        { "\377Cam", "", "S1", "\\xFFCam(S1)" },
        { "", "M\xC3", "S2", "M\\xC3(S2)" }, // a sequence cut short at the end
        { "", "M\xC3(", "S3", "M\\xC3((S3)" }, // ... and before another character
        { "Kamera\xC3\xA9", "", "S4", "Kamera\xC3\xA9(S4)" },
        { "\xF0\x9F\x93\xB7", "", "S5", "\xF0\x9F\x93\xB7(S5)" },
        { "\xED\xA0\x80", "", "S6", "\\xED\\xA0\\x80(S6)" }, // a surrogate
        { "\xC0\xAF", "", "S7", "\\xC0\\xAF(S7)" }, // overlong
        { "\xE0\x80\xAF", "", "S8", "\\xE0\\x80\\xAF(S8)" }, // overlong in three bytes
        { "\xF4\x90\x80\x80", "", "S9", "\\xF4\\x90\\x80\\x80(S9)" }, // past U+10FFFF
        { "\xF4\x8F\xBF\xBF", "", "S10", "\xF4\x8F\xBF\xBF(S10)" }, // U+10FFFF itself
        { "\x80\xBF", "", "S11", "\\x80\\xBF(S11)" }, // continuation bytes alone
        { "", "Area", "\xFE", "Area(\\xFE)" }, // two serials that differ only in bytes that are no UTF-8
        { "", "Area", "\xFD", "Area(\\xFD)" },
        { "", "", "S12", "(S12)" },
    };
    std::vector<DeviceFacts> factsList;
    for (const auto& c : cases) {
        DeviceFacts facts { c.name, c.serial, c.model };
        // The row's index plus 10 gives each device its own MAC with a last part of two digits,
        // from 10 in the first row to 23 in the fourteenth.
        facts.mac = "00:11:22:33:44:" + std::to_string(factsList.size() + 10);
        factsList.push_back(facts);
    }
    SetDevices(factsList);
    Pass();
    for (const auto& c : cases) {
        // Checks the expected id of the table; the next line checks that the registry uses exactly
        // that one.
        EXPECT_TRUE(DecodesAsUtf8(c.id)) << c.id;
        EXPECT_EQ(Item(c.id, 0), c.id);
        EXPECT_EQ(Item(c.id, 38), c.serial) << c.id << ": the serial itself stays as the camera gave it";
    }
}

TEST_F(Registry, CardsWithoutCamerasAreNotListedAndLongManufacturersAreCut)
{
    SetDevices({ { "", "S300", "Area" } });
    Pass();
    std::vector<std::string> cards;
    // A card that is not listed answers item 0 with an empty string, which is how the missing
    // usbCard is noticed.
    for (const char* id : { kAdapterCard, "usbCard" }) {
        if (!CardItem(id, 0).empty()) {
            cards.push_back(id);
        }
    }
    EXPECT_EQ(cards, std::vector<std::string> { kAdapterCard });

    // 40 characters against a limit of 32, so the last 8 must be gone from both items.
    const std::string manufacturer(40, 'm');
    DeviceSource source = DeviceSource::System();
    FakeInfo info;
    Fill(info, { "", "S9", "Area" });
    info.manufacturer = manufacturer;
    FakeCamera connection(m_clock, m_ledger);
    Fill(connection.info, { "", "S9", "Area" });
    source.discover = [&](std::uint64_t) { return std::list<RODIDEZORI::ICameraInfo*> { &info }; };
    source.createCamera = [&](RODIDEZORI::ICameraInfo*) { return &connection; };
    source.networkCards = [] { return CardMap {}; };
    // Declared last and so destroyed first, while the info and the connection that the source
    // refers to still exist.
    DeviceManager other(source, m_clock);
    other.RefreshDeviceList(1);
    ASSERT_TRUE(Eventually([&] { return other.PassCount() == 1; }));
    EXPECT_EQ(other.GetCameraInfo("Area(S9)", ZuvozaVuv3::CAM_INFO { 36 }), manufacturer.substr(0, 32));
    EXPECT_EQ(other.GetCameraInfo("Area(S9)", ZuvozaVuv3::CAM_INFO { 63 }), manufacturer.substr(0, 32));
    EXPECT_EQ(other.GetCameraInfo("Area(S9)", ZuvozaVuv3::CAM_INFO { 1 }), ""); // no adapter carries it
}

TEST_F(Registry, OpenedCamerasOutliveEveryPassAndFollowARename)
{
    SetDevices({ { "", "S300", "Area" }, { "", "S301", "Area", RODIDEZORI::TL_GEV, "10.0.0.6", "00:11:22:33:44:56" } });
    Pass();
    ASSERT_EQ(m_manager->OpenCamera("Area(S300)", 1), 0);
    // Both references are kept across the next pass: the first to show that an opened camera stays
    // the same object, the second to use a camera after the registry has dropped it.
    const std::shared_ptr<Camera> opened = m_manager->FindCamera("Area(S300)");
    const std::shared_ptr<Camera> closed = m_manager->FindCamera("Area(S301)");

    SetDevices({});
    Pass();
    EXPECT_EQ(m_manager->FindCamera("Area(S300)"), opened);
    EXPECT_EQ(m_manager->FindCamera("Area(S301)"), nullptr);
    EXPECT_EQ(Item("Area(S300)", 1), kAdapterCard);
    // The opened camera still counts on its card, although the search no longer finds it.
    EXPECT_EQ(CardItem(kAdapterCard, 5), "1");
    EXPECT_EQ(m_manager->GetOpenedCameraIds(), std::vector<std::string> { "Area(S300)" });

    StrictMock<MockCameraId> renamed;
    Listening renamedListening(
        &EventManager::RegisterCameraIdUpdateListener, &EventManager::UnRegisterCameraIdUpdateListener, renamed);
    // The device comes back with the same serial and the name "left". The opened camera takes the
    // id left(S300), while its old id still finds it and stays in the opened ids.
    EXPECT_CALL(renamed, OnUpdate(Text("Area(S300)"), Text("left(S300)")));
    SetDevices({ { "left", "S300", "Area" } });
    Pass();
    renamedListening.End();
    EXPECT_EQ(m_manager->FindCamera("Area(S300)"), opened);
    EXPECT_EQ(Item("left(S300)", 0), "left(S300)");
    EXPECT_EQ(Item("Area(S300)", 0), "left(S300)");
    EXPECT_EQ(m_manager->GetOpenedCameraIds(), std::vector<std::string> { "Area(S300)" });
    // A caller that still holds the dropped camera keeps a working object.
    EXPECT_EQ(closed->GetInfo(ZuvozaVuv3::CAM_INFO { 0 }), "Area(S301)");
}

TEST_F(Registry, LostOpenedCameraIsRemovedOnlyByItsWatchdog)
{
    SetDevices({ { "", "S300", "Area" } });
    Pass();
    ASSERT_EQ(m_manager->OpenCamera("Area(S300)", 1), 0);
    FakeCamera& connection = ConnectionOf("Area(S300)");
    // Timer and watchdog both sleep on the clock.
    ASSERT_TRUE(m_clock.wait_for_sleepers(2));
    // The device goes offline and disappears from the search, yet the pass must leave the opened
    // camera alone. It goes only when the clock moves on by a second and wakes the watchdog.
    connection.online = false;
    SetDevices({});
    Pass();
    EXPECT_NE(m_manager->FindCamera("Area(S300)"), nullptr);
    m_clock.advance(1s);
    ASSERT_TRUE(Eventually([&] { return m_manager->FindCamera("Area(S300)") == nullptr; }));
    EXPECT_TRUE(m_manager->GetOpenedCameraIds().empty());
    EXPECT_EQ(m_log.Count("Camera is lost."), 1);
    // The connection may be released a little after the camera has left the registry, so this is
    // waited for.
    EXPECT_TRUE(Eventually([&] { return connection.releases == 1; }));
}

TEST_F(Registry, TransportMaskIsAnnouncedAndSearchedWithoutCameraLink)
{
    StrictMock<MockTLType> listener;
    Listening listenerListening(
        &EventManager::RegisterTLTypeUpdateListener, &EventManager::UnRegisterTLTypeUpdateListener, listener);
    EXPECT_CALL(listener, OnUpdate(0x10000000fULL));
    m_manager->SetTLTypeList(0x10000000fULL);
    listenerListening.End();
    // The stored mask keeps its bits as given, while the search below gets 11: 0xf without 4, and
    // without the high bit 0x100000000.
    EXPECT_EQ(m_manager->GetTLTypeList(), 0x10000000fULL);
    Pass();
    std::lock_guard<std::mutex> lock(m_mutex);
    EXPECT_EQ(m_masks, std::vector<std::uint64_t> { 11 });
}

} // namespace
// The camera layer answers every request for one device with the same connection object, which its
// Release destroys: however many passes and duplicate entries wrap it, it is released once, at the end.
TEST_F(Registry, OneConnectionPerDeviceIsReleasedOnceWhateverWrapsIt)
{
    FakeInfo first;
    FakeInfo again;
    Fill(first, { "", "S9", "Area" });
    Fill(again, { "", "S9", "Area" });
    FakeCamera connection(m_clock, m_ledger);
    Fill(connection.info, { "", "S9", "Area" });
    DeviceSource source = DeviceSource::System();
    // The same device seen twice in one search, as through two interfaces.
    source.discover = [&](std::uint64_t) { return std::list<RODIDEZORI::ICameraInfo*> { &first, &again }; };
    source.createCamera = [&](RODIDEZORI::ICameraInfo*) { return &connection; };
    source.networkCards = [] { return CardMap {}; };
    auto other = std::make_unique<DeviceManager>(source, m_clock);
    // Three passes each report the device twice, and after none of them may the connection have
    // been released.
    for (int pass = 1; pass <= 3; ++pass) {
        other->RefreshDeviceList(1);
        ASSERT_TRUE(Eventually([&] { return other->PassCount() == pass; }));
        EXPECT_EQ(connection.releases, 0) << "after pass " << pass;
        ASSERT_NE(other->FindCamera("Area(S9)"), nullptr);
        EXPECT_EQ(other->FindCamera("Area(S9)")->Connection(), &connection);
    }
    // Ending the registry is what releases the connection. The fake lives in the test and only
    // counts, so its counter can still be read afterwards.
    other.reset();
    EXPECT_EQ(connection.releases, 1);
}

} // namespace viewerlogic
