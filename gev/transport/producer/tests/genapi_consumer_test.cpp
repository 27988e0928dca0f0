// The simulated camera's description through the remote port, loaded the way consumers built on GenApi load it.
#include "gevsim/family_description.h"
#include "producer_fixture.h"
#include "sim_fixture.h"

#include <GenApi/GenApi.h>
#include <cstring>
#include <optional>

namespace GenTL::test {
namespace {

// A node map's port over GCReadPort and GCWritePort of one GenTL port.
class RemotePort final : public GenApi::CPortImpl {
public:
    explicit RemotePort(PORT_HANDLE port)
        : port_(port)
    {
    }
    GenApi::EAccessMode GetAccessMode() const override { return GenApi::RW; }
    void Read(void* buffer, int64_t address, int64_t length) override
    {
        size_t size = static_cast<size_t>(length);
        if (GCReadPort(port_, static_cast<uint64_t>(address), buffer, &size) != GC_ERR_SUCCESS) {
            throw GenICam::GenericException("port read failed", __FILE__, __LINE__);
        }
    }
    void Write(const void* buffer, int64_t address, int64_t length) override
    {
        size_t size = static_cast<size_t>(length);
        if (GCWritePort(port_, static_cast<uint64_t>(address), buffer, &size) != GC_ERR_SUCCESS) {
            throw GenICam::GenericException("port write failed", __FILE__, __LINE__);
        }
    }

private:
    PORT_HANDLE port_;
};

// A text answer taken as a C string: the size from a query, then the text up to its zero, which must lie inside.
template <typename F> std::optional<std::string> CString(F query)
{
    INFO_DATATYPE type = 0;
    size_t size = 0;
    if (query(&type, nullptr, &size) != GC_ERR_SUCCESS || type != INFO_DATATYPE_STRING || size == 0) {
        return std::nullopt;
    }
    std::vector<char> text(size + 16, '\x7f'); // stack leftovers, as a consumer's buffer would hold
    if (query(&type, text.data(), &size) != GC_ERR_SUCCESS || std::memchr(text.data(), '\0', size) == nullptr) {
        return std::nullopt;
    }
    return std::string(text.data());
}

using GenApiConsumer = ProducerTest;

TEST_F(GenApiConsumer, LoadsTheCamerasDescriptionThroughTheRemotePortAndWorksAFeature)
{
    gev::sim::SimConfig config;
    config.description = kFamilyDescription;
    gev::sim::GevSimulator sim(config);
    sim.set_reg(0xA004, 640);
    found = { gev::test::record_for(sim) };
    make_device = [&](gev::DeviceParam* r) { return gev::createDevice(r, gev::test::fast_options(sim)); };
    OpenInterface();
    char id[128] = {};
    size_t size = sizeof id;
    ASSERT_EQ(IFGetDeviceID(iface, 0, id, &size), GC_ERR_SUCCESS);
    ASSERT_EQ(IFOpenDevice(iface, id, DEVICE_ACCESS_EXCLUSIVE, &dev), GC_ERR_SUCCESS);
    PORT_HANDLE port = nullptr;
    ASSERT_EQ(DevGetPort(dev, &port), GC_ERR_SUCCESS);

    // The number of URLs first, then each URL by index, then the port's name.
    uint32_t urls = 0;
    ASSERT_EQ(GCGetNumPortURLs(port, &urls), GC_ERR_SUCCESS);
    ASSERT_EQ(urls, 1u);
    const auto url = CString([&](auto t, auto b, auto s) { return GCGetPortURLInfo(port, 0, URL_INFO_URL, t, b, s); });
    ASSERT_TRUE(url.has_value());
    const auto name = CString([&](auto t, auto b, auto s) { return GCGetPortInfo(port, PORT_INFO_PORTNAME, t, b, s); });
    ASSERT_TRUE(name.has_value());

    // "Local:<file>;<hex address>;<hex length>"
    ASSERT_EQ(url->rfind("Local:simcam.xml;", 0), 0u) << *url;
    const size_t a = url->find(';');
    const size_t b = url->find(';', a + 1);
    ASSERT_NE(b, std::string::npos) << *url;
    const uint64_t address = std::stoull(url->substr(a + 1, b - a - 1), nullptr, 16);
    const size_t length = std::stoull(url->substr(b + 1), nullptr, 16);
    ASSERT_EQ(length, std::strlen(kFamilyDescription)) << *url;
    std::string xml(length, '\0');
    size = length;
    ASSERT_EQ(GCReadPort(port, address, xml.data(), &size), GC_ERR_SUCCESS);

    GenApi::CNodeMapRef map;
    map._LoadXMLFromString(xml.c_str());
    RemotePort remote(port);
    EXPECT_FALSE(map._Connect(&remote, "")) << "an unnamed port connects nothing";
    ASSERT_TRUE(map._Connect(&remote, name->c_str())) << "no port named \"" << *name << "\"";
    GenApi::CIntegerPtr width = map._GetNode("Width");
    ASSERT_TRUE(width.IsValid());
    EXPECT_EQ(width->GetValue(), 640);
    width->SetValue(1024);
    EXPECT_EQ(sim.reg(0xA004), 1024u);
    EXPECT_EQ(width->GetValue(), 1024);
}

} // namespace
} // namespace GenTL::test
