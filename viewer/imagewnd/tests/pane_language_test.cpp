// Language changes: the pane's open tools take the installed translation, and the viewer's Chinese file covers them.
#include "handoff_fixture.h"
#include "histogram_widget.h"
#include "measure_length.h"
#include "save_progress_panel.h"
#include "ui_histogram_widget.h"
#include "ui_measure_length.h"
#include "ui_save_progress_panel.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

using namespace imagewnd_test;

// Answers every text with its context and source, so a test sees which context a text was looked up in.
class MarkingTranslator : public QTranslator {
public:
    // A QTranslator with nothing loaded reports itself empty, and Qt then treats installing it as
    // having no effect and sends no language change event. Answering false makes this one count as
    // a real translation.
    bool isEmpty() const override { return false; }
    // The disambiguation and the plural count are ignored, so the result depends on context and
    // source alone: "ImageWnd" with "Histogram" gives "[ImageWnd]Histogram".
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        // Both values go in through one arg() call, so a %1 inside the source text survives for
        // the caller to fill in.
        return QString("[%1]%2").arg(context, source);
    }
};

// Installs a translator for one scope.
struct Installed {
    // Only a reference is kept and Qt takes no ownership, so the translator must be declared
    // before this object and outlive it.
    explicit Installed(QTranslator& t)
        : translator(t)
    {
        QCoreApplication::installTranslator(&translator);
    }
    ~Installed() { QCoreApplication::removeTranslator(&translator); }
    QTranslator& translator;
};

// Opens the series panel, histogram and measuring tool first, then retranslates them in place
// under the marking translator. The bracketed prefix in each expected text proves which context
// the lookup used.
TEST(PaneLanguage, OpenToolsAreRetranslatedInTheirOwnContexts)
{
    PaneFixture f;
    QTemporaryDir dir;
    startRawSeries(f, dir, "L", "0");
    ASSERT_NE(f.pane->seriesPanel(), nullptr);
    f.pane->startAcquireOperation();
    f.pane->view()->btnGreyHistogram->click();
    ASSERT_NE(f.pane->histogram(), nullptr);
    f.pane->view()->btnMeasure->click();
    ASSERT_NE(f.pane->measuring(), nullptr);
    imagewnd::MeasureLengthWidget* readout = f.pane->measuring()->measureWidget;
    // Index 2 is the "cm" entry checked below; it is picked before the retranslation so that a
    // lost selection would show.
    readout->ui->comboBox->setCurrentIndex(2);
    // Taken after the unit change, as the text the readout must still show once retranslated.
    const QString length = readout->ui->labelCLength->text();
    imagewnd::GreyHistogramWidget* panel = f.pane->histogram()->histogramWidget;
    panel->ui->comboBoxSelectView->setCurrentIndex(2);

    {
        MarkingTranslator marking;
        Installed installed(marking);
        f.manager().retranslate();
        EXPECT_EQ(f.pane->measuring()->getText(), "[ImageWnd]Measure Length");
        EXPECT_EQ(readout->ui->label->text(), "[MeasureLengthWidgetClass]One Pixel Length:");
        EXPECT_EQ(readout->ui->pushButton->text(), "[MeasureLengthWidgetClass]Set");
        // No bracketed prefix here: the unit names do not go through the translator.
        EXPECT_EQ(readout->ui->comboBox->currentText(), "cm") << "the chosen unit stays chosen";
        EXPECT_EQ(readout->ui->labelCLength->text(), length) << "values wait for the next measurement";
        EXPECT_EQ(f.pane->histogram()->getText(), "[ImageWnd]Histogram");
        EXPECT_EQ(panel->ui->comboBoxSelectView->itemText(1), "[GreyHistogramWidget]Line Peofile");
        EXPECT_EQ(panel->ui->comboBoxSelectView->currentIndex(), 2) << "the view stays chosen";
        EXPECT_EQ(panel->ui->btnConfirm->text(), "[GreyHistogramWidget]Confirm");
        EXPECT_EQ(panel->ui->lbPosX->text(), "[GreyHistogramWidget]PosX");
        // The prefix follows the number, so the count is joined in front of the translated word
        // and is not part of the looked-up text.
        EXPECT_EQ(f.pane->seriesPanel()->ui->lbTotalCount->text(), "0 [ImageMultiSaveInfoWidget]Images");
        EXPECT_EQ(f.pane->seriesPanel()->ui->lbDiscardCount->text(), "[ImageMultiSaveInfoWidget]Discard 0");
        EXPECT_EQ(f.pane->view()->btnGreyHistogram->toolTip(), "[Image2DWnd]Histogram");
    }
    // Back to the source language.
    f.manager().retranslate();
    // The marking translator was removed when its scope closed, but open tools keep their marked
    // texts until retranslate() runs again.
    EXPECT_EQ(f.pane->measuring()->getText(), "Measure Length");
    EXPECT_EQ(panel->ui->btnConfirm->text(), "Confirm");
    EXPECT_EQ(f.pane->seriesPanel()->ui->lbTotalCount->text(), "0 Images");
    f.pane->view()->btnMultiSave->click();
}

TEST(PaneLanguage, ChineseTranslationCoversTheImageWindow)
{
    QTranslator zh;
    ASSERT_TRUE(zh.load(QCoreApplication::applicationDirPath() + "/ZUBCameraViewer_zh.qm"));
    // Installed before any widget is built, so the forms below pick up Chinese as they are
    // constructed, with no retranslate() call.
    Installed installed(zh);

    // The panel's lines read as its form's Chinese texts once counted.
    imagewnd::ImageMultiSaveInfoWidget saveInfo;
    // Read before the setters overwrite the labels. Setting each count to 0 must then rebuild the
    // same text the form started with.
    const QString formTexts[] = { saveInfo.ui->lbBufferUsageRate->text(), saveInfo.ui->lbDealCount->text(),
        saveInfo.ui->lbDiscardCount->text() };
    saveInfo.setCacheUsageRate(0);
    saveInfo.setHasDealCount(0);
    saveInfo.setDiscardCount(0);
    EXPECT_EQ(saveInfo.ui->lbBufferUsageRate->text(), formTexts[0]);
    EXPECT_EQ(saveInfo.ui->lbDealCount->text(), formTexts[1]);
    EXPECT_EQ(saveInfo.ui->lbDiscardCount->text(), formTexts[2]);
    saveInfo.setTotalCount(12);
    EXPECT_EQ(saveInfo.ui->lbTotalCount->text(), QString::fromUtf8("12 张图片"));

    imagewnd::GreyHistogramWidget histogram;
    EXPECT_EQ(histogram.ui->btnConfirm->text(), QString::fromUtf8("确定"));
    EXPECT_EQ(histogram.ui->btnCancel->text(), QString::fromUtf8("取消"));

    PaneFixture f;
    f.pane->showImage(f.frame, false);
    f.pane->view()->btnMeasure->click();
    ASSERT_NE(f.pane->measuring(), nullptr);
    EXPECT_EQ(f.pane->measuring()->getText(), QString::fromUtf8("长度测量"));
    EXPECT_EQ(f.pane->measuring()->measureWidget->ui->pushButton->text(), QString::fromUtf8("设置"));
    EXPECT_EQ(f.pane->view()->btnGreyHistogram->toolTip(), QString::fromUtf8("直方图"));
    // The count 3 replaces %n in the translated text. Without a matching entry the lookup would
    // return the English source and the comparison would fail.
    EXPECT_EQ(QCoreApplication::translate(
                  "ImageWnd", "Video saved; %n frame(s) could not be encoded and were left out.", nullptr, 3),
        QString::fromUtf8("视频已保存；3 帧无法编码，已略去。"));
}

} // namespace
