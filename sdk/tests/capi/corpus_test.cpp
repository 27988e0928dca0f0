// Real cameras' register descriptions behind a device handle: listing, node information and typed reads.
#include "attr_device.h"
#include "capi_fixture.h"

#include <algorithm>
#include <filesystem>
#include <memory>

namespace capitest {
namespace {

namespace fs = std::filesystem;

// A real description over zeroed memory on every port it names.
class CorpusXml final : public RODIDEZORI::IXml {
public:
    // Loads real register descriptions from a corpus directory and places each in turn behind one
    // open device handle, so that listing and typed reads run over real node maps. CorpusXml
    // connects a single port to each port node it finds, so register reads are answered without
    // hardware. The test skips itself when the directory holds no descriptions.
    explicit CorpusXml(const fs::path& file)
    {
        m_map._LoadXMLFromFile(file.string().c_str());
        GenApi::NodeList_t nodes;
        m_map._GetNodes(nodes);
        for (GenApi::INode* node : nodes) {
            if (node->GetPrincipalInterfaceType() == GenApi::intfIPort) {
                m_map._Connect(&m_port, node->GetName());
            }
        }
    }
    std::string GetFileName() override { return "corpus.xml"; }
    std::string GetFileSuffix() override { return "xml"; }
    std::string GetFileContent() override { return {}; }
    GenApi::INodeMap* GetNodeMap() override { return m_map._Ptr; }

private:
    // Declared before the map, so it is destroyed after the map that is connected to it.
    attrfile_test::CountingPort m_port;
    GenApi::CNodeMapRef m_map { "Device" };
};

TEST_F(DeviceTest, RealDescriptionsListAndReadThroughTheCApi)
{
    std::vector<fs::path> files;
    std::error_code error;
    // With an error code, a directory that cannot be opened gives an empty range and leads to the
    // skip below instead of an exception.
    for (const auto& entry : fs::directory_iterator(GENICAM_CORPUS_DIR, error)) {
        if (entry.path().extension() == ".xml") {
            files.push_back(entry.path());
        }
    }
    if (files.empty()) {
        GTEST_SKIP() << "no register descriptions in " << GENICAM_CORPUS_DIR;
    }
    // Directory order is unspecified; sorting makes each run visit the files in the same order.
    std::sort(files.begin(), files.end());
    CreateOpen();
    int widths = 0;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        CorpusXml xml(file);
        camera.xml[0] = &xml;
        std::uint32_t count = 0;
        // The call without a buffer yields the count that sizes the array for the second call.
        ASSERT_EQ(LyxCam_GetNodes(handle, nullptr, &count), 0u);
        EXPECT_GT(count, 10u);
        std::vector<_LYX_CAM_NODE_> nodes(count);
        std::uint32_t written = count;
        ASSERT_EQ(LyxCam_GetNodes(handle, nodes.data(), &written), 0u);
        EXPECT_EQ(written, count);
        EXPECT_STREQ(nodes[0].name, "Root");
        for (const _LYX_CAM_NODE_& node : nodes) {
            LyxCamNodeType type;
            ASSERT_EQ(LyxCam_GetNodeType(handle, node.name, &type), 0u) << node.name;
            EXPECT_EQ(type, node.nodeType) << node.name;
        }
        _LYX_NODE_VAL_INT_ width;
        // Over zeroed memory the limits mean nothing; the read itself must work.
        if (LyxCam_GetIntValue(handle, "Width", &width) == 0) {
            ++widths;
        }
        auto format = std::make_unique<_LYX_NODE_VAL_ENUM_>();
        const unsigned int code = LyxCam_GetEnumValue(handle, "PixelFormat", format.get());
        // Zeroed registers need not match an entry of the enumeration, so three refusals are
        // accepted beside success.
        EXPECT_TRUE(code == 0 || code == 100100041 || code == 100100042 || code == 100100010) << code;
        // The description dies with this iteration, so the camera must stop pointing at it first.
        camera.xml[0] = &remote;
    }
    EXPECT_GT(widths, 0);
}

} // namespace
} // namespace capitest
