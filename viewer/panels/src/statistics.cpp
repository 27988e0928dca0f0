// The statistics dialog: the frameless frame around the statistics page, titled by language.
#include "panels/statistics.h"

#include "status_table.h"

#include <QCoreApplication>
#include <QLayout>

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

void Statistics::centerWidget(QWidget* contentArea)
{
    contentArea->layout()->addWidget(statusTable);
    contentArea->setAttribute(Qt::WA_StyledBackground);
    contentArea->setStyleSheet(QString("#%1{background: #F0F0F0;border-radius: 5px;}").arg(contentArea->objectName()));
}
