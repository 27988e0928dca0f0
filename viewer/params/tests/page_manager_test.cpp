// The page manager and its pages over a fake viewer logic: notifications, focus, filter, level, description.
#include "feature_detail_text.h"
#include "feature_map.h"
#include "feature_tree_model.h"
#include "feature_tree_view.h"
#include "guitest/screenshot.h"
#include "parameter_widget_manager.h"
#include "paramter_widget.h"
#include "ui_paramter_widget.h"

#include <QTextBrowser>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace paramwnd;
using namespace paramwnd_test;

namespace {

// Each test drives a ParameterWidgetManager through the callbacks of a fake viewer service and
// then inspects the page it made for a camera. Node maps and camera info go into the service
// first, because the manager builds its pages from them when a device-list update arrives. Those
// updates are sent from a worker thread while the test's own thread acts as the GUI thread, and
// focus updates select the current page. The row helpers walk the page's tree model, so the
// assertions see what the filter did to the real view.
struct ManagerFixture : ::testing::Test {
    ManagerFixture()
    {
        // Stored before an update is sent. Entry 4 matters to the tests: once it is "0", the next
        // device-list update drops the page.
        service.maps["cam"] = camera.map;
        service.cameraInfo["cam"] = { { 3, "1" }, { 4, "1" }, { 6, "0" }, { 10, "0" } };
    }
    // OnUpdate blocks its caller until the queued slot has run on the GUI thread, so it needs a
    // thread of its own while this one keeps handling events.
    void openFromWorker()
    {
        std::atomic_bool returned = false;
        std::thread worker([&] {
            service.deviceList->OnUpdate(1, { "card" }, { "cam" });
            returned = true;
        });
        // The wait has to come before the join. Joining at once would block the GUI thread, the
        // slot could not run, and the call would return only after using up its waits.
        EXPECT_TRUE(lyx::guitest::waitUntil([&] { return bool(returned); }, 5000));
        worker.join();
    }
    // Searches depth first and returns the first match in display order, or an invalid index when
    // the name is nowhere below the parent.
    QModelIndex rowOf(ParamterWidget* page, const QString& name, const QModelIndex& parent = {})
    {
        QAbstractItemModel* model = page->ui->widget_featrue->model();
        for (int r = 0; r < model->rowCount(parent); ++r) {
            const QModelIndex i = model->index(r, 0, parent);
            if (static_cast<TreeItem*>(i.internalPointer())->featureName() == name)
                return i;
            // The recursion uses the row just tested as the new parent; an invalid result means
            // that branch is exhausted and the loop goes on.
            if (QModelIndex found = rowOf(page, name, i); found.isValid())
                return found;
        }
        return {};
    }
    // Reports the row's own hidden flag, not that of its ancestors. The name must be in the tree,
    // since an absent one yields row -1.
    bool hidden(ParamterWidget* page, const QString& name)
    {
        const QModelIndex i = rowOf(page, name);
        return page->ui->widget_featrue->isRowHidden(i.row(), i.parent());
    }
    // Members are destroyed in reverse order, so the manager goes first, while the service and the
    // node map still exist.
    Camera camera;
    FakeService service;
    ParameterWidgetManager manager;
};

TEST_F(ManagerFixture, WorkerNotificationReturnsAfterTheGuiSlotRan)
{
    openFromWorker();
    ParamterWidget* page = manager.cameraPage("cam");
    ASSERT_NE(page, nullptr);
    service.focus->OnUpdate(ZuvozaVuv3::FOCUS_CAMERA, "cam");
    EXPECT_EQ(manager.currentPage(), page);
    // Changing the info alone does nothing to the page; the second update makes the manager read
    // it again.
    service.cameraInfo["cam"][4] = "0";
    openFromWorker();
    EXPECT_EQ(manager.cameraPage("cam"), nullptr);
    EXPECT_NE(manager.currentPage(), nullptr);
}

TEST_F(ManagerFixture, CameraFocusedBeforeItOpensShowsItsPageOnceOpened)
{
    // Selected in the list first, then opened by a call that sets no focus of its own.
    service.focus->OnUpdate(ZuvozaVuv3::FOCUS_CAMERA, "cam");
    openFromWorker();
    ParamterWidget* page = manager.cameraPage("cam");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(manager.currentPage(), page);
    EXPECT_GT(page->ui->tabWidget->count(), 0);
    // A page for a camera without the focus does not take the window.
    service.maps["other"] = camera.map;
    // The update below lists "other" alone, and the page of "cam" has to survive that as well as
    // stay current.
    service.cameraInfo["other"] = service.cameraInfo["cam"];
    std::thread worker([&] { service.deviceList->OnUpdate(1, { "card" }, { "other" }); });
    EXPECT_TRUE(lyx::guitest::waitUntil([&] { return manager.cameraPage("other") != nullptr; }, 5000));
    worker.join();
    EXPECT_EQ(manager.currentPage(), page);
}

TEST_F(ManagerFixture, UnansweredNotificationGivesUpAfterAThousandWaits)
{
    int waits = 0;
    // Counting replaces the real pause, so the loop runs through without delay. It is set before
    // the worker starts, and the join makes the plain int readable here afterwards.
    manager.deviceListAdapter()->sleep = [&] { ++waits; };
    std::thread worker([&] { service.deviceList->OnUpdate(1, { "card" }, { "cam" }); });
    // Joining without handling events keeps the slot from running, which forces the give-up path.
    worker.join();
    EXPECT_EQ(waits, 1000);
    // The queued slot still runs later on the GUI thread.
    EXPECT_TRUE(lyx::guitest::waitUntil([&] { return manager.cameraPage("cam") != nullptr; }, 2000));
}

TEST_F(ManagerFixture, NameFilterAndAvailabilityHideRows)
{
    openFromWorker();
    ParamterWidget* page = manager.cameraPage("cam");
    // Index 2 is the "Guru" level; choosing it keeps the level from hiding rows, so the checks
    // below depend on name and availability.
    page->ui->cboboxLevel->setCurrentIndex(2);
    // Lower case on purpose: the match ignores case and finds both "Gain" and "GainAuto".
    page->ui->edit_search->setText("gain");
    EXPECT_FALSE(hidden(page, "Gain"));
    EXPECT_FALSE(hidden(page, "GainAuto"));
    EXPECT_TRUE(hidden(page, "HexValue"));
    EXPECT_EQ(page->ui->toolButton->text(), "Collapse");
    page->ui->edit_search->clear();
    EXPECT_FALSE(hidden(page, "Offered"));
    GenApi::CIntegerPtr(camera.node("OfferedFlag"))->SetValue(0);
    // Setting the flag does not filter again, but editing the search text does. "O" occurs in
    // "Offered", so the row can be hidden only for its availability.
    page->ui->edit_search->setText("O");
    EXPECT_TRUE(hidden(page, "Offered"));
    // The level index chosen above was saved as text under key 24, the same entry that a page
    // reads when it opens.
    EXPECT_EQ(service.settings[24], "2");
}

TEST_F(ManagerFixture, StoredLevelOpensThePageAtThatLevel)
{
    // Must be stored before the page is opened, because the page takes its initial level from it.
    service.settings[24] = "2";
    openFromWorker();
    service.focus->OnUpdate(ZuvozaVuv3::FOCUS_CAMERA, "cam");
    ParamterWidget* page = manager.cameraPage("cam");
    EXPECT_EQ(page->ui->cboboxLevel->currentText(), "Guru");
    EXPECT_FALSE(hidden(page, "Expert"));
    page->ui->cboboxLevel->setCurrentIndex(0);
    EXPECT_TRUE(hidden(page, "Expert"));
}

TEST_F(ManagerFixture, DescriptionShowsPropertiesAndTheTypesSection)
{
    // The nodes differ in what they leave out: Count has no increment, Flags is shown as
    // hexadecimal, the entry Gone is unavailable because Never is 0, and the minimum of Broken
    // comes from a write-only register.
    Camera tagged(R"(<Category Name="Root"><pFeature>Group</pFeature></Category>
<Category Name="Group"><pFeature>Gain</pFeature><pFeature>Width</pFeature><pFeature>Count</pFeature>
  <pFeature>Flags</pFeature><pFeature>Mode</pFeature><pFeature>Broken</pFeature></Category>
<Float Name="Gain" NameSpace="Standard"><Description>a &lt;b&gt; tag</Description><Streamable>Yes</Streamable>
  <Value>1</Value><Min>0.5</Min><Max>1000000</Max><Unit>dB</Unit></Float>
<Integer Name="Width"><Visibility>Expert</Visibility><Value>64</Value><Min>16</Min><Max>4096</Max><Inc>16</Inc>
  <Unit>px</Unit></Integer>
<Integer Name="Count"><Value>1</Value><Min>0</Min><Max>9</Max></Integer>
<Integer Name="Flags"><Value>1</Value><Min>0</Min><Max>255</Max><Representation>HexNumber</Representation></Integer>
<Enumeration Name="Mode"><EnumEntry Name="Off" NameSpace="Standard"><DisplayName>Switched off</DisplayName>
  <Description>no light</Description><Value>0</Value></EnumEntry>
  <EnumEntry Name="On"><Value>1</Value><NumericValue>2.5</NumericValue></EnumEntry>
  <EnumEntry Name="Gone"><pIsAvailable>Never</pIsAvailable><Value>2</Value></EnumEntry><Value>0</Value></Enumeration>
<Integer Name="Never"><Value>0</Value></Integer>
<Float Name="Broken"><Value>1</Value><pMin>MinReg</pMin><Max>2</Max></Float>
<FloatReg Name="MinReg"><Address>0x0</Address><Length>8</Length><AccessMode>WO</AccessMode><pPort>Device</pPort>
  <Endianess>LittleEndian</Endianess></FloatReg>)");
    // Replaces the fixture's map before the update, so the page is built on this description.
    service.maps["cam"] = tagged.map;
    openFromWorker();
    ParamterWidget* page = manager.cameraPage("cam");
    const auto text = [&](const char* name) { return featureDetailText(rowOf(page, name)).toStdString(); };
    const auto line = [](const char* label, const char* value) {
        return std::string(label) + ":<span style='color: green;'> " + value + "</span><br>";
    };
    // Group states none of these properties, so the values here are the defaults.
    const std::string properties = line("NodeType", "Category") + line("NameSpace", "Custom")
        + line("Visibility", "Beginner") + line("Streamable", "No");
    // One break ends the heading and two follow the description; with no description the three
    // stand together.
    EXPECT_EQ(text("Group"), "<span style='color: green;'>Group</span><br><br><br>" + properties);
    EXPECT_EQ(text("Width"),
        "<span style='color: green;'>Width</span><br><br><br>" + line("NodeType", "Integer")
            + line("NameSpace", "Custom") + line("Visibility", "Expert") + line("Streamable", "No") + line("Min", "16")
            + line("Max", "4096") + line("Inc", "16") + line("Unit", "px"));

    // Lines joined into one string must also be adjacent and in that order. Gain's description is
    // decoded from the XML and escaped again for display, its maximum 1000000 prints as 1e+06, and
    // the entry On shows its NumericValue 2.5 rather than its Value 1.
    const struct {
        const char* name;
        std::vector<std::string> shown;
        std::vector<std::string> absent;
    } cases[] = {
        { "Gain",
            { "<span style='color: green;'>Gain</span><br>a &lt;b&gt; tag<br><br>", line("NameSpace", "Standard"),
                line("Streamable", "Yes"), line("Min", "0.5") + line("Max", "1e+06") + line("Unit", "dB") },
            { "Inc:" } },
        { "Count", { line("Inc", "1") }, { "Unit:" } },
        { "Flags", { line("NodeType", "Integer") }, { "Min:", "Max:", "Inc:" } },
        { "Mode",
            { "<br><span style='color: green;'> Switched off</span><br>" + line("Description", "no light")
                    + line("Enum Entry Name", "Off") + line("Enum Entry Value", "0") + line("NameSpace", "Standard"),
                line("Enum Entry Name", "On") + line("Enum Entry Value", "2.5") + line("NameSpace", "Custom") },
            {} },
        // Reading the range throws: the heading and the properties stay.
        { "Broken", { line("NodeType", "Float") + line("NameSpace", "Custom") }, { "Min:", "Max:" } },
    };
    for (const auto& c : cases) {
        const std::string shown = text(c.name);
        for (const std::string& part : c.shown)
            EXPECT_NE(shown.find(part), std::string::npos) << c.name << ": " << part << "\n in " << shown;
        for (const std::string& part : c.absent)
            EXPECT_EQ(shown.find(part), std::string::npos) << c.name << ": " << part << "\n in " << shown;
    }
    // One block for each available entry.
    const std::string mode = text("Mode");
    // Off and On are counted and Gone is not, which gives 2.
    size_t blocks = 0;
    for (size_t at = mode.find("Enum Entry Name:"); at != std::string::npos; at = mode.find("Enum Entry Name:", at + 1))
        ++blocks;
    EXPECT_EQ(blocks, 2u) << mode;
}

} // namespace
