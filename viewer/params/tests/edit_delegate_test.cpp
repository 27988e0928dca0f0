// The feature tree's edit delegate over a real node map: editors, masks, decimals, and what gets written.
#include "feature_edit_delegate.h"
#include "feature_map.h"
#include "feature_tree_model.h"
#include "feature_tree_view.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace paramwnd;
using namespace paramwnd_test;

namespace {

// The registers sit at separate addresses so a test can read one feature's bytes without touching
// another's. All are little-endian, so the lowest byte comes first. Each command points at its own
// register, which makes a press visible in memory as a 1.
const char* kDelegateFeatures = R"(
<Category Name="Root"><pFeature>GevCurrentIPAddress</pFeature><pFeature>GevMACAddress</pFeature>
  <pFeature>HexValue</pFeature><pFeature>SinData</pFeature><pFeature>Gain</pFeature><pFeature>Count</pFeature>
  <pFeature>Big</pFeature><pFeature>Flag</pFeature><pFeature>Mode</pFeature><pFeature>Status</pFeature>
  <pFeature>TriggerSoftware</pFeature><pFeature>Other</pFeature></Category>
<IntReg Name="GevCurrentIPAddress"><Address>0x20</Address><Length>4</Length><AccessMode>RW</AccessMode>
  <pPort>Device</pPort><Endianess>LittleEndian</Endianess><Representation>HexNumber</Representation></IntReg>
<IntReg Name="GevMACAddress"><Address>0x28</Address><Length>8</Length><AccessMode>RW</AccessMode>
  <pPort>Device</pPort><Endianess>LittleEndian</Endianess><Representation>HexNumber</Representation></IntReg>
<IntReg Name="HexValue"><Address>0x30</Address><Length>8</Length><AccessMode>RW</AccessMode>
  <pPort>Device</pPort><Sign>Signed</Sign><Endianess>LittleEndian</Endianess><Representation>HexNumber</Representation>
</IntReg>
<Float Name="SinData"><Value>0.5</Value><Min>-1</Min><Max>1</Max></Float>
<Float Name="Gain"><Value>1.5</Value><Min>0</Min><Max>24</Max></Float>
<Integer Name="Count"><Value>4</Value><Min>0</Min><Max>100</Max></Integer>
<IntReg Name="Big"><Address>0x40</Address><Length>8</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  <Endianess>LittleEndian</Endianess></IntReg>
<Boolean Name="Flag"><Value>0</Value></Boolean>
<Enumeration Name="Mode"><EnumEntry Name="Off"><Value>0</Value></EnumEntry>
  <EnumEntry Name="On"><Value>1</Value></EnumEntry><Value>0</Value></Enumeration>
<IntReg Name="Status"><Address>0x50</Address><Length>4</Length><AccessMode>RO</AccessMode><pPort>Device</pPort>
  <Endianess>LittleEndian</Endianess></IntReg>
<Command Name="TriggerSoftware"><pValue>TriggerReg</pValue><CommandValue>1</CommandValue></Command>
<IntReg Name="TriggerReg"><Address>0x60</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  <Endianess>LittleEndian</Endianess></IntReg>
<Command Name="Other"><pValue>OtherReg</pValue><CommandValue>1</CommandValue></Command>
<IntReg Name="OtherReg"><Address>0x64</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  <Endianess>LittleEndian</Endianess></IntReg>
)";

// Holds one camera, model and view, with helpers that call the delegate directly. The member order
// matters: destruction runs in reverse, so the view goes before the model it shows, and the model
// before the node map whose nodes it was given.
struct DelegateFixture : ::testing::Test {
    DelegateFixture()
        : camera(kDelegateFeatures)
        , model({ "Feature", "Value" }, {})
    {
        // The pause hooks of model and view are replaced by ones that return at once, so no test
        // waits.
        model.setPause([](int) {});
        GenApi::NodeList_t nodes;
        camera.map._GetNodes(nodes);
        model.AddModelData(nodes);
        view.setModel(&model);
        view.m_pause = [](int) {};
        // Little-endian: the bytes 01 00 a8 c0 from 0x20 to 0x23 read as 0xC0A80001, shown from
        // the highest byte down. 0x21 is not set here because its octet is 0.
        camera.port.memory[0x20] = 0x01; // 192.168.0.1
        camera.port.memory[0x22] = 0xa8;
        camera.port.memory[0x23] = 0xc0;
        // Lowest byte first, the reverse of the shown order. The register is eight bytes long and
        // the address fills the lower six.
        const uint8_t mac[] = { 0x0b, 0x0a, 0xff, 0x00, 0x11, 0x00 }; // 00:11:00:FF:0A:0B
        std::copy(std::begin(mac), std::end(mac), camera.port.memory.begin() + 0x28);
        camera.port.memory[0x30] = 0xff;
    }
    // Depth-first search by feature name. The name is compared on column 0, but the index returned
    // is the value cell in column 1 of that row. An unknown name gives an invalid index.
    QModelIndex value(const QString& name, const QModelIndex& parent = {}) const
    {
        for (int r = 0; r < model.rowCount(parent); ++r) {
            const QModelIndex i = model.index(r, 0, parent);
            if (model.getItem(i)->featureName() == name)
                return model.index(r, 1, parent);
            // The column 0 index is passed down as the parent. An invalid result only means the
            // name is not in this branch, so the loop goes on with the next row.
            if (QModelIndex found = value(name, i); found.isValid())
                return found;
        }
        return {};
    }
    // Creates and fills an editor as an item view would, but without starting an edit in the view.
    // Each call makes a new editor, so two calls for one feature give independent ones.
    QWidget* open(const char* name)
    {
        const QModelIndex index = value(name);
        QWidget* editor = delegate().createEditor(&view, QStyleOptionViewItem(), index);
        // A read-only feature gets no editor, and the null is handed on for the test to check.
        if (editor)
            delegate().setEditorData(editor, index);
        return editor;
    }
    // Calls the delegate's write directly, with no key press or focus change involved. The index
    // is looked up again for each commit, so none is kept across model changes.
    void commit(QWidget* editor, const char* name) { delegate().setModelData(editor, &model, value(name)); }
    FeatureEditDelegate& delegate() { return *view.delegate(); }
    Camera camera;
    FakeService service;
    TreeModel model;
    FeatureTreeView view;
};

TEST_F(DelegateFixture, AddressesGetMasksAndFormattedTextsAndAreNeverWritten)
{
    auto* ip = qobject_cast<QLineEdit*>(open("GevCurrentIPAddress"));
    ASSERT_NE(ip, nullptr);
    // A 0 in the mask allows a digit to be missing, so short octets fit, and text() leaves out the
    // "_" blanks.
    EXPECT_EQ(ip->inputMask(), "000.000.000.000;_");
    EXPECT_EQ(ip->text(), "192.168.0.1");
    ip->setText("10.0.0.1");
    commit(ip, "GevCurrentIPAddress");
    EXPECT_EQ(camera.port.memory[0x23], 0xc0);

    auto* mac = qobject_cast<QLineEdit*>(open("GevMACAddress"));
    ASSERT_NE(mac, nullptr);
    EXPECT_EQ(mac->inputMask(), "HH:HH:HH:HH:HH:HH;_");
    // The mask accepts hexadecimal letters in either case, so the comparison is made in upper
    // case.
    EXPECT_EQ(mac->text().toUpper(), "00:11:00:FF:0A:0B");
}

TEST_F(DelegateFixture, HexTextIsParsedAndAnEmptyTextWritesZero)
{
    auto* hex = qobject_cast<QLineEdit*>(open("HexValue"));
    ASSERT_NE(hex, nullptr);
    EXPECT_EQ(hex->inputMask(), "hhhhhhhhhhhhhhhh");
    // "0x" is shown, and the mask keeps only its hexadecimal digit.
    EXPECT_EQ(hex->text(), "0ff");
    // 0x1A2B is stored low byte first: 2b at 0x30, 1a at 0x31.
    hex->setText("1A2B");
    commit(hex, "HexValue");
    EXPECT_EQ(camera.port.memory[0x30], 0x2b);
    EXPECT_EQ(camera.port.memory[0x31], 0x1a);
    // Both bytes are non-zero from the commit before, so finding zeros proves that the empty text
    // was written and not skipped.
    hex->setText("");
    commit(hex, "HexValue");
    EXPECT_EQ(camera.port.memory[0x30], 0);
    EXPECT_EQ(camera.port.memory[0x31], 0);
}

// Sixteen digits: the mask cuts the last one of "0x..." and the top bit is set.
TEST_F(DelegateFixture, WideHexValuesAreNotCutByAnUnchangedCommitAndTypedOnesKeepTheirTopBit)
{
    GenApi::CIntegerPtr hexValue(camera.node("HexValue"));
    // The register is signed, so the cast keeps the bits and the node holds a negative number. The
    // checks below cast back to compare the same bits.
    hexValue->SetValue(int64_t(0xFEDCBA9876543210ULL));
    auto* hex = qobject_cast<QLineEdit*>(open("HexValue"));
    ASSERT_NE(hex, nullptr);
    // Without its "x" the text has 17 hexadecimal digits for 16 places: the leading 0 stays and
    // the final 0 is lost. Parsed back, this would give 0x0FEDCBA987654321, so an untouched editor
    // must not write its text.
    EXPECT_EQ(hex->text(), "0fedcba987654321");
    commit(hex, "HexValue");
    EXPECT_EQ(uint64_t(hexValue->GetValue()), 0xFEDCBA9876543210ULL);
    // Above the largest signed 64-bit number, so a signed parse would reject it. The bits have to
    // be read as unsigned and stored unchanged.
    hex->setText("F000000000000001");
    commit(hex, "HexValue");
    EXPECT_EQ(uint64_t(hexValue->GetValue()), 0xF000000000000001ULL);
}

TEST_F(DelegateFixture, DecimalsStepsAndChoices)
{
    // Opens a fresh editor per call and uses the cast unchecked, so it is only for features edited
    // in a double spin box.
    auto decimals = [&](const char* name) { return qobject_cast<QDoubleSpinBox*>(open(name))->decimals(); };
    // Both are Float nodes and still get different precision, so the node type alone does not
    // settle it.
    EXPECT_EQ(decimals("SinData"), 6);
    EXPECT_EQ(decimals("Gain"), 4);
    EXPECT_EQ(decimals("Count"), 0);
    EXPECT_DOUBLE_EQ(qobject_cast<QDoubleSpinBox*>(open("Gain"))->singleStep(), 0.1);
    EXPECT_DOUBLE_EQ(qobject_cast<QDoubleSpinBox*>(open("Count"))->singleStep(), 1);
    auto* flag = qobject_cast<QComboBox*>(open("Flag"));
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->itemText(0), "False");
    EXPECT_EQ(flag->itemText(1), "True");
    auto* mode = qobject_cast<QComboBox*>(open("Mode"));
    ASSERT_NE(mode, nullptr);
    // open() has already filled the box. Filling it a second time must replace the entries:
    // appending would make the count 4.
    delegate().setEditorData(mode, value("Mode"));
    EXPECT_EQ(mode->count(), 2);
    EXPECT_EQ(mode->currentText(), "Off");
    // Status is read-only (RO), so there is nothing to edit.
    EXPECT_EQ(open("Status"), nullptr);
}

TEST_F(DelegateFixture, EveryCommitWritesUnlessTheEditorCouldNotHoldTheValue)
{
    // The editor's value is written back even unchanged: a value the device changed meanwhile is overwritten.
    GenApi::CIntegerPtr big(camera.node("Big"));
    big->SetValue(5);
    // The editor takes the 5. The 7 set afterwards stands for a change on the device that the open
    // editor has not seen.
    QWidget* editor = open("Big");
    big->SetValue(7);
    commit(editor, "Big");
    EXPECT_EQ(big->GetValue(), 5);
    auto* flag = qobject_cast<QComboBox*>(open("Flag"));
    flag->setCurrentIndex(1);
    commit(flag, "Flag");
    EXPECT_TRUE(GenApi::CBooleanPtr(camera.node("Flag"))->GetValue());

    // 2^53 + 1 has no double: left as shown, the editor writes nothing.
    big->SetValue((int64_t(1) << 53) + 1);
    // The number is 9007199254740993 and the nearest double is 9007199254740992, so writing back
    // what the spin box holds would lose 1.
    editor = open("Big");
    commit(editor, "Big");
    EXPECT_EQ(big->GetValue(), (int64_t(1) << 53) + 1);
    // The same for a float finer than the editor's four decimals, until the user changes it.
    GenApi::CFloatPtr gain(camera.node("Gain"));
    // At four decimals the box holds 1.2346, and an untouched commit must not round the device's
    // value to that.
    gain->SetValue(1.234567);
    auto* box = qobject_cast<QDoubleSpinBox*>(open("Gain"));
    commit(box, "Gain");
    EXPECT_DOUBLE_EQ(gain->GetValue(), 1.234567);
    // The same editor is used on purpose: after an untouched commit that wrote nothing, a real
    // change still has to go through.
    box->setValue(3.25);
    commit(box, "Gain");
    EXPECT_DOUBLE_EQ(gain->GetValue(), 3.25);
}

TEST_F(DelegateFixture, CommandsRunFromTheirButton)
{
    auto* button = qobject_cast<QPushButton*>(open("TriggerSoftware"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), "Execute");
    // The row is made current before the press, as it would be when a user works in it.
    view.setCurrentIndex(value("TriggerSoftware"));
    QSignalSpy executed(&view, &FeatureTreeView::commandExecute);
    button->click();
    EXPECT_EQ(camera.port.memory[0x60], 1);
    // The register was written, yet the signal stays silent for this command, unlike for "Other"
    // below.
    EXPECT_EQ(executed.count(), 0);

    auto* other = qobject_cast<QPushButton*>(open("Other"));
    view.setCurrentIndex(value("Other"));
    other->click();
    EXPECT_EQ(camera.port.memory[0x64], 1);
    // The spy was never cleared, so a count of 1 also confirms that the first command added
    // nothing. The assert guards the access to the first entry on the next line.
    ASSERT_EQ(executed.count(), 1);
    EXPECT_EQ(executed[0][0].toString(), "Other");
}

// While one page runs a slow command, a press on another page's command does nothing.
TEST_F(DelegateFixture, OneSlowCommandAtATimeAcrossViews)
{
    // A second view on the same model with a delegate of its own. As a local it is destroyed
    // before the fixture's model.
    FeatureTreeView second;
    second.setModel(&model);
    second.m_pause = [](int) {};
    second.setCurrentIndex(value("Other"));
    // Made by the second view's delegate with that view as parent, so a press counts as coming
    // from the second page.
    auto* secondButton
        = qobject_cast<QPushButton*>(second.delegate()->createEditor(&second, QStyleOptionViewItem(), value("Other")));
    ASSERT_NE(secondButton, nullptr);
    QSignalSpy secondRan(&second, &FeatureTreeView::commandExecute);
    // Runs inside the first view's command and presses the other button at that moment. Clearing
    // the register first separates the two writes: a 1 found later could only come from the second
    // press.
    view.m_pause = [&](int) {
        camera.port.memory[0x64] = 0;
        secondButton->click();
    };
    view.setCurrentIndex(value("Other"));
    qobject_cast<QPushButton*>(open("Other"))->click();
    // Zero shows two things: the pause ran after the first command's write, since otherwise its 1
    // would remain, and the press during it wrote nothing.
    EXPECT_EQ(camera.port.memory[0x64], 0);
    EXPECT_EQ(secondRan.count(), 0);
    // Once the first has finished, the second page runs its command.
    secondButton->click();
    EXPECT_EQ(camera.port.memory[0x64], 1);
    EXPECT_EQ(secondRan.count(), 1);
}

// A camera's whole node map in the model, shown by a feature tree view.
struct TreeOver {
    // The camera is only referenced here and its nodes go into the model, so it has to be declared
    // before this object and outlive it.
    explicit TreeOver(Camera& camera)
    {
        model.setPause([](int) {});
        GenApi::NodeList_t nodes;
        camera.map._GetNodes(nodes);
        model.AddModelData(nodes);
        view.setModel(&model);
    }
    FakeService service;
    // Declared before the view so that the view is destroyed first.
    TreeModel model { { "Feature", "Value" }, {} };
    FeatureTreeView view;
};

// A selector changed from the tree re-filters its siblings: availability follows the new selection.
TEST(FeatureTreeViewFilter, EnumerationChangeHidesSiblingsThatBecameUnavailable)
{
    // Dependent is available while SelectorReg is 0, that is while entry A is selected. Choosing B
    // stores 1, which makes the formula S=0 false.
    Camera camera(R"(
<Category Name="Root"><pFeature>Selector</pFeature><pFeature>Dependent</pFeature></Category>
<Enumeration Name="Selector"><EnumEntry Name="A"><Value>0</Value></EnumEntry>
  <EnumEntry Name="B"><Value>1</Value></EnumEntry><pValue>SelectorReg</pValue></Enumeration>
<IntReg Name="SelectorReg"><Address>0x0</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  <Endianess>LittleEndian</Endianess></IntReg>
<Integer Name="Dependent"><pIsAvailable>DependentAvailable</pIsAvailable><Value>5</Value></Integer>
<IntSwissKnife Name="DependentAvailable"><pVariable Name="S">SelectorReg</pVariable><Formula>S=0</Formula>
</IntSwissKnife>
)");
    TreeOver tree(camera);
    TreeModel& model = tree.model;
    FeatureTreeView& view = tree.view;
    // The only filter call in this test. The row hidden at the end must therefore come from the
    // view's own reaction to the change.
    view.SetFilter(2, "");
    const QModelIndex root = model.index(0, 0);
    ASSERT_EQ(model.rowCount(root), 2);
    // Finds a row by name under the root category, since the test does not rely on the order of
    // the children; -1 if there is none.
    const auto rowOf = [&](const QString& name) {
        for (int r = 0; r < model.rowCount(root); ++r)
            if (model.getItem(model.index(r, 0, root))->featureName() == name)
                return r;
        return -1;
    };
    EXPECT_FALSE(view.isRowHidden(rowOf("Dependent"), root));
    view.setCurrentIndex(model.index(rowOf("Selector"), 0, root));
    ASSERT_TRUE(model.setData(model.index(rowOf("Selector"), 1, root), "B"));
    EXPECT_TRUE(view.isRowHidden(rowOf("Dependent"), root));
}

// The two columns share the width evenly (the odd pixel dropped) while the shown names fit in half of it; a
// longer name widens its column and the values keep what is left, never less than their least width in sight.
TEST(FeatureTreeViewColumns, HalvesUnlessAShownNameNeedsMore)
{
    Camera camera(R"(
<Category Name="Root"><pFeature>Gain</pFeature><pFeature>AVeryLongFeatureNameThatNeedsMoreRoomThanHalf</pFeature>
</Category>
<Float Name="Gain"><Value>1.5</Value><Min>0</Min><Max>24</Max></Float>
<Integer Name="AVeryLongFeatureNameThatNeedsMoreRoomThanHalf"><Value>1</Value></Integer>
)");
    TreeOver tree(camera);
    FeatureTreeView& view = tree.view;
    // An odd width, for the pixel dropped in halving. The checks use the viewport's measured
    // width, as a frame can take part of the 301.
    view.resize(301, 400);
    view.show();
    const int room = view.viewport()->width();
    EXPECT_EQ(view.columnWidth(0), room / 2);
    EXPECT_GE(view.columnWidth(1), room / 2); // the last section fills the row
    view.expandAll();
    view.SetFilter(2, "");
    // QTreeView declares this method protected while the base class has it public, hence the cast.
    const int names = static_cast<QAbstractItemView&>(view).sizeHintForColumn(0);
    // Makes sure the name really exceeds half of the width; otherwise the next check would not
    // test the widening.
    ASSERT_GT(names, 150);
    // The values keep at least 100 pixels. With a room of 301, names needing 280 would get
    // min(280, 201) = 201.
    EXPECT_EQ(view.columnWidth(0), std::min(names, room - 100));
    EXPECT_LE(view.columnWidth(0) + 100, room);
    // With the long name out of sight again, the split has to return to halves and not keep the
    // widened column.
    view.collapseAll();
    view.SetFilter(2, "");
    EXPECT_EQ(view.columnWidth(0), room / 2);
}

// A value longer than half the width gets its room where the names leave it ("LX-DEMO1280", "MovingRamp").
TEST(FeatureTreeViewColumns, AValueLongerThanHalfTakesTheRoomTheNamesLeave)
{
    Camera camera(R"(
<Category Name="Root"><pFeature>Model</pFeature></Category>
<StringReg Name="Model"><Address>0x0</Address><Length>64</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
</StringReg>
)");
    const char text[] = "LX-DEMO1280 with a longer model text";
    // The copy includes the terminating zero, which ends the string within the 64-byte register.
    // It is done before the tree is built, so the model finds the text in place.
    std::copy(std::begin(text), std::end(text), camera.port.memory.begin());
    TreeOver tree(camera);
    FeatureTreeView& view = tree.view;
    view.resize(501, 400);
    view.show();
    view.expandAll();
    view.SetFilter(2, "");
    const int names = static_cast<QAbstractItemView&>(view).sizeHintForColumn(0);
    const int values = static_cast<QAbstractItemView&>(view).sizeHintForColumn(1);
    // These two conditions set up the case: the value needs more than half of 501, and both
    // columns still fit side by side. If the fonts in use break either one, the test stops here.
    ASSERT_GT(values, 250);
    ASSERT_LE(names + values, view.viewport()->width());
    EXPECT_GE(view.columnWidth(1), values);
    EXPECT_GE(view.columnWidth(0), names);
    // Together the columns fill the viewport exactly, with no gap and no horizontal scrolling.
    EXPECT_EQ(view.columnWidth(0) + view.columnWidth(1), view.viewport()->width());
}

} // namespace
