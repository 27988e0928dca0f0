// Cards: items as text, and open and close with and without a device behind the card.
#include "card.h"
#include "listener_mocks.h"
#include "module_globals.h"

#include <gtest/gtest.h>

namespace viewerlogic {
namespace {

using namespace viewerlogic::testing;
using ::testing::_;
using ::testing::Return;
using ::testing::StrictMock;

// Checks Card by its numbered text items and by opening and closing it, first as a bare card
// without a device, then as a grabber card with a mocked one. This helper turns plain numbers into
// item codes, so tables can also ask for numbers such as -1. The mocks are strict, so a call to
// the device or a log notification that a test did not announce fails it.
ZuvozaVuv3::CARD_INFO Item(int n)
{
    return static_cast<ZuvozaVuv3::CARD_INFO>(n);
}

struct FakeDevice : CardDevice {
    MOCK_METHOD(int, OpenCamera, (int), (override));
    MOCK_METHOD(bool, IsOpened, (), (override));
    MOCK_METHOD(std::string, GetKeyId, (), (override));
    MOCK_METHOD(int, CloseCamera, (bool), (override));
    MOCK_METHOD(RODIDEZORI::IXml*, GetXML, (ZuvozaVuv3::FOCUS_TYPE), (override));
    MOCK_METHOD(GenApi_3_4::INodeMap*, GetNodeMap, (ZuvozaVuv3::NodeMapType), (override));
    MOCK_METHOD(int, GetNodeValue, (std::string, std::string&, bool), (override));
};

TEST(Card, ItemsReadAsText)
{
    Card card;
    card.m_id = "eth0[192.168.1.10]";
    card.m_type = kNetworkCard;
    card.m_cameraCount = 3;
    card.m_interfaceName = "eth0";
    card.m_mac = "00:11:22:33:44:55";
    card.m_ip = "192.168.1.10";
    card.m_mask = "255.255.255.0";
    card.m_gateway = "0.0.0.0";
    // Text 8 is read back as item 19, an offset of 11.
    card.m_texts[8] = "cam(7)";
    const std::vector<std::pair<int, std::string>> expected = { { 0, "eth0[192.168.1.10]" }, { 1, "1" }, { 2, "0" },
        { 3, "0" }, { 4, "0" }, { 5, "3" }, { 6, "eth0" }, { 7, "00:11:22:33:44:55" }, { 8, "192.168.1.10" },
        { 9, "255.255.255.0" }, { 10, "0.0.0.0" }, { 11, "" }, { 19, "cam(7)" }, { 20, "" }, { -1, "" } };
    for (const auto& [item, text] : expected) {
        EXPECT_EQ(card.GetInfo(Item(item)), text) << "item " << item;
    }

    // The USB card comes with its id and type 2 already set, and with no address.
    const auto usb = MakeUsbCard();
    EXPECT_EQ(usb->GetInfo(Item(0)), "usbCard");
    EXPECT_EQ(usb->GetInfo(Item(1)), "2");
    EXPECT_EQ(usb->GetInfo(Item(8)), "");
}

TEST(Card, ACardWithoutDeviceCannotBeOpenedNorAsked)
{
    Card card;
    card.m_id = "eth0[192.168.1.10]";
    // The output must keep this text when the read is refused.
    std::string value = "unchanged";
    EXPECT_EQ(card.Open(), -1);
    EXPECT_EQ(card.Close(), -1);
    EXPECT_EQ(card.GetNodeValue("Width", value), -1);
    EXPECT_EQ(value, "unchanged");
    EXPECT_EQ(card.GetXML(), nullptr);
    EXPECT_EQ(card.GetNodeMap(), nullptr);
    EXPECT_EQ(card.GetInfo(Item(3)), "0");
}

// Puts a mocked device behind a card and registers a mocked logger with the global m_event. The
// card owns the device; m_device is only a view of it for setting expectations and is valid as
// long as m_card holds it. The destructor unregisters the logger before the mock is destroyed,
// otherwise m_event would keep a dangling listener.
class GrabberCard : public ::testing::Test {
protected:
    GrabberCard()
    {
        auto device = std::make_unique<StrictMock<FakeDevice>>();
        // Taken before the move below, which leaves the unique_ptr empty.
        m_device = device.get();
        m_card.m_device = std::move(device);
        m_card.m_id = "grabber";
        m_card.m_type = kGrabberCard;
        m_event.RegisterLoggerUpdateListener(&m_logger);
    }
    ~GrabberCard() override { m_event.UnRegisterLoggerUpdateListener(&m_logger); }

    Card m_card;
    FakeDevice* m_device = nullptr;
    StrictMock<MockLogger> m_logger;
};

TEST_F(GrabberCard, OpenAndCloseGoThroughTheDevice)
{
    EXPECT_CALL(*m_device, OpenCamera(1)).WillOnce(Return(0));
    ASSERT_EQ(m_card.Open(), 0);
    EXPECT_EQ(m_card.GetInfo(Item(3)), "1");
    EXPECT_EQ(m_card.GetInfo(Item(4)), "1");

    std::string closedCamera;
    // When the device reports itself opened, Close passes its key id to this callback. Here
    // "cl(1)" must arrive.
    m_card.m_closeDeviceCamera = [&](const std::string& keyId) { closedCamera = keyId; };
    EXPECT_CALL(*m_device, IsOpened()).WillOnce(Return(true));
    EXPECT_CALL(*m_device, GetKeyId()).WillOnce(Return("cl(1)"));
    EXPECT_CALL(*m_device, CloseCamera(true)).WillOnce(Return(0));
    EXPECT_CALL(m_logger, OnUpdate("grabber", "Info", Text("Close card success...")));
    EXPECT_EQ(m_card.Close(), 0);
    EXPECT_EQ(closedCamera, "cl(1)");
    EXPECT_EQ(m_card.GetInfo(Item(3)), "0");
    EXPECT_EQ(m_card.GetInfo(Item(4)), "0");
    // The second close has to stop at the card: the CloseCamera expectation is already used up,
    // and a further call would fail the test.
    EXPECT_EQ(m_card.Close(), -1); // no longer opened
}

TEST_F(GrabberCard, FailuresArePassedBackAndLogged)
{
    // The first open fails with -3 and leaves the card closed, so the second attempt is allowed
    // and succeeds.
    EXPECT_CALL(*m_device, OpenCamera(1)).WillOnce(Return(-3)).WillOnce(Return(0));
    EXPECT_EQ(m_card.Open(), -3);
    EXPECT_EQ(m_card.GetInfo(Item(3)), "0");
    ASSERT_EQ(m_card.Open(), 0);

    // With a device that is not opened, Close must skip the key id; the strict mock has no
    // expectation for GetKeyId.
    EXPECT_CALL(*m_device, IsOpened()).WillOnce(Return(false));
    EXPECT_CALL(*m_device, CloseCamera(true)).WillOnce(Return(-2));
    // A failed close also goes out at the "Info" level, with the device's code in the text.
    EXPECT_CALL(m_logger, OnUpdate("grabber", "Info", Text("Close card failed, ret = -2")));
    EXPECT_EQ(m_card.Close(), -2);

    // The card asks with false as the last argument and returns the device's -4 unchanged.
    EXPECT_CALL(*m_device, GetNodeValue("DeviceModelName", _, false)).WillOnce(Return(-4));
    std::string value;
    EXPECT_EQ(m_card.GetNodeValue("DeviceModelName", value), -4);
    EXPECT_CALL(*m_device, GetNodeMap(ZuvozaVuv3::NODEMAP_DEVICE)).WillOnce(Return(nullptr));
    EXPECT_EQ(m_card.GetNodeMap(), nullptr);
}

} // namespace
} // namespace viewerlogic
