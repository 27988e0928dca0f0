// Log page in Chinese: levels and the logic's messages are shown translated, records keep their own words.
#include "log_csv.h"
#include "log_interface.h"
#include "log_texts.h"

#include <QBuffer>
#include <QCheckBox>
#include <QCoreApplication>
#include <QStandardItemModel>
#include <QTranslator>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

struct Chinese {
    Chinese()
    {
        loaded = zh.load(QCoreApplication::applicationDirPath() + "/ZUBCameraViewer_zh.qm")
            && QCoreApplication::installTranslator(&zh);
    }
    ~Chinese() { QCoreApplication::removeTranslator(&zh); }
    QTranslator zh;
    bool loaded = false;
};

TEST(LogTexts, MessagesKeepTheirFiguresAndUnknownTextsStand)
{
    Chinese zh;
    ASSERT_TRUE(zh.loaded);
    const struct {
        const char* record;
        const char* shown;
    } cases[] = {
        { "Open camera success, cost time = 35ms", "打开相机成功，耗时 = 35ms" },
        { "The frame id increment is not 1, pre id = 5, current id = 9, lost = 3",
            "帧号增量不为 1，上一帧号 = 5，当前帧号 = 9，丢失 = 3" },
        { "Failed to SetNodeValue. nodeName = Gain, message = %2 out of range",
            "设置节点值失败。节点名 = Gain，信息 = %2 out of range" },
        { "Start grab image...", "开始采集图像..." },
        { "Something the logic never wrote", "Something the logic never wrote" },
        { "Start grab image... twice", "Start grab image... twice" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(panels::shownMessage(c.record).toStdString(), c.shown);
    EXPECT_EQ(panels::shownLevel("Warning").toStdString(), "警告");
    EXPECT_EQ(panels::shownLevel("Debug").toStdString(), "Debug");
}

TEST(LogTexts, PageShowsTranslatedRowsFiltersAndExportsTheRecords)
{
    LogInterface log;
    log.addLog("cam1", "Info", "Start grab image...");
    log.addLog("cam1", "Error", "Failed to start grab, errorcode = -1004");
    Chinese zh;
    ASSERT_TRUE(zh.loaded);
    log.retranslate(1);
    log.addLog("cam2", "Warning", "Incomplete frame, frameId = 12");
    QStandardItemModel& records = *log.records();
    QStringList levels, messages;
    for (int r = 0; r < records.rowCount(); ++r) {
        levels << records.item(r, 2)->text();
        messages << records.item(r, 3)->text();
    }
    EXPECT_EQ(levels, QStringList({ "警告", "错误", "提示" })) << levels.join(',').toStdString();
    EXPECT_TRUE(messages.contains("开始采集图像...")) << messages.join(',').toStdString();
    EXPECT_TRUE(messages.contains("不完整帧，帧号 = 12")) << messages.join(',').toStdString();
    // The level filter still knows the records by their own level.
    log.findChild<QCheckBox*>("InfoCheckBox")->click();
    EXPECT_EQ(log.proxy()->rowCount(), 2);
    log.findChild<QCheckBox*>("InfoCheckBox")->click();
    // The file keeps one wording whatever the language shown.
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    ASSERT_TRUE(logcsv::write(records, file));
    const QString csv = QString::fromUtf8(file.data());
    EXPECT_TRUE(csv.contains("\"Error\",\"Failed to start grab, errorcode = -1004\"")) << csv.toStdString();
    // Back to English.
    QCoreApplication::removeTranslator(&zh.zh);
    log.retranslate(0);
    EXPECT_EQ(records.item(0, 2)->text(), "Warning");
    EXPECT_EQ(records.item(0, 3)->text(), "Incomplete frame, frameId = 12");
}

// A device's text in another encoding keeps its bytes as \xNN instead of turning into U+FFFD, from the logic's
// notification to the page and the file.
TEST(LogTexts, BytesThatAreNoUtf8AreKeptAsEscapes)
{
    const struct {
        std::string bytes;
        const char* text;
    } cases[] = {
        { "caf\xe9", "caf\\xE9" }, // Latin-1
        { "ip 10.0.0.1 \xe6\x96\xad\xe5\xbc\x80", "ip 10.0.0.1 断开" },
        { "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80" }, // four bytes, outside the BMP
        { "\xc0\xaf", "\\xC0\\xAF" }, // an overlong "/"
        { "\xed\xa0\x80", "\\xED\\xA0\\x80" }, // a lone surrogate
        { "\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80" }, // past U+10FFFF
        { "end \xe6\x96", "end \\xE6\\x96" }, // cut short
        { "\xff\xfe", "\\xFF\\xFE" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(panels::textOfBytes(c.bytes).toUtf8().toStdString().substr(0, std::strlen(c.text)), c.text) << c.text;

    // As the logic's notification arrives.
    LogInterface log;
    log.addLog(
        panels::textOfBytes("cam\xb5"), "Error", panels::textOfBytes("Set Name value failed, message = caf\xe9"));
    ASSERT_EQ(log.records()->rowCount(), 1);
    EXPECT_EQ(log.records()->item(0, 0)->text(), "cam\\xB5");
    EXPECT_EQ(log.records()->item(0, 3)->text(), "Set Name value failed, message = caf\\xE9");
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    ASSERT_TRUE(logcsv::write(*log.records(), file));
    EXPECT_TRUE(file.data().contains("caf\\xE9")) << file.data().toStdString();
}

// A line of any length costs the page a bounded store and a bounded cell to lay out at each repaint; what was
// cut is said, and a character outside the BMP is never cut in half.
TEST(LogTexts, LongLinesAreKeptAndShownCut)
{
    LogInterface log;
    log.resize(900, 400);
    log.show();
    for (const int length : { panels::kMaxShownChars, panels::kMaxShownChars + 1, panels::kMaxRecordChars,
             panels::kMaxRecordChars + 1, 1 << 20 }) {
        SCOPED_TRACE(length);
        log.on_ClearBtn_clicked();
        const QString line(length, 'x');
        log.addLog(line, "Info", line);
        QCoreApplication::processEvents();
        const QStandardItem* device = log.records()->item(0, 0);
        const QStandardItem* cell = log.records()->item(0, 3);
        const QString record = cell->data(logcsv::kRecordRole).toString();
        EXPECT_EQ(record.startsWith(QString(std::min(length, panels::kMaxRecordChars), 'x')), true);
        EXPECT_EQ(record.size() == length, length <= panels::kMaxRecordChars);
        EXPECT_LE(record.size(), panels::kMaxRecordChars + 64);
        EXPECT_LE(cell->text().size(), panels::kMaxShownChars + 64);
        EXPECT_LE(device->text().size(), panels::kMaxRecordChars + 64);
        EXPECT_EQ(cell->text() == line, length <= panels::kMaxShownChars);
        if (length > panels::kMaxRecordChars) {
            EXPECT_TRUE(record.endsWith(QString("... (%1 more characters)").arg(length - panels::kMaxRecordChars)))
                << record.right(40).toStdString();
        }
    }
    // "😀" is two code units; one straddles the cut.
    const QString faces = QString("x") + QString::fromUtf8("\xf0\x9f\x98\x80").repeated(panels::kMaxShownChars);
    const QString shown = panels::cutText(faces, panels::kMaxShownChars);
    EXPECT_TRUE(shown.startsWith(faces.left(panels::kMaxShownChars - 1)));
    EXPECT_FALSE(shown.at(panels::kMaxShownChars - 1).isHighSurrogate());
}

} // namespace
