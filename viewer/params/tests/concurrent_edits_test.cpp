// The tree and the feature rows edited while a camera thread locks features, writes others and drops the node
// map's cache, as a grab and a polling thread do: every edit ends in a write or a refusal said in words, and
// both sides go on in every time window.
#include "feature_edit_delegate.h"
#include "feature_map.h"
#include "feature_tree_model.h"
#include "feature_tree_view.h"
#include "tool_page_widget_item.h"
#include "tree_rows.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace paramwnd;
using namespace paramwnd_test;

namespace {

// Two tests, one through the tree view and one through a feature row, type widths on the GUI
// thread while `grabThread` toggles Grabbing, the node that locks Width. The camera thread writes
// Exposure but not Width, so a width that did not become the typed number must still be the one
// read before the edit. Both sides count their rounds in Windows over one clock, and an empty
// window means that side stood still. Each test sets `stop` and joins the thread before it checks
// the counts.
const char* kGrabFeatures = R"(
<Category Name="Root"><pFeature>Width</pFeature><pFeature>Exposure</pFeature><pFeature>Grabbing</pFeature>
</Category>
<Integer Name="Width"><pValue>WidthReg</pValue><pIsLocked>Grabbing</pIsLocked><Min>16</Min><Max>4096</Max>
  <Inc>16</Inc></Integer>
<IntReg Name="WidthReg"><Address>0x0</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  <Endianess>LittleEndian</Endianess></IntReg>
<Float Name="Exposure"><pValue>ExposureReg</pValue><Min>10</Min><Max>100000</Max></Float>
<FloatReg Name="ExposureReg"><Address>0x8</Address><Length>8</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  <Endianess>LittleEndian</Endianess></FloatReg>
<Integer Name="Grabbing"><Value>0</Value><Min>0</Min><Max>1</Max></Integer>
)";

// Six windows of 250 ms make each test's editing loop run for 1.5 seconds.
constexpr qint64 kWindowMs = 250;
constexpr int kWindows = 6;

// Counts one side's work in fixed windows of time since the start.
struct Windows {
    explicit Windows(const QElapsedTimer& clock)
        : clock(clock)
    {
    }
    void count()
    {
        // Integer division picks the window: 620 ms falls into window 2. Rounds after the last
        // window are dropped, as the camera thread may still run then and would index past the
        // array.
        const qint64 at = clock.elapsed() / kWindowMs;
        if (at < kWindows)
            ++done[size_t(at)];
    }
    const QElapsedTimer& clock;
    std::atomic<int> done[kWindows] {};
};

void expectProgressInEveryWindow(const Windows& w, const char* side)
{
    for (int i = 0; i < kWindows; ++i)
        EXPECT_GT(w.done[size_t(i)].load(), 0) << side << " window " << i;
}

struct GrabbingCamera : ::testing::Test {
    GrabbingCamera()
        : camera(kGrabFeatures)
    {
        // A static member, so the replacement stays in force for later tests in the same process
        // too.
        ToolPageWidgetItem::s_pause = [](int) {};
        service.maps["cam"] = camera.map;
        // A valid start: 1024 is within 16..4096 and a whole number of steps of 16 from 16.
        GenApi::CIntegerPtr(camera.node("Width"))->SetValue(1024);
        GenApi::CFloatPtr(camera.node("Exposure"))->SetValue(100);
        clock.start();
    }
    // The camera's own thread: locks and unlocks the size, sets the exposure and drops the cache, until stopped.
    std::thread grabThread(Windows& windows)
    {
        // The thread uses the fixture and `windows` by reference, so it must be joined before
        // either goes away.
        return std::thread([this, &windows] {
            GenApi::CIntegerPtr grabbing(camera.node("Grabbing"));
            GenApi::CFloatPtr exposure(camera.node("Exposure"));
            for (int i = 0; !stop; ++i) {
                // Odd rounds lock Width and even rounds unlock it, so an edit can meet either
                // state, or a change halfway through.
                grabbing->SetValue(i % 2);
                exposure->SetValue(100 + i % 50);
                // Drops cached values, so the next reads must go to the device again, also while
                // the GUI thread is in the middle of an edit.
                camera.map._InvalidateNodes();
                windows.count();
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            // The loop may stop after an odd round; this leaves Width unlocked whatever the last
            // round was.
            grabbing->SetValue(0);
        });
    }
    int64_t width() { return GenApi::CIntegerPtr(camera.node("Width"))->GetValue(); }
    Camera camera;
    FakeService service;
    QElapsedTimer clock;
    // Atomic because the test's thread sets it while the camera thread reads it.
    std::atomic<bool> stop { false };
};

TEST_F(GrabbingCamera, TreeEditsWriteOrSayWhyWhileTheCameraThreadWorks)
{
    TreeModel model({ "Feature", "Value" }, {});
    model.setPause([](int) {});
    GenApi::NodeList_t nodes;
    camera.map._GetNodes(nodes);
    model.AddModelData(nodes);
    FeatureTreeView view;
    view.m_pause = [](int) {};
    view.setModel(&model);
    view.resize(400, 300);
    view.show();
    view.expandAll();
    // Without an active window the line edit could not take the keyboard focus the typing relies
    // on.
    QApplication::setActiveWindow(&view);
    const QModelIndex index = findRow(model, "Width").siblingAtColumn(1);

    Windows camSide(clock), guiSide(clock);
    std::thread worker = grabThread(camSide);
    int written = 0, refused = 0;
    // Runs 32, 48, 64 up to 4096 and starts over. Each number is in range and on the step of 16,
    // so the number itself gives no cause for a refusal.
    for (int64_t n = 32; clock.elapsed() < kWindows * kWindowMs; n = n >= 4096 ? 32 : n + 16) {
        const int64_t before = width();
        view.setCurrentIndex(index);
        // Making the cell current may already have opened an editor; a second one is not asked
        // for.
        if (!view.indexWidget(index))
            view.edit(index);
        QWidget* editor = view.indexWidget(index);
        // Counted before the editor is checked, so a round that found Width locked is progress
        // too; only `written` shows that edits got through.
        guiSide.count();
        if (!editor) {
            // Locked when the editor was asked for: nothing to edit.
            QCoreApplication::processEvents();
            continue;
        }
        auto* line = editor->findChild<QLineEdit*>();
        line->setFocus();
        line->selectAll();
        QTest::keyClicks(line, QString::number(n));
        QTest::keyClick(line, Qt::Key_Return);
        // Lets work queued by the Return key finish before the width is read back.
        QCoreApplication::processEvents();
        const int64_t after = width();
        if (after == n) {
            ++written;
        } else {
            ++refused;
            EXPECT_EQ(after, before);
            EXPECT_FALSE(view.messageLine()->text().isEmpty());
        }
        // An editor still open after the edit is closed, so the next round starts with a fresh
        // one.
        if (view.indexWidget(index))
            view.closePersistentEditor(index);
        // Reads on the GUI thread the feature that the camera thread is writing.
        model.data(findRow(model, "Exposure").siblingAtColumn(1), Qt::DisplayRole);
    }
    // Must come before the join, as the camera loop ends only on this flag.
    stop = true;
    worker.join();
    expectProgressInEveryWindow(camSide, "camera");
    expectProgressInEveryWindow(guiSide, "tree");
    EXPECT_GT(written, 0);
}

TEST_F(GrabbingCamera, RowEditsWriteOrSayWhyWhileTheCameraThreadWorks)
{
    QWidget page;
    auto* row = new ToolPageWidgetItem(&page);
    QStringList labels { "Width", "Width" };
    QStringList descriptions { "", "" };
    row->setItemInfo(labels, descriptions, camera.node("Width"), false);
    row->m_cameraId = "cam";
    page.show();
    auto* box = qobject_cast<QAbstractSpinBox*>(row->editor());
    // Fatal assertions belong before the thread starts: returning from the test with an unjoined
    // std::thread would terminate the program. The checks inside the loop are EXPECTs for that
    // reason.
    ASSERT_NE(box, nullptr);
    auto* line = box->findChild<QLineEdit*>();

    Windows camSide(clock), guiSide(clock);
    std::thread worker = grabThread(camSide);
    int written = 0;
    for (int64_t n = 32; clock.elapsed() < kWindows * kWindowMs; n = n >= 4096 ? 32 : n + 16) {
        const int64_t before = width();
        row->updateWidget(false);
        guiSide.count();
        // Shows the lock as of the refresh above. The camera can still lock Width between here and
        // the write, which is how a round comes to a refusal.
        if (!box->isEnabled()) {
            // Locked when the row was refreshed: nothing to type into.
            QCoreApplication::processEvents();
            continue;
        }
        line->setFocus();
        line->selectAll();
        QTest::keyClicks(line, QString::number(n));
        // Ends the edit directly, without a key press or a loss of focus.
        emit box->editingFinished();
        const int64_t after = width();
        if (after == n) {
            ++written;
            // Also shows that a reason left by an earlier refused round is cleared by a write that
            // succeeds.
            EXPECT_TRUE(row->writeError().isEmpty()) << row->writeError().toStdString();
        } else {
            EXPECT_EQ(after, before);
            EXPECT_FALSE(row->writeError().isEmpty());
        }
        row->updateWidget(true);
        QCoreApplication::processEvents();
    }
    stop = true;
    worker.join();
    expectProgressInEveryWindow(camSide, "camera");
    expectProgressInEveryWindow(guiSide, "row");
    EXPECT_GT(written, 0);
}

} // namespace
