// The export walk over the selector camera: what enters the file, in which order, and the device left as found.
#include "attrfile/node_map_transfer.h"
#include "attrfile/node_map_utils.h"
#include "camera_values.h"

#include <gtest/gtest.h>

using namespace attrfile;
using namespace attrfile_test;

namespace {

// Exports the selector camera with known values and checks the resulting tree: order, value texts,
// access modes, and the selector register afterwards. Each test gets its own device, filled in the
// constructor, and the helpers find children by name and condense them to short strings. The last
// test goes through NodeMapTransfer instead, to see how a failed save is reported.
struct Export : ::testing::Test {
    Export() { giveValues(device.port); }

    // The walk with pauses counted instead of slept.
    void walk(NodeMapItem& root)
    {
        NodeMapUtils::getNodeMapItem(root, device.root(), [this](std::chrono::milliseconds ms) {
            // Checked on each call, so a switch with another waiting time fails the test even if
            // the tree is right.
            EXPECT_EQ(ms.count(), 50);
            ++pauses;
        });
    }
    static const NodeMapItem* child(const NodeMapItem& item, const std::string& name, int occurrence = 0)
    {
        for (const NodeMapItem* c : item.getChildren())
            if (c->getNodeName() == name && occurrence-- == 0)
                return c;
        return nullptr;
    }
    static std::vector<std::string> names(const NodeMapItem& item)
    {
        std::vector<std::string> out;
        for (const NodeMapItem* c : item.getChildren())
            out.push_back(c->getNodeName()
                + (c->childCount() || c->getNodeType() == NODE_ENUMERATION ? "=" + c->getNodeValue() : ""));
        return out;
    }

    AttrDevice device;
    int pauses = 0;
};

TEST_F(Export, SelectorEntriesComeFirstAndTheDeviceEndsOnItsEntry)
{
    NodeMapItem root;
    walk(root);
    const NodeMapItem* control = child(root, "Control");
    ASSERT_NE(control, nullptr);
    // S=B{F} then S=A{F}; no F of its own; command, register and invisible feature left out.
    EXPECT_EQ(names(*control),
        (std::vector<std::string> {
            "S=B", "S=A", "Exposure", "Enabled", "Label", "Flags", "Temperature", "Range=High", "Empty" }));
    // The device starts on A, so B is exported first and the current entry last.
    const NodeMapItem* underB = child(*control, "S", 0);
    const NodeMapItem* underA = child(*control, "S", 1);
    ASSERT_EQ(underB->childCount(), 1u);
    ASSERT_EQ(underA->childCount(), 1u);
    EXPECT_EQ(underB->getChildren()[0]->getNodeName(), "F");
    // The two values come from two registers, which proves that F was read after the switch and
    // not from an earlier entry.
    EXPECT_EQ(underB->getChildren()[0]->getNodeValue(), "-3");
    EXPECT_EQ(underA->getChildren()[0]->getNodeValue(), "7");
    EXPECT_EQ(underB->getParent(), control);
    // The register is read directly from the memory, past any value the node map may hold.
    EXPECT_EQ(device.port.peek<uint32_t>(kSelector), 0u);
    EXPECT_EQ(pauses, 2); // one switch to B, one back to A
    // A category without children still enters the tree.
    EXPECT_EQ(child(*control, "Empty")->childCount(), 0u);
}

TEST_F(Export, ValueTextsByKind)
{
    NodeMapItem root;
    walk(root);
    EXPECT_EQ(root.getNodeName(), "Root");
    EXPECT_EQ(root.getNodeType(), NODE_CATEGORY);
    const NodeMapItem& control = *child(root, "Control");
    const NodeMapItem& transport = *child(root, "Transport");
    struct Case {
        // A reference, so the two category items must outlive the table; both belong to root.
        const NodeMapItem& parent;
        const char* name;
        const char* value;
        NODEMAP_NODE_TYPE type;
        NODEMAP_NODE_AccessMode mode;
    };
    const Case cases[] = {
        { control, "Exposure", "1234.123456", NODE_FLOAT, ACCESS_RW },
        { control, "Enabled", "1", NODE_BOOLEAN, ACCESS_RW },
        { control, "Label", "cam one", NODE_STRING, ACCESS_RW },
        { control, "Flags", "0x1f", NODE_INTEGER, ACCESS_RW },
        { control, "Temperature", "36.5", NODE_FLOAT, ACCESS_RO },
        { transport, "GevCurrentIPAddress", "192.168.1.100", NODE_INTEGER, ACCESS_RW },
        { transport, "GevPersistentIPAddress", "10.0.0.2", NODE_INTEGER, ACCESS_RW },
        { transport, "GevMACAddress", "0.28.43.58.77.94", NODE_INTEGER, ACCESS_RW },
        { transport, "GevSCPSPacketSize", "1500", NODE_INTEGER, ACCESS_RW },
    };
    for (const Case& c : cases) {
        // Names the feature in the failure message, as the checks in the loop share the same
        // lines.
        SCOPED_TRACE(c.name);
        const NodeMapItem* item = child(c.parent, c.name);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->getNodeValue(), c.value);
        EXPECT_EQ(item->getNodeType(), c.type);
        EXPECT_EQ(item->getAccessMode(), c.mode);
    }
}

TEST_F(Export, FeatureListedBeforeItsSelectorStaysOnItsOwn)
{
    // The same camera with F ahead of S in its category.
    TempDir dir;
    std::string xml = readText(std::string(ATTRFILE_TEST_DATA) + "/selector_camera.xml");
    // Must match the description file down to line break and indent. If it is not found, replace
    // throws and the test fails instead of running on the unchanged order.
    const std::string before = "<pFeature>S</pFeature>\n    <pFeature>F</pFeature>";
    xml.replace(xml.find(before), before.size(), "<pFeature>F</pFeature>\n    <pFeature>S</pFeature>");
    writeText(dir.file("f_first.xml"), xml);
    AttrDevice reordered(dir.file("f_first.xml"));
    // This device has a memory of its own; the constructor filled only the fixture's.
    giveValues(reordered.port);

    NodeMapItem root;
    NodeMapUtils::getNodeMapItem(root, reordered.root(), [](auto) {});
    const NodeMapItem& control = *child(root, "Control");
    EXPECT_EQ(names(control)[0], "F");
    // F is read while the selector still stands on A, hence the 7.
    EXPECT_EQ(child(control, "F")->getNodeValue(), "7");
    // F was recorded at depth 2 below Control and would be at depth 3 below S, so the walk refuses
    // it there. Both entries of S remain, without children.
    EXPECT_EQ(child(control, "S", 0)->childCount(), 0u);
    EXPECT_EQ(child(control, "S", 1)->childCount(), 0u);
}

TEST_F(Export, UnwritableFileIsReportedWithProgressMessages)
{
    NodeMapTransfer transfer;
    std::vector<std::pair<int, int>> messages;
    // Only type and result are kept; the texts of the messages are left open.
    transfer.setMessageSink([&](const TransferMessage& m) { messages.emplace_back(m.type, m.ret); });
    transfer.setPause([](auto) {});
    // The folder does not exist, so the walk succeeds and the save is what fails.
    transfer.setExport(device.root(), "/nonexistent-folder/out.camcfg");
    EXPECT_NE(transfer.run(), kTransferOk);
    // Both progress messages arrive in spite of the failure, and no message of another type comes
    // with them.
    EXPECT_EQ(messages, (std::vector<std::pair<int, int>> { { kMsgProgress, 110 }, { kMsgProgress, 300 } }));
}

} // namespace
