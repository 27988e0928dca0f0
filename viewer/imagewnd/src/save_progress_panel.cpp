// The save progress panel: its form, counters, recording clock and fold button.
#include "save_progress_panel.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

namespace imagewnd {

namespace {

QLabel* addLabel(QWidget* parent, QLayout* layout, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFixedSize(200, 28);
    layout->addWidget(label);
    return label;
}

} // namespace

ImageMultiSaveInfoWidget::ImageMultiSaveInfoWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName("ImageMultiSaveInfoWidget");
    setWindowTitle(tr("Form"));
    resize(200, 117);
    setMinimumSize(200, 0);
    setMaximumSize(200, 117);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet("QWidget{background: rgba(55,56,58,80%);border:none;}"
                  "QLabel{color: white;padding-left: 10px;}"
                  "QLabel#lbTotalCount{padding-left: 40px;}"
                  "QFrame#line{color: grey;}"
                  "QPushButton#btnFold{border:none;image: url(:/Resource/icons/multiTip/normal.png);}"
                  "QPushButton#btnFold:hover{image: url(:/Resource/icons/multiTip/hover.png);}"
                  "QPushButton#btnFold:pressed{image: url(:/Resource/icons/multiTip/clicked.png);}");
    auto* grid = new QGridLayout(this);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* top = new QWidget(this);
    top->setObjectName("wdgTop");
    top->setFixedSize(200, 33);
    auto* topGrid = new QGridLayout(top);
    topGrid->setSpacing(0);
    topGrid->setContentsMargins(0, 0, 0, 0);
    auto* title = new QHBoxLayout;
    title->setSpacing(0);
    lbTotalCount = new QLabel(QString::fromUtf8("0张图片"), top);
    lbTotalCount->setObjectName("lbTotalCount");
    btnFold = new QPushButton(top);
    btnFold->setObjectName("btnFold");
    btnFold->setFixedSize(28, 28);
    title->addWidget(lbTotalCount);
    title->addWidget(btnFold);
    topGrid->addLayout(title, 0, 0);
    auto* line = new QFrame(top);
    line->setObjectName("line");
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    topGrid->addWidget(line, 1, 0);
    wdgButtom = new QWidget(this);
    wdgButtom->setObjectName("wdgButtom");
    wdgButtom->setFixedWidth(200);
    wdgButtom->setMaximumHeight(84);
    auto* lines = new QVBoxLayout(wdgButtom);
    lines->setSpacing(0);
    lines->setContentsMargins(0, 0, 0, 0);
    lbBufferUsageRate = addLabel(wdgButtom, lines, "lbBufferUsageRate", QString::fromUtf8("缓存使用率 0%"));
    lbDealCount = addLabel(wdgButtom, lines, "lbDealCount", QString::fromUtf8("已处理帧数 0"));
    lbDiscardCount = addLabel(wdgButtom, lines, "lbDiscardCount", QString::fromUtf8("已丢弃帧数 0"));
    grid->addWidget(top, 0, 0);
    grid->addWidget(wdgButtom, 1, 0);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 0);
    connect(btnFold, &QPushButton::clicked, this, [this] { wdgButtom->setVisible(wdgButtom->isHidden()); });
    connect(&clock, &QTimer::timeout, this, &ImageMultiSaveInfoWidget::onTimeout);
}

void ImageMultiSaveInfoWidget::setTotalCount(unsigned int total)
{
    total_ = total;
    lbTotalCount->setText(QString("%1 %2").arg(total).arg(tr("Images")));
}

void ImageMultiSaveInfoWidget::setCacheUsageRate(unsigned char rate)
{
    usage_ = rate;
    lbBufferUsageRate->setText(QString("%1 %2%").arg(tr("Cache usage rate")).arg(rate));
}

void ImageMultiSaveInfoWidget::setHasDealCount(unsigned int count)
{
    processed_ = count;
    lbDealCount->setText(QString("%1 %2").arg(tr("Processed")).arg(count));
}

void ImageMultiSaveInfoWidget::setDiscardCount(unsigned int count)
{
    discarded_ = count;
    lbDiscardCount->setText(QString("%1 %2").arg(tr("Discard")).arg(count));
}

void ImageMultiSaveInfoWidget::setVideoRecordMode()
{
    lbTotalCount->setText(secondsToTime(int(elapsed_)));
    clock.setInterval(1000);
    clock.start();
}

void ImageMultiSaveInfoWidget::onTimeout()
{
    ++elapsed_;
    lbTotalCount->setText(secondsToTime(int(elapsed_)));
}

QString ImageMultiSaveInfoWidget::secondsToTime(int seconds)
{
    return QTime(0, 0).addSecs(seconds).toString("HH:mm:ss");
}

void ImageMultiSaveInfoWidget::retranslate()
{
    setTotalCount(total_);
    setCacheUsageRate(usage_);
    setHasDealCount(processed_);
    setDiscardCount(discarded_);
}

} // namespace imagewnd
