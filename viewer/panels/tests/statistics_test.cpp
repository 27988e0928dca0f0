// Statistics table: header columns, item selection, add messages and ignored updates.
#include "panels/statistics.h"
#include "status_table.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <gtest/gtest.h>

namespace {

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
    QAbstractItemModelTester tester(table.tableModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(headers(table.tableModel()),
        QStringList({ "DeviceId", "TotalNumber", "AcquisitionRate(Fps)", "Bandwidth(Mbps)", "Resolution", "ErrorNumber",
            "DisplayRate(Fps)", "LineRate", "Temperature" }));
    table.itemBox("Bandwidth")->setChecked(false);
    EXPECT_FALSE(table.itemBox("All")->isChecked());
    EXPECT_TRUE(table.itemBox("TotalNumber")->isChecked());
    EXPECT_FALSE(headers(table.tableModel()).contains("Bandwidth(Mbps)"));
    table.itemBox("Bandwidth")->setChecked(true);
    EXPECT_TRUE(table.itemBox("All")->isChecked());
    table.itemBox("All")->setChecked(false);
    EXPECT_EQ(headers(table.tableModel()), QStringList({ "DeviceId" }));
}

TEST(StatusTable, AddMessagesAndIgnoredUpdates)
{
    StatusTable table;
    table.on_btnAdd_Click();
    EXPECT_EQ(table.tip()->text(), "Input parameter is empty.");
    table.featureField()->setText("Gain");
    table.on_btnAdd_Click();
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

} // namespace
