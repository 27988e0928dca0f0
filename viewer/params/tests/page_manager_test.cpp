// The page manager and its pages over a fake viewer logic: notifications, focus, filter, level, description.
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

struct ManagerFixture : ::testing::Test {
    ManagerFixture()
    {
        service.maps["cam"] = camera.map;
        service.cameraInfo["cam"] = { { 3, "1" }, { 4, "1" }, { 6, "0" }, { 10, "0" } };
    }
    void openFromWorker()
    {
        std::atomic_bool returned = false;
        std::thread worker([&] {
            service.deviceList->OnUpdate(1, { "card" }, { "cam" });
            returned = true;
        });
        EXPECT_TRUE(lyx::guitest::waitUntil([&] { return bool(returned); }, 5000));
        worker.join();
    }
    QModelIndex rowOf(ParamterWidget* page, const QString& name, const QModelIndex& parent = {})
    {
        QAbstractItemModel* model = page->ui->widget_featrue->model();
        for (int r = 0; r < model->rowCount(parent); ++r) {
            const QModelIndex i = model->index(r, 0, parent);
            if (static_cast<TreeItem*>(i.internalPointer())->featureName() == name)
                return i;
            if (QModelIndex found = rowOf(page, name, i); found.isValid())
                return found;
        }
        return {};
    }
    bool hidden(ParamterWidget* page, const QString& name)
    {
        const QModelIndex i = rowOf(page, name);
        return page->ui->widget_featrue->isRowHidden(i.row(), i.parent());
    }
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
    service.cameraInfo["cam"][4] = "0";
    openFromWorker();
    EXPECT_EQ(manager.cameraPage("cam"), nullptr);
    EXPECT_NE(manager.currentPage(), nullptr);
}

TEST_F(ManagerFixture, UnansweredNotificationGivesUpAfterAThousandWaits)
{
    int waits = 0;
    manager.deviceListAdapter()->sleep = [&] { ++waits; };
    std::thread worker([&] { service.deviceList->OnUpdate(1, { "card" }, { "cam" }); });
    worker.join();
    EXPECT_EQ(waits, 1000);
    // The queued slot still runs later on the GUI thread.
    EXPECT_TRUE(lyx::guitest::waitUntil([&] { return manager.cameraPage("cam") != nullptr; }, 2000));
}

TEST_F(ManagerFixture, NameFilterAndAvailabilityHideRows)
{
    openFromWorker();
    ParamterWidget* page = manager.cameraPage("cam");
    page->ui->cboboxLevel->setCurrentIndex(2);
    page->ui->edit_search->setText("gain");
    EXPECT_FALSE(hidden(page, "Gain"));
    EXPECT_FALSE(hidden(page, "GainAuto"));
    EXPECT_TRUE(hidden(page, "HexValue"));
    EXPECT_EQ(page->ui->toolButton->text(), "Collapse");
    page->ui->edit_search->clear();
    EXPECT_FALSE(hidden(page, "Offered"));
    GenApi::CIntegerPtr(camera.node("OfferedFlag"))->SetValue(0);
    page->ui->edit_search->setText("O");
    EXPECT_TRUE(hidden(page, "Offered"));
    EXPECT_EQ(service.settings[24], "2");
}

TEST_F(ManagerFixture, StoredLevelOpensThePageAtThatLevel)
{
    service.settings[24] = "2";
    openFromWorker();
    service.focus->OnUpdate(ZuvozaVuv3::FOCUS_CAMERA, "cam");
    ParamterWidget* page = manager.cameraPage("cam");
    EXPECT_EQ(page->ui->cboboxLevel->currentText(), "Guru");
    EXPECT_FALSE(hidden(page, "Expert"));
    page->ui->cboboxLevel->setCurrentIndex(0);
    EXPECT_TRUE(hidden(page, "Expert"));
}

TEST_F(ManagerFixture, DescriptionShowsRangesAndEscapesDeviceText)
{
    Camera tagged(R"(<Category Name="Root"><pFeature>Gain</pFeature></Category>
<Float Name="Gain"><Description>a &lt;b&gt; tag</Description><Value>1</Value><Min>0</Min><Max>1000000</Max></Float>)");
    service.maps["cam"] = tagged.map;
    openFromWorker();
    ParamterWidget* page = manager.cameraPage("cam");
    const QString text = featureDetailText(rowOf(page, "Gain"));
    EXPECT_TRUE(text.contains("1e+06")) << text.toStdString();
    EXPECT_TRUE(text.contains("a &lt;b&gt; tag")) << text.toStdString();
}

} // namespace
