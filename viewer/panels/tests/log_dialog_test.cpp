// Log page: records, level and device filters, ordering, the ring cap, clearing, renames, texts and the CSV export.
#include "full_disk.h"
#include "log_csv.h"
#include "log_interface.h"
#include "panels/log_dialog.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Checks the log page from stored records to the saved file. addLog puts records into a model,
// newest first, and a proxy filters them by level and device into what the user sees; shownTexts
// reads the message column of that proxy. The CSV writer is tested on a model of its own, then
// through exportCsv and the Save button. For the button, a replaced file chooser supplies the path
// and an event filter answers the message boxes, so no test waits for a user.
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
    // Watches the proxy for the whole test and aborts on inconsistent model signals, so it is
    // attached before the first record arrives.
    QAbstractItemModelTester tester(log.proxy(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    log.addLog("cam1", "Info", "a");
    log.addLog("cam1", "Debug", "hidden");
    log.addLog("cam10", "Error", "b");
    log.addLog("cam2", "Warning", "c");
    log.addLog("cam2", "Deadly", "d");
    // The model keeps the Debug record; the proxy leaves it out, so four of the five are shown.
    EXPECT_EQ(log.records()->rowCount(), 5);
    EXPECT_EQ(shownTexts(log), QStringList({ "d", "c", "b", "a" })); // newest on top

    auto* devices = log.findChild<QComboBox*>("DevCombobox");
    EXPECT_EQ(devices->count(), 4); // All, cam1, cam10, cam2
    devices->setCurrentText("cam1");
    EXPECT_EQ(shownTexts(log), QStringList({ "b", "a" })); // "cam10" contains "cam1"
    devices->setCurrentIndex(0);

    // The boxes start ticked, so one click takes a level away.
    log.findChild<QCheckBox*>("ErrorCheckBox")->click();
    EXPECT_EQ(shownTexts(log), QStringList({ "d", "c", "a" }));
    for (const char* name : { "InfoCheckBox", "WarningCheckBox", "DeadlyCheckBox" })
        log.findChild<QCheckBox*>(name)->click();
    EXPECT_TRUE(shownTexts(log).isEmpty());

    log.on_ClearBtn_clicked();
    EXPECT_EQ(log.records()->rowCount(), 0);
    // Clearing also drops the device names, leaving "All".
    EXPECT_EQ(devices->count(), 1);
}

TEST(LogInterface, SortingAndRingCap)
{
    LogInterface log(nullptr, 3);
    for (const char* text : { "1", "2", "3", "4" })
        log.addLog("cam", "Info", text);
    EXPECT_EQ(shownTexts(log), QStringList({ "4", "3", "2" })); // the oldest made room
    log.SortOrder(1);
    // Sorting may reorder the rows but must not lose one of the three that are left.
    EXPECT_EQ(log.proxy()->rowCount(), 3);
}

TEST(LogDialog, TitleOffersMaximiseAndClose)
{
    LogDialog dialog;
    auto button = [&](const char* name) { return dialog.findChild<QPushButton*>(name); };
    // Stops here if the button is missing, since the lines below dereference it.
    ASSERT_NE(button("btnMax"), nullptr);
    EXPECT_FALSE(button("btnMax")->isHidden());
    EXPECT_FALSE(button("btnClose")->isHidden());
    EXPECT_TRUE(button("btnMin")->isHidden());
    dialog.show();
    button("btnMax")->click();
    EXPECT_TRUE(dialog.isMaximized());
    // The same button restores the window once it is maximised.
    button("btnMax")->click();
    EXPECT_FALSE(dialog.isMaximized());
}

TEST(LogInterface, RenamedCameraRelabelsItsRows)
{
    LogInterface log;
    log.addLog("old", "Info", "a");
    log.addLog("other", "Info", "b");
    log.onCameraIdChanged("old", "new");
    auto* devices = log.findChild<QComboBox*>("DevCombobox");
    // New records go in at row 0, so the first one added, "a", now sits in row 1.
    EXPECT_EQ(log.records()->item(1, 0)->text(), "new");
    EXPECT_EQ(devices->findText("old"), -1);
    EXPECT_NE(devices->findText("new"), -1);
    // A second rename follows the first, and the other device keeps its rows and its entry.
    log.addLog("new", "Info", "c");
    log.onCameraIdChanged("new", "newer");
    log.onCameraIdChanged("other", "renamed");
    QStringList devicesOfRows;
    for (int r = 0; r < log.records()->rowCount(); ++r)
        devicesOfRows << log.records()->item(r, 0)->text();
    EXPECT_EQ(devicesOfRows, QStringList({ "newer", "renamed", "newer" }));
    QStringList entries;
    for (int i = 0; i < devices->count(); ++i)
        entries << devices->itemText(i);
    // The record added as "new" joined the existing entry, so each device is listed once after two
    // renames.
    EXPECT_EQ(entries, QStringList({ "All", "newer", "renamed" }));
}

TEST(LogInterface, PageTextsAndHeaders)
{
    LogInterface log;
    EXPECT_EQ(log.windowTitle(), "LogPage");
    EXPECT_EQ(log.objectName(), "Form");
    EXPECT_EQ(log.minimumSize(), QSize(1067, 498));
    QStringList headers;
    for (int c = 0; c < log.records()->columnCount(); ++c)
        headers << log.records()->headerData(c, Qt::Horizontal).toString();
    // This order fixes the column numbers used elsewhere: 0 is the device and 3 is the message
    // that shownTexts reads.
    EXPECT_EQ(headers, QStringList({ "Device Name", "Time", "Information Type", "Information" }));
    EXPECT_EQ(log.findChild<QPushButton*>("SaveBtn")->text(), "Save Log");
    EXPECT_EQ(log.findChild<QPushButton*>("ClearBtn")->text(), "Clear Log");
    EXPECT_EQ(log.findChild<QLabel*>("lb_deviceName")->text(), "Device Name:");
    EXPECT_EQ(log.findChild<QLabel*>("lb_infoType")->text(), "Info Type:");
}

TEST(LogCsv, QuotedFieldsWithTrailingCommasAndTheTimeAsText)
{
    // Fields are quoted and inner quotes doubled. A text that starts with =, +, - or @ gets an
    // apostrophe in front, so that a spreadsheet takes it as text and not as a formula.
    for (auto [in, out] :
        { std::pair { "plain", "\"plain\"" }, { "say \"hi\"", "\"say \"\"hi\"\"\"" }, { "=SUM(A1)", "\"'=SUM(A1)\"" },
            { "+1", "\"'+1\"" }, { "-1", "\"'-1\"" }, { "@x", "\"'@x\"" }, { "1.5", "\"1.5\"" }, { "", "\"\"" } })
        EXPECT_EQ(logcsv::field(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;

    QStandardItemModel model(0, 3);
    model.setHorizontalHeaderLabels({ QString::fromUtf8("设备"), "Time", "say \"x\"" });
    // The comma inside "cam,1" must not split the field. The model takes ownership of the items.
    model.appendRow({ new QStandardItem("cam,1"), new QStandardItem("2026-01-01 10:00:00.123"),
        new QStandardItem(QString::fromUtf8("ip 10.0.0.1 断开")) });
    // Writes the same model afresh at each call, so the output can be compared under two locales.
    const auto written = [&] {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(logcsv::write(model, buffer));
        return QString::fromUtf8(buffer.data());
    };
    // Each line ends with a comma after its last field. The time of a record is written as ="...",
    // which keeps a spreadsheet from reformatting it; the header "Time" is an ordinary field.
    EXPECT_EQ(written(),
        QString::fromUtf8("\"设备\",\"Time\",\"say \"\"x\"\"\",\n"
                          "\"cam,1\",=\"2026-01-01 10:00:00.123\",\"ip 10.0.0.1 断开\",\n"));
    // Numbers and the time's fractions follow the default locale's decimal separator; the text of a record
    // (addresses, versions, names) and the header keep their dots.
    const QLocale previous;
    // The default locale belongs to the whole process, so the previous one is put back below. The
    // EXPECT checks in between do not return early, so a mismatch still reaches that line.
    QLocale::setDefault(QLocale(QLocale::German));
    const QString german = written();
    struct Case {
        const char* in;
        const char* out;
    } cases[] = { { "1.5", "\"1,5\"" }, { "-0.25", "\"'-0,25\"" }, { "10.0.0.1", "\"10.0.0.1\"" },
        { "v1.2", "\"v1.2\"" }, { "LX-DEMO1280 (DEMO0.1)", "\"LX-DEMO1280 (DEMO0.1)\"" },
        { "Frame rate 31.999 fps.", "\"Frame rate 31.999 fps.\"" }, { "12", "\"12\"" } };
    for (const Case& c : cases)
        EXPECT_EQ(logcsv::field(c.in), QString::fromUtf8(c.out)) << c.in;
    QLocale::setDefault(previous);
    EXPECT_EQ(
        german.section('\n', 1, 1), QString::fromUtf8("\"cam,1\",=\"2026-01-01 10:00:00,123\",\"ip 10.0.0.1 断开\","));
}

TEST(LogInterface, ExportWritesEveryStoredRecord)
{
    LogInterface log;
    log.addLog("cam", "Debug", "x");
    QTemporaryDir dir;
    EXPECT_TRUE(log.exportCsv(dir.filePath("log.csv")));
    QFile file(dir.filePath("log.csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // One line is the header and the other is the Debug record, which the page hides but the
    // export includes.
    EXPECT_EQ(file.readAll().count('\n'), 2);
    // The folder does not exist, and the export reports failure instead of creating it.
    EXPECT_FALSE(log.exportCsv(dir.filePath("missing/log.csv")));
}

// Answers every message box shown with its confirm button and keeps its text.
class BoxWatch : public QObject {
public:
    // A filter on the application sees the events of every object in the main thread, so boxes
    // need not be known beforehand.
    BoxWatch() { qApp->installEventFilter(this); }
    ~BoxWatch() override { qApp->removeEventFilter(this); }
    QStringList texts;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->inherits("CMessageBox")) {
            texts << watched->findChild<QLabel*>("lbMessage")->text();
            QPointer<QObject> box(watched);
            // The click waits for the next turn of the event loop, because the box is still being
            // shown at this point. The QPointer turns null if the box is destroyed before then.
            QTimer::singleShot(0, [box] {
                if (box)
                    box->findChild<QPushButton*>("btnConfirm")->click();
            });
        }
        // The event is only observed, so the box goes on to show normally.
        return false;
    }
};

TEST(LogInterface, SaveButtonSaysWhenTheFileCouldNotBeWritten)
{
    LogInterface log;
    log.addLog("cam", "Info", "x");
    QTemporaryDir dir;
    QString chosen = dir.filePath("missing/log.csv");
    // Captures the path by reference, so changing chosen redirects the next save.
    log.setFileChooser([&] { return chosen; });
    BoxWatch watch;
    log.findChild<QPushButton*>("SaveBtn")->click();
    EXPECT_EQ(watch.texts, QStringList { "Save log failed!" });

    chosen = dir.filePath("log.csv");
    log.findChild<QPushButton*>("SaveBtn")->click();
    EXPECT_TRUE(QFile::exists(chosen));
    chosen.clear(); // the dialog cancelled
    log.findChild<QPushButton*>("SaveBtn")->click();
    // Still the one text from the failed save: neither the successful save nor the empty path
    // brought up a box.
    EXPECT_EQ(watch.texts.size(), 1);
}

// On a full disk, and on one with room for part of the file, the saved log that was there stays whole, no
// temporary is left beside it, and the user is told; once there is room the records are saved.
TEST(LogInterface, SaveOnAFullDiskKeepsTheOldFileAndSaysSo)
{
    std::string why;
    // Asks for 4 MiB. Where such a disk cannot be made, the test is skipped with the reason given.
    const auto disk = lyx::testing::FullDisk::make(&why, 4 << 20);
    if (!disk)
        GTEST_SKIP() << why;
    LogInterface log;
    // The messages alone come to about 183000 bytes, well over the 65536 left free in the second
    // round, so that save runs out of room partway.
    for (int i = 0; i < 2000; ++i)
        log.addLog("cam", "Info", QString("record %1 ").arg(i).repeated(8));
    const std::filesystem::path target = disk->dir() / "log.csv";
    const QString chosen = QString::fromStdString(target.string());
    log.setFileChooser([&] { return chosen; });
    BoxWatch watch;
    for (const std::size_t leave : { std::size_t(0), std::size_t(64 * 1024) }) {
        SCOPED_TRACE(leave);
        // The old file has to be in place before fill takes the space it needs.
        lyx::testing::writeFile(target, "old log\n");
        disk->fill(leave);
        watch.texts.clear();
        log.findChild<QPushButton*>("SaveBtn")->click();
        EXPECT_EQ(watch.texts, QStringList { "Save log failed!" });
        EXPECT_EQ(lyx::testing::readFile(target), "old log\n");
        EXPECT_EQ(disk->entries(), std::vector<std::string> { "log.csv" });
        // Frees the space again, for the next round's old file and for the final save.
        disk->drain();
    }
    watch.texts.clear();
    log.findChild<QPushButton*>("SaveBtn")->click();
    EXPECT_TRUE(watch.texts.isEmpty());
    // 2000 records and the header line.
    EXPECT_EQ(QString::fromStdString(lyx::testing::readFile(target)).count('\n'), 2001);
}

} // namespace
