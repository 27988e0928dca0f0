// Log page: records, level and device filters, ordering, the ring cap, clearing and the CSV export.
#include "log_csv.h"
#include "log_interface.h"
#include "panels/log_dialog.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QStringList shownTexts(LogInterface& log)
{
    QStringList out;
    for (int r = 0; r < log.proxy()->rowCount(); ++r)
        out << log.proxy()->index(r, 3).data().toString();
    return out;
}

TEST(LogInterface, FiltersByLevelAndDevice)
{
    LogInterface log;
    QAbstractItemModelTester tester(log.proxy(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    log.addLog("cam1", "Info", "a");
    log.addLog("cam1", "Debug", "hidden");
    log.addLog("cam10", "Error", "b");
    log.addLog("cam2", "Warning", "c");
    log.addLog("cam2", "Deadly", "d");
    EXPECT_EQ(log.records()->rowCount(), 5);
    EXPECT_EQ(shownTexts(log), QStringList({ "d", "c", "b", "a" })); // newest on top

    auto* devices = log.findChild<QComboBox*>("DevCombobox");
    EXPECT_EQ(devices->count(), 4); // All, cam1, cam10, cam2
    devices->setCurrentText("cam1");
    EXPECT_EQ(shownTexts(log), QStringList({ "b", "a" })); // "cam10" contains "cam1"
    devices->setCurrentIndex(0);

    log.findChild<QCheckBox*>("ErrorCheckBox")->click();
    EXPECT_EQ(shownTexts(log), QStringList({ "d", "c", "a" }));
    for (const char* name : { "InfoCheckBox", "WarningCheckBox", "DeadlyCheckBox" })
        log.findChild<QCheckBox*>(name)->click();
    EXPECT_TRUE(shownTexts(log).isEmpty());

    log.on_ClearBtn_clicked();
    EXPECT_EQ(log.records()->rowCount(), 0);
    EXPECT_EQ(devices->count(), 1);
}

TEST(LogInterface, SortingAndRingCap)
{
    LogInterface log(nullptr, 3);
    for (const char* text : { "1", "2", "3", "4" })
        log.addLog("cam", "Info", text);
    EXPECT_EQ(shownTexts(log), QStringList({ "4", "3", "2" })); // the oldest made room
    log.SortOrder(1);
    EXPECT_EQ(log.proxy()->rowCount(), 3);
}

TEST(LogInterface, RenamedCameraRelabelsItsRows)
{
    LogInterface log;
    log.addLog("old", "Info", "a");
    log.onCameraIdChanged("old", "new");
    EXPECT_EQ(log.records()->item(0, 0)->text(), "new");
    auto* devices = log.findChild<QComboBox*>("DevCombobox");
    EXPECT_EQ(devices->findText("old"), -1);
    EXPECT_NE(devices->findText("new"), -1);
}

TEST(LogCsv, QuotesVerbatimUtf8AndDefusesFormulas)
{
    for (auto [in, out] :
        { std::pair { "plain", "\"plain\"" }, { "say \"hi\"", "\"say \"\"hi\"\"\"" }, { "=SUM(A1)", "\"'=SUM(A1)\"" },
            { "+1", "\"'+1\"" }, { "-1", "\"'-1\"" }, { "@x", "\"'@x\"" }, { "1.5", "\"1.5\"" }, { "", "\"\"" } })
        EXPECT_EQ(logcsv::field(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;

    QStandardItemModel model(0, 2);
    model.setHorizontalHeaderLabels({ QString::fromUtf8("设备"), "Time" });
    model.appendRow({ new QStandardItem("cam,1"), new QStandardItem("2026-01-01 10:00:00.123") });
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(logcsv::write(model, buffer));
    EXPECT_EQ(QString::fromUtf8(buffer.data()),
        QString::fromUtf8("\"设备\",\"Time\"\r\n\"cam,1\",\"2026-01-01 10:00:00.123\"\r\n"));
}

TEST(LogInterface, ExportWritesEveryStoredRecord)
{
    LogInterface log;
    log.addLog("cam", "Debug", "x");
    QTemporaryDir dir;
    EXPECT_TRUE(log.exportCsv(dir.filePath("log.csv")));
    QFile file(dir.filePath("log.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().count('\n'), 2);
    EXPECT_FALSE(log.exportCsv(dir.filePath("missing/log.csv")));
}

} // namespace
