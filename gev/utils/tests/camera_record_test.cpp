// The CameraInformation record: field placement, cut text fields and zero reserved bytes.
#include "camera_record.h"
#include "gev/address.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// Converts one fully populated DeviceParam and inspects the result as raw bytes instead of through
// its member names. Checking fixed offsets catches a moved or resized field that would still
// compile. The input gives the fields different values, so two swapped fields show up, and it
// includes two texts without a terminator to exercise the cutting and the zero bytes behind them.
gev::DeviceParam full_record()
{
    gev::DeviceParam d {};
    // Fills the array to its last byte, so the record's adapter name can end only through a zero
    // byte of the record itself.
    std::memset(d.adapter_name, 'a', sizeof d.adapter_name);
    std::memcpy(d.user_name, "0123456789ABCDEF", 16); // full: no terminator of its own
    std::strcpy(d.manufacturer, "Lyx");
    std::strcpy(d.model, "SimCam");
    std::strcpy(d.serial, "SN42");
    std::strcpy(d.version, "V2.1.0");
    const uint8_t mac[6] = { 0, 0x0c, 0x4c, 1, 2, 0xff };
    std::memcpy(d.mac, mac, 6);
    d.device_ip = gev::stoi4("10.213.0.2");
    d.device_mask = gev::stoi4("255.255.255.0");
    d.device_gateway = gev::stoi4("10.213.0.254");
    d.adapter_ip = gev::stoi4("10.213.0.1");
    d.adapter_mask = gev::stoi4("255.255.0.0");
    d.status = gev::kDeviceControlElsewhere;
    return d;
}

uint64_t u64_at(const uint8_t* bytes, size_t offset)
{
    uint64_t v;
    // Copies the bytes out instead of casting the pointer, which keeps the read valid for any
    // alignment of the byte array.
    std::memcpy(&v, bytes + offset, 8);
    return v;
}

TEST(CameraRecord, FieldsLandAtTheirOffsets)
{
    const CameraInformation info = gevutil::camera_record(full_record());
    uint8_t raw[sizeof info];
    std::memcpy(raw, &info, sizeof raw);

    EXPECT_EQ(std::string(reinterpret_cast<const char*>(raw), 240), std::string(240, 'a'));
    EXPECT_EQ(raw[240], 0); // the cut adapter name always ends here
    EXPECT_EQ(raw[241], gev::kDeviceControlElsewhere);
    EXPECT_EQ(raw[242], 0);
    // The name occupies bytes 243 to 258 (243 + 16 = 259), so this string read stops only because
    // byte 259 is zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(raw + 243)), "0123456789ABCDEF"); // ended by 259
    for (size_t i = 259; i < 264; ++i) {
        EXPECT_EQ(raw[i], 0) << i;
    }
    EXPECT_STREQ(reinterpret_cast<const char*>(raw + 280), "SimCam");
    EXPECT_STREQ(reinterpret_cast<const char*>(raw + 312), "Lyx");
    EXPECT_STREQ(reinterpret_cast<const char*>(raw + 344), "SN42");
    EXPECT_STREQ(reinterpret_cast<const char*>(raw + 360), "V2.1.0");
    const uint8_t mac[6] = { 0, 0x0c, 0x4c, 1, 2, 0xff };
    EXPECT_EQ(std::memcmp(raw + 392, mac, 6), 0);
    // The OR of the two bytes is zero only when both are, so one check covers the gap between the
    // MAC address and the next field at 400.
    EXPECT_EQ(raw[398] | raw[399], 0);

    // Addresses: network-order bytes in the low half, zero upper half.
    const struct {
        size_t offset;
        const char* text;
    } addresses[] = { { 264, "10.213.0.1" }, { 272, "255.255.0.0" }, { 400, "10.213.0.2" }, { 408, "255.255.255.0" },
        { 416, "10.213.0.254" } };
    for (const auto& a : addresses) {
        const uint64_t v = u64_at(raw, a.offset);
        EXPECT_EQ(v >> 32, 0u) << a.offset;
        EXPECT_EQ(gev::i4tos(static_cast<uint32_t>(v)), a.text) << a.offset;
    }
    EXPECT_EQ(raw[264], 10); // first octet in the lowest-addressed byte
}

} // namespace
