// Frame set-up, page placement and the style sheet of the camera reset, firmware upgrade and login pages.
#include "dialog_pages.h"

#include <QLayout>

// Sets up a base dialog frame and fills its content area with one page. A subclass must hand the
// page over through setPage() before centerWidget() runs, because that places page_ in the area's
// existing layout.
PageDialog::PageDialog(const QString& title, QWidget* parent)
    : CBaseDialog(parent)
{
    setButtonTypes(CBaseDialog::CloseButton);
    setIconHidden(true);
    QString text = title;
    setText(text);
}

void PageDialog::centerWidget(QWidget* contentArea)
{
    contentArea->layout()->addWidget(page_);
    contentArea->layout()->setContentsMargins(0, 0, 0, 0);
    // A style sheet background may not be painted on a plain QWidget subclass without this
    // attribute.
    contentArea->setAttribute(Qt::WA_StyledBackground);
    // Selecting by object name keeps the background off the page's own widgets.
    contentArea->setStyleSheet(QString("#%1{background: #F0F0F0;border-radius: 5px;}").arg(contentArea->objectName()));
}

namespace dialog_pages {

// Only %1 is replaced; the "30%" stays, as no digit follows its percent sign.
QString pageStyle(const char* editBorder)
{
    return QString("QWidget{font-family: Arial; font-size: 14px; color: #0F1627;}"
                   "QLineEdit:hover, QLineEdit:focus, QTextEdit:hover, QTextEdit:focus{border: 1px solid %1;}"
                   "QPushButton{background: rgba(55,56,58,0.20); border-radius: 4px;}"
                   "QPushButton:hover{border: 1px solid rgba(75,210,149,1);}"
                   "QWidget:disabled{color: grey;}"
                   "QComboBox{background: white; border: 1px solid rgba(55,56,58,0.6); border-radius: 2px;}"
                   "QComboBox QAbstractItemView{selection-background-color: rgba(75,210,149,30%);}")
        .arg(editBorder);
}

} // namespace dialog_pages
