// The statistics dialog: the frameless frame around the statistics page, titled by language.
#include "panels/statistics.h"

#include "status_table.h"

#include <QCoreApplication>
#include <QLayout>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <algorithm>

Statistics::Statistics(QWidget* parent)
    : CBaseDialog(parent)
    , statusTable(new StatusTable)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setIconHidden(true);
    resize(988, 484);
    QString title = QCoreApplication::translate("CBaseDialog", "Statistics");
    setText(title);
    setButtonTypes(CBaseDialog::CloseButton);
    connect(statusTable, &StatusTable::languageUpdate, this, [this](int language) {
        QString text = language != 0 ? QString::fromUtf8("信息统计") : QString("Statistics");
        setText(text);
    });
    connect(this, &CBaseDialog::onCloseButtonClicked, this, &QDialog::close);
}

Statistics::~Statistics()
{
    delete statusTable;
}

// Opened as wide as its columns need, within the screen: the last column is not left behind a scroll bar.
// Measured once the dialog is laid out, right after it shows.
void Statistics::showEvent(QShowEvent* event)
{
    CBaseDialog::showEvent(event);
    QTimer::singleShot(0, this, [this] {
        const int extra = statusTable->widthForAllColumns() - statusTable->width();
        const QScreen* screen = this->screen();
        const int most = screen ? screen->availableGeometry().width() : width() + extra;
        if (extra > 0)
            resize(std::min(width() + extra, most), height());
    });
}

void Statistics::centerWidget(QWidget* contentArea)
{
    contentArea->layout()->addWidget(statusTable);
    contentArea->setAttribute(Qt::WA_StyledBackground);
    contentArea->setStyleSheet(QString("#%1{background: #F0F0F0;border-radius: 5px;}").arg(contentArea->objectName()));
}
