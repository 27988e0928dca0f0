// The settings dialog: the frameless frame around the settings page.
#include "panels/common_config_dialog.h"

#include "common_config_page.h"

#include <QLayout>

// Puts the settings page into the dialog frame and passes the tab calls on to it. The page's quit
// signal and the frame's close button both close the dialog; storing the settings is left to the
// page.
CommonConfigDialog::CommonConfigDialog(QWidget* parent)
    : CBaseDialog(parent)
    , page_(new CommonConfigPage(this))
{
    setIconHidden(true);
    QString title = QObject::tr("Setting");
    setText(title);
    setButtonTypes(CBaseDialog::CloseButton);
    connect(page_, &CommonConfigPage::onButtonQuit, this, &QDialog::close);
    connect(this, &CBaseDialog::onCloseButtonClicked, this, &QDialog::close);
}

CommonConfigDialog::~CommonConfigDialog() = default;

void CommonConfigDialog::set2DCommonConfigEnable(bool enable)
{
    page_->set2DCommonConfigEnable(enable);
}

void CommonConfigDialog::setCurrentTabIndex(int index)
{
    page_->setCurrentTabIndex(index);
}

void CommonConfigDialog::centerWidget(QWidget* contentArea)
{
    contentArea->layout()->setContentsMargins(0, 0, 0, 0);
    // Adding the page to this layout also makes contentArea its parent instead of the dialog.
    contentArea->layout()->addWidget(page_);
    contentArea->setAttribute(Qt::WA_StyledBackground);
    // The selector names the object, so the style reaches contentArea alone and not the widgets
    // inside it.
    contentArea->setStyleSheet(
        QString("#%1{background: rgba(55,56,58,5%);border-radius: 5px;}").arg(contentArea->objectName()));
}
