// Every way a value leaves an editor, for the feature rows and the feature tree over a real node map: Enter,
// Tab, a click elsewhere, closing the window, paste, arrow keys and the wheel, with the device's registers read
// after each and again after later focus changes. A refused number is never written, then or later.
#include "feature_edit_delegate.h"
#include "feature_map.h"
#include "feature_tree_model.h"
#include "feature_tree_view.h"
#include "tool_page_widget_item.h"
#include "tree_rows.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>

using namespace paramwnd;
using namespace paramwnd_test;

namespace {

const char* kPathFeatures = R"(
<Category Name="Root"><pFeature>Width</pFeature><pFeature>Full</pFeature><pFeature>Gain</pFeature></Category>
<Integer Name="Width"><pValue>WidthReg</pValue><Min>16</Min><Max>4096</Max><Inc>16</Inc></Integer>
<IntReg Name="WidthReg"><Address>0x0</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  <Endianess>LittleEndian</Endianess></IntReg>
<IntReg Name="Full"><Address>0x10</Address><Length>8</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  <Sign>Signed</Sign><Endianess>LittleEndian</Endianess></IntReg>
<Float Name="Gain"><pValue>GainReg</pValue><Min>0</Min><Max>24</Max></Float>
<FloatReg Name="GainReg"><Address>0x20</Address><Length>8</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  <Endianess>LittleEndian</Endianess></FloatReg>
)";

enum class Leave { Enter, Tab, ClickElsewhere, CloseWindow, Paste };

const char* nameOf(Leave leave)
{
    static const char* const names[] = { "Enter", "Tab", "click elsewhere", "close", "paste+Enter" };
    return names[int(leave)];
}

// A typed text and what the device then holds: the number itself, or the value before (refused).
struct Entry {
    const char* feature;
    const char* typed;
    std::optional<double> written; // for Gain
    std::optional<int64_t> integer; // for Width and Full
};

const Entry kEntries[] = {
    { "Width", "15", {}, {} }, // below the minimum
    { "Width", "16", {}, 16 }, // at it
    { "Width", "4096", {}, 4096 }, // at the maximum
    { "Width", "4112", {}, {} }, // above it, on the increment
    { "Width", "1600", {}, 1600 }, // a prefix ("160") is in range too: the whole number is written
    { "Width", "1000", {}, {} }, // in range, off the increment
    { "Width", "100.5", {}, {} }, // not whole
    { "Width", "9223372036854775807", {}, {} }, { "Full", "9223372036854775807", {}, INT64_MAX },
    { "Full", "-9223372036854775808", {}, INT64_MIN },
    { "Full", "9007199254740993", {}, 9007199254740993LL }, // no double holds it
    { "Full", "123456789012345678", {}, 123456789012345678LL },
    { "Full", "9223372036854775808", {}, {} }, // one past the limits
    { "Full", "-9223372036854775809", {}, {} }, { "Gain", "-0.5", {}, {} }, { "Gain", "0", 0.0, {} },
    { "Gain", "24", 24.0, {} }, { "Gain", "24.0001", {}, {} },
    { "Gain", "30", {}, {} }, // "3" is in range: only the whole number counts
    { "Gain", "12.34567", 12.34567, {} }, // finer than the box shows, written as typed
};

constexpr int64_t kWidthBefore = 2048;
constexpr int64_t kFullBefore = 77;
constexpr double kGainBefore = 10;

struct PathFixture : ::testing::Test {
    PathFixture()
        : camera(kPathFeatures)
    {
        ToolPageWidgetItem::s_pause = [](int) {};
        service.maps["cam"] = camera.map;
        reset();
    }
    void reset()
    {
        const int32_t width = int32_t(kWidthBefore);
        std::memcpy(camera.port.memory.data(), &width, 4);
        std::memcpy(camera.port.memory.data() + 0x10, &kFullBefore, 8);
        std::memcpy(camera.port.memory.data() + 0x20, &kGainBefore, 8);
        camera.map._InvalidateNodes();
        camera.port.writes = 0;
    }
    int64_t integer(const char* feature) const
    {
        int64_t v = 0;
        if (std::strcmp(feature, "Width") == 0) {
            int32_t w = 0;
            std::memcpy(&w, camera.port.memory.data(), 4);
            return w;
        }
        std::memcpy(&v, camera.port.memory.data() + 0x10, 8);
        return v;
    }
    double gain() const
    {
        double v = 0;
        std::memcpy(&v, camera.port.memory.data() + 0x20, 8);
        return v;
    }
    // The device holds what the entry says, and nothing was written when it is refused.
    // `once`: right after the editor was left, when a write is to have happened once at most.
    void expectDevice(const Entry& e, bool refused, bool once = false)
    {
        if (std::strcmp(e.feature, "Gain") == 0)
            EXPECT_DOUBLE_EQ(gain(), e.written.value_or(kGainBefore));
        else
            EXPECT_EQ(integer(e.feature),
                e.integer.value_or(std::strcmp(e.feature, "Width") == 0 ? kWidthBefore : kFullBefore));
        // Once, by whichever way the editor was left; none when refused. (Leaving the editor again later
        // writes its value again: every commit writes.)
        if (refused || once) {
            EXPECT_EQ(camera.port.writes, refused ? 0 : 1);
        }
    }
    Camera camera;
    FakeService service;
};

// A window with the editor's host and a line edit to click or tab to.
struct Window {
    explicit Window(QWidget* host)
    {
        auto* layout = new QVBoxLayout(&window);
        host->setParent(&window);
        layout->addWidget(host);
        other = new QLineEdit(&window);
        layout->addWidget(other);
        window.resize(400, 300);
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    QWidget window;
    QLineEdit* other;
};

void typeInto(QLineEdit* line, const char* text, Leave leave)
{
    line->setFocus();
    line->selectAll();
    if (leave == Leave::Paste) {
        QApplication::clipboard()->setText(text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    } else {
        QTest::keyClicks(QApplication::focusWidget(), text);
    }
}

// Keys go where the keyboard sends them: to the widget that has the focus.
void press(Qt::Key key)
{
    if (QWidget* focused = QApplication::focusWidget())
        QTest::keyClick(focused, key);
}

void leaveBy(Leave leave, Window& w)
{
    switch (leave) {
    case Leave::Enter:
    case Leave::Paste:
        press(Qt::Key_Return);
        break;
    case Leave::Tab:
        press(Qt::Key_Tab);
        break;
    case Leave::ClickElsewhere:
        QTest::mouseClick(w.other, Qt::LeftButton);
        break;
    case Leave::CloseWindow:
        w.window.close();
        break;
    }
    // The tree commits after Enter from the event loop.
    QCoreApplication::processEvents();
}

TEST_F(PathFixture, FeatureRowsWriteWhatWasTypedOrRefuseItByEveryPath)
{
    for (const Leave leave : { Leave::Enter, Leave::Tab, Leave::ClickElsewhere, Leave::CloseWindow, Leave::Paste })
        for (const Entry& e : kEntries) {
            SCOPED_TRACE(std::string(nameOf(leave)) + " " + e.feature + " " + e.typed);
            reset();
            auto* row = new ToolPageWidgetItem;
            QStringList labels { e.feature, e.feature };
            QStringList descriptions { "", "" };
            row->setItemInfo(labels, descriptions, camera.node(e.feature), true);
            row->m_cameraId = "cam";
            Window w(row);
            auto* box = qobject_cast<QAbstractSpinBox*>(row->editor());
            ASSERT_NE(box, nullptr);
            auto* line = box->findChild<QLineEdit*>();
            typeInto(line, e.typed, leave);
            leaveBy(leave, w);
            const bool refused = !e.written && !e.integer;
            EXPECT_EQ(!row->writeError().isEmpty(), refused) << row->writeError().toStdString();
            expectDevice(e, refused, true);
            // Later events: back into the box and out again, Enter, a click on the row's name.
            if (leave != Leave::CloseWindow) {
                box->setFocus();
                press(Qt::Key_Return);
                QTest::mouseClick(row->label(), Qt::LeftButton);
                box->setFocus();
                QTest::mouseClick(w.other, Qt::LeftButton);
            }
            expectDevice(e, refused);
        }
}

TEST_F(PathFixture, FeatureRowArrowsStepAndTheWheelWritesNothing)
{
    auto* row = new ToolPageWidgetItem;
    QStringList labels { "Width", "Width" };
    QStringList descriptions { "", "" };
    row->setItemInfo(labels, descriptions, camera.node("Width"), true);
    Window w(row);
    auto* box = qobject_cast<QAbstractSpinBox*>(row->editor());
    auto* line = box->findChild<QLineEdit*>();
    line->setFocus();
    QWheelEvent wheel(QPointF(5, 5), box->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(box, &wheel);
    QTest::mouseClick(w.other, Qt::LeftButton);
    EXPECT_EQ(integer("Width"), kWidthBefore);
    line->setFocus();
    press(Qt::Key_Up);
    press(Qt::Key_Up);
    press(Qt::Key_Return);
    EXPECT_EQ(integer("Width"), kWidthBefore + 32);
    EXPECT_TRUE(row->writeError().isEmpty());
    // Typed, then stepped: the stepped value is the one written.
    typeInto(line, "1024", Leave::Enter);
    press(Qt::Key_Up);
    press(Qt::Key_Return);
    EXPECT_EQ(integer("Width"), 1040);
}

struct TreeWindow {
    explicit TreeWindow(Camera& camera)
        : model({ "Feature", "Value" }, {})
    {
        model.setPause([](int) {});
        GenApi::NodeList_t nodes;
        camera.map._GetNodes(nodes);
        model.AddModelData(nodes);
        view = new FeatureTreeView;
        view->m_pause = [](int) {};
        view->setModel(&model);
        view->expandAll();
        w.emplace(view);
    }
    QWidget* open(const char* feature)
    {
        const QModelIndex index = findRow(model, feature).siblingAtColumn(1);
        view->setCurrentIndex(index);
        view->edit(index);
        return view->indexWidget(index);
    }
    TreeModel model;
    FeatureTreeView* view;
    std::optional<Window> w;
};

TEST_F(PathFixture, FeatureTreeWritesWhatWasTypedOrRefusesItWhereTheUserLooks)
{
    for (const Leave leave : { Leave::Enter, Leave::Tab, Leave::ClickElsewhere, Leave::CloseWindow, Leave::Paste })
        for (const Entry& e : kEntries) {
            SCOPED_TRACE(std::string(nameOf(leave)) + " " + e.feature + " " + e.typed);
            reset();
            TreeWindow tree(camera);
            QWidget* editor = tree.open(e.feature);
            ASSERT_NE(editor, nullptr);
            QPointer<QLineEdit> line = editor->findChild<QLineEdit*>();
            typeInto(line, e.typed, leave);
            leaveBy(leave, *tree.w);
            const bool refused = !e.written && !e.integer;
            expectDevice(e, refused, true);
            QLabel* message = tree.view->messageLine();
            if (leave == Leave::CloseWindow) {
                EXPECT_EQ(message->text().isEmpty(), !refused);
                continue;
            }
            EXPECT_EQ(message->isVisible(), refused) << message->text().toStdString();
            // Enter and Tab keep a refused number open in its editor, with the reason beside it.
            const bool keptOpen = refused && (leave == Leave::Enter || leave == Leave::Tab || leave == Leave::Paste);
            EXPECT_EQ(tree.view->indexWidget(tree.view->currentIndex()) == editor, keptOpen);
            if (keptOpen) {
                ASSERT_FALSE(line.isNull());
                EXPECT_EQ(line->text(), e.typed);
            }
            // Later events: a click elsewhere closes the editor without a write.
            QTest::mouseClick(tree.w->other, Qt::LeftButton);
            QTest::mouseClick(tree.view->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
            QCoreApplication::processEvents();
            expectDevice(e, refused);
            EXPECT_EQ(message->isVisible(), refused);
        }
}

TEST_F(PathFixture, FeatureTreeArrowsStepAndAFailedWriteIsLoggedAndShown)
{
    TreeWindow tree(camera);
    QWidget* editor = tree.open("Width");
    editor->setFocus();
    press(Qt::Key_Up);
    press(Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(integer("Width"), kWidthBefore + 16);
    EXPECT_FALSE(tree.view->messageLine()->isVisible());

    // The device refuses what the node's bounds allow: its reason is shown and logged in the log's words.
    camera.port.refuseWrites = true;
    editor = tree.open("Gain");
    typeInto(editor->findChild<QLineEdit*>(), "5", Leave::Enter);
    press(Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(tree.view->messageLine()->isVisible());
    EXPECT_TRUE(tree.view->messageLine()->text().startsWith("the camera refused the value: "));
    ASSERT_FALSE(service.log.empty());
    EXPECT_EQ(service.log.back().rfind("Failed to SetNodeValue. nodeName = Gain, message = ", 0), 0u);
}

} // namespace
