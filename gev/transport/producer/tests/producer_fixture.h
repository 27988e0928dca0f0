// An initialised library with a replaceable transport, and helpers that read information answers.
#pragma once

#include "device_info.h"
#include "fake_device.h"
#include "transport_seam.h"

#include <GenTL/GenTL.h>
#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <list>
#include <string>
#include <vector>

namespace GenTL::test {

// A record as discovery gives it for a camera of model M20.
inline gev::DeviceParam M20Record()
{
    // The braces zero the whole record, so fields not set below read as zero.
    gev::DeviceParam r {};
    std::strcpy(r.manufacturer, "Lyx");
    std::strcpy(r.model, "M20");
    std::strcpy(r.version, "V2.1.0");
    std::strcpy(r.user_name, "bench");
    std::strcpy(r.serial, "12345678");
    const uint8_t mac[6] = { 0x00, 0x0A, 0x1B, 0x2C, 0x3D, 0x4E };
    std::memcpy(r.mac, mac, 6);
    r.device_ip = 0x0A00A8C0; // 192.168.0.10
    // The first octet lies in the lowest byte, so this is a 24-bit mask: device 0x0A00A8C0 and
    // adapter 0x0100A8C0 both mask to 0x0000A8C0, one subnet.
    r.device_mask = 0x00FFFFFF;
    r.device_gateway = 0x0100A8C0;
    std::strcpy(r.adapter_name, "eth7");
    r.adapter_ip = 0x0100A8C0;
    r.adapter_mask = 0x00FFFFFF;
    r.status = gev::kDeviceFree;
    return r;
}

// Built as model@MAC[serial] from the values in M20Record; change both together or IFOpenDevice
// finds no such device.
inline constexpr const char* kM20Id = "M20@00-0A-1B-2C-3D-4E[12345678]";

class ProducerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Transport t;
        t.discovery = [this](std::list<gev::DeviceParam>* list, unsigned int timeout_ms, bool) {
            ++discoveries;
            last_timeout_ms = timeout_ms;
            // Records are appended and the whole list's length is returned, entries the caller
            // already had included.
            list->insert(list->end(), found.begin(), found.end());
            return static_cast<int>(list->size());
        };
        t.pattern_discovery = [this](gev::DeviceParam* pattern, int mode, unsigned int) {
            ++searches;
            last_mode = mode;
            for (const gev::DeviceParam& r : found) {
                const bool mac = std::memcmp(r.mac, pattern->mac, 6) == 0;
                const bool serial = std::strncmp(r.serial, pattern->serial, sizeof r.serial) == 0;
                // The MAC must match in each mode; the serial counts only when bit 1 is set. Mode
                // 1 accepts a differing serial, modes 2 and 3 refuse it.
                if (mac && (serial || (mode & 2) == 0)) {
                    *pattern = r;
                    return true;
                }
            }
            return false;
        };
        t.create_device = [this](gev::DeviceParam* record) -> gev::IDevice* {
            created.push_back(*record);
            // A test's own factory wins, and `fake` then stays untouched.
            if (make_device) {
                return make_device(record);
            }
            fake = new FakeDevice();
            return fake;
        };
        // Set before GCInitLib, so the library starts on the test's transport.
        SetTransport(t);
        ASSERT_EQ(GCInitLib(), GC_ERR_SUCCESS);
    }
    void TearDown() override
    {
        // The library closes while the test's transport is still in place; the default then
        // replaces the lambdas, which hold `this` and must not outlive the fixture.
        GCCloseLib();
        SetTransport(DefaultTransport());
    }

    // System and interface handles.
    void OpenInterface()
    {
        ASSERT_EQ(TLOpen(&tl), GC_ERR_SUCCESS);
        ASSERT_EQ(TLOpenInterface(tl, "VAZIZI", &iface), GC_ERR_SUCCESS);
    }
    // Interface, the M20 device over a fake and its data stream.
    void OpenStream()
    {
        // Must precede the open, since both searches answer from `found`.
        found = { M20Record() };
        OpenInterface();
        ASSERT_EQ(IFOpenDevice(iface, kM20Id, DEVICE_ACCESS_EXCLUSIVE, &dev), GC_ERR_SUCCESS);
        ASSERT_NE(fake, nullptr);
        ASSERT_EQ(DevOpenDataStream(dev, "DS", &ds), GC_ERR_SUCCESS);
    }

    std::vector<gev::DeviceParam> found;
    std::vector<gev::DeviceParam> created;
    std::function<gev::IDevice*(gev::DeviceParam*)> make_device;
    std::atomic<int> discoveries { 0 }, searches { 0 };
    unsigned last_timeout_ms = 0;
    int last_mode = 0;
    // Null until create_device runs without a make_device, then the latest fake made.
    FakeDevice* fake = nullptr; // owned by the device module

    TL_HANDLE tl = nullptr;
    IF_HANDLE iface = nullptr;
    DEV_HANDLE dev = nullptr;
    DS_HANDLE ds = nullptr;
};

// The string answer of an information function taking (command, type, buffer, size) after its leading arguments.
template <typename F> std::string InfoString(F query)
{
    // Asks twice: a null buffer gets the size, then the text is fetched into a string of that
    // size.
    INFO_DATATYPE type = 0;
    size_t size = 0;
    if (query(&type, nullptr, &size) != GC_ERR_SUCCESS) {
        return "<error>";
    }
    std::string text(size, '\0');
    if (query(&type, text.data(), &size) != GC_ERR_SUCCESS || type != INFO_DATATYPE_STRING || size == 0) {
        return "<error>";
    }
    // The size counts the closing zero: "M20" answers 4 and 3 characters are kept. Size 0 was
    // turned away above, as the subtraction would wrap.
    text.resize(size - 1);
    return text;
}

template <typename T, typename F> T InfoValue(F query, INFO_DATATYPE expected_type)
{
    // Mismatches are recorded without stopping the test, so the value comes back even after a
    // failed query, then usually as zero.
    INFO_DATATYPE type = 0;
    T value {};
    size_t size = sizeof value;
    EXPECT_EQ(query(&type, &value, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(type, expected_type);
    EXPECT_EQ(size, sizeof value);
    return value;
}

} // namespace GenTL::test
