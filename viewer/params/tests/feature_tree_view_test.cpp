// The feature tree view's row filter over real node maps: large trees opened whole, and availability that
// changes after writes, with the device reads a filter keystroke costs.
#include "feature_map.h"
#include "feature_tree_model.h"
#include "feature_tree_view.h"
#include "large_feature_map.h"
#include "tree_rows.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <functional>
#include <gtest/gtest.h>

using namespace paramwnd;
using namespace paramwnd_test;

namespace {

// Counts the device reads; a write may change other registers, as a camera's state does.
class CountingPort : public MemoryPort {
public:
    CountingPort() { memory.resize(0x10000); }
    void Read(void* buffer, int64_t address, int64_t length) override
    {
        ++reads;
        MemoryPort::Read(buffer, address, length);
    }
    void Write(const void* buffer, int64_t address, int64_t length) override
    {
        MemoryPort::Write(buffer, address, length);
        if (onWrite)
            onWrite(address);
    }
    int reads = 0;
    std::function<void(int64_t address)> onWrite;
};

struct ShownTree {
    explicit ShownTree(const std::string& nodes, const std::function<void(CountingPort&)>& setUp = {})
    {
        if (setUp)
            setUp(port);
        map._LoadXMLFromString(describe(nodes).c_str());
        map._Connect(&port, "Device");
        map._GetNodes(this->nodes);
        model.setPause([](int) {});
        model.AddModelData(this->nodes);
        view.m_pause = [](int) {};
        view.setModel(&model);
        view.resize(500, 700);
        view.expandToDepth(0);
        view.show();
        QCoreApplication::processEvents();
    }
    // A letter typed into the page's search box: the page opens the tree and filters; then the paint.
    void type(const QString& text)
    {
        view.expandAll();
        view.SetFilter(2, text);
        QCoreApplication::processEvents();
        view.viewport()->repaint();
    }
    QModelIndex find(const QString& name) const { return findRow(model, name); }
    bool hidden(const QString& name) const
    {
        const QModelIndex i = find(name);
        return view.isRowHidden(i.row(), i.parent());
    }
    int readsOf(const std::function<void()>& work)
    {
        const int before = port.reads;
        work();
        return port.reads - before;
    }
    CountingPort port;
    GenApi::CNodeMapRef map;
    GenApi::NodeList_t nodes;
    FakeService service;
    TreeModel model { { "Feature", "Value" }, {} };
    FeatureTreeView view;
};

constexpr int kLargeFeatures = 3000;

void offerAllButEveryTenth(CountingPort& port)
{
    for (int i = 0; i < kLargeFeatures; ++i)
        port.memory[size_t(kLargeStatusBase + i * 4)] = i % 10 ? 0b011 : 0b001;
}

// Each way Qt opens many rows at once, on a freshly shown tree with its groups closed: Qt reports rows opened
// while it is still laying them out, and the tree must neither crash nor lose its filter there.
TEST(FeatureTreeViewLarge, OpeningAThousandsOfFeaturesTreeKeepsTheFilter)
{
    const struct {
        const char* how;
        std::function<void(FeatureTreeView&)> open;
    } ways[] = {
        { "expandAll", [](FeatureTreeView& v) { v.expandAll(); } },
        { "expandRecursively", [](FeatureTreeView& v) { v.expandRecursively(v.model()->index(0, 0)); } },
        { "expandToDepth", [](FeatureTreeView& v) { v.expandToDepth(1); } },
        { "collapseAll then expandAll",
            [](FeatureTreeView& v) {
                v.expandAll();
                v.collapseAll();
                v.expandAll();
            } },
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        ShownTree tree(largeFeatureNodes(kLargeFeatures), offerAllButEveryTenth);
        QAbstractItemModelTester tester(&tree.model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        tree.view.SetFilter(2, "");
        way.open(tree.view);
        QCoreApplication::processEvents();
        tree.view.viewport()->repaint();
        const QModelIndex root = tree.model.index(0, 0);
        ASSERT_EQ(tree.model.rowCount(root), kLargeFeatures / 100);
        int hidden = 0, shownGroups = 0;
        for (int g = 0; g < tree.model.rowCount(root); ++g) {
            const QModelIndex group = tree.model.index(g, 0, root);
            shownGroups += tree.view.isExpanded(group) && !tree.view.isRowHidden(g, root);
            for (int r = 0; r < tree.model.rowCount(group); ++r)
                hidden += tree.view.isRowHidden(r, group);
        }
        EXPECT_EQ(shownGroups, kLargeFeatures / 100);
        EXPECT_EQ(hidden, kLargeFeatures / 10);
        // The last row is laid out where the rows above it put it.
        const QModelIndex last = tree.find(QString("Feature%1").arg(kLargeFeatures - 1));
        tree.view.scrollTo(last);
        EXPECT_TRUE(tree.view.visualRect(last).isValid());
    }
}

// Availability is taken once: typing reads from the device only the values of rows Qt shows or measures
// for the first time, so typing the same letters again reads nothing.
TEST(FeatureTreeViewLarge, KeystrokesReadOnlyValuesNeverShownBefore)
{
    ShownTree tree(largeFeatureNodes(kLargeFeatures), offerAllButEveryTenth);
    tree.view.SetFilter(2, "");
    const char* typed[] = { "f", "fe", "feature", "feature1", "feature12", "feature1", "feature", "feature2", "" };
    for (const char* text : typed)
        tree.type(text);
    for (const char* text : typed)
        EXPECT_EQ(tree.readsOf([&] { tree.type(text); }), 0) << text;
    tree.type("feature1");
    EXPECT_TRUE(tree.hidden("Feature10"));
    EXPECT_FALSE(tree.hidden("Feature11"));
    EXPECT_TRUE(tree.hidden("Feature21"));
}

// Width is offered only while Binning is off. The table: how the camera tells it. After Binning is written
// the filter shows what the camera offers now, and a keystroke reads from the device only what the camera
// marks as changing by itself.
TEST(FeatureTreeViewFilter, AvailabilityFollowsWritesElsewhere)
{
    const char* common = R"(
<Category Name="Root"><pFeature>Controls</pFeature></Category>
<Category Name="Controls"><pFeature>Binning</pFeature><pFeature>Width</pFeature><pFeature>Gain</pFeature></Category>
<IntReg Name="Binning"><Address>0x10</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  <Endianess>LittleEndian</Endianess></IntReg>
<Integer Name="Width"><pIsAvailable>WidthAvailable</pIsAvailable><Value>640</Value><Min>0</Min><Max>4096</Max></Integer>
<Integer Name="Gain"><Value>1</Value><Min>0</Min><Max>10</Max></Integer>
)";
    const struct {
        const char* how;
        const char* flag;
        int readsPerKeystroke;
    } cases[] = {
        { "a status register its invalidator drops", R"(
<IntReg Name="WidthAvailable"><Address>0x50</Address><Length>4</Length><AccessMode>RO</AccessMode>
  <pPort>Device</pPort><pInvalidator>Binning</pInvalidator><Endianess>LittleEndian</Endianess></IntReg>)",
            0 },
        { "a formula over the written register", R"(
<IntSwissKnife Name="WidthAvailable"><pVariable Name="B">Binning</pVariable><Formula>B=0</Formula>
</IntSwissKnife>)",
            0 },
        { "a status register the camera may change by itself", R"(
<IntReg Name="WidthAvailable"><Address>0x50</Address><Length>4</Length><AccessMode>RO</AccessMode>
  <pPort>Device</pPort><Cachable>NoCache</Cachable><Endianess>LittleEndian</Endianess></IntReg>)",
            1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        ShownTree tree(std::string(common) + c.flag, [](CountingPort& port) {
            port.memory[0x50] = 1;
            // The camera's own rule: binning takes the width away.
            port.onWrite = [&port](int64_t address) {
                if (address == 0x10)
                    port.memory[0x50] = port.memory[0x10] == 0;
            };
        });
        tree.view.SetFilter(2, "");
        tree.type("i");
        EXPECT_FALSE(tree.hidden("Width"));
        EXPECT_TRUE(tree.model.setData(tree.find("Binning").siblingAtColumn(1), qlonglong(2)));
        tree.type("i");
        EXPECT_TRUE(tree.hidden("Width"));
        EXPECT_FALSE(tree.hidden("Binning"));
        EXPECT_EQ(tree.readsOf([&] { tree.type("id"); }), c.readsPerKeystroke);
        EXPECT_TRUE(tree.hidden("Width"));
        // Written back from outside the tree: the row returns.
        GenApi::CIntegerPtr(tree.map._GetNode("Binning"))->SetValue(0);
        tree.type("i");
        EXPECT_FALSE(tree.hidden("Width"));
        EXPECT_FALSE(tree.hidden("Controls"));
    }
}

// The camera takes Width away when Binning is written, and its description says nothing of it (no
// invalidator, a cached status register): a write through the tree drops the cache, so the filter shows
// what the camera offers now, and keystrokes after it read from the cache again.
TEST(FeatureTreeViewFilter, AvailabilityTheDescriptionDoesNotLinkFollowsATreeWrite)
{
    ShownTree tree(R"(
<Category Name="Root"><pFeature>Controls</pFeature></Category>
<Category Name="Controls"><pFeature>Binning</pFeature><pFeature>Width</pFeature></Category>
<IntReg Name="Binning"><Address>0x10</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  <Endianess>LittleEndian</Endianess></IntReg>
<Integer Name="Width"><pIsAvailable>WidthAvailable</pIsAvailable><Value>640</Value><Min>0</Min><Max>4096</Max></Integer>
<IntReg Name="WidthAvailable"><Address>0x50</Address><Length>4</Length><AccessMode>RO</AccessMode>
  <pPort>Device</pPort><Endianess>LittleEndian</Endianess></IntReg>
)",
        [](CountingPort& port) {
            port.memory[0x50] = 1;
            port.onWrite = [&port](int64_t address) {
                if (address == 0x10)
                    port.memory[0x50] = port.memory[0x10] == 0;
            };
        });
    tree.type("i");
    EXPECT_FALSE(tree.hidden("Width"));
    for (const auto& [binning, hidden] : { std::pair { 2, true }, std::pair { 0, false } }) {
        SCOPED_TRACE(binning);
        EXPECT_TRUE(tree.model.setData(tree.find("Binning").siblingAtColumn(1), qlonglong(binning)));
        tree.type("i");
        EXPECT_EQ(tree.hidden("Width"), hidden);
        EXPECT_EQ(tree.readsOf([&] { tree.type("id"); }), 0);
        EXPECT_EQ(tree.hidden("Width"), hidden);
    }
}

// Rows opened one by one are filtered as they open, before the tree is painted again.
TEST(FeatureTreeViewFilter, AGroupOpenedLaterShowsOnlyWhatPassesTheFilter)
{
    ShownTree tree(largeFeatureNodes(200), [](CountingPort& port) {
        for (int i = 0; i < 200; ++i)
            port.memory[size_t(kLargeStatusBase + i * 4)] = i == 150 ? 0b001 : 0b011;
    });
    tree.view.SetFilter(2, "feature15");
    const QModelIndex group = tree.find("Feature150").parent();
    ASSERT_FALSE(tree.view.isExpanded(group));
    tree.view.expand(group);
    QCoreApplication::processEvents();
    for (const auto& [name, hidden] : std::initializer_list<std::pair<const char*, bool>> {
             { "Feature150", true }, { "Feature151", false }, { "Feature159", false }, { "Feature160", true } })
        EXPECT_EQ(tree.hidden(name), hidden) << name;
    EXPECT_FALSE(tree.hidden("Feature15"));
}

} // namespace
