// The .camcfg layout: the exact text of an export, the reader's defaults, and files it refuses.
#include "attrfile/node_map_transfer.h"
#include "attrfile/xml_utils.h"
#include "camera_values.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace attrfile;
using namespace attrfile_test;

namespace {

// Checks attribute files in both directions: trees and devices are written out, read back and
// compared, and unusable input must give its own error code without touching the caller's tree.
// Device exports go through this helper, which replaces the transfer's pause with an empty one,
// requires success and returns the file's text, so two exports can be compared as strings.
// Hand-built trees skip the transfer and go straight through XMLUtils. Every test works in its own
// temporary folder.
std::string exportCamera(AttrDevice& device, const std::string& path)
{
    NodeMapTransfer transfer;
    transfer.setPause([](auto) {});
    transfer.setExport(device.root(), path);
    EXPECT_EQ(transfer.run(), kTransferOk);
    return readText(path);
}

TEST(AttributeFile, ExportOfTheSelectorCameraIsTheExpectedText)
{
    TempDir dir;
    AttrDevice device;
    giveValues(device.port);
    // The whole text is compared, so a change in order, spacing or number format fails here and
    // needs a new data file as well.
    EXPECT_EQ(exportCamera(device, dir.file("camera.camcfg")),
        readText(std::string(ATTRFILE_TEST_DATA) + "/selector_camera.camcfg"));
}

TEST(AttributeFile, ExportImportExportGivesTheSameFile)
{
    TempDir dir;
    AttrDevice source;
    giveValues(source.port);
    const std::string first = exportCamera(source, dir.file("first.camcfg"));

    AttrDevice target;
    target.port.poke<uint32_t>(kUserSet, 1);
    NodeMapItem tree;
    ASSERT_EQ(XMLUtils().importXML(tree, dir.file("first.camcfg")), kReadOk);
    NodeMapTransfer import;
    import.setPause([](auto) {});
    import.setImport(&tree, &target.nodeMap());
    import.run();
    // Read-only, "Gev" linear and MAC features are not written back: the target takes them over as they were.
    target.port.poke<double>(kTemperature, 36.5);
    target.port.poke<uint32_t>(kPacketSize, 1500);
    target.port.poke<uint64_t>(kMac, 0x001C2B3A4D5EULL);
    target.port.poke<uint32_t>(kFlags, 0x1F);
    // The pokes bypass the node map; without this the second export could still show values cached
    // during the import.
    target.map._InvalidateNodes();
    // Equal text shows that the import wrote every other exported value exactly, since those were
    // not poked on the target.
    EXPECT_EQ(exportCamera(target, dir.file("second.camcfg")), first);
}

TEST(AttributeFile, WrittenItemsReadBackAlike)
{
    TempDir dir;
    NodeMapItem root;
    root.setNodeName("Root");
    // Items hang under a category because the reader returns what lies below the top-level node:
    // root becomes that node, and Category comes back as the only child.
    auto* parent = root.addChild(std::make_unique<NodeMapItem>());
    parent->setNodeName("Category");
    parent->setNodeType(NODE_CATEGORY);
    parent->setAccessMode(ACCESS_RO);
    // readAs and readMode differ from type and mode where the file cannot carry the original, so
    // those rows state what the reader falls back to.
    struct Case {
        NODEMAP_NODE_TYPE type;
        NODEMAP_NODE_TYPE readAs;
        int mode;
        NODEMAP_NODE_AccessMode readMode;
        bool stream;
        const char* value;
    };
    const Case cases[] = {
        { NODE_INTEGER, NODE_INTEGER, 4, ACCESS_RW, true, "-12" },
        { NODE_BOOLEAN, NODE_BOOLEAN, 3, ACCESS_RO, false, "1" },
        { NODE_STRING, NODE_STRING, 4, ACCESS_RW, true, "a <b> & \"c\"" },
        { NODE_ENUMERATION, NODE_ENUMERATION, 4, ACCESS_RW, false, "Mono8" },
        { NODE_PORT, NODE_PORT, 4, ACCESS_RW, false, "" },
        { NODE_COMMAND, NODE_FLOAT, 4, ACCESS_RW, false, "x" }, // written without a type
        { NODE_REGISTER, NODE_FLOAT, 0, ACCESS_RW, false, "y" }, // other modes are written as 4
        { NODE_ENUM_ENTRY, NODE_FLOAT, 7, ACCESS_RW, false, "" },
    };
    for (const Case& c : cases) {
        auto* item = parent->addChild(std::make_unique<NodeMapItem>());
        // childCount already includes the new item, so names start at n1; the check below expects
        // k + 1 for the same reason.
        item->setNodeName("n" + std::to_string(parent->childCount()));
        item->setNodeType(c.type);
        // The cast lets the table carry plain numbers such as 0 and 7, which the writer turns into
        // 4.
        item->setAccessMode(NODEMAP_NODE_AccessMode(c.mode));
        item->setStreamAble(c.stream);
        item->setNodeValue(c.value);
    }
    ASSERT_EQ(XMLUtils().generateExportXML(root, dir.file("items.camcfg")), 0);

    NodeMapItem back;
    ASSERT_EQ(XMLUtils().importXML(back, dir.file("items.camcfg")), kReadOk);
    ASSERT_EQ(back.childCount(), 1u);
    const NodeMapItem& category = *back.getChildren()[0];
    EXPECT_EQ(category.getNodeName(), "Category");
    EXPECT_EQ(category.getAccessMode(), ACCESS_RO);
    EXPECT_EQ(category.getNodeValue(), "");
    // Has to be fatal: the loop indexes the children by the table's length.
    ASSERT_EQ(category.childCount(), std::size(cases));
    for (size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(k);
        const NodeMapItem& item = *category.getChildren()[k];
        EXPECT_EQ(item.getParent(), &category);
        EXPECT_EQ(item.getNodeName(), "n" + std::to_string(k + 1));
        EXPECT_EQ(item.getNodeType(), cases[k].readAs);
        EXPECT_EQ(item.getAccessMode(), cases[k].readMode);
        EXPECT_EQ(item.getStreamAble(), cases[k].stream);
        EXPECT_EQ(item.getNodeValue(), cases[k].value);
    }
}

// A device's string may hold any text: each one reads back as it was, as a leaf's text and as a parent's value.
TEST(AttributeFile, BlanksAndCarriageReturnsReadBackAlike)
{
    TempDir dir;
    // Each value is one that XML handling tends to alter. Parsers turn a raw carriage return into
    // a line feed, may drop text made of blanks only, and change tabs and line feeds in attributes
    // to spaces. The literal "&#13;" must come back as five characters and not as a carriage
    // return.
    const char* const values[]
        = { "\r", "a\rb", "a\r\nb", "\r\n", " ", "\t", "\n", " \r ", "\v\f", "  x  ", "&#13;", "a\n" };
    NodeMapItem root;
    root.setNodeName("Root");
    for (const char* value : values) {
        auto* leaf = root.addChild(std::make_unique<NodeMapItem>());
        // The name carries the value as well, so the escaping of attributes is tested on leaves
        // too.
        leaf->setNodeName(std::string("leaf") + value);
        leaf->setNodeType(NODE_STRING);
        leaf->setNodeValue(value);
        auto* parent = root.addChild(std::make_unique<NodeMapItem>());
        parent->setNodeName("parent");
        parent->setNodeType(NODE_ENUMERATION);
        parent->setNodeValue(value);
        // The child is what makes this item a parent. Without it the value would be stored as
        // element text, and the attribute form would go untested.
        parent->addChild(std::make_unique<NodeMapItem>())->setNodeName("child");
    }
    ASSERT_EQ(XMLUtils().generateExportXML(root, dir.file("blanks.camcfg")), 0);
    NodeMapItem back;
    ASSERT_EQ(XMLUtils().importXML(back, dir.file("blanks.camcfg")), kReadOk);
    // Each value adds two items, so leaf k sits at index 2k and its parent item at 2k + 1.
    ASSERT_EQ(back.childCount(), 2 * std::size(values));
    for (size_t k = 0; k < std::size(values); ++k) {
        // PrintToString shows control characters as escapes, so a failure names the value
        // readably.
        SCOPED_TRACE(::testing::PrintToString(std::string(values[k])));
        const NodeMapItem& leaf = *back.getChildren()[2 * k];
        EXPECT_EQ(leaf.getNodeName(), std::string("leaf") + values[k]);
        EXPECT_EQ(leaf.getNodeValue(), values[k]);
        EXPECT_EQ(back.getChildren()[2 * k + 1]->getNodeValue(), values[k]);
    }
}

TEST(AttributeFile, ReaderTakesDefaultsAndOnlyTheFirstTopLevelNode)
{
    TempDir dir;
    // The outer element is called Other and is accepted all the same: the reader looks for
    // export_elements and does not insist on the usual outer name.
    writeText(dir.file("odd.camcfg"), R"(<?xml version="1.0"?>
<Other>
  <export_elements>
    <node name="Root" type="category">
      <node name="A" type="Float" accessMode="4">1.5</node>
      <node name="B" type="INTEGER" accessMode="x" streamAble="true">2</node>
      <node>3</node>
      <node name="D" type="integer" accessMode="4" value="ignored">leaf text</node>
      <node name="E" type="category" accessMode="3" value="kept">ignored text<node name="F" type="bool" accessMode="4">1</node></node>
      <other name="G"/>
    </node>
    <node name="Second"><node name="H" accessMode="4">9</node></node>
  </export_elements>
</Other>
)");
    NodeMapItem root;
    ASSERT_EQ(XMLUtils().importXML(root, dir.file("odd.camcfg")), kReadOk);
    const auto items = root.getChildren();
    // Five items are A, B, the nameless one, D and E. The element called other is passed over, and
    // so is everything under Second.
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0]->getNodeType(), NODE_FLOAT);
    // "INTEGER" is not recognised because type names are matched with their case; an unknown type
    // falls back to float.
    EXPECT_EQ(items[1]->getNodeType(), NODE_FLOAT);
    // An access mode that is no number reads as ACCESS_NONE, the same result as a missing one.
    EXPECT_EQ(items[1]->getAccessMode(), ACCESS_NONE);
    EXPECT_TRUE(items[1]->getStreamAble());
    EXPECT_EQ(items[2]->getNodeName(), "");
    EXPECT_EQ(items[2]->getAccessMode(), ACCESS_NONE);
    // A leaf takes its element text even when a value attribute is present.
    EXPECT_EQ(items[3]->getNodeValue(), "leaf text");
    // An element with node children does the opposite: the attribute counts and the loose text is
    // dropped.
    EXPECT_EQ(items[4]->getNodeValue(), "kept");
    ASSERT_EQ(items[4]->childCount(), 1u);
    EXPECT_EQ(items[4]->getChildren()[0]->getNodeType(), NODE_BOOLEAN);
}

TEST(AttributeFile, BadFilesGiveAClearErrorAndLeaveTheTreeAlone)
{
    TempDir dir;
    const std::string good = readText(std::string(ATTRFILE_TEST_DATA) + "/selector_camera.camcfg");
    // Nesting past what the parser allows is refused, not recursed into.
    std::string deep;
    // 150 levels are well-formed XML, so only the depth can be the reason for the refusal.
    for (int k = 0; k < 150; ++k)
        deep += "<node name=\"d\">";
    for (int k = 0; k < 150; ++k)
        deep += "</node>";
    struct Case {
        const char* name;
        std::string text;
        int error;
    } cases[] = {
        { "truncated", good.substr(0, good.size() / 2), kReadMalformed },
        { "not xml", "node=1;\n", kReadMalformed },
        { "empty", "", kReadMalformed },
        { "no export_elements", "<ZUBCameraViewer Version=\"1.0\"><node name=\"Root\"/></ZUBCameraViewer>",
            kReadNoExportElements },
        { "no node", "<ZUBCameraViewer><export_elements/></ZUBCameraViewer>", kReadNoNode },
        { "too deep", "<a><export_elements><node>" + deep + "</node></export_elements></a>", kReadMalformed },
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeText(dir.file("bad.camcfg"), c.text);
        NodeMapItem root;
        // A child put in beforehand shows whether a failed import cleared the tree or added to it.
        root.addChild(std::make_unique<NodeMapItem>())->setNodeName("kept");
        std::string detail;
        EXPECT_EQ(XMLUtils().importXML(root, dir.file("bad.camcfg"), &detail), c.error);
        // Each error code used here must have a text to show.
        EXPECT_NE(std::string(readErrorText(c.error)), "");
        ASSERT_EQ(root.childCount(), 1u);
        EXPECT_EQ(root.getChildren()[0]->getNodeName(), "kept");
    }
    // Kept out of the table because the loop writes its file first, and this case needs one that
    // does not exist.
    NodeMapItem root;
    EXPECT_EQ(XMLUtils().importXML(root, dir.file("missing.camcfg")), kReadCannotOpen);
}

// Files that are no attribute file by their kind or size are refused before they are read: a pipe would
// keep the read waiting for a writer. Sparse files stand for the large ones.
TEST(AttributeFile, PipesFoldersAndFilesPastTheBoundAreRefused)
{
    TempDir dir;
    const std::string pipe = dir.file("pipe.camcfg");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::create_directory(dir.file("folder.camcfg"));
    struct Case {
        const char* name;
        std::string path;
        std::uintmax_t size; // of a sparse file at path, when not 0
        int error;
    } cases[] = {
        { "pipe", pipe, 0, kReadCannotOpen },
        { "folder", dir.file("folder.camcfg"), 0, kReadCannotOpen },
        { "at the bound", dir.file("at.camcfg"), kMaxAttributeFileBytes, kReadMalformed },
        { "one byte past the bound", dir.file("past.camcfg"), kMaxAttributeFileBytes + 1, kReadTooLarge },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pipe and the folder exist already and must not be written to.
        if (c.size) {
            // resize_file needs an existing file, so an empty one is created before it is
            // stretched.
            writeText(c.path, "");
            std::filesystem::resize_file(c.path, c.size);
        }
        NodeMapItem root;
        root.addChild(std::make_unique<NodeMapItem>())->setNodeName("kept");
        EXPECT_EQ(XMLUtils().importXML(root, c.path), c.error);
        EXPECT_EQ(root.childCount(), 1u);
    }
}

} // namespace
