// The feature tree model over a real node map: rows, display values, writes, filter and the model tester.
#include "feature_map.h"
#include "feature_translation.h"
#include "feature_tree_model.h"
#include "tree_rows.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QDirIterator>
#include <gtest/gtest.h>

using namespace paramwnd;
using namespace paramwnd_test;

namespace {

// Builds the model over a camera that the caller must keep alive longer than the tree, as the rows
// work on its nodes. In the tests the camera is declared first for that reason. The service comes
// before the model, so it is in place earlier and goes later.
struct Tree {
    explicit Tree(const Camera& camera)
        : model({ "Feature", "Value" }, {})
    {
        // Set before the data goes in, so that neither filling the model nor later writes wait.
        model.setPause([](int) {});
        GenApi::NodeList_t nodes;
        // Gives a flat list of the map's nodes, registers included; choosing and nesting the rows
        // is left to the model.
        camera.map._GetNodes(nodes);
        model.AddModelData(nodes);
    }
    QModelIndex find(const QString& name) const { return findRow(model, name); }
    TreeItem* item(const QString& name) const { return model.getItem(find(name)); }
    FakeService service;
    TreeModel model;
};

TEST(FeatureTreeModel, RowsFollowTheRootCategoryAndSkipInvisibleSubtrees)
{
    Camera camera;
    Tree tree(camera);
    ASSERT_EQ(tree.model.rowCount(), 1);
    // The top row shows the category's tooltip, not its name "Root".
    EXPECT_EQ(tree.model.index(0, 0).data().toString(), "Test camera");
    EXPECT_TRUE(tree.find("Gain").isValid());
    // A Guru node still gets a row. The level is applied later through getVisiable.
    EXPECT_TRUE(tree.find("Expert").isValid());
    EXPECT_FALSE(tree.find("Secret").isValid());
    // SecretValue is not marked invisible itself; it drops out because its parent category does.
    EXPECT_FALSE(tree.find("SecretValue").isValid());
    EXPECT_FALSE(tree.find("GainAutoReg").isValid());
}

TEST(FeatureTreeModel, DisplayValuesByTypeAndRepresentation)
{
    Camera camera;
    // The address is 0xC0A80001, stored lowest byte first as 01 00 a8 c0. Memory is filled before
    // the tree is built, so the first read already finds it.
    camera.port.memory[0x20] = 0x01; // 192.168.0.1, little endian
    camera.port.memory[0x21] = 0x00;
    camera.port.memory[0x22] = 0xa8;
    camera.port.memory[0x23] = 0xc0;
    // Reversed like the address above: the last byte shown, 5E, comes first. The register has 8
    // bytes, and the top two stay zero and do not show up in the text.
    const uint8_t mac[] = { 0x5e, 0x4d, 0x3a, 0x2b, 0x1c, 0x00 };
    std::memcpy(&camera.port.memory[0x28], mac, sizeof mac);
    camera.port.memory[0x40] = 9;
    Tree tree(camera);
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        { "HexValue", "0xff" },
        { "GevCurrentIPAddress", "192.168.0.1" },
        { "GevMACAddress", "00:1C:2B:3A:4D:5E" },
        { "TriggerSoftware", "{Execute}" },
        { "GainAuto", "Off" },
        { "Status", "9" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(tree.item(c.name)->data(1).toString(), c.text) << c.name;
    // Read-only values come from the item, not from the model.
    EXPECT_FALSE(tree.model.data(tree.find("Status").siblingAtColumn(1), Qt::DisplayRole).isValid());
}

TEST(FeatureTreeModel, UnreadableNodeReadsNotAvailable)
{
    Camera camera(R"(<Category Name="Root"><pFeature>Blind</pFeature></Category>
<Integer Name="Blind"><pValue>BlindReg</pValue></Integer>
<IntReg Name="BlindReg"><Address>0</Address><Length>4</Length><AccessMode>WO</AccessMode><pPort>Device</pPort></IntReg>)");
    Tree tree(camera);
    // The row has to exist although its value cannot be read; the next line also depends on the
    // pointer.
    ASSERT_NE(tree.item("Blind"), nullptr);
    EXPECT_EQ(tree.item("Blind")->data(1).toString(), "{Not Available}");
}

TEST(FeatureTreeModel, RefusedWriteRestoresTheOldValueAndReportsFailure)
{
    Camera camera;
    Tree tree(camera);
    const QModelIndex value = tree.find("Limited").siblingAtColumn(1);
    // 20 is above the maximum of 10. The return value reports it, and the stored value must be 5
    // again, not the 20 that was tried.
    EXPECT_FALSE(tree.model.setData(value, qlonglong(20)));
    EXPECT_EQ(tree.item("Limited")->storedData(1).toLongLong(), 5);
    EXPECT_TRUE(tree.model.setData(value, qlonglong(8)));
    EXPECT_EQ(tree.item("Limited")->data(1).toLongLong(), 8);
}

TEST(FeatureTreeModel, WritesKeepSixtyFourBitIntegersAndEnumerationsGoByEntryValue)
{
    Camera camera(R"(<Category Name="Root"><pFeature>Wide</pFeature><pFeature>Mode</pFeature></Category>
<IntReg Name="Wide"><Address>0</Address><Length>8</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  <Endianess>LittleEndian</Endianess></IntReg>
<Enumeration Name="Mode"><EnumEntry Name="A"><Value>3</Value></EnumEntry><EnumEntry Name="B"><Value>9</Value></EnumEntry>
  <pValue>ModeReg</pValue></Enumeration>
<IntReg Name="ModeReg"><Address>0x10</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  <Endianess>LittleEndian</Endianess></IntReg>)");
    Tree tree(camera);
    // Needs more than 32 bits. A pass through a plain int would leave 0x56789abc.
    const qlonglong wide = 0x123456789abcLL;
    EXPECT_TRUE(tree.model.setData(tree.find("Wide").siblingAtColumn(1), wide));
    EXPECT_EQ(GenApi::CIntegerPtr(camera.node("Wide"))->GetValue(), wide);
    EXPECT_TRUE(tree.model.setData(tree.find("Mode").siblingAtColumn(1), QString("B")));
    // "B" is the second entry but its value is 9, so writing the position in the list would give 1
    // here.
    EXPECT_EQ(camera.port.memory[0x10], 9);
    // A text that names no entry is refused and not mapped to some default.
    EXPECT_FALSE(tree.model.setData(tree.find("Mode").siblingAtColumn(1), QString("Nothing")));
}

TEST(FeatureTreeModel, InvalidWritesAreRefused)
{
    Camera camera;
    Tree tree(camera);
    const QModelIndex row = tree.find("Limited");
    EXPECT_FALSE(tree.model.setData(row.siblingAtColumn(1), QVariant()));
    // The columns are 0 and 1, so 2 lies just past the end.
    EXPECT_FALSE(tree.item("Limited")->setData(2, 1, [](int) {}));
    EXPECT_FALSE(tree.model.setHeaderData(0, Qt::Horizontal, "X", Qt::DisplayRole));
    EXPECT_EQ(tree.model.headerData(0, Qt::Horizontal).toString(), "Feature");
}

TEST(FeatureTreeModel, VisibilityByLevelNameFilterAndAvailability)
{
    Camera camera;
    Tree tree(camera);
    EXPECT_TRUE(tree.item("Gain")->getVisiable(0, "gain"));
    // The filter "gain" matches regardless of case and anywhere in the name, so both Gain and
    // GainAuto pass.
    EXPECT_TRUE(tree.item("GainAuto")->getVisiable(0, "gain"));
    EXPECT_FALSE(tree.item("HexValue")->getVisiable(0, "gain"));
    // Levels count up from 0, and a Guru node needs 2.
    EXPECT_FALSE(tree.item("Expert")->getVisiable(1, ""));
    EXPECT_TRUE(tree.item("Expert")->getVisiable(2, ""));
    EXPECT_TRUE(tree.item("Offered")->getVisiable(0, ""));
    // Written through the node map, which updates what depends on the flag; no invalidation is
    // needed here.
    GenApi::CIntegerPtr(camera.node("OfferedFlag"))->SetValue(0);
    EXPECT_FALSE(tree.item("Offered")->getVisiable(0, ""));
}

// Availability kept in a device register that changes behind the node map's cache: a filter run asks the
// device, so the row follows what the camera offers now.
TEST(FeatureTreeModel, AvailabilityIsReadFromTheDeviceNotTheCache)
{
    Camera camera(R"(
<Category Name="Root"><pFeature>Offered</pFeature></Category>
<Integer Name="Offered"><pIsAvailable>OfferedFlag</pIsAvailable><Value>3</Value></Integer>
<IntReg Name="OfferedFlag"><Address>0x50</Address><Length>4</Length><AccessMode>RO</AccessMode>
  <pPort>Device</pPort><Cachable>WriteThrough</Cachable><Endianess>LittleEndian</Endianess></IntReg>)");
    Tree tree(camera);
    // Alternates so that a remembered answer fails in either direction, a stale 1 as well as a
    // stale 0.
    for (std::uint8_t flag : { 1, 0, 1, 0 }) {
        // Poked straight into the port without invalidating the map, whose cached flag may now be
        // out of date.
        camera.port.memory[0x50] = flag;
        EXPECT_EQ(tree.item("Offered")->getVisiable(0, ""), flag != 0) << int(flag);
    }
}

TEST(FeatureTreeModel, DisabledModelAnswersFromStoredValuesOnly)
{
    Camera camera;
    Tree tree(camera);
    tree.model.m_dataDisabled = true;
    EXPECT_EQ(tree.model.data(tree.find("Gain").siblingAtColumn(1), Qt::DisplayRole).toDouble(), 1.5);
    // The name column is not editable; the value column keeps its editable flag even while the
    // model is disabled.
    EXPECT_EQ(tree.model.flags(tree.find("Gain")) & Qt::ItemIsEditable, Qt::NoItemFlags);
    EXPECT_TRUE(tree.model.flags(tree.find("Gain").siblingAtColumn(1)) & Qt::ItemIsEditable);
}

TEST(FeatureTreeModel, PassesTheModelTester)
{
    Camera camera;
    Tree tree(camera);
    // Watches the model's signals from here on, so it must exist before the rows change. Fatal
    // ends the run at the first broken rule.
    QAbstractItemModelTester tester(&tree.model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_TRUE(tree.model.insertRows(0, 2, tree.model.index(0, 0)));
    // Removes the same two rows that were inserted, under the same parent, so the tree ends as it
    // was built.
    EXPECT_TRUE(tree.model.removeRows(0, 2, tree.model.index(0, 0)));
}

TEST(FeatureTranslation, OnlyTheLineEndIsDropped)
{
    // Five lines, of which three count: "A>B>C" has one arrow too many and "NoArrow" has none. The
    // Width line ends in a carriage return and a newline, and neither may stay in the text; the
    // last line has no line end at all.
    const auto table = parseFeatureTranslation("Gain>增益\nA>B>C\nNoArrow\nWidth>宽度\r\nLast>end");
    EXPECT_EQ(table.value("Gain"), QString::fromUtf8("增益"));
    EXPECT_EQ(table.value("Width"), QString::fromUtf8("宽度"));
    EXPECT_EQ(table.value("Last"), "end");
    EXPECT_FALSE(table.contains("A"));
    EXPECT_EQ(table.size(), 3);
}

} // namespace
