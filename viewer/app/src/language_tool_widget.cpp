// The language selector: two entries, a signal whenever the selection changes.
#include "language_tool_widget.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

CLanguageToolWidget::CLanguageToolWidget(QWidget* parent)
    : QWidget(parent)
{
    qRegisterMetaType<CLanguageToolWidget::Language>("CLanguageToolWidget::Language");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QLabel(this);
    icon->setPixmap(QPixmap(":/Resources/icons/tools/language/normal.png"));
    layout->addWidget(icon);
    languageBox_ = new QComboBox(this);
    languageBox_->setObjectName("languageBox");
    // The order of the entries must match the Language values, since indexes are cast to Language
    // and back: 0 is English, 1 is Chinese.
    languageBox_->addItem(QString::fromUtf8("English | 英文"));
    languageBox_->addItem(QString::fromUtf8("Chinese | 中文"));
    layout->addWidget(languageBox_);
    // Connected after the entries are added, because the first addItem() moves the index from -1
    // to 0 and would otherwise announce a change.
    connect(languageBox_, qOverload<int>(&QComboBox::currentIndexChanged), this,
        [this](int index) { emit currentLanguageChanged(Language(index)); });
}

void CLanguageToolWidget::setCurrentLanguage(Language language)
{
    // Emits currentLanguageChanged as a user's choice does, but only if the index really changes.
    languageBox_->setCurrentIndex(language);
}

CLanguageToolWidget::Language CLanguageToolWidget::currentLanguage() const
{
    return Language(languageBox_->currentIndex());
}
