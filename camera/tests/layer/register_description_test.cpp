// Register descriptions read through a module's port URL: names, sizes, padding and refused URLs.
#include "descriptions.h"
#include "layer_fixture.h"

#include <GenApi/GenApi.h>

using namespace layertest;
using namespace RODIDEZORI;

namespace {

// A layer with one GigE Vision device whose camera gives access to the transport layer's description.
struct DescriptionFixture : ::testing::Test {
    // Each test scripts the URL and registers after this has run. That works because the
    // description is not read when the camera is created, only when a test asks for it.
    void SetUp() override
    {
        producer = folder.addProducer("mock.cti");
        AddDevice(producer, 0, "SN1");
        folder.started();
        camera = folder.api().CreateCameraBySN("SN1");
        ASSERT_NE(camera, nullptr);
    }
    IXml* TLXml() { return camera->GetTLXml(); }

    // Owns the loaded layer and the producer. The two pointers below refer into them and are not
    // freed here.
    LayerFolder folder;
    mockcti::Control* producer = nullptr;
    ICamera* camera = nullptr;
};

// Answer is a four-byte little-endian register at 0x20, so a value put there with putU32 comes
// back unchanged through the node map.
const char* const kNodes
    = "<Integer Name=\"Answer\"><pValue>AnswerReg</pValue></Integer>"
      "<IntReg Name=\"AnswerReg\"><Address>0x20</Address><Length>4</Length>"
      "<AccessMode>RW</AccessMode><pPort>Device</pPort><Endianess>LittleEndian</Endianess></IntReg>";

// A description of exactly `size` bytes (blank space before its closing tag).
std::string Description(std::size_t size)
{
    std::string xml = Describe(kNodes);
    const auto end = xml.rfind("</RegisterDescription>");
    // `size` must not be smaller than the description itself: the unsigned difference would wrap
    // and the string constructor would throw.
    xml.insert(end, std::string(size - xml.size(), ' '));
    return xml;
}

// The node map reads Answer through the module's own registers.
std::int64_t Answer(IXml* xml)
{
    // The node map is used unchecked, so tests assert that it is not null before they call this.
    GenApi::CIntegerPtr answer = xml->GetNodeMap()->GetNode("Answer");
    return answer->GetValue();
}

} // namespace

TEST_F(DescriptionFixture, LocalUrlWithPrefixedHexReadsTheDeclaredBlock)
{
    producer->system.url = "Local:device.xml;0x10000;0x2000";
    // The description fills 0x10000 to 0x11FFF, clear of the Answer register at 0x20 in the same
    // register space.
    producer->system.regs.put(0x10000, Description(0x2000));
    IXml* xml = TLXml();
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->GetFileName(), "device");
    EXPECT_EQ(xml->GetFileSuffix(), "XML");
    EXPECT_EQ(xml->GetFileContent(), Description(0x2000));
    // Checked before the node map is used, because reading Answer goes through the same port.
    // Entry 0 is therefore the description, fetched in a single read.
    ASSERT_EQ(producer->system.readLog.size(), 1u);
    producer->system.regs.putU32(0x20, 42);
    ASSERT_NE(xml->GetNodeMap(), nullptr);
    EXPECT_EQ(Answer(xml), 42);
    EXPECT_EQ(producer->system.readLog[0].first, 0x10000u);
    EXPECT_EQ(producer->system.readLog[0].second, 0x2000u);
}

TEST_F(DescriptionFixture, LowerCaseSchemeLoadsZippedDescriptionUntrimmed)
{
    std::string zipped = Zip(Describe(kNodes), "Cam");
    // Without this check, resize() could cut off the end of the archive instead of padding it.
    ASSERT_LE(zipped.size(), 0x1A0u);
    zipped.resize(0x1A0, '\0');
    // Both numbers are hexadecimal without a prefix: address 0x2000 and length 0x1A0, which is 416
    // bytes.
    producer->system.url = "local:Cam.zip;2000;1A0";
    producer->system.regs.put(0x2000, zipped);
    producer->system.regs.putU32(0x20, 7);
    IXml* xml = TLXml();
    EXPECT_EQ(xml->GetFileName(), "Cam");
    EXPECT_EQ(xml->GetFileSuffix(), "ZIP");
    EXPECT_EQ(xml->GetFileContent().size(), 416u) << "zip data keeps its trailing zero bytes";
    ASSERT_NE(xml->GetNodeMap(), nullptr);
    EXPECT_EQ(Answer(xml), 7);
}

// A description shorter than its URL says cannot be read; a truncated one does not load. Either way the
// log gives the reason.
struct BrokenCase {
    const char* name;
    const char* url;
    const char* logged;
};
struct BrokenDescription : DescriptionFixture, ::testing::WithParamInterface<BrokenCase> { };

TEST_P(BrokenDescription, LeavesNoNodeMapIsNotRetriedAndIsLogged)
{
    const auto& [name, url, logged] = GetParam();
    producer->system.url = url;
    // Nine characters are present. Length 10 is hexadecimal and asks for 16 bytes, so the read
    // fails. Length 9 reads them all, but the text is not a complete document and fails to load.
    producer->system.regs.put(0, std::string("<Register"));
    // Capturing has to begin before the description is first asked for, or the logged reason would
    // be missed.
    testing::internal::CaptureStdout();
    IXml* xml = TLXml();
    EXPECT_EQ(xml->GetNodeMap(), nullptr);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find(logged), std::string::npos) << log;
    EXPECT_EQ(xml->GetFileContent(), "");
    EXPECT_EQ(xml->GetFileName(), "");
    // The getters above each had a chance to try again, yet the port was read once.
    EXPECT_EQ(producer->system.reads, 1);
}

INSTANTIATE_TEST_SUITE_P(DescriptionFixture, BrokenDescription,
    ::testing::Values(BrokenCase { "ShorterThanItsUrlSays", "Local:bad.xml;0;10",
                          "Register description not read from Local:bad.xml;0;10" },
        BrokenCase { "Truncated", "Local:bad.xml;0;9", "Register description not loaded: " }),
    [](const ::testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

TEST_F(DescriptionFixture, TrailingPaddingIsDroppedFromXml)
{
    const std::string text = Description(0x300);
    std::string padded = text + std::string(0x100, '\0');
    // The padding is not all zeros: 768 bytes of text are followed by three zeros, this byte and
    // more zeros, up to 1024. Removing only the zeros at the end would stop here and leave four
    // stray bytes.
    padded[text.size() + 3] = '\x7f';
    producer->system.url = "Local:pad.xml;0;400";
    producer->system.regs.put(0, padded);
    producer->system.regs.putU32(0x20, 5);
    EXPECT_EQ(TLXml()->GetFileContent(), text);
    ASSERT_NE(TLXml()->GetNodeMap(), nullptr);
    EXPECT_EQ(Answer(TLXml()), 5);
}

TEST_F(DescriptionFixture, RefusedUrlsAreNeverReadAndNeverAskedAgain)
{
    // In order: another scheme, a length that becomes 0 when one is added to it in 64 bits, a
    // length that is too large, and no length at all.
    const char* refused[] = {
        "File:///opt/cam/device.xml",
        "Local:device.xml;0x10000;FFFFFFFFFFFFFFFF", // would wrap the buffer size
        "Local:device.xml;0x10000;100000000", // 4 GiB
        "Local:device.xml;0x10000",
    };
    for (const char* url : refused) {
        // Each port loads once in its life: a fresh layer per URL.
        LayerFolder local;
        auto* p = local.addProducer("mock.cti");
        AddDevice(p, 0, "SN1");
        p->system.url = url;
        // A readable description is in place at the address named, so an empty result comes from
        // refusing the URL and not from missing data.
        p->system.regs.put(0x10000, Description(0x400));
        local.started();
        ICamera* cam = local.api().CreateCameraBySN("SN1");
        ASSERT_NE(cam, nullptr);
        IXml* xml = cam->GetTLXml();
        EXPECT_EQ(xml->GetNodeMap(), nullptr) << url;
        EXPECT_EQ(xml->GetFileName(), "") << url;
        EXPECT_EQ(xml->GetFileContent(), "") << url;
        // One query gets the length of the URL and one its text. The three getters above add no
        // more.
        EXPECT_EQ(p->system.urlQueries, 2) << url << ": size and text, once";
        EXPECT_EQ(p->system.reads, 0) << url;
    }
}

TEST_F(DescriptionFixture, ProducerAnswerNeverGrowsTheReadBeyondTheRequest)
{
    producer->system.url = "Local:d.xml;0;400";
    producer->system.regs.put(0, Description(0x400));
    // The producer claims to have read 1 MiB where 0x400 bytes were asked for. The content must
    // keep the requested size, as the buffer holds no more than that.
    producer->system.reportedReadSize = 1u << 20;
    EXPECT_EQ(TLXml()->GetFileContent().size(), 0x400u);
}

TEST_F(DescriptionFixture, ModuleWithoutUrlHasNoDescription)
{
    IXml* xml = TLXml();
    EXPECT_EQ(xml->GetFileContent(), "");
    EXPECT_EQ(xml->GetNodeMap(), nullptr);
    // Without a URL the first query is the only one, compared with two for a URL that is read and
    // then refused.
    EXPECT_EQ(producer->system.urlQueries, 1);
    EXPECT_EQ(camera->GetIFXml()->GetFileName(), "");
}
