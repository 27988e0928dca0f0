// Device list, device information, opening by id, the device module and its remote port.
#include "producer_fixture.h"
#include "sim_fixture.h"

#include <array>

namespace GenTL::test {
namespace {

using Devices = ProducerTest;

// Follows one device list from its first implicit discovery through an explicit update, then reads
// each piece of information from the record behind an id.
TEST_F(Devices, DeviceListUsesTheIdFormatAndAnswersFromTheLastDiscovery)
{
    gev::DeviceParam other = M20Record();
    // Only the last MAC byte differs, which is enough to make it another camera.
    other.mac[5] = 0x4F;
    found = { M20Record(), other, M20Record() }; // the same camera seen twice
    OpenInterface();
    uint32_t count = 0;
    ASSERT_EQ(IFGetNumDevices(iface, &count), GC_ERR_SUCCESS); // first query runs discovery
    EXPECT_EQ(discoveries, 1);
    // Without an explicit update the query itself searches, with a timeout of 3000 ms.
    EXPECT_EQ(last_timeout_ms, 3000u);
    // Records are not merged: the camera seen twice counts twice, and indexes 0 and 2 give the
    // same id.
    EXPECT_EQ(count, 3u);
    char id[64] = {};
    size_t size = sizeof id;
    ASSERT_EQ(IFGetDeviceID(iface, 0, id, &size), GC_ERR_SUCCESS);
    EXPECT_STREQ(id, kM20Id);
    size = sizeof id;
    ASSERT_EQ(IFGetDeviceID(iface, 2, id, &size), GC_ERR_SUCCESS);
    EXPECT_STREQ(id, kM20Id);
    // Three entries end at index 2, so 3 is the first index refused.
    EXPECT_EQ(IFGetDeviceID(iface, 3, id, &size), GC_ERR_INVALID_INDEX);

    // Starts as true, so the false below shows that the update wrote it after finding the same
    // records again.
    bool8_t changed = 1;
    found = { M20Record(), other, M20Record() };
    EXPECT_EQ(IFUpdateDeviceList(iface, &changed, 200), GC_ERR_SUCCESS);
    EXPECT_FALSE(changed);
    EXPECT_EQ(last_timeout_ms, 200u);

    // Binds the interface and the id, leaving type, buffer and size for the helper to fill in.
    auto text = [&](DEVICE_INFO_CMD c) {
        return InfoString([&](auto t, auto b, auto s) { return IFGetDeviceInfo(iface, kM20Id, c, t, b, s); });
    };
    auto number = [&](DEVICE_INFO_CMD c) {
        return InfoValue<uint64_t>(
            [&](auto t, auto b, auto s) { return IFGetDeviceInfo(iface, kM20Id, c, t, b, s); }, INFO_DATATYPE_UINT64);
    };
    EXPECT_EQ(text(DEVICE_INFO_ID), kM20Id);
    EXPECT_EQ(text(DEVICE_INFO_VENDOR), "Lyx");
    EXPECT_EQ(text(DEVICE_INFO_MODEL), "M20");
    EXPECT_EQ(text(DEVICE_INFO_TLTYPE), "GEV");
    EXPECT_EQ(text(DEVICE_INFO_DISPLAYNAME), "bench");
    EXPECT_EQ(text(DEVICE_INFO_SERIAL_NUMBER), "12345678");
    EXPECT_EQ(text(DEVICE_INFO_VERSION), "V2.1.0");
    EXPECT_EQ(text(static_cast<DEVICE_INFO_CMD>(DEVICE_INFO_GEV_ADAPTER_NAME)), "eth7");
    // The first MAC byte is the most significant, so the number reads in the order of the id's
    // text.
    EXPECT_EQ(number(static_cast<DEVICE_INFO_CMD>(DEVICE_INFO_GEV_MAC)), 0x000A1B2C3D4Eu);
    // Here the first octet is in the lowest byte, unlike the MAC. The 24-bit mask below therefore
    // reads 0x00FFFFFF.
    EXPECT_EQ(number(static_cast<DEVICE_INFO_CMD>(DEVICE_INFO_GEV_IP)), 0x0A00A8C0u);
    EXPECT_EQ(number(static_cast<DEVICE_INFO_CMD>(DEVICE_INFO_GEV_ADAPTER_MASK)), 0x00FFFFFFu);
    // Zero because this answer comes from a discovery record; an open device reports one.
    EXPECT_EQ(number(static_cast<DEVICE_INFO_CMD>(DEVICE_INFO_GEV_RESERVED)), 0u);
    EXPECT_EQ(
        (InfoValue<int32_t>(
            [&](auto t, auto b, auto s) { return IFGetDeviceInfo(iface, kM20Id, DEVICE_INFO_ACCESS_STATUS, t, b, s); },
            INFO_DATATYPE_INT32)),
        DEVICE_ACCESS_STATUS_READWRITE);
    INFO_DATATYPE type = 0;
    // A command that is not offered gets the same error as an unknown id, while a null id counts
    // as a bad parameter.
    EXPECT_EQ(IFGetDeviceInfo(iface, kM20Id, 10, &type, nullptr, &size), GC_ERR_INVALID_ID);
    EXPECT_EQ(
        IFGetDeviceInfo(iface, "nobody@00-00-00-00-00-00[]", DEVICE_INFO_ID, &type, nullptr, &size), GC_ERR_INVALID_ID);
    EXPECT_EQ(IFGetDeviceInfo(iface, nullptr, DEVICE_INFO_ID, &type, nullptr, &size), GC_ERR_INVALID_PARAMETER);
}

// A camera without a user's name shows as vendor, model and id; an open one says it is open here.
TEST_F(Devices, DisplayNameFallsBackAndAnOpenDeviceSaysHowItIsOpen)
{
    gev::DeviceParam unnamed = M20Record();
    unnamed.user_name[0] = '\0';
    found = { unnamed };
    OpenInterface();
    bool8_t changed = 0;
    ASSERT_EQ(IFUpdateDeviceList(iface, &changed, 100), GC_ERR_SUCCESS);
    // Takes the query as an argument, so the same check runs against the interface and against the
    // open device.
    const auto name = [&](auto query) {
        return InfoString([&](auto t, auto b, auto s) { return query(DEVICE_INFO_DISPLAYNAME, t, b, s); });
    };
    const std::string expected = std::string("Lyx M20 (") + kM20Id + ")";
    EXPECT_EQ(
        name([&](auto c, auto t, auto b, auto s) { return IFGetDeviceInfo(iface, kM20Id, c, t, b, s); }), expected);
    ASSERT_EQ(IFOpenDevice(iface, kM20Id, DEVICE_ACCESS_EXCLUSIVE, &dev), GC_ERR_SUCCESS);
    EXPECT_EQ(name([&](auto c, auto t, auto b, auto s) { return DevGetInfo(dev, c, t, b, s); }), expected);
    const auto access = [&](auto query) {
        return InfoValue<int32_t>(
            [&](auto t, auto b, auto s) { return query(DEVICE_INFO_ACCESS_STATUS, t, b, s); }, INFO_DATATYPE_INT32);
    };
    EXPECT_EQ(access([&](auto c, auto t, auto b, auto s) { return DevGetInfo(dev, c, t, b, s); }),
        DEVICE_ACCESS_STATUS_OPEN_READWRITE);
    // The interface answers from the discovery record, as every consumer's list shows it.
    EXPECT_EQ(access([&](auto c, auto t, auto b, auto s) { return IFGetDeviceInfo(iface, kM20Id, c, t, b, s); }),
        DEVICE_ACCESS_STATUS_READWRITE);
}

TEST(DeviceInfo, AccessStatusOfEachRecordStatus)
{
    // Status 3 is the last one with a meaning of its own here; 4 and 5 both become unknown.
    const std::pair<uint8_t, int32_t> cases[] = { { 0, DEVICE_ACCESS_STATUS_READWRITE },
        { 1, DEVICE_ACCESS_STATUS_BUSY }, { 2, DEVICE_ACCESS_STATUS_NOACCESS }, { 3, DEVICE_ACCESS_STATUS_READONLY },
        { 5, DEVICE_ACCESS_STATUS_UNKNOWN }, { 4, DEVICE_ACCESS_STATUS_UNKNOWN } };
    for (const auto& [status, expected] : cases) {
        EXPECT_EQ(AccessStatus(status), expected) << int { status };
    }
}

// An id is model, @, six hexadecimal MAC bytes and an optional serial in brackets. The mode tells
// the search what to compare: 3 with a serial, 1 with the MAC alone.
TEST(DeviceInfo, IdsParseBackIntoASearchPattern)
{
    struct Case {
        const char* id;
        bool ok;
        int mode;
        const char* serial;
    } cases[] = {
        { kM20Id, true, 3, "12345678" },
        { "M20@0-A-1B-2C-3D-4E[12345678]", true, 3, "12345678" },
        { "any@00-0a-1b-2c-3d-4e", true, 1, "" },
        { "M20-00-0A-1B-2C-3D-4E[12345678]", false, 0, "" },
        { "M20@00-0A-1B-2C-3D[1]", false, 0, "" },
        { "M20@000-0A-1B-2C-3D-4E[1]", false, 0, "" },
    };
    for (const Case& c : cases) {
        gev::DeviceParam p {};
        int mode = 0;
        ASSERT_EQ(ParseDeviceId(c.id, p, mode), c.ok) << c.id;
        if (c.ok) {
            EXPECT_EQ(mode, c.mode) << c.id;
            EXPECT_EQ(MacToUInt(p.mac), 0x000A1B2C3D4Eu) << c.id;
            EXPECT_STREQ(p.serial, c.serial) << c.id;
        }
    }
    // The other direction: the id built from the record is the one that parsed above.
    EXPECT_EQ(MakeDeviceId(M20Record()), kM20Id);

    // Ids up to the length bound parse; longer ones, of any length, are malformed (the matcher's recursion would
    // overflow the stack on a long text).
    const std::string tail = "@00-0A-1B-2C-3D-4E[12345678]";
    for (const auto& [length, ok] : { std::pair { kMaxDeviceIdLength, true },
             std::pair { kMaxDeviceIdLength + 1, false }, std::pair { size_t { 1'000'000 }, false } }) {
        gev::DeviceParam p {};
        int mode = 0;
        // The model is padded so that the whole id has exactly the wanted length: the tail takes
        // 28 characters and the rest are M.
        EXPECT_EQ(ParseDeviceId(std::string(length - tail.size(), 'M') + tail, p, mode), ok) << length;
    }
}

TEST_F(Devices, OpeningFindsTheCameraAgainByMacAndSerial)
{
    found = { M20Record() };
    OpenInterface();
    EXPECT_EQ(IFOpenDevice(iface, "M20-00-0A-1B-2C-3D-4E", DEVICE_ACCESS_EXCLUSIVE, &dev), GC_ERR_INVALID_ID);
    // A malformed id is turned down before any search goes out.
    EXPECT_EQ(searches, 0);
    // This id is well formed, so a search by MAC and serial does run, but no camera has that
    // serial.
    EXPECT_EQ(IFOpenDevice(iface, "M20@00-0A-1B-2C-3D-4E[other]", DEVICE_ACCESS_EXCLUSIVE, &dev), GC_ERR_INVALID_ID);
    EXPECT_EQ(last_mode, 3);
    EXPECT_EQ(dev, nullptr);
    // Without the serial any camera with this MAC opens, before any device list.
    ASSERT_EQ(IFOpenDevice(iface, "X@0-A-1B-2C-3D-4E", DEVICE_ACCESS_READONLY, &dev), GC_ERR_SUCCESS);
    EXPECT_EQ(last_mode, 1);
    ASSERT_EQ(created.size(), 1u);
    // The device is created from the record the search completed, which holds the serial the id
    // left out.
    EXPECT_STREQ(created[0].serial, "12345678");
    DEV_HANDLE again = nullptr;
    // The same id cannot be opened a second time while its device is open.
    EXPECT_EQ(IFOpenDevice(iface, "X@0-A-1B-2C-3D-4E", DEVICE_ACCESS_READONLY, &again), GC_ERR_RESOURCE_IN_USE);
    EXPECT_EQ(IFOpenDevice(iface, nullptr, DEVICE_ACCESS_READONLY, &again), GC_ERR_INVALID_ID);
    const std::string huge = std::string(1'000'000, 'M') + "@00-0A-1B-2C-3D-4E";
    EXPECT_EQ(IFOpenDevice(iface, huge.c_str(), DEVICE_ACCESS_READONLY, &again), GC_ERR_INVALID_ID);

    // An open device answers with the id it was opened by, not with the form the device list would
    // give.
    EXPECT_EQ(InfoString([&](auto t, auto b, auto s) { return DevGetInfo(dev, DEVICE_INFO_ID, t, b, s); }),
        "X@0-A-1B-2C-3D-4E");
    auto reserved = [&] {
        return InfoValue<uint64_t>(
            [&](auto t, auto b, auto s) {
                return DevGetInfo(dev, static_cast<DEVICE_INFO_CMD>(DEVICE_INFO_GEV_RESERVED), t, b, s);
            },
            INFO_DATATYPE_UINT64);
    };
    // One while the device is connected. It follows the device itself, so it drops to zero once
    // the connection closes, although the handle stays open.
    EXPECT_EQ(reserved(), 1u);
    fake->Close(); // as a lost heartbeat does
    EXPECT_EQ(reserved(), 0u);

    uint32_t streams = 0;
    EXPECT_EQ(DevGetNumDataStreams(dev, &streams), GC_ERR_SUCCESS);
    EXPECT_EQ(streams, 1u);
    char id[8] = {};
    size_t size = sizeof id;
    EXPECT_EQ(DevGetDataStreamID(dev, 0, id, &size), GC_ERR_SUCCESS);
    EXPECT_STREQ(id, "DS");
    IF_HANDLE parent = nullptr;
    EXPECT_EQ(DevGetParentIF(dev, &parent), GC_ERR_SUCCESS);
    EXPECT_EQ(parent, iface);
    char url[64] = {};
    size = sizeof url;
    EXPECT_EQ(GCGetPortURL(dev, url, &size), GC_ERR_SUCCESS);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(std::string(url).rfind("Local:TRGLDEV.xml;500;", 0), 0u);
}

// Covers the two ways an open can fail after the camera was found: no device object is made, or
// the object refuses to open.
TEST_F(Devices, RefusedOrImpossibleOpensLeaveNoHandle)
{
    found = { M20Record() };
    OpenInterface();
    make_device = [](gev::DeviceParam*) -> gev::IDevice* { return nullptr; };
    EXPECT_EQ(IFOpenDevice(iface, kM20Id, DEVICE_ACCESS_EXCLUSIVE, &dev), GC_ERR_INVALID_PARAMETER);
    bool destroyed = false;
    make_device = [&](gev::DeviceParam*) -> gev::IDevice* {
        fake = new FakeDevice();
        fake->open_result = 0x8006;
        // The flag outlives the fake device and shows that the failed open destroyed it rather
        // than leaking it.
        fake->destroyed = &destroyed;
        return fake;
    };
    EXPECT_EQ(IFOpenDevice(iface, kM20Id, DEVICE_ACCESS_EXCLUSIVE, &dev), GC_ERR_ACCESS_DENIED);
    EXPECT_EQ(dev, nullptr);
    EXPECT_TRUE(destroyed);
    // The refused id can be opened once the camera is free.
    make_device = nullptr;
    EXPECT_EQ(IFOpenDevice(iface, kM20Id, DEVICE_ACCESS_EXCLUSIVE, &dev), GC_ERR_SUCCESS);
}

TEST_F(Devices, RemotePortUsesRegistersForFourBytesAndMemoryOtherwise)
{
    found = { M20Record() };
    OpenInterface();
    ASSERT_EQ(IFOpenDevice(iface, kM20Id, DEVICE_ACCESS_EXCLUSIVE, &dev), GC_ERR_SUCCESS);
    PORT_HANDLE port = nullptr, again = nullptr;
    ASSERT_EQ(DevGetPort(dev, &port), GC_ERR_SUCCESS);
    ASSERT_EQ(DevGetPort(dev, &again), GC_ERR_SUCCESS);
    // The port is one per device, so asking again gives the same handle.
    EXPECT_EQ(port, again);

    // Register values travel most significant byte first: 0x00000102 is read as 0, 0, 1, 2, and
    // the bytes 11 22 33 44 are written as 0x11223344.
    fake->registers[0xA000] = 0x00000102;
    std::array<uint8_t, 8> bytes {};
    size_t size = 4;
    ASSERT_EQ(GCReadPort(port, 0xA000, bytes.data(), &size), GC_ERR_SUCCESS);
    EXPECT_EQ(
        (std::array<uint8_t, 4> { bytes[0], bytes[1], bytes[2], bytes[3] }), (std::array<uint8_t, 4> { 0, 0, 1, 2 }));
    const std::array<uint8_t, 4> written { 0x11, 0x22, 0x33, 0x44 };
    ASSERT_EQ(GCWritePort(port, 0xA004, written.data(), &size), GC_ERR_SUCCESS);
    EXPECT_EQ(fake->registers[0xA004], 0x11223344u);
    size = 4;
    EXPECT_EQ(GCReadPort(port, 0xB000, bytes.data(), &size), GC_ERR_ERROR); // the camera's status
    // A failed read leaves the caller's size alone.
    EXPECT_EQ(size, 4u);

    fake->memory[0x10] = 0xAB;
    fake->memory[0x11] = 0xCD;
    // Sizes below and above four both have to go through memory, so the register counter must not
    // move and the memory counter ends at two.
    for (size_t n : { size_t { 2 }, size_t { 8 } }) {
        size = n;
        const int before = fake->register_reads;
        ASSERT_EQ(GCReadPort(port, 0x10, bytes.data(), &size), GC_ERR_SUCCESS) << n;
        EXPECT_EQ(fake->register_reads, before) << n;
        EXPECT_EQ(bytes[0], 0xAB);
        EXPECT_EQ(bytes[1], 0xCD);
    }
    EXPECT_EQ(fake->memory_reads, 2);
    EXPECT_EQ(GCReadPort(port, 0x10, nullptr, &size), GC_ERR_INVALID_PARAMETER);

    // Accesses beyond the device's 32-bit addresses are refused before the device sees them, never wrapped.
    const struct {
        uint64_t address;
        size_t size;
    } beyond[] = { { 0, (size_t { 1 } << 32) + 16 }, { 0, size_t { 1 } << 32 }, { 0x100000100000, 16 },
        { 0xFFFFFFF8, 16 }, { uint64_t { 1 } << 32, 4 }, { ~uint64_t { 0 }, 4 } };
    for (const auto& b : beyond) {
        size = b.size;
        // The array holds 8 bytes, fewer than most of these sizes claim, so an access that went
        // through would overrun it.
        EXPECT_EQ(GCReadPort(port, b.address, bytes.data(), &size), GC_ERR_INVALID_ADDRESS) << b.address;
        EXPECT_EQ(GCWritePort(port, b.address, bytes.data(), &size), GC_ERR_INVALID_ADDRESS) << b.address;
    }
    EXPECT_EQ(fake->memory_reads, 2);
    // 0xFFFFFFF8 + 8 is exactly 2^32, so this range just fits and reaches the device, whose own
    // error comes back instead of an address error.
    size = 8;
    EXPECT_EQ(GCReadPort(port, 0xFFFFFFF8, bytes.data(), &size), GC_ERR_ERROR); // the last bytes: the device's answer

    // The camera's URL as a C string, its size counting the zero.
    size = 0;
    ASSERT_EQ(GCGetPortURL(port, nullptr, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(size, fake->url.size() + 1);
    // Filled with a visible character, so a terminating zero that was not written would show in
    // the comparison.
    std::string url(size, '#');
    ASSERT_EQ(GCGetPortURL(port, url.data(), &size), GC_ERR_SUCCESS);
    EXPECT_EQ(url, fake->url + '\0');
    INFO_DATATYPE type = 0;
    size = 0;
    EXPECT_EQ(GCGetPortURLInfo(port, 0, URL_INFO_URL, &type, nullptr, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(type, INFO_DATATYPE_STRING);
    EXPECT_EQ(size, fake->url.size() + 1);
    uint32_t urls = 7;
    EXPECT_EQ(GCGetNumPortURLs(port, &urls), GC_ERR_SUCCESS);
    EXPECT_EQ(urls, 1u);
    EXPECT_EQ(
        InfoString([&](auto t, auto b, auto s) { return GCGetPortInfo(port, PORT_INFO_PORTNAME, t, b, s); }), "Device");
    // With no URL to give, the port reports an error rather than an empty string.
    fake->url.clear();
    EXPECT_EQ(GCGetPortURL(port, nullptr, &size), GC_ERR_ERROR);

    // Closing the port handle alone leaves the port working for the device.
    EXPECT_EQ(DevClose(port), GC_ERR_SUCCESS);
    // The closed handle is refused at once. Asking the device again brings the same handle back to
    // life.
    EXPECT_EQ(GCReadPort(port, 0xA000, bytes.data(), &size), GC_ERR_INVALID_HANDLE);
    ASSERT_EQ(DevGetPort(dev, &again), GC_ERR_SUCCESS);
    EXPECT_EQ(again, port);
    size = 4;
    EXPECT_EQ(GCReadPort(port, 0xA000, bytes.data(), &size), GC_ERR_SUCCESS);
}

// The real device object over the simulator on 127.0.0.1.
TEST_F(Devices, SimulatedCameraOpensAndAnswersThroughTheRemotePort)
{
    gev::sim::GevSimulator sim;
    gev::DeviceParam record = gev::test::record_for(sim);
    std::strcpy(record.model, "SimCam");
    std::strcpy(record.serial, "SIM0001");
    std::memcpy(record.mac, std::array<uint8_t, 6> { 0x00, 0x0c, 0x4c, 0x10, 0x20, 0x30 }.data(), 6);
    found = { record };
    // Replaces the fake with a real device that talks to the simulator, so the bytes below cross
    // an actual connection.
    make_device = [&](gev::DeviceParam* r) { return gev::createDevice(r, gev::test::fast_options(sim)); };
    OpenInterface();
    ASSERT_EQ(IFOpenDevice(iface, "SimCam@00-0C-4C-10-20-30[SIM0001]", DEVICE_ACCESS_EXCLUSIVE, &dev), GC_ERR_SUCCESS);
    PORT_HANDLE port = nullptr;
    ASSERT_EQ(DevGetPort(dev, &port), GC_ERR_SUCCESS);
    sim.set_reg(0xA000, 0x00000102);
    std::array<uint8_t, 4> bytes {};
    size_t size = 4;
    ASSERT_EQ(GCReadPort(port, 0xA000, bytes.data(), &size), GC_ERR_SUCCESS);
    EXPECT_EQ(bytes, (std::array<uint8_t, 4> { 0, 0, 1, 2 }));
    // Most significant byte first, so 0, 0, 2, 0 arrives in the register as 0x200.
    const std::array<uint8_t, 4> value { 0, 0, 2, 0 };
    ASSERT_EQ(GCWritePort(port, 0xA004, value.data(), &size), GC_ERR_SUCCESS);
    EXPECT_EQ(sim.reg(0xA004), 0x200u);

    size = 0;
    ASSERT_EQ(GCGetPortURL(port, nullptr, &size), GC_ERR_SUCCESS);
    std::string url(size, '\0');
    ASSERT_EQ(GCGetPortURL(port, url.data(), &size), GC_ERR_SUCCESS);
    ASSERT_EQ(url.rfind("Local:simcam.xml;", 0), 0u) << url;

    // A second open of the controlled camera through another device object is refused.
    make_device = [&](gev::DeviceParam* r) {
        gev::DeviceOptions o = gev::test::fast_options(sim);
        return gev::createDevice(r, o);
    };
    DEV_HANDLE other = nullptr;
    EXPECT_EQ(IFOpenDevice(iface, "SimCam@00-0C-4C-10-20-30", DEVICE_ACCESS_EXCLUSIVE, &other), GC_ERR_ACCESS_DENIED);
    EXPECT_EQ(DevClose(dev), GC_ERR_SUCCESS);
    // Closing the device also invalidates the handle of its remote port.
    EXPECT_EQ(GCReadPort(port, 0xA000, bytes.data(), &size), GC_ERR_INVALID_HANDLE);
}

} // namespace
} // namespace GenTL::test
