// The save progress panel: its form, counters, recording clock and fold button.
#include "save_progress_panel.h"

#include "ui_save_progress_panel.h"

#include <QCoreApplication>
#include <QTime>

namespace imagewnd {

namespace {

// Gives the texts the translation context "ImageMultiSaveInfoWidget"; the widget's own tr would
// use the name with its namespace and miss those entries.
struct Text {
    Q_DECLARE_TR_FUNCTIONS(ImageMultiSaveInfoWidget)
};

} // namespace

ImageMultiSaveInfoWidget::ImageMultiSaveInfoWidget(QWidget* parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::ImageMultiSaveInfoWidget>())
{
    ui->setupUi(this);
    // A plain QWidget subclass paints a style sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground);
    // isHidden tells whether the part itself was folded, even while the whole panel is not on
    // screen; isVisible would then be false either way.
    connect(ui->btnFold, &QPushButton::clicked, this, [this] { ui->wdgButtom->setVisible(ui->wdgButtom->isHidden()); });
    connect(&clock, &QTimer::timeout, this, &ImageMultiSaveInfoWidget::onTimeout);
}

ImageMultiSaveInfoWidget::~ImageMultiSaveInfoWidget()
{
    clock.stop();
}

// Like the other setters, keeps the number so that retranslate can build the text again.
void ImageMultiSaveInfoWidget::setTotalCount(unsigned int total)
{
    total_ = total;
    ui->lbTotalCount->setText(QString("%1 %2").arg(total).arg(Text::tr("Images")));
}

void ImageMultiSaveInfoWidget::setCacheUsageRate(unsigned char rate)
{
    usage_ = rate;
    ui->lbBufferUsageRate->setText(QString("%1 %2%").arg(Text::tr("Cache usage rate")).arg(rate));
}

void ImageMultiSaveInfoWidget::setHasDealCount(unsigned int count)
{
    processed_ = count;
    ui->lbDealCount->setText(QString("%1 %2").arg(Text::tr("Processed")).arg(count));
}

void ImageMultiSaveInfoWidget::setDiscardCount(unsigned int count)
{
    discarded_ = count;
    ui->lbDiscardCount->setText(QString("%1 %2").arg(Text::tr("Discard")).arg(count));
}

// The total label now shows the recording time, counted on from elapsed_, which is not reset here.
void ImageMultiSaveInfoWidget::setVideoRecordMode()
{
    ui->lbTotalCount->setText(secondsToTime(int(elapsed_)));
    clock.setInterval(1000);
    clock.start();
}

void ImageMultiSaveInfoWidget::onTimeout()
{
    ++elapsed_;
    ui->lbTotalCount->setText(secondsToTime(int(elapsed_)));
}

// Gives "01:02:05" for 3725 seconds. QTime wraps at midnight, so 86400 seconds show as "00:00:00"
// again.
QString ImageMultiSaveInfoWidget::secondsToTime(int seconds)
{
    return QTime(0, 0).addSecs(seconds).toString("HH:mm:ss");
}

void ImageMultiSaveInfoWidget::retranslate()
{
    // This puts the form's own texts back into the labels, so the counters must be written again
    // after it.
    ui->retranslateUi(this);
    setTotalCount(total_);
    setCacheUsageRate(usage_);
    setHasDealCount(processed_);
    setDiscardCount(discarded_);
}

} // namespace imagewnd
