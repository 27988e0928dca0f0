// KwoSettingPage: the stored pointers and lists of a setting page and its status signal.
#include "visionbasics/kwo_setting_page.h"

KwoSettingPage::KwoSettingPage(QWidget* parent)
    : QWidget(parent)
{
}

KwoSettingPage::~KwoSettingPage() = default;

void KwoSettingPage::setStatus(bool status)
{
    if (status == status_)
        return;
    status_ = status;
    emit statusChanged(status);
}
