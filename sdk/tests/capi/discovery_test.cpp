// Discovery records laid out from camera descriptions, and the CUtils text helpers behind them.
#include "c_utils.h"
#include "capi_fixture.h"

#include <memory>

namespace capitest {
namespace {

using LYXSDK::capi::CUtils;
using RODIDEZORI::EX_INFOID;

// The scripted camera access is shared through Env, so it is reset both before and after each
// test, and no plugged description leaks into another one.
class DiscoveryTest : public ::testing::Test {
protected:
    void SetUp() override { Env().access.Reset(); }
    void TearDown() override { Env().access.Reset(); }
    // Expects exactly one record, so a test that calls it again must reset the access first. The
    // result refers into the list and is overwritten by the next discovery; copy it to keep it.
    // The layout follows the layer of the description, not the GigE mask passed here.
    const _LYX_DEVICE_INFO_& Discover(sdktest::DeviceSpec spec)
    {
        Env().access.Plug(std::move(spec));
        EXPECT_EQ(LyxCam_DiscoveryDevices(list.get(), LyxCamTL_GigE), 0u);
        EXPECT_EQ(list->count, 1u);
        return list->devices[0];
    }
    // Kept on the heap for its size: 256 records with more than 2048 bytes each come to over half
    // a megabyte.
    std::unique_ptr<_LYX_DEVICE_INFO_LIST_> list = std::make_unique<_LYX_DEVICE_INFO_LIST_>();
};

// A null list is refused before any search is made. A mask of 0 is widened to all bits, while any
// other mask, such as 6, is passed on as it is.
TEST_F(DiscoveryTest, ZeroMaskSearchesEveryLayerAndNullListIsRefused)
{
    EXPECT_EQ(LyxCam_DiscoveryDevices(nullptr, 0), 100100002u);
    EXPECT_EQ(Env().access.Discoveries(), 0);
    EXPECT_EQ(LyxCam_DiscoveryDevices(list.get(), 0), 0u);
    EXPECT_EQ(Env().access.lastMask, 0xFFFFFFFFu);
    EXPECT_EQ(list->count, 0u);
    EXPECT_EQ(LyxCam_DiscoveryDevices(list.get(), 6), 0u);
    EXPECT_EQ(Env().access.lastMask, 6u);
}

TEST_F(DiscoveryTest, AtMost256RecordsAndEveryDescriptionReleased)
{
    // More than the list can hold: SN0 to SN255 fill it, and the other 44 are dropped from the
    // result. Their descriptions must be released all the same.
    for (int i = 0; i < 300; ++i) {
        Env().access.Plug({ "SN" + std::to_string(i) });
    }
    ASSERT_EQ(LyxCam_DiscoveryDevices(list.get(), 0), 0u);
    EXPECT_EQ(list->count, 256u);
    EXPECT_STREQ(list->devices[255].info.gigeInfo.serialNumber, "SN255");
    EXPECT_EQ(Env().access.Released(), 300);
}

// The letter after KX- decides: A, E and F give 3, B, C and D give 4, and everything else gives 2.
// The prefix counts only at the very start, so xKX-A1 is no match.
TEST_F(DiscoveryTest, DeviceKindFromModelPrefix)
{
    const struct {
        const char* model;
        std::uint32_t kind;
    } cases[] = { { "KX-A1000", 3 }, { "KX-E1", 3 }, { "KX-F1-200", 3 }, { "KX-B1", 4 }, { "KX-C1x", 4 },
        { "KX-D1", 4 }, { "xKX-A1", 2 }, { "KX-G1", 2 }, { "", 2 } };
    for (const auto& c : cases) {
        Env().access.Reset();
        EXPECT_EQ(Discover({ "S", c.model }).devType, c.kind) << c.model;
    }
}

// Reads most fields at fixed byte offsets and not by name, so a member that moves within the
// record is noticed even if the code still compiles.
TEST_F(DiscoveryTest, GigeRecordFields)
{
    sdktest::DeviceSpec spec { "SER-1234567890ABCDEFG", "KX-F1 model name that is much longer than thirty-two" };
    spec.status = RODIDEZORI::DEVICE_STATUS_OPEN_READWRITE;
    spec.exInfo = { { RODIDEZORI::EX_INFO_IP, "192.168.1.10" }, { RODIDEZORI::EX_INFO_MAC, "0:1a:2B:3c:4D:5e" },
        { RODIDEZORI::EX_INFO_SUBNET_MASK, "255.255.255.0" }, { RODIDEZORI::EX_INFO_ADAPTER_NAME, "veth-host" } };
    const _LYX_DEVICE_INFO_& record = Discover(spec);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
    EXPECT_EQ(record.tlType, 1u);
    EXPECT_EQ(bytes[264], '1');
    // The serial is longer than its 16 bytes, so it is cut to 15 characters and a terminator. The
    // model, in a field of 32, is cut to 31.
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 441), "SER-1234567890A");
    EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(bytes + 361)), 31u);
    // Each group may have one or two hex digits in either case: 0 becomes 0x00 and 2B becomes
    // 0x2B.
    const unsigned char mac[] = { 0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E };
    EXPECT_EQ(std::memcmp(bytes + 457, mac, 6), 0);
    // The address lies in memory in the order it is written, 192 (0xC0) first.
    const unsigned char ip[] = { 0xC0, 0xA8, 0x01, 0x0A };
    EXPECT_EQ(std::memcmp(bytes + 464, ip, 4), 0);
    const unsigned char mask[] = { 0xFF, 0xFF, 0xFF, 0x00 };
    EXPECT_EQ(std::memcmp(bytes + 468, mask, 4), 0);
    // The description names no gateway, and the field stays zero.
    EXPECT_EQ(record.info.gigeInfo.gateway, 0u);
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 484), "veth-host");
}

// Sixteen characters fill the field with no room for a terminator. Whoever reads it has to stop at
// the field's size, as the string built here does and as the lookup at creation must to find the
// camera.
TEST_F(DiscoveryTest, SerialFillingItsFieldIsKeptWholeAndOpensItsCamera)
{
    const std::string serial = "ABCDEFGHIJKLMNOP";
    const _LYX_DEVICE_INFO_ record = Discover({ serial });
    EXPECT_EQ(std::string(record.info.gigeInfo.serialNumber, sizeof record.info.gigeInfo.serialNumber), serial);
    EXPECT_EQ(record.info.gigeInfo.mac[0], 0); // the field ends at its size: nothing spilled
    ScriptedCamera camera;
    TextXml remote { Description(kFeatures) };
    camera.xml[0] = &remote;
    Env().access.cameras[serial] = &camera;
    void* device = nullptr;
    ASSERT_EQ(LyxCam_CreateDevice(&device, &record), 0u);
    EXPECT_EQ(LyxCam_OpenDevice(device), 0u);
    EXPECT_EQ(LyxCam_CloseDevice(device), 0u);
    EXPECT_EQ(LyxCam_DeleteDevice(device), 0u);
    // The camera is local to this test, so the map must not keep a pointer to it.
    Env().access.cameras.clear();
}

// Several access states share a character: 4, 5 and 6 all give 1, and a number outside the known
// ones, such as 9, gives 2.
TEST_F(DiscoveryTest, AccessStatusAsCharacter)
{
    const struct {
        int status;
        char shown;
    } cases[] = { { 0, '3' }, { 1, '0' }, { 2, '0' }, { 3, '3' }, { 4, '1' }, { 5, '1' }, { 6, '1' }, { 9, '2' } };
    for (const auto& c : cases) {
        unsigned char status = 0;
        CUtils::set_cam_status(&status, c.status);
        EXPECT_EQ(status, c.shown) << c.status;
    }
}

// A Camera Link record takes its texts, flag and number from the optional items and leaves them
// empty or zero when the items are missing. A layer without a layout of its own gets a zeroed
// body, and no device can be created from it.
TEST_F(DiscoveryTest, CameraLinkAndOtherLayers)
{
    sdktest::DeviceSpec link { "CL-1" };
    link.tlType = RODIDEZORI::TL_CL;
    const _LYX_DEVICE_INFO_& cl = Discover(link);
    EXPECT_EQ(cl.info.clInfo.status, 0);
    EXPECT_STREQ(cl.info.clInfo.serialNumber, "CL-1");
    EXPECT_STREQ(cl.info.clInfo.clSerialPort, "");
    EXPECT_STREQ(cl.info.clInfo.clProtocol, "");
    EXPECT_EQ(cl.info.clInfo.serialLinkFlag, 0);

    // Empties the access so that Discover finds one device again. The record checked above is
    // overwritten from here on.
    Env().access.Reset();
    sdktest::DeviceSpec withItems { "CL-2" };
    withItems.tlType = RODIDEZORI::TL_CL;
    withItems.exInfo
        = { { EX_INFOID(22), "1" }, { EX_INFOID(28), "Base" }, { EX_INFOID(29), "ttyS0" }, { EX_INFOID(30), "70000" } };
    const _LYX_DEVICE_INFO_& items = Discover(withItems);
    EXPECT_EQ(items.info.clInfo.serialLinkFlag, 1);
    EXPECT_STREQ(items.info.clInfo.clProtocol, "Base");
    EXPECT_STREQ(items.info.clInfo.clSerialPort, "ttyS0");
    EXPECT_EQ(items.info.clInfo.exInfo30, 70000u);

    Env().access.Reset();
    sdktest::DeviceSpec coax { "CXP-1" };
    coax.tlType = RODIDEZORI::TL_CXP;
    const _LYX_DEVICE_INFO_& cxp = Discover(coax);
    EXPECT_TRUE(std::all_of(cxp.info.raw, cxp.info.raw + 2048, [](unsigned char b) { return b == 0; }));
    void* device = nullptr;
    EXPECT_EQ(LyxCam_CreateDevice(&device, &cxp), 100100002u);
}

TEST(CUtilsText, IpText)
{
    const struct {
        const char* text;
        std::uint32_t value;
    } cases[] = { { "192.168.1.10", 0x0A01A8C0 }, { "0.0.0.0", 0 }, { "1.2.3.4", 0x04030201 },
        // A group above 255 spills into the next group's byte; the last group's spill is lost.
        { "300.0.1.1", 0x0101012C }, { "1.2.3.256", 0x00030201 }, { "1.2.3", 0 }, { "1.2.3.4.5", 0 }, { " 1.2.3.4", 0 },
        { "1.2.3.4x", 0 }, { "1234.1.1.1", 0 }, { "", 0 }, { nullptr, 0 } };
    for (const auto& c : cases) {
        EXPECT_EQ(CUtils::ip_stoi(c.text), c.value) << (c.text != nullptr ? c.text : "null");
    }
    EXPECT_EQ(CUtils::ip_n_to_str(0x0A01A8C0), "192.168.1.10");
    EXPECT_EQ(CUtils::ip_n_to_str(0), "0.0.0.0");
}

TEST(CUtilsText, MacText)
{
    const struct {
        const char* text;
        std::array<unsigned char, 6> bytes;
    } cases[] = { { "0:1a:2B:3c:4D:5e", { 0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E } },
        { "ff:ff:ff:ff:ff:ff", { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF } }, { "00-1a-2b-3c-4d-5e", { 9, 9, 9, 9, 9, 9 } },
        { "0:1:2:3:4", { 9, 9, 9, 9, 9, 9 } }, { "100:1:2:3:4:5", { 9, 9, 9, 9, 9, 9 } },
        { nullptr, { 9, 9, 9, 9, 9, 9 } } };
    for (const auto& c : cases) {
        std::array<unsigned char, 6> bytes;
        // The filler shows whether the buffer was touched: text that is refused must leave all six
        // bytes at 9, not half written.
        bytes.fill(9);
        CUtils::mac_addr_sto2(bytes.data(), c.text);
        EXPECT_EQ(bytes, c.bytes) << (c.text != nullptr ? c.text : "null");
    }
}

// A number is made of digits only. A sign, a trailing letter, an overflow or null gives 0, so
// callers cannot tell a failure from a real zero.
TEST(CUtilsText, NumbersAndBoundedCopies)
{
    EXPECT_EQ(CUtils::strtoint("70000"), 70000);
    EXPECT_EQ(CUtils::strtoint("-1"), 0);
    EXPECT_EQ(CUtils::strtoint("12a"), 0);
    EXPECT_EQ(CUtils::strtoint("99999999999999999999"), 0);
    EXPECT_EQ(CUtils::strtoint(nullptr), 0);

    // Filled with x so that a missing terminator would show.
    char text[4] = { 'x', 'x', 'x', 'x' };
    // The size counts the terminator: 1 leaves room for no text at all, and 4 for three
    // characters.
    CUtils::str_cpy(text, 1, "abc");
    EXPECT_STREQ(text, "");
    CUtils::str_cpy(text, 4, "abcdef");
    EXPECT_STREQ(text, "abc");
    CUtils::str_cpy(text, 4, nullptr);
    EXPECT_STREQ(text, "");
    // Must simply return; there is nowhere to write.
    CUtils::str_cpy(nullptr, 4, "abc");
    const char unterminated[3] = { 'p', 'q', 'r' };
    // The source has no terminator, so its own size of 3 ends the read. All three characters and a
    // terminator fit exactly.
    CUtils::str_cpy_bounded(text, 4, unterminated, 3);
    EXPECT_STREQ(text, "pqr");
}

} // namespace
} // namespace capitest
