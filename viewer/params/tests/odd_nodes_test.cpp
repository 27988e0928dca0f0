// Editors of the tree and the feature rows over nodes as real descriptions have them: limits finer than the
// editor shows, increments, limits that change while an editor is open, values that are no entry, strings of
// foreign bytes and at their length.
#include "feature_edit_delegate.h"
#include "feature_map.h"
#include "feature_tree_model.h"
#include "feature_tree_view.h"
#include "tool_page_widget_item.h"
#include "tree_rows.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

using namespace paramwnd;
using namespace paramwnd_test;

namespace {

// Thirds, Upside, NoStep and Back share the register at 0x60 and differ only in limits and
// increment, so one byte sets the start for all four. Capped takes its maximum from the CapMax
// node, which a test can change while an editor is open. Wild reads both limits from registers, so
// a test can put NaN or infinity there.
const char* kOddFeatures = R"(
<Category Name="Root"><pFeature>Tiny</pFeature><pFeature>Half</pFeature><pFeature>Capped</pFeature>
  <pFeature>Mode</pFeature><pFeature>Scarce</pFeature><pFeature>Name</pFeature><pFeature>CapMax</pFeature>
  <pFeature>Wild</pFeature><pFeature>Thirds</pFeature><pFeature>Upside</pFeature><pFeature>NoStep</pFeature>
  <pFeature>Back</pFeature></Category>
<Integer Name="Thirds"><pValue>ThirdsReg</pValue><Min>0</Min><Max>10</Max><Inc>3</Inc></Integer>
<Integer Name="Upside"><pValue>ThirdsReg</pValue><Min>10</Min><Max>5</Max></Integer>
<Integer Name="NoStep"><pValue>ThirdsReg</pValue><Min>0</Min><Max>10</Max><Inc>0</Inc></Integer>
<Integer Name="Back"><pValue>ThirdsReg</pValue><Min>0</Min><Max>10</Max><Inc>-2</Inc></Integer>
<IntReg Name="ThirdsReg"><Address>0x60</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  <Endianess>LittleEndian</Endianess></IntReg>
<Float Name="Tiny"><pValue>TinyReg</pValue><Min>0.00004</Min><Max>1</Max></Float>
<FloatReg Name="TinyReg"><Address>0x0</Address><Length>8</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  <Endianess>LittleEndian</Endianess></FloatReg>
<Float Name="Half"><pValue>HalfReg</pValue><Min>0</Min><Max>10</Max><Inc>0.5</Inc></Float>
<FloatReg Name="HalfReg"><Address>0x8</Address><Length>8</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  <Endianess>LittleEndian</Endianess></FloatReg>
<Float Name="Capped"><pValue>CappedReg</pValue><Min>0</Min><pMax>CapMax</pMax></Float>
<FloatReg Name="CappedReg"><Address>0x18</Address><Length>8</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  <Endianess>LittleEndian</Endianess></FloatReg>
<Float Name="CapMax"><Value>24</Value></Float>
<Float Name="Wild"><pValue>WildReg</pValue><pMin>WildMin</pMin><pMax>WildMax</pMax></Float>
<FloatReg Name="WildReg"><Address>0x40</Address><Length>8</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  <Endianess>LittleEndian</Endianess></FloatReg>
<FloatReg Name="WildMin"><Address>0x48</Address><Length>8</Length><AccessMode>RO</AccessMode><pPort>Device</pPort>
  <Endianess>LittleEndian</Endianess></FloatReg>
<FloatReg Name="WildMax"><Address>0x50</Address><Length>8</Length><AccessMode>RO</AccessMode><pPort>Device</pPort>
  <Endianess>LittleEndian</Endianess></FloatReg>
<Enumeration Name="Mode"><EnumEntry Name="Slow"><Value>1</Value></EnumEntry>
  <EnumEntry Name="Fast"><Value>2</Value></EnumEntry><pValue>ModeReg</pValue></Enumeration>
<IntReg Name="ModeReg"><Address>0x10</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  <Endianess>LittleEndian</Endianess></IntReg>
<Enumeration Name="Scarce"><EnumEntry Name="Gone"><pIsAvailable>Never</pIsAvailable><Value>1</Value></EnumEntry>
  <pValue>ScarceReg</pValue></Enumeration>
<Integer Name="Never"><Value>0</Value></Integer>
<IntReg Name="ScarceReg"><Address>0x14</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  <Endianess>LittleEndian</Endianess></IntReg>
<StringReg Name="Name"><Address>0x20</Address><Length>8</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
</StringReg>
)";

// What reset() puts in the device. Each lies within its node's limits and on its increment, and
// differs from every number kFloatCases expects to be written, so a refused write and a successful
// one cannot look alike.
constexpr double kTinyBefore = 0.5;
constexpr double kHalfBefore = 1.0;
constexpr double kCappedBefore = 20.0;
const char kNameBefore[] = "caf\xe9"; // Latin-1, no UTF-8

// One camera behind both kinds of editor. open() and commit() drive the tree's delegate directly,
// and row() builds a feature row that reaches the same map through the service by camera id. Tests
// change the registers behind the nodes' back, so they must invalidate the map before an editor
// reads it.
struct OddNodes : ::testing::Test {
    OddNodes()
        : camera(kOddFeatures)
        , model({ "Feature", "Value" }, {})
    {
        // A static hook: the replacement stays in force for rows built by later tests in the same
        // process, until something assigns it again.
        ToolPageWidgetItem::s_pause = [](int) {};
        service.maps["cam"] = camera.map;
        reset();
        model.setPause([](int) {});
        GenApi::NodeList_t nodes;
        camera.map._GetNodes(nodes);
        model.AddModelData(nodes);
        view.setModel(&model);
        view.m_pause = [](int) {};
    }
    // Writes most values straight into the port's memory, then invalidates the map so that no node
    // answers from its cache. CapMax has no register and is set through its node. The write
    // counter is cleared last, so that preparation never counts. The registers from 0x40 up are
    // not touched: a test that uses them sets them itself and invalidates again.
    void reset()
    {
        setDouble(0x0, kTinyBefore);
        setDouble(0x8, kHalfBefore);
        setDouble(0x18, kCappedBefore);
        GenApi::CFloatPtr(camera.node("CapMax"))->SetValue(24);
        camera.port.memory[0x10] = 7; // none of the entries
        camera.port.memory[0x14] = 1; // an entry that is never available
        // Clears all eight bytes first, because the name fills only four: after a case that wrote
        // "abcdefgh" the register would otherwise read "caf\xe9" followed by "efgh".
        std::memset(camera.port.memory.data() + 0x20, 0, 8);
        std::memcpy(camera.port.memory.data() + 0x20, kNameBefore, std::strlen(kNameBefore));
        camera.map._InvalidateNodes();
        camera.port.writes = 0;
    }
    // Copies the host's own byte order, which matches the LittleEndian registers on a
    // little-endian machine. The node map does not notice the change until it is invalidated.
    void setDouble(int at, double v) { std::memcpy(camera.port.memory.data() + at, &v, 8); }
    double doubleAt(int at) const
    {
        double v = 0;
        std::memcpy(&v, camera.port.memory.data() + at, 8);
        return v;
    }
    // Takes all eight bytes whatever they hold, so the zeros after a short text are part of the
    // result and can be compared.
    std::string nameBytes() const { return std::string(reinterpret_cast<const char*>(&camera.port.memory[0x20]), 8); }
    QModelIndex value(const char* name) const { return findRow(model, name).siblingAtColumn(1); }
    // Goes through the delegate without the view's own editing, so no focus change or key closes
    // the editor halfway. A null editor is handed back for the caller to check, and the caller
    // deletes what it gets.
    QWidget* open(const char* name)
    {
        QWidget* editor = view.delegate()->createEditor(&view, QStyleOptionViewItem(), value(name));
        if (editor)
            view.delegate()->setEditorData(editor, value(name));
        return editor;
    }
    // Stands for the editor being closed with its content accepted. The reason for a refusal is
    // read afterwards from the delegate.
    void commit(QWidget* editor, const char* name) { view.delegate()->setModelData(editor, &model, value(name)); }
    // Builds the row the way a page would, without showing it. The camera id has to be the key
    // under which the constructor registered the map, since the service finds the map by it. The
    // tests that build many rows delete each one after use.
    ToolPageWidgetItem* row(const char* name)
    {
        auto* item = new ToolPageWidgetItem(&page);
        QStringList labels { name, name };
        QStringList descriptions { "", "" };
        item->setItemInfo(labels, descriptions, camera.node(name), true);
        item->m_cameraId = "cam";
        return item;
    }
    Camera camera;
    FakeService service;
    TreeModel model;
    FeatureTreeView view;
    QWidget page;
};

// How a number reaches the editor before its commit.
enum class Input { Typed, ToBoxMinimum, StepUp, LimitLowered };

// One number entered into one feature's editor, run once in the tree and once in a feature row.
// The typed text is used only with Input::Typed; the other cases leave it empty, and it then only
// ends the trace message.
struct FloatCase {
    const char* feature;
    Input input;
    const char* typed;
    std::optional<double> written; // empty: refused, the device keeps its value
};

// Half refuses for two reasons: 1.3 is 2.6 increments from the minimum, while 10.5 is on the
// increment but over the maximum of 10. Capped opens with a maximum of 24, and enter() lowers it
// to 20.005 before the commit, so 21 fits when typed and not when committed. With LimitLowered the
// maximum becomes 10, and even the untouched 20 is refused.
const FloatCase kFloatCases[] = {
    // The box shows four decimals: its minimum reads 0, below the node's.
    { "Tiny", Input::ToBoxMinimum, "", {} },
    { "Tiny", Input::Typed, "0.00004", 0.00004 },
    { "Tiny", Input::Typed, "0.00003", {} },
    { "Tiny", Input::Typed, "1", 1.0 },
    { "Tiny", Input::Typed, "1.00001", {} },
    // An increment of 0.5 from 0.
    { "Half", Input::Typed, "1.3", {} },
    { "Half", Input::Typed, "1.5", 1.5 },
    { "Half", Input::Typed, "10", 10.0 },
    { "Half", Input::Typed, "10.5", {} },
    { "Half", Input::Typed, "-0.5", {} },
    { "Half", Input::StepUp, "", 1.5 },
    // The maximum drops while the editor is open (a selector switched): a number over the new one is refused.
    { "Capped", Input::StepUp, "", {} },
    { "Capped", Input::Typed, "21", {} },
    { "Capped", Input::Typed, "5", 5.0 },
    { "Capped", Input::LimitLowered, "", {} },
};

// Every name other than Tiny and Half falls through to Capped's register at 0x18. A further
// feature in the table needs its own branch here and in floatBefore().
double deviceFloat(const OddNodes& f, const char* feature)
{
    return f.doubleAt(std::strcmp(feature, "Tiny") == 0 ? 0x0 : std::strcmp(feature, "Half") == 0 ? 0x8 : 0x18);
}

double floatBefore(const char* feature)
{
    return std::strcmp(feature, "Tiny") == 0 ? kTinyBefore
        : std::strcmp(feature, "Half") == 0  ? kHalfBefore
                                             : kCappedBefore;
}

// Puts the case's number into a spin box the way the user would.
void enter(const FloatCase& c, QDoubleSpinBox* box, OddNodes& f)
{
    // QAbstractSpinBox keeps its lineEdit() accessor protected, so the line is looked up as a
    // child. Keys sent to it pass the box's validator, as a user's typing does, which setValue()
    // would bypass.
    auto* line = box->findChild<QLineEdit*>();
    switch (c.input) {
    case Input::Typed:
        line->selectAll();
        QTest::keyClicks(line, c.typed);
        break;
    case Input::ToBoxMinimum:
        box->setValue(box->minimum());
        break;
    case Input::StepUp:
        box->stepBy(1);
        break;
    case Input::LimitLowered:
        break;
    }
    // Comes after the number is entered, so the box still works with the maximum of 24 it was
    // opened with and only the commit can notice the new one. At 20.005 the device's own 20 is
    // still allowed and one step up from it is not; at 10 the 20 itself is over.
    if (std::strcmp(c.feature, "Capped") == 0)
        GenApi::CFloatPtr(f.camera.node("CapMax"))->SetValue(c.input == Input::LimitLowered ? 10 : 20.005);
}

// Both editors must decide alike for every case: either the exact number reaches the register with
// no refusal, or the register is untouched and a reason is given. reset() runs before each editor
// is built, so no case depends on the one before.
TEST_F(OddNodes, FloatsNeverReachTheDeviceOutsideTheirLimitsOrOffTheirIncrement)
{
    for (const FloatCase& c : kFloatCases) {
        SCOPED_TRACE(std::string(c.feature) + " " + std::to_string(int(c.input)) + " " + c.typed);
        for (const bool tree : { true, false }) {
            SCOPED_TRACE(tree ? "tree" : "row");
            reset();
            ToolPageWidgetItem* item = tree ? nullptr : row(c.feature);
            auto* box = qobject_cast<QDoubleSpinBox*>(tree ? open(c.feature) : item->editor());
            ASSERT_NE(box, nullptr);
            enter(c, box, *this);
            QString refusal;
            if (tree) {
                commit(box, c.feature);
                refusal = view.delegate()->refusal();
                delete box;
            } else {
                // Qt sends this signal when Enter is pressed or the focus leaves the box. The row
                // is never shown here, so the test sends it by hand.
                emit box->editingFinished();
                refusal = item->writeError();
                delete item;
            }
            if (c.written) {
                EXPECT_DOUBLE_EQ(deviceFloat(*this, c.feature), *c.written);
                EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
            } else {
                EXPECT_DOUBLE_EQ(deviceFloat(*this, c.feature), floatBefore(c.feature));
                // The value alone would not tell a refusal from a write of the old number; the
                // counter does.
                EXPECT_EQ(camera.port.writes, 0);
                // Said in the editor's words, not left to the camera.
                EXPECT_TRUE(refusal.startsWith("out of range") || refusal.startsWith("not a step"))
                    << refusal.toStdString();
            }
        }
    }
}

TEST_F(OddNodes, EnumerationsWithoutAShownEntryWriteNothingUntilOneIsChosen)
{
    // The device holds 7, no entry's value: the editor selects nothing and an unchanged commit writes nothing.
    auto* mode = qobject_cast<QComboBox*>(open("Mode"));
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->count(), 2);
    // -1 is QComboBox's index for no selection. Showing the first entry instead would make the
    // unchanged commit write Slow's 1 over the 7.
    EXPECT_EQ(mode->currentIndex(), -1);
    commit(mode, "Mode");
    EXPECT_EQ(camera.port.memory[0x10], 7);
    EXPECT_EQ(camera.port.writes, 0);
    // Picks the entry by its text, which makes the choice differ from the one the editor opened
    // with. The commit then writes Fast's value, 2.
    mode->setCurrentText("Fast");
    commit(mode, "Mode");
    EXPECT_EQ(camera.port.memory[0x10], 2);
    delete mode;

    // Its only entry is never available: an empty choice, nothing written.
    auto* scarce = qobject_cast<QComboBox*>(open("Scarce"));
    ASSERT_NE(scarce, nullptr);
    EXPECT_EQ(scarce->count(), 0);
    // The commit of Fast above was counted, so the counter starts again here.
    camera.port.writes = 0;
    commit(scarce, "Scarce");
    EXPECT_EQ(camera.port.writes, 0);
    delete scarce;

    // The rows: no editor for a value that is no entry, and nothing written by building one.
    reset();
    // Choosing Fast left 2 in Mode's register, which is an entry. The reset puts back the 7 that
    // matches none.
    for (const char* name : { "Mode", "Scarce" }) {
        ToolPageWidgetItem* item = row(name);
        // A row without an editor passes as it is; if there is a combo box, it must offer no
        // entry. The write count is checked either way.
        if (auto* box = qobject_cast<QComboBox*>(item->editor())) {
            EXPECT_LE(box->count(), 0) << name;
        }
        EXPECT_EQ(camera.port.writes, 0) << name;
    }
}

TEST_F(OddNodes, StringsKeepForeignBytesAndAreRefusedPastTheirLength)
{
    // Opened and left as shown, a text that is no UTF-8 writes nothing (it would come back with U+FFFD).
    auto* edit = qobject_cast<QLineEdit*>(open("Name"));
    ASSERT_NE(edit, nullptr);
    commit(edit, "Name");
    // Four bytes of text and four zeros make up the register's eight. The zeros are added with an
    // explicit count because a string built from a literal would stop at the first one.
    EXPECT_EQ(nameBytes(), std::string(kNameBefore, std::strlen(kNameBefore)) + std::string(4, '\0'));
    EXPECT_EQ(camera.port.writes, 0);

    // The register holds eight bytes: "é" takes two.
    struct Typed {
        const char* text;
        bool written;
    };
    // The length that counts is in UTF-8 bytes, not characters. The literals with é are split
    // because a hex escape takes in every hex digit after it: a or b directly behind \xa9 would
    // become part of the escape.
    const Typed cases[] = {
        { "abcdefgh", true }, // at the length
        { "abcdefghi", false }, // one past
        { "\xc3\xa9\xc3\xa9\xc3\xa9"
          "ab",
            true }, // eight bytes in five characters
        { "\xc3\xa9\xc3\xa9\xc3\xa9"
          "abc",
            false }, // nine bytes in six
        { "", true },
    };
    for (const Typed& t : cases) {
        SCOPED_TRACE(t.text);
        reset();
        // One editor serves all the cases: reset() restores the device but not the text shown, so
        // each case replaces the whole text itself.
        edit->setText(QString::fromUtf8(t.text));
        commit(edit, "Name");
        const std::string bytes = nameBytes();
        if (t.written) {
            // Compares only as many bytes as the text has; what follows it in the register is not
            // checked.
            EXPECT_EQ(bytes.substr(0, std::strlen(t.text)), t.text);
            EXPECT_TRUE(view.delegate()->refusal().isEmpty()) << view.delegate()->refusal().toStdString();
        } else {
            EXPECT_EQ(bytes.substr(0, 4), kNameBefore);
            EXPECT_EQ(camera.port.writes, 0);
            EXPECT_TRUE(view.delegate()->refusal().contains("8 bytes")) << view.delegate()->refusal().toStdString();
        }
    }
    delete edit;
}

// Enter on a text too long for the node keeps it in its editor with the reason, as for numbers.
TEST_F(OddNodes, EnterKeepsATooLongTextInItsEditor)
{
    // Here the view opens the editor itself, unlike open(), because the test is about what the
    // view does with it after Enter. That needs a shown view with the row expanded.
    view.resize(400, 300);
    view.show();
    view.expandAll();
    const QModelIndex index = value("Name");
    view.setCurrentIndex(index);
    // Making the row current may already have opened its editor, depending on the view's edit
    // triggers. edit() is called only if it did not.
    if (!view.indexWidget(index))
        view.edit(index);
    auto* edit = qobject_cast<QLineEdit*>(view.indexWidget(index));
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "much too long");
    QTest::keyClick(edit, Qt::Key_Return);
    // Qt's own delegates queue the commit that follows Enter so that the line edit handles the key
    // first. Pending events therefore have to run before the outcome can be checked.
    QCoreApplication::processEvents();
    // The same widget must still be in place, with the 13 bytes typed: an editor closed and opened
    // again would have lost them.
    EXPECT_EQ(view.indexWidget(index), edit);
    EXPECT_EQ(edit->text(), "much too long");
    EXPECT_TRUE(view.messageLine()->isVisible());
    EXPECT_EQ(camera.port.writes, 0);
}

// Limits that are NaN or infinite, as formulas and registers give them: the editors stand, an unchanged
// commit writes nothing and says nothing, and a typed number that no known limit forbids is written.
TEST_F(OddNodes, LimitsThatAreNaNOrInfiniteLeaveTheEditorsUsable)
{
    // Nine pairs of limits, each in the tree and in a row. The pair 0 and 1e300 is the one with
    // two finite limits, with a maximum far beyond what a box can usefully show.
    for (const double lo : { std::nan(""), -double(INFINITY), 0.0 })
        for (const double hi : { std::nan(""), double(INFINITY), 1e300 }) {
            SCOPED_TRACE(QString("%1..%2").arg(lo).arg(hi).toStdString());
            for (const bool tree : { true, false }) {
                SCOPED_TRACE(tree ? "tree" : "row");
                reset();
                // The previous pass left 5 in this register and reset() does not cover it. The map
                // is invalidated again below, because reset() did so before the value and the
                // limits were set.
                setDouble(0x40, 2.5);
                setDouble(0x48, lo);
                setDouble(0x50, hi);
                camera.map._InvalidateNodes();
                ToolPageWidgetItem* item = tree ? nullptr : row("Wild");
                auto* box = qobject_cast<QDoubleSpinBox*>(tree ? open("Wild") : item->editor());
                ASSERT_NE(box, nullptr);
                // Closes whichever editor is under test and returns its refusal, so that the
                // untouched and the typed commit are checked in the same way.
                const auto leave = [&] {
                    if (tree)
                        commit(box, "Wild");
                    else
                        emit box->editingFinished();
                    return tree ? view.delegate()->refusal() : item->writeError();
                };
                // Left as shown: the device keeps its value (an exact box writes it back unchanged).
                EXPECT_EQ(leave(), "");
                EXPECT_DOUBLE_EQ(doubleAt(0x40), 2.5);
                auto* line = box->findChild<QLineEdit*>();
                line->setFocus();
                line->selectAll();
                // 5 is within every known limit in the table, above 0 and below 1e300, and differs
                // from the 2.5 the device holds, so the register shows whether it was written.
                QTest::keyClicks(line, "5");
                EXPECT_EQ(leave(), "");
                EXPECT_DOUBLE_EQ(doubleAt(0x40), 5);
                if (tree)
                    delete box;
                else
                    delete item;
            }
        }
}

// Increments that do not divide the range, of 0 or below, and a minimum above the maximum: the arrows and an
// unchanged commit leave the device on a value its limits allow, or where it was.
TEST_F(OddNodes, IntegerArrowsNeverLeaveTheLimitsOrTheIncrement)
{
    // The limits the check below works with, not always those of the description: NoStep's
    // increment of 0 and Back's of -2 are given as 1, so any whole number from 0 to 10 passes and
    // the remainder is never taken by 0.
    const struct {
        const char* name;
        int64_t min, max, inc;
    } nodes[] = { { "Thirds", 0, 10, 3 }, { "Upside", 10, 5, 1 }, { "NoStep", 0, 10, 1 }, { "Back", 0, 10, 1 } };
    // For Thirds the allowed values are 0, 3, 6 and 9. A step up from 9 would give 12, over the
    // maximum of 10; 7 is off the increment to begin with; a step down from 0 would go below the
    // minimum. Zero steps is the unchanged commit.
    for (const auto& n : nodes)
        for (const int start : { 9, 7, 0 })
            for (const int steps : { 0, 1, -1 })
                for (const bool tree : { true, false }) {
                    SCOPED_TRACE(QString("%1 from %2 by %3 in the %4")
                                     .arg(n.name)
                                     .arg(start)
                                     .arg(steps)
                                     .arg(tree ? "tree" : "row")
                                     .toStdString());
                    reset();
                    // The low byte is enough for these starts, as the register is little-endian.
                    camera.port.memory[0x60] = uint8_t(start);
                    camera.map._InvalidateNodes();
                    camera.port.writes = 0;
                    ToolPageWidgetItem* item = tree ? nullptr : row(n.name);
                    auto* box = qobject_cast<QAbstractSpinBox*>(tree ? open(n.name) : item->editor());
                    // A node may get no spin box at all. Nothing is stepped or committed then, and
                    // the device must still hold the start.
                    if (box) {
                        box->stepBy(steps);
                        if (tree)
                            commit(box, n.name);
                        else
                            emit box->editingFinished();
                    }
                    const int64_t now = camera.port.memory[0x60];
                    // For Upside no number is both at least 10 and at most 5, so this is false
                    // throughout and the device has to keep its start. A written -1 would read
                    // here as 255 and fail for every node.
                    const bool allowed = now >= n.min && now <= n.max && (now - n.min) % n.inc == 0;
                    EXPECT_TRUE(now == start || allowed) << now;
                    // A step and its commit together may reach the device once at most; writing
                    // the unchanged value back is accepted.
                    EXPECT_LE(camera.port.writes, 1);
                    if (tree)
                        delete box;
                    else
                        delete item;
                }
}

} // namespace

namespace {

// One feature for each kind of value: integer, hexadecimal integer, float, string, boolean and
// enumeration. Their registers do not overlap, so a stray write shows up at its own address.
const char* kUnreadFeatures = R"(
<Category Name="Root"><pFeature>Count</pFeature><pFeature>Code</pFeature><pFeature>Gain</pFeature>
  <pFeature>Label</pFeature><pFeature>Flag</pFeature><pFeature>Mode</pFeature></Category>
<IntReg Name="Count"><Address>0x0</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  <Endianess>LittleEndian</Endianess></IntReg>
<IntReg Name="Code"><Address>0x8</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  <Endianess>LittleEndian</Endianess><Representation>HexNumber</Representation></IntReg>
<FloatReg Name="Gain"><Address>0x10</Address><Length>8</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  <Endianess>LittleEndian</Endianess></FloatReg>
<StringReg Name="Label"><Address>0x20</Address><Length>8</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
</StringReg>
<Boolean Name="Flag"><pValue>FlagReg</pValue><OnValue>1</OnValue><OffValue>0</OffValue></Boolean>
<IntReg Name="FlagReg"><Address>0x30</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  <Endianess>LittleEndian</Endianess></IntReg>
<Enumeration Name="Mode"><EnumEntry Name="Slow"><Value>1</Value></EnumEntry>
  <EnumEntry Name="Fast"><Value>2</Value></EnumEntry><pValue>ModeReg</pValue></Enumeration>
<IntReg Name="ModeReg"><Address>0x34</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  <Endianess>LittleEndian</Endianess></IntReg>
)";

// An editor whose value could not be read shows a default (0, an empty text, "False"): committed as it is,
// it must not write that default over what the device holds.
TEST(UnreadableNodes, AnEditorThatCouldNotBeFilledWritesNothingUntilChanged)
{
    Camera camera(kUnreadFeatures);
    camera.port.memory[0x0] = 5;
    camera.port.memory[0x8] = 0x2a;
    const double gain = 3.5;
    std::memcpy(camera.port.memory.data() + 0x10, &gain, 8);
    std::memcpy(camera.port.memory.data() + 0x20, "lens", 4);
    camera.port.memory[0x30] = 1;
    camera.port.memory[0x34] = 2;
    // Taken once every register holds something other than what an unfilled editor shows, such as
    // 5 against 0 or Flag's 1 against "False". The whole memory is compared later, so a default
    // written anywhere would be seen.
    const std::vector<uint8_t> before = camera.port.memory;
    FakeService service;
    TreeModel model({ "Feature", "Value" }, {});
    model.setPause([](int) {});
    GenApi::NodeList_t nodes;
    camera.map._GetNodes(nodes);
    model.AddModelData(nodes);
    FeatureTreeView view;
    view.setModel(&model);
    FeatureEditDelegate& delegate = *view.delegate();
    for (const char* name : { "Count", "Code", "Gain", "Label", "Flag", "Mode" }) {
        SCOPED_TRACE(name);
        const QModelIndex index = findRow(model, name).siblingAtColumn(1);
        QWidget* editor = delegate.createEditor(&view, QStyleOptionViewItem(), index);
        ASSERT_NE(editor, nullptr);
        // Reads are refused only after the editor is created, so that creating it can still read
        // the node. Invalidating the map then keeps setEditorData() from being answered out of the
        // cache.
        camera.port.refuseReads = true;
        camera.map._InvalidateNodes();
        delegate.setEditorData(editor, index);
        // The device answers again by the time the editor closes.
        camera.port.refuseReads = false;
        camera.port.writes = 0;
        delegate.setModelData(editor, &model, index);
        EXPECT_EQ(camera.port.writes, 0);
        EXPECT_EQ(camera.port.memory, before);
        delete editor;
    }
    // Changed by the user, the same editor writes.
    const QModelIndex count = findRow(model, "Count").siblingAtColumn(1);
    auto* box = qobject_cast<QDoubleSpinBox*>(delegate.createEditor(&view, QStyleOptionViewItem(), count));
    ASSERT_NE(box, nullptr);
    camera.port.refuseReads = true;
    delegate.setEditorData(box, count);
    camera.port.refuseReads = false;
    // 9 differs both from the default of 0 and from the 5 in the device, so finding it in the
    // register proves that the user's change was written.
    box->setValue(9);
    delegate.setModelData(box, &model, count);
    EXPECT_EQ(camera.port.memory[0x0], 9);
    delete box;
}

} // namespace
