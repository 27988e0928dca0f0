// Log page in Chinese: levels and the logic's messages are shown translated, records keep their own words.
#include "log_csv.h"
#include "log_interface.h"
#include "log_texts.h"

#include <QBuffer>
#include <QCheckBox>
#include <QCoreApplication>
#include <QStandardItemModel>
#include <QTranslator>
#include <gtest/gtest.h>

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

} // namespace
