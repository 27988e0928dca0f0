// Status bar: the label's texts and replacements, two-decimal cutting, label widths, selection and adds.
#include "custom_label.h"
#include "panels/status_bar.h"
#include "scripted_reads.h"
#include "status_table.h"
#include "sub_status_bar.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTest>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

TEST(CustomLabel, TextsAndReplacements)
{
    EXPECT_EQ(CustomLabel("TotalNumber", "0", "").text(), "  TotalNumber: 0 ");
    EXPECT_EQ(CustomLabel("AcquisitionRate", "25.12", "Fps").text(), "  AcquisitionRate: 25.12Fps  ");

    CustomLabel errors("ErrorNumber", "0", "");
    EXPECT_EQ(errors.text(), "  ErrorNumber: --- ");
    errors.setAcqStatus("1");
    EXPECT_EQ(errors.text(), "  ErrorNumber: --- ");
    errors.setValue("0");
    EXPECT_EQ(errors.text(), "  ErrorNumber: 0 ");
    errors.setValue("3");
    EXPECT_EQ(errors.text(), "  ErrorNumber: 3 ");

    EXPECT_EQ(CustomLabel("Temperature", "1", "").text(), "  Temperature: 1 ");
    EXPECT_EQ(CustomLabel("DeviceTemperature", "1", "").text(), "  DeviceTemperature: --- ");
    EXPECT_EQ(CustomLabel("DeviceTemperature", "41.5", "").text(), "  DeviceTemperature: 41.5 ");
    EXPECT_EQ(CustomLabel("POS", "0", "").objectName(), "lbPOS");
}

TEST(SubStatusBar, TwoDecimalsAndLabelWidths)
{
    SubStatusBar bar;
    for (auto [in, out] : { std::pair { "25.6789", "25.67" }, { "3", "3" }, { "0.5", "0.5" }, { "1.2.3", "1.2.3" },
             { "---", "---" }, { "", "" } })
        EXPECT_EQ(bar.getTwoDecimal(in), out) << in;

    // Ten items over 1000 px: not every whole text fits, so each label gets at least its short caption tight to
    // its value and the labels together stay within the bar.
    bar.itemBox("ZOOM")->setChecked(false);
    EXPECT_FALSE(bar.itemBox("All")->isChecked());
    EXPECT_TRUE(bar.itemBox("POS")->isChecked());
    bar.updateDispalyLabels(1000);
    int total = 0;
    for (CustomLabel* label : bar.findChildren<CustomLabel*>())
        if (!label->isHidden()) {
            EXPECT_GE(label->maximumWidth(), label->minimumTextWidth()) << label->objectName().toStdString();
            EXPECT_LE(label->maximumWidth(), label->fullTextWidth()) << label->objectName().toStdString();
            total += label->maximumWidth();
        }
    EXPECT_LE(total, 1000);
    EXPECT_TRUE(bar.findChild<QLabel*>("lbZOOM")->isHidden());
    // Far too narrow for any caption: the values alone, and none is cut below its own width.
    bar.updateDispalyLabels(100);
    auto* pos = bar.findChild<CustomLabel*>("lbPOS");
    EXPECT_EQ(pos->maximumWidth(), pos->valueTextWidth());

    bar.itemBox("ZOOM")->setChecked(true);
    EXPECT_TRUE(bar.itemBox("All")->isChecked());
    bar.itemBox("All")->setChecked(false);
    EXPECT_EQ(bar.getDisplayList(), QStringList());
    bar.itemBox("TotalNumber")->setChecked(true);
    bar.itemBox("AcquisitionRate")->setChecked(true);
    bar.updateDispalyLabels(1000);
    EXPECT_EQ(bar.findChild<QLabel*>("lbTotalNumber")->maximumWidth(), 150);
}

TEST(SubStatusBar, AddMessagesWithoutCamera)
{
    SubStatusBar bar;
    EXPECT_TRUE(bar.isHidden());
    bar.onAddParamterClicked();
    EXPECT_EQ(bar.tip()->text(), "Input parameter is empty.");
    bar.featureField()->setText("Gain");
    bar.onAddParamterClicked();
    EXPECT_EQ(bar.tip()->text(), "Node not exist!");
}

TEST(StatusBar, HoldsTheBarWithoutTakingTheParent)
{
    QWidget window;
    StatusBar status(&window);
    EXPECT_EQ(status.parentWidget(), nullptr);
    EXPECT_EQ(status.bar()->parentWidget(), &status);
}

TEST(SubStatusBar, TheFocusedOpenedCameraFeedsTheLabelsAndTheFeatureChecks)
{
    ScriptedReads reads;
    reads.cameras["A"] = ScriptedReads::Opened();
    SubStatusBar bar;
    bar.setCameraReads(&reads);
    bar.FocusDevChange(ZuvozaVuv3::FOCUS_CAMERA, "B"); // not opened
    EXPECT_TRUE(bar.isHidden());
    bar.FocusDevChange(ZuvozaVuv3::FOCUS_CAMERA, "A");
    EXPECT_FALSE(bar.isHidden());

    for (const AddStep& step :
        AddSteps("Parameter is exist!", "The number of  user-defined additions cannot exceed five")) {
        SCOPED_TRACE(step.name);
        bar.featureField()->setText(step.name);
        bar.onAddParamterClicked();
        EXPECT_EQ(bar.tip()->text(), step.tip);
    }
}

// Every item ticked and the five user features the menu takes, at 1300 px, in both languages: each shown label
// keeps a caption beside its value ("30" alone would not say what it is). A tick the bar has no room for is
// refused in words and left unticked.
TEST(SubStatusBar, EveryItemTheMenuLetsThroughKeepsACaptionAt1300Pixels)
{
    for (const bool chinese : { false, true }) {
        SCOPED_TRACE(chinese ? "zh" : "en");
        QTranslator zh;
        if (chinese) {
            ASSERT_TRUE(zh.load(QCoreApplication::applicationDirPath() + "/ZUBCameraViewer_zh.qm"));
            QCoreApplication::installTranslator(&zh);
        }
        ScriptedReads reads;
        reads.cameras["A"] = ScriptedReads::Opened();
        auto& features = reads.cameras["A"].features;
        features["AcquisitionFrameRate"] = "30.000000";
        features["Gain"] = "-0.500000";
        features["ExposureTime"] = "20000.000000";
        features["DeviceTemperature"] = "41.300000";
        features["Width"] = "2448";
        SubStatusBar bar;
        bar.setCameraReads(&reads);
        bar.FocusDevChange(ZuvozaVuv3::FOCUS_CAMERA, "A");
        bar.resize(1300, 30);
        bar.show();
        int refused = 0;
        for (const char* name : { "AcquisitionFrameRate", "Gain", "ExposureTime", "DeviceTemperature", "Width" }) {
            bar.featureField()->setText(name);
            bar.onAddParamterClicked();
            ASSERT_EQ(bar.tip()->text(), "") << name;
            bar.featureBox(name)->setChecked(true);
            if (!bar.featureBox(name)->isChecked()) {
                ++refused;
                EXPECT_EQ(bar.tip()->text(),
                    SubStatusBar::tr("No room on the status bar for another item: untick one first."));
            }
            bar.tip()->clear();
        }
        bar.updateCustomInfo();
        bar.updateDispalyLabels(1300);
        QCoreApplication::processEvents();
        int shown = 0;
        for (CustomLabel* label : bar.findChildren<CustomLabel*>()) {
            if (label->isHidden())
                continue;
            ++shown;
            EXPECT_TRUE(label->text().contains(':')) << label->text().toStdString();
            EXPECT_GE(label->maximumWidth(), label->minimumTextWidth()) << label->text().toStdString();
        }
        EXPECT_EQ(shown + refused, 16);
        EXPECT_GE(shown, 12); // every fixed item and a user feature at least
        // Room made by unticking an item lets a refused feature in.
        bar.itemBox("ZOOM")->setChecked(false);
        bar.itemBox("RGB")->setChecked(false);
        bar.featureBox("Width")->setChecked(true);
        EXPECT_TRUE(bar.featureBox("Width")->isChecked());
        QCoreApplication::removeTranslator(&zh);
    }
}

TEST(SubStatusBar, BarAndStatisticsTableShowTheSameCountersWhileGrabbing)
{
    ScriptedReads reads;
    reads.cameras["A"] = ScriptedReads::Opened();
    SubStatusBar bar;
    bar.setCameraReads(&reads);
    StatusTable table;
    table.setCameraReads(&reads);
    table.itemBox("LineRate")->setChecked(false);
    table.itemBox("Temperature")->setChecked(false);
    bar.FocusDevChange(ZuvozaVuv3::FOCUS_CAMERA, "A");
    table.onDeviceListUpdate(1, {}, { "A" });
    reads.cameras["A"].info[10] = "1";
    bar.OnDeviceStatusChange(1, "A");
    // Counters the grab thread publishes, each publication announced to both.
    const struct {
        const char* frames;
        const char* rate;
        const char* errors;
    } rounds[] = { { "0", "0.000", "0" }, { "87", "32.876", "0" }, { "2569", "31.999", "3" },
        // Counters at their maxima, the largest float rate, and the wrap back to zero.
        { "18446744073709551615", "340282346638528859811704183484516925440.000", "18446744073709551615" },
        { "0", "inf", "0" }, { "1", "nan", "1" }, { "2", "-0.001", "2" } };
    const struct {
        const char* bar;
        const char* column;
        int info;
    } counters[] = { { "TotalNumber", "TotalNumber", 11 }, { "AcquisitionRate", "AcquisitionRate", 12 },
        { "TransRate", "Bandwidth", 13 }, { "ErrorNumber", "ErrorNumber", 17 }, { "DisplayRate", "DisplayRate", 22 } };
    for (const auto& round : rounds) {
        reads.cameras["A"].info[11] = round.frames;
        reads.cameras["A"].info[12] = round.rate;
        reads.cameras["A"].info[17] = round.errors;
        bar.DevStatisticUpdated("A", false);
        table.DisplayInfo("A");
        QStandardItemModel* model = table.tableModel();
        for (const auto& counter : counters) {
            int column = -1;
            for (int c = 0; c < model->columnCount(); ++c)
                if (model->headerData(c, Qt::Horizontal).toString().startsWith(counter.column))
                    column = c;
            ASSERT_GE(column, 0) << counter.column;
            const QString inTable = model->index(0, column).data().toString();
            // The bar's value, after its caption (which a narrow bar shortens) and before its unit.
            const QString inBar = bar.findChild<CustomLabel*>(QString("lb") + counter.bar)->text().trimmed();
            // A value too wide for the bar leaves the captions tight to their values ("Total:0").
            const QString value = inBar.mid(inBar.lastIndexOf(':') + 1).trimmed();
            EXPECT_TRUE(value == inTable || value == inTable + "Fps" || value == inTable + "Mbps")
                << inBar.toStdString() << " vs " << inTable.toStdString();
        }
    }
}

} // namespace
