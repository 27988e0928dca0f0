// Feature rows and their containers over a real node map: editors by type, hiding, writes, refusals, refreshes.
#include "display_texts.h"
#include "feature_map.h"
#include "state_buttons.h"
#include "tab_widget.h"
#include "tool_box.h"
#include "tool_page_widget_item.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

using namespace paramwnd;
using namespace paramwnd_test;

namespace {

// The maxima are chosen for their low 32 bits: all ones for Wide, Unsigned and Huge, but 0x10 for
// Narrow. Gone depends on a register that starts at zero, so it begins unavailable. The node
// "Missing" used by a test is left out on purpose of this list.
const char* kRowFeatures = R"(
<Category Name="Root"><pFeature>Width</pFeature><pFeature>Wide</pFeature><pFeature>Unsigned</pFeature>
  <pFeature>ReadOnly</pFeature><pFeature>WriteOnly</pFeature><pFeature>Exposure</pFeature><pFeature>Stepped</pFeature>
  <pFeature>Reverse</pFeature><pFeature>Mode</pFeature><pFeature>Fire</pFeature><pFeature>Label</pFeature>
  <pFeature>Hidden</pFeature><pFeature>Gone</pFeature><pFeature>Narrow</pFeature><pFeature>Huge</pFeature></Category>
<Integer Name="Width"><pValue>WidthReg</pValue><Min>16</Min><Max>4096</Max><Inc>16</Inc></Integer>
<IntReg Name="WidthReg"><Address>0x0</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  <Endianess>LittleEndian</Endianess></IntReg>
<Integer Name="Wide"><Value>3</Value><Min>0</Min><Max>0x7FFFFFFFFFFFFFFF</Max></Integer>
<Integer Name="Unsigned"><Value>3</Value><Min>0</Min><Max>0xFFFFFFFF</Max></Integer>
<Integer Name="Narrow"><Value>3</Value><Min>0</Min><Max>0x100000010</Max></Integer>
<Integer Name="Huge"><pValue>HugeReg</pValue><Min>0</Min><Max>0x1FFFFFFFF</Max></Integer>
<IntReg Name="HugeReg"><Address>0x30</Address><Length>8</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  <Endianess>LittleEndian</Endianess></IntReg>
<IntReg Name="ReadOnly"><Address>0x8</Address><Length>4</Length><AccessMode>RO</AccessMode><pPort>Device</pPort>
  <Endianess>LittleEndian</Endianess></IntReg>
<IntReg Name="WriteOnly"><Address>0xc</Address><Length>4</Length><AccessMode>WO</AccessMode><pPort>Device</pPort>
  <Endianess>LittleEndian</Endianess></IntReg>
<Float Name="Exposure"><Value>100.5</Value><Min>10</Min><Max>100000</Max></Float>
<Float Name="Stepped"><Value>1</Value><Min>0</Min><Max>10</Max><Inc>0.5</Inc></Float>
<Boolean Name="Reverse"><pValue>ReverseReg</pValue><OnValue>1</OnValue><OffValue>0</OffValue></Boolean>
<IntReg Name="ReverseReg"><Address>0x10</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  <Endianess>LittleEndian</Endianess></IntReg>
<Enumeration Name="Mode"><EnumEntry Name="Continuous"><Value>0</Value></EnumEntry>
  <EnumEntry Name="Auto"><Value>1</Value></EnumEntry><pValue>ModeReg</pValue></Enumeration>
<IntReg Name="ModeReg"><Address>0x14</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  <Endianess>LittleEndian</Endianess></IntReg>
<Command Name="Fire"><pValue>FireReg</pValue><CommandValue>1</CommandValue></Command>
<IntReg Name="FireReg"><Address>0x18</Address><Length>4</Length><AccessMode>WO</AccessMode><pPort>Device</pPort>
  <Endianess>LittleEndian</Endianess></IntReg>
<StringReg Name="Label"><Address>0x40</Address><Length>16</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
</StringReg>
<Integer Name="Hidden"><Visibility>Invisible</Visibility><Value>1</Value></Integer>
<Integer Name="Gone"><pIsAvailable>GoneFlag</pIsAvailable><Value>1</Value></Integer>
<Integer Name="GoneFlag"><pValue>GoneFlagReg</pValue></Integer>
<IntReg Name="GoneFlagReg"><Address>0x20</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  <Endianess>LittleEndian</Endianess></IntReg>
)";

// Gives each test a fresh camera, registered with the service as "cam", and a parent widget for
// its rows.
struct RowFixture : ::testing::Test {
    RowFixture()
        : camera(kRowFeatures)
    {
        // Replaces the static pause with one that returns at once, so rows do not wait on the
        // device. Being static, it stays replaced after the test ends.
        ToolPageWidgetItem::s_pause = [](int) {};
        service.maps["cam"] = camera.map;
        // Little endian bytes 00 08 make 0x0800, which is 2048: within 16..4096 and on the
        // increment, since 2048 - 16 is 127 steps of 16. They are set before any row reads Width,
        // so no older value can be cached.
        camera.port.memory[0] = 0x00; // Width 2048
        camera.port.memory[1] = 0x08;
    }
    ToolPageWidgetItem* row(const char* name, bool hide = true)
    {
        // The parent owns the row, so tests drop the pointer without deleting it.
        auto* item = new ToolPageWidgetItem(&parent);
        QStringList labels { QString("L ") + name, QString("中 ") + name };
        QStringList descriptions { "english", "中文" };
        // For a name the description lacks, node() gives null, and the row has to cope with that.
        item->setItemInfo(labels, descriptions, camera.node(name), hide);
        return item;
    }
    // Gives null when the row has no editor or one of another class, so a test that dereferences
    // the result relies on the node's type.
    template <class T> T* editor(ToolPageWidgetItem* item) { return qobject_cast<T*>(item->editor()); }
    // The order of the three members matters: destruction runs backwards, so the parent and the
    // rows it still owns go first, while the service and the nodes they refer to are still alive.
    Camera camera;
    FakeService service;
    QWidget parent;
};

TEST_F(RowFixture, EditorFollowsTheNodeTypeAndUnusableRowsHide)
{
    // A read-only node keeps a disabled editor that shows its value, while a write-only integer
    // has nothing to show and hides. Reverse is listed as QWidget because its switch button sits
    // inside a container. The enabled column has no effect on rows without an editor, as the loop
    // moves on before checking it.
    struct Case {
        const char* name;
        const char* editorClass; // null: no editor
        bool hidden;
        bool enabled;
    } cases[] = {
        { "Width", "QSpinBox", false, true },
        { "ReadOnly", "QSpinBox", false, false },
        { "WriteOnly", nullptr, true, false },
        { "Exposure", "QDoubleSpinBox", false, true },
        { "Reverse", "QWidget", false, true },
        { "Mode", "QComboBox", false, true },
        { "Fire", "QPushButton", false, true },
        { "Label", nullptr, true, false },
        { "Hidden", nullptr, true, false },
        { "Missing", nullptr, true, false },
    };
    for (const Case& c : cases) {
        ToolPageWidgetItem* item = row(c.name);
        SCOPED_TRACE(c.name);
        // Asks isHidden, which tells whether the row itself was hidden. The parent is not shown
        // here, so isVisible would be false for usable rows too.
        EXPECT_EQ(item->isHidden(), c.hidden);
        if (!c.editorClass) {
            EXPECT_EQ(item->editor(), nullptr);
            continue;
        }
        // Must be an ASSERT: the next two checks dereference the editor.
        ASSERT_NE(item->editor(), nullptr);
        EXPECT_TRUE(item->editor()->inherits(c.editorClass)) << item->editor()->metaObject()->className();
        EXPECT_EQ(item->editor()->isEnabled(), c.enabled);
    }
}

TEST_F(RowFixture, WideFiguresAreNarrowedAndAllOnesMaximaShowAsTheLargestInt)
{
    EXPECT_EQ(editor<QSpinBox>(row("Wide"))->maximum(), 2147483647);
    // The low 32 bits of 0xFFFFFFFF read as -1 when taken as an int, which would put the maximum
    // below the minimum of 0. All ones therefore become the largest int.
    EXPECT_EQ(editor<QSpinBox>(row("Unsigned"))->maximum(), 2147483647);
    // 0x100000010 keeps 0x10 once the upper half is cut off, so the box stops at 16 although the
    // node accepts far more.
    EXPECT_EQ(editor<QSpinBox>(row("Narrow"))->maximum(), 16); // the low 32 bits, not saturated
    EXPECT_EQ(editor<QSpinBox>(row("Width"))->value(), 2048);
    // The low half 0x80000000 is the smallest int. It is spelled as a subtraction because
    // 2147483648 does not fit an int literal.
    EXPECT_EQ(narrowToInt(int64_t(0xFFFFFFFF80000000ULL)), -2147483647 - 1);
    // The low half is 0x7FFFFFFF, already the largest int, so cutting alone gives the result.
    EXPECT_EQ(narrowMaximum(0x17FFFFFFFLL), 2147483647);
}

// A value wider than the box shows narrowed; leaving the box unedited must not write the narrowed copy.
TEST_F(RowFixture, ANarrowedValueIsWrittenOnlyOnceTheUserChangesIt)
{
    GenApi::CIntegerPtr huge(camera.node("Huge"));
    // Needs 33 bits: the box sees the low half, 5, and the device holds 0x100000005.
    huge->SetValue(0x100000005LL);
    ToolPageWidgetItem* item = row("Huge");
    auto* box = editor<QSpinBox>(item);
    EXPECT_EQ(box->value(), 5);
    // Emitted by hand in place of the user leaving the box, with nothing edited before it.
    emit box->editingFinished();
    EXPECT_EQ(huge->GetValue(), 0x100000005LL);
    box->setValue(7);
    emit box->editingFinished();
    // Once edited, the box's figure replaces the whole 64-bit value. The upper half is not merged
    // back in, so the result is 7 and not 0x100000007.
    EXPECT_EQ(huge->GetValue(), 7);
}

TEST_F(RowFixture, FloatEditorHasFourDecimalsAndStepsByTheFixedIncrementUntilRefreshed)
{
    ToolPageWidgetItem* item = row("Stepped");
    auto* box = editor<QDoubleSpinBox>(item);
    EXPECT_EQ(box->decimals(), 4);
    // Stepped declares an increment of 0.5 and the box takes it over; Exposure declares none and
    // gets the default of 0.01.
    EXPECT_DOUBLE_EQ(box->singleStep(), 0.5);
    EXPECT_NEAR(editor<QDoubleSpinBox>(row("Exposure"))->singleStep(), 0.01, 1e-6);
    // The refresh puts the default step in place of the node's increment, so the two ways of
    // setting up the box differ here.
    item->updateWidget(false);
    EXPECT_DOUBLE_EQ(box->singleStep(), 0.01);
}

TEST_F(RowFixture, IntegerWriteGoesToTheDeviceAndRefusalRestoresTheLastGoodValue)
{
    ToolPageWidgetItem* item = row("Width");
    auto* box = editor<QSpinBox>(item);
    // The signal marks an accepted write, so its count tells writes from refusals in the steps
    // below.
    QSignalSpy changed(item, &ToolPageWidgetItem::valueChanged);
    box->setValue(1024);
    emit box->editingFinished();
    // 1024 is 0x0400, so its second byte in little endian order is 0x04; the low byte is 0 before
    // and after.
    EXPECT_EQ(camera.port.memory[1], 0x04);
    EXPECT_EQ(changed.count(), 1);
    // Every finished edit writes, an unchanged box too: a value the device took meanwhile is overwritten.
    camera.port.memory[1] = 0x02;
    // The device now holds 0x0200, which is 512, and the box still says 1024. Finishing the edit
    // writes 1024 back.
    emit box->editingFinished();
    EXPECT_EQ(camera.port.memory[1], 0x04);
    EXPECT_EQ(changed.count(), 2);
    // Off the increment: refused in words and logged, the box shows the device's value.
    box->setValue(1000);
    // 1000 - 16 = 984, which is 61.5 steps of 16, so the value lies within the limits but between
    // two steps.
    emit box->editingFinished();
    EXPECT_EQ(box->value(), 1024);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(item->writeError(), "not a step of 16 from 16");
    ASSERT_EQ(service.log.size(), 1u);
    // The log line names the node and ends in the same words as writeError, so a change to the
    // wording has to be made in both expectations.
    EXPECT_EQ(service.log[0], "Set Width value failed, message = not a step of 16 from 16");
    // After a refusal the unchanged box writes nothing, whatever the device took meanwhile.
    camera.port.memory[1] = 0x02;
    emit box->editingFinished();
    // Still 0x02: the refusal has put 1024 back into the box, and that restored figure does not
    // count as an edit.
    EXPECT_EQ(camera.port.memory[1], 0x02);
    EXPECT_EQ(changed.count(), 2);
}

// What the user typed, as the keyboard gives it to the box's text field.
void type(QAbstractSpinBox* box, const char* text)
{
    // The spin box keeps its text field as a child. Selecting the old text first makes the typed
    // keys replace it instead of adding to it. No Enter is sent, so the caller emits
    // editingFinished itself.
    auto* line = box->findChild<QLineEdit*>();
    line->selectAll();
    QTest::keyClicks(line, text);
}

TEST_F(RowFixture, RefusedWritesTellWhyOnTheEditor)
{
    // Read directly from the node further down, so the checks see what was written and not what
    // the box shows.
    GenApi::CFloatPtr exposure(camera.node("Exposure"));
    ToolPageWidgetItem* item = row("Exposure");
    auto* box = editor<QDoubleSpinBox>(item);
    QSignalSpy changed(item, &ToolPageWidgetItem::valueChanged);
    // Below the minimum: the box puts its old value back, the row says why and nothing is written.
    type(box, "5");
    emit box->editingFinished();
    // Typing is needed to get here: setValue(5) would be clamped to the minimum of 10 by the spin
    // box, and the row would have no bad input to report.
    EXPECT_EQ(item->writeError(), "out of range: 10..100000");
    EXPECT_EQ(box->toolTip(), item->writeError());
    EXPECT_DOUBLE_EQ(exposure->GetValue(), 100.5);
    EXPECT_EQ(changed.count(), 0);
    // A good value clears the message.
    type(box, "250");
    emit box->editingFinished();
    EXPECT_DOUBLE_EQ(exposure->GetValue(), 250);
    // Both the row's message and the tooltip have to go, or an accepted value would still carry
    // the old complaint.
    EXPECT_TRUE(item->writeError().isEmpty());
    EXPECT_TRUE(box->toolTip().isEmpty());

    // A value off the increment is refused in the viewer's words, not GenApi's.
    ToolPageWidgetItem* width = row("Width");
    auto* widthBox = editor<QSpinBox>(width);
    type(widthBox, "1000");
    emit widthBox->editingFinished();
    EXPECT_EQ(width->writeError(), "not a step of 16 from 16");
    // 2048 is what the fixture put into the register; the refused 1000 does not stay in the box.
    EXPECT_EQ(widthBox->value(), 2048);
    type(widthBox, "8");
    emit widthBox->editingFinished();
    // 8 is both below 16 and off the step. The range message wins.
    EXPECT_EQ(width->writeError(), "out of range: 16..4096");
}

TEST_F(RowFixture, LeavingAFloatBoxUneditedKeepsTheDevicesFinerValue)
{
    GenApi::CFloatPtr exposure(camera.node("Exposure"));
    // Finer than the box can show: with four decimals it reads 100.1235, and writing that back
    // would change the device's value without any edit.
    exposure->SetValue(100.123456);
    ToolPageWidgetItem* item = row("Exposure");
    QSignalSpy changed(item, &ToolPageWidgetItem::valueChanged);
    emit editor<QDoubleSpinBox>(item)->editingFinished();
    EXPECT_DOUBLE_EQ(exposure->GetValue(), 100.123456);
    EXPECT_EQ(changed.count(), 0);
    // A real edit lifts the protection, so the figure in the box is written and reported once.
    editor<QDoubleSpinBox>(item)->setValue(200.5);
    emit editor<QDoubleSpinBox>(item)->editingFinished();
    EXPECT_DOUBLE_EQ(exposure->GetValue(), 200.5);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(RowFixture, SwitchAndEnumerationWriteAtOnceAndCommandsRefreshNothing)
{
    ToolPageWidgetItem* flag = row("Reverse");
    QSignalSpy changed(flag, &ToolPageWidgetItem::valueChanged);
    // The button is looked up inside the container, as the row's editor is not the button itself.
    flag->editor()->findChild<QPushButton*>()->click();
    EXPECT_EQ(camera.port.memory[0x10], 1);
    EXPECT_EQ(changed.count(), 1);

    ToolPageWidgetItem* mode = row("Mode");
    // No editingFinished is needed: choosing another entry writes its value, here 1 for "Auto".
    editor<QComboBox>(mode)->setCurrentText("Auto");
    EXPECT_EQ(camera.port.memory[0x14], 1);

    ToolPageWidgetItem* fire = row("Fire");
    QSignalSpy fired(fire, &ToolPageWidgetItem::valueChanged);
    editor<QPushButton>(fire)->click();
    EXPECT_EQ(camera.port.memory[0x18], 1);
    // The command wrote its value to the register but reports no change, unlike the switch and the
    // enumeration above.
    EXPECT_EQ(fired.count(), 0);
}

TEST_F(RowFixture, ShownTextsMapBackToEntryNames)
{
    EXPECT_EQ(zhTransEnMap.value("时间间隔"), "Continuous");
    EXPECT_EQ(zhTransEnMap.value("高精度"), "LinearSensing");
    EXPECT_EQ(zhTransEnMap.value("Off"), "Off");
    // The plain table has nothing for "Auto", while entryNameForText below still returns the name.
    // Code that turns a shown text into an entry should therefore go through the function.
    EXPECT_EQ(zhTransEnMap.value("Auto"), "");
    EXPECT_EQ(zhTransEnMap.size(), 34);
    EXPECT_EQ(entryNameForText("自动"), "Auto");
    EXPECT_EQ(entryNameForText("Auto"), "Auto");
    EXPECT_EQ(imgShowTypeMap.value("2.5D Left Shot"), 5);
    EXPECT_EQ(imgShowTypeMap.value("2d left"), 0);
    // The "-" text gives 0 just as "2d left" does, so the number alone does not tell the two
    // apart.
    EXPECT_EQ(imgShowTypeMap.value("-"), 0);
}

TEST_F(RowFixture, UnavailableRowComesBackWhenItsGroupIsShownAgain)
{
    ToolPageWidget group;
    ToolPageWidgetItem* item = row("Gone");
    group.addWidget(item);
    // GoneFlagReg still holds 0, which makes the node unavailable when the row is built.
    EXPECT_TRUE(item->isHidden());
    camera.port.memory[0x20] = 1;
    // The flag was changed behind the node map, so its cached values have to be dropped before the
    // row asks again.
    camera.map._InvalidateNodes();
    group.show();
    EXPECT_FALSE(item->isHidden());
    ASSERT_NE(item->editor(), nullptr);
}

TEST_F(RowFixture, RealTimeRefreshReadsTheValueAsText)
{
    ToolPageWidgetItem* item = row("Exposure");
    // The id under which the fixture registered its node map; a read by any other id gets -1 from
    // the fake service.
    item->m_cameraId = "cam";
    auto* box = editor<QDoubleSpinBox>(item);
    GenApi::CFloatPtr(camera.node("Exposure"))->SetValue(250.25);
    item->updateWidget(true);
    // The fake gives floats with six decimals, so the text is "250.250000" and has to come back as
    // the same number.
    EXPECT_DOUBLE_EQ(box->value(), 250.25);
}

TEST_F(RowFixture, LanguageDescriptionAndEnable)
{
    ToolPageWidgetItem* item = row("Width");
    // Index 2 has no label of its own in the two-entry list and shows the second text.
    item->setLanguage(2);
    EXPECT_EQ(item->label()->text(), "中 Width");
    item->setLanguage(0);
    EXPECT_EQ(item->label()->text(), "L Width");
    EXPECT_EQ(item->getDescription(1), "中文");
    // Descriptions are stricter than labels: an index outside the list, on either side, gives an
    // empty text and not the nearest entry.
    EXPECT_EQ(item->getDescription(2), "");
    EXPECT_EQ(item->getDescription(-1), "");
    item->setWidgetItemEnable(false);
    // A refresh must not bring the editor back to life merely because the node is writable.
    item->updateWidget(false);
    EXPECT_FALSE(item->editor()->isEnabled());

    // Command buttons take the translated "Execute"; a page's own button keeps its text.
    ToolPageWidgetItem* fire = row("Fire");
    fire->setLanguage(1);
    EXPECT_EQ(editor<QPushButton>(fire)->text(), ToolPageWidgetItem::tr("Execute"));
    auto* pageRow = new ToolPageWidgetItem(&parent);
    QStringList labels { "Z Range", "Z 范围" };
    QStringList descriptions { "", "" };
    // This overload takes a finished widget and no node, so there is no command behind the button
    // and its text belongs to the page.
    pageRow->setItemInfo(labels, descriptions, new QPushButton("Auto"));
    pageRow->setLanguage(1);
    EXPECT_EQ(editor<QPushButton>(pageRow)->text(), "Auto");
}

TEST_F(RowFixture, GroupRefreshesAfterAWriteAndFoldedSectionsAreSkipped)
{
    CToolBox box;
    ToolPageWidget* groups[3];
    ToolPageWidgetItem* rows[3];
    for (int i = 0; i < 3; ++i) {
        groups[i] = new ToolPageWidget;
        // Three rows over one node: any difference between them after the refresh comes from their
        // sections.
        rows[i] = row("ReadOnly");
        groups[i]->addWidget(rows[i]);
        box.addWidget(QString("S%1").arg(i), "中", groups[i]);
    }
    box.show();
    // Folds the middle one, so an open section on either side shows that the refresh skips it and
    // goes on.
    box.pages()[1]->collapse();
    camera.port.memory[0x8] = 9;
    camera.map._InvalidateNodes();
    box.updateWidget();
    EXPECT_EQ(editor<QSpinBox>(rows[0])->value(), 9);
    // Keeps the 0 read at the start, although the register holds 9 by now.
    EXPECT_EQ(editor<QSpinBox>(rows[1])->value(), 0);
    EXPECT_EQ(editor<QSpinBox>(rows[2])->value(), 9);
    box.setLanguage(1);
    EXPECT_EQ(box.pages()[0]->text(), "中");
    // Overwrites the title to show that the next language change takes it from the names given to
    // addWidget.
    box.pages()[0]->setText("other");
    box.setLanguage(0);
    EXPECT_EQ(box.pages()[0]->text(), "S0");
}

TEST(StateButtons, ClickFlipsStateBeforeOtherReceiversAndSettersEmitNothing)
{
    SwitchButton sw;
    bool seen = false;
    // Connected from outside after the button was built. The lambda stores the state as it is when
    // the click reaches it, so seen turns true if the flip came earlier.
    QObject::connect(&sw, &QPushButton::clicked, [&] { seen = sw.isSwitchOn(); });
    sw.click();
    EXPECT_TRUE(seen);
    EXPECT_TRUE(sw.styleSheet().contains("switchON.png"));
    // Created after the first click, so the count covers setSwitch alone.
    QSignalSpy clicks(&sw, &QPushButton::clicked);
    sw.setSwitch(false);
    EXPECT_EQ(clicks.count(), 0);

    SelectedButton sel;
    sel.click();
    EXPECT_TRUE(sel.isSelected());
    EXPECT_TRUE(sel.styleSheet().contains("75, 210, 149"));
    // A second click takes the selection back, so the button toggles and does not behave like one
    // of a radio group.
    sel.click();
    EXPECT_FALSE(sel.isSelected());
}

TEST(TabBar, TabsShareTheWidth)
{
    CTabWidget tabs;
    for (int i = 0; i < 3; ++i)
        tabs.addTab(new QWidget, QString::number(i));
    // 300 pixels over three tabs give 100 each; the bar's height is 40.
    tabs.resize(300, 200);
    // Shown before measuring, as a widget's layout is not settled until then.
    tabs.show();
    EXPECT_EQ(tabs.tabBar()->tabRect(1).size(), QSize(100, 40));
}

} // namespace
