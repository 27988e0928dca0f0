// Statistics table: header columns, item selection, add messages and ignored updates.
#include "panels/statistics.h"
#include "scripted_reads.h"
#include "status_table.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <gtest/gtest.h>

namespace {

// Reads the captions through the model in column order, so a comparison covers both which columns
// exist and where they stand.
QStringList headers(QStandardItemModel* model)
{
    QStringList out;
    for (int c = 0; c < model->columnCount(); ++c)
        out << model->headerData(c, Qt::Horizontal).toString();
    return out;
}

TEST(StatusTable, HeaderFollowsTheItemBoxes)
{
    StatusTable table;
    // Watches the model from here on and aborts the run on an inconsistent change, so it has to
    // exist before the boxes below add and remove columns.
    QAbstractItemModelTester tester(table.tableModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(headers(table.tableModel()),
        QStringList({ "DeviceId", "TotalNumber", "AcquisitionRate(Fps)", "Bandwidth(Mbps)", "Resolution", "ErrorNumber",
            "DisplayRate(Fps)", "LineRate", "Temperature" }));
    table.itemBox("Bandwidth")->setChecked(false);
    // "All" mirrors the single boxes: one unticked item clears it without unticking the others,
    // and ticking that item again restores it.
    EXPECT_FALSE(table.itemBox("All")->isChecked());
    EXPECT_TRUE(table.itemBox("TotalNumber")->isChecked());
    EXPECT_FALSE(headers(table.tableModel()).contains("Bandwidth(Mbps)"));
    table.itemBox("Bandwidth")->setChecked(true);
    EXPECT_TRUE(table.itemBox("All")->isChecked());
    table.itemBox("All")->setChecked(false);
    // DeviceId stays when every item is unticked, so a row can still be told by its camera.
    EXPECT_EQ(headers(table.tableModel()), QStringList({ "DeviceId" }));
}

TEST(StatusTable, AddMessagesAndIgnoredUpdates)
{
    StatusTable table;
    table.onAddClicked();
    EXPECT_EQ(table.tip()->text(), "Input parameter is empty.");
    // No camera reads are set on this table, so even a common feature name is refused as missing.
    table.featureField()->setText("Gain");
    table.onAddClicked();
    EXPECT_EQ(table.tip()->text(), "Node not exist!");
    table.featureField()->clear();
    EXPECT_TRUE(table.tip()->text().isEmpty());

    // Full lists of a discovery pass, and unknown cameras, add no rows.
    table.onDeviceListUpdate(0, { "card" }, { "cam" });
    table.onDeviceListUpdate(1, { "card" }, { "cam" });
    EXPECT_EQ(table.tableModel()->rowCount(), 0);
    table.onCameraldUpdate("cam", "renamed");
    table.updateCustomInfo();
    EXPECT_EQ(table.tableModel()->rowCount(), 0);
}

QStringList row(QStandardItemModel* model, int r)
{
    QStringList out;
    for (int c = 0; c < model->columnCount(); ++c)
        out << model->index(r, c).data().toString();
    return out;
}

// The steps share one table, so their order matters: Gain is new, then a duplicate; Gain,
// ExposureTime, Gamma, BlackLevel and Width fill the five places, and Height is the sixth.
TEST(StatusTable, AddedFeaturesAreCheckedAgainstTheOpenedCameras)
{
    ScriptedReads reads;
    reads.cameras["A"] = ScriptedReads::Opened();
    StatusTable table;
    table.setCameraReads(&reads);
    for (const AddStep& step :
        AddSteps("Parameter already exists!", "The number of user-defined additions cannot exceed five")) {
        SCOPED_TRACE(step.name);
        table.featureField()->setText(step.name);
        table.onAddClicked();
        EXPECT_EQ(table.tip()->text(), step.tip);
    }
}

TEST(StatusTable, RowsFollowTheOpenedCamerasWithTheirValues)
{
    // Declared before the table, which is given its address, so it is destroyed after it.
    ScriptedReads reads;
    reads.cameras["A"] = ScriptedReads::Opened();
    reads.cameras["B"] = ScriptedReads::Opened();
    reads.cameras["B"].info[4] = "0"; // listed, not opened
    StatusTable table;
    table.setCameraReads(&reads);
    table.featureField()->setText("Gain");
    table.onAddClicked();
    table.panel()->findChild<QCheckBox*>("Gain")->setChecked(true);
    table.itemBox("LineRate")->setChecked(false);
    table.itemBox("Temperature")->setChecked(false);

    table.onDeviceListUpdate(1, {}, { "A", "B" });
    ASSERT_EQ(table.tableModel()->rowCount(), 1);
    // Decimals are cut, not rounded: 25.126 shows as 25.12. Seven fixed columns remain, and the
    // added Gain comes last.
    EXPECT_EQ(
        row(table.tableModel(), 0), QStringList({ "A", "1200", "29.97", "8.00", "640*480", "0", "25.12", "1.5" }));

    // A rename keeps the row and its values under the new id.
    table.onCameraldUpdate("A", "A2");
    // Reads look values up by id, so the new id needs its own entry; the changed count shows that
    // DisplayInfo fetches afresh.
    reads.cameras["A2"] = reads.cameras["A"];
    reads.cameras["A2"].info[11] = "1300";
    table.DisplayInfo("A2");
    EXPECT_EQ(row(table.tableModel(), 0).mid(0, 2), QStringList({ "A2", "1300" }));

    // Opened but gone offline: the row goes.
    reads.cameras["A2"].info[3] = "0";
    // Item 4 is still "1", so openedIds() still returns A2; item 3 alone removes the row. The old
    // entry A, still online, gains none, as the list names only A2.
    table.onDeviceListUpdate(1, {}, { "A2" });
    EXPECT_EQ(table.tableModel()->rowCount(), 0);
}

} // namespace
