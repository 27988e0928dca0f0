// Real cameras' descriptions: export, import into a fresh device and export again give the same file.
#include "attr_device.h"
#include "attrfile/node_map_transfer.h"
#include "attrfile/xml_utils.h"
#include "camera_values.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace attrfile;
using namespace attrfile_test;

namespace {

namespace fs = std::filesystem;

// Runs each description in the corpus folder through export, import and a second export, and
// compares the two files as text. RealCamera supplies a fresh device per step, so the second file
// can only match through what the first one carried over or what a zeroed camera shows anyway.
std::vector<fs::path> corpusFiles()
{
    std::vector<fs::path> out;
    std::error_code ec;
    // With the error code a missing folder gives an empty list instead of an exception, and the
    // test is then skipped.
    for (const auto& e : fs::directory_iterator(GENICAM_CORPUS_DIR, ec))
        if (e.path().extension() == ".xml")
            out.push_back(e.path());
    // Directory order is unspecified; sorting makes runs comparable.
    std::sort(out.begin(), out.end());
    return out;
}

// A real description over a zeroed memory on every port it names.
struct RealCamera {
    explicit RealCamera(const fs::path& file)
    {
        map._LoadXMLFromFile(file.string().c_str());
        GenApi::NodeList_t nodes;
        map._GetNodes(nodes);
        // All ports share one memory, so equal addresses on two ports are the same bytes.
        for (GenApi::INode* n : nodes)
            if (n->GetPrincipalInterfaceType() == GenApi::intfIPort)
                map._Connect(&port, n->GetName());
    }
    GenApi::INode* start() const { return NodeMapUtils::startNode(*static_cast<GenApi::INodeMap*>(map)); }

    CountingPort port;
    GenApi::CNodeMapRef map { "Device" };
};

std::string exportTo(const RealCamera& camera, const std::string& path)
{
    NodeMapTransfer transfer;
    // A pause that returns at once keeps selector switches from costing real time.
    transfer.setPause([](auto) {});
    transfer.setExport(camera.start(), path);
    EXPECT_EQ(transfer.run(), kTransferOk);
    return readText(path);
}

TEST(AttributeFileCorpus, RealCamerasRoundTrip)
{
    const auto files = corpusFiles();
    if (files.empty())
        GTEST_SKIP() << "no register descriptions in " << GENICAM_CORPUS_DIR;
    TempDir dir;
    int features = 0;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        // An exception fails this description and the loop goes on, whereas a failed ASSERT ends
        // the whole test.
        try {
            RealCamera source(file);
            const std::string first = exportTo(source, dir.file("first.camcfg"));
            ASSERT_NE(source.start(), nullptr);
            EXPECT_EQ(source.start()->GetPrincipalInterfaceType(), GenApi::intfICategory);
            NodeMapItem tree;
            ASSERT_EQ(XMLUtils().importXML(tree, dir.file("first.camcfg")), kReadOk);
            EXPECT_GT(tree.childCount(), 0u);
            // Lines of the file serve as a rough measure of how much was exported.
            features += int(std::count(first.begin(), first.end(), '\n'));

            RealCamera target(file);
            NodeMapTransfer import;
            import.setPause([](auto) {});
            import.setImport(&tree, static_cast<GenApi::INodeMap*>(target.map));
            import.run();
            // The import's own return value is not looked at; the equality of the two files
            // decides.
            EXPECT_EQ(exportTo(target, dir.file("second.camcfg")), first);
        } catch (const GenICam::GenericException& e) {
            ADD_FAILURE() << e.GetDescription();
        }
    }
    // Keeps the test from passing on exports that agree only because they are nearly empty.
    EXPECT_GT(features, 1000);
}

} // namespace
