// The log dialog: the frameless frame around the log page, titled by language.
#include "panels/log_dialog.h"

#include "log_interface.h"

#include <QCoreApplication>
#include <QLayout>

LogDialog::LogDialog(QWidget* parent)
    : CBaseDialog(parent)
    , logInterface(new LogInterface(this))
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setIconHidden(true);
    QString title = QCoreApplication::translate("CBaseDialog", "Log");
    setText(title);
    // Maximise alone: the close button always stays, and the close flag would hide the maximise button.
    setButtonTypes(CBaseDialog::MaxButton);
    connect(logInterface, &LogInterface::languageChanged, this, [this](int language) {
        QString text = language != 0 ? QString::fromUtf8("日志") : QCoreApplication::translate("CBaseDialog", "Log");
        setText(text);
    });
    connect(this, &CBaseDialog::onCloseButtonClicked, this, &QDialog::close);
}

LogDialog::~LogDialog() = default;

void LogDialog::centerWidget(QWidget* contentArea)
{
    contentArea->layout()->addWidget(logInterface);
    contentArea->setAttribute(Qt::WA_StyledBackground);
    contentArea->setStyleSheet(QString("#%1{background: #F0F0F0;border-radius: 5px;}").arg(contentArea->objectName()));
}
