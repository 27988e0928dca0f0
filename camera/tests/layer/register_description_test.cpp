// Register descriptions read through a module's port URL: names, sizes, padding and refused URLs.
#include "layer_fixture.h"

using namespace layertest;
using namespace RODIDEZORI;

namespace {

// A layer with one GigE Vision device whose camera gives access to the transport layer's description.
struct DescriptionFixture : ::testing::Test {
    void SetUp() override
    {
        producer = folder.addProducer("mock.cti");
        AddDevice(producer, 0, "SN1");
        folder.started();
        camera = folder.api().CreateCameraBySN("SN1");
        ASSERT_NE(camera, nullptr);
    }
    IXml* TLXml() { return camera->GetTLXml(); }

    LayerFolder folder;
    mockcti::Control* producer = nullptr;
    ICamera* camera = nullptr;
};

std::string Description(std::size_t size)
{
    std::string xml = "<RegisterDescription ModelName=\"Mock\">";
    const std::string end = "</RegisterDescription>";
    xml += std::string(size - xml.size() - end.size(), ' ');
    return xml + end;
}

} // namespace

TEST_F(DescriptionFixture, LocalUrlWithPrefixedHexReadsTheDeclaredBlock)
{
    producer->system.url = "Local:device.xml;0x10000;0x2000";
    producer->system.regs.put(0x10000, Description(0x2000));
    IXml* xml = TLXml();
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->GetFileName(), "device");
    EXPECT_EQ(xml->GetFileSuffix(), "XML");
    EXPECT_EQ(xml->GetFileContent(), Description(0x2000));
    ASSERT_EQ(producer->system.readLog.size(), 1u);
    EXPECT_EQ(producer->system.readLog[0].first, 0x10000u);
    EXPECT_EQ(producer->system.readLog[0].second, 0x2000u);
}

TEST_F(DescriptionFixture, LowerCaseSchemeLoadsZippedDescriptionUntrimmed)
{
    std::string zipped(0x1A0, '\0');
    zipped[0] = 'P';
    zipped[1] = 'K';
    producer->system.url = "local:Cam.zip;2000;1A0";
    producer->system.regs.put(0x2000, zipped);
    IXml* xml = TLXml();
    EXPECT_EQ(xml->GetFileName(), "Cam");
    EXPECT_EQ(xml->GetFileSuffix(), "ZIP");
    EXPECT_EQ(xml->GetFileContent().size(), 416u) << "zip data keeps its trailing zero bytes";
}

TEST_F(DescriptionFixture, TrailingPaddingIsDroppedFromXml)
{
    const std::string text = Description(200);
    std::string padded = text + std::string(56, '\0');
    padded[text.size() + 3] = '\x7f';
    producer->system.url = "Local:pad.xml;0;100";
    producer->system.regs.put(0, padded);
    EXPECT_EQ(TLXml()->GetFileContent(), text);
}

TEST_F(DescriptionFixture, RefusedUrlsAreNeverReadAndNeverAskedAgain)
{
    const char* refused[] = {
        "File:///opt/cam/device.xml",
        "Local:device.xml;0x10000;FFFFFFFFFFFFFFFF", // would wrap the buffer size
        "Local:device.xml;0x10000;100000000",        // 4 GiB
        "Local:device.xml;0x10000",
    };
    for (const char* url : refused) {
        // Each port loads once in its life: a fresh layer per URL.
        LayerFolder local;
        auto* p = local.addProducer("mock.cti");
        AddDevice(p, 0, "SN1");
        p->system.url = url;
        p->system.regs.put(0x10000, Description(0x100));
        local.started();
        ICamera* cam = local.api().CreateCameraBySN("SN1");
        ASSERT_NE(cam, nullptr);
        IXml* xml = cam->GetTLXml();
        EXPECT_EQ(xml->GetNodeMap(), nullptr) << url;
        EXPECT_EQ(xml->GetFileName(), "") << url;
        EXPECT_EQ(xml->GetFileContent(), "") << url;
        EXPECT_EQ(p->system.urlQueries, 2) << url << ": size and text, once";
        EXPECT_EQ(p->system.reads, 0) << url;
    }
}

TEST_F(DescriptionFixture, ProducerAnswerNeverGrowsTheReadBeyondTheRequest)
{
    producer->system.url = "Local:d.xml;0;40";
    producer->system.regs.put(0, Description(0x40));
    producer->system.reportedReadSize = 1u << 20;
    EXPECT_EQ(TLXml()->GetFileContent().size(), 0x40u);
}

TEST_F(DescriptionFixture, ModuleWithoutUrlHasNoDescription)
{
    IXml* xml = TLXml();
    EXPECT_EQ(xml->GetFileContent(), "");
    EXPECT_EQ(xml->GetNodeMap(), nullptr);
    EXPECT_EQ(producer->system.urlQueries, 1);
    EXPECT_EQ(camera->GetIFXml()->GetFileName(), "");
}
