// The name editor: validator, duplicate check against the other cards' names.
#include "device_list_item_edit_widget.h"

#include <QRegExpValidator>

DeviceListItemEditWidget::DeviceListItemEditWidget(QWidget* parent)
    : QWidget(parent)
{
    ui.setupUi(this);
    ui.lineEdit->setValidator(new QRegExpValidator(QRegExp("^[^\\\\/:*?\"<>|]{1,240}$"), ui.lineEdit));
    QPalette palette = ui.lineEdit->palette();
    for (auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
        palette.setColor(group, QPalette::Highlight, QColor(75, 210, 149));
    ui.lineEdit->setPalette(palette);
    connect(ui.lineEdit, &QLineEdit::textChanged, this, &DeviceListItemEditWidget::onEditTextChanged);
    connect(ui.lineEdit, &NameDefineLineEdit::edittingFinish, this, &DeviceListItemEditWidget::edittingFinish);
}

void DeviceListItemEditWidget::SetText(QString text)
{
    ui.lineEdit->setText(text);
    ui.lineEdit->selectAll();
    ui.lineEdit->setFocus();
    m_initialText = text;
}

// The line edit's style sheet doubles as the duplicate flag: onEditTextChanged fills it only for a
// duplicate. Any other sheet set on the line edit would make this return the initial name.
QString DeviceListItemEditWidget::GetText() const
{
    return ui.lineEdit->styleSheet().isEmpty() ? ui.lineEdit->text() : m_initialText;
}

void DeviceListItemEditWidget::setCompareCardList(QStringList& cardIds)
{
    // Keeps the part before the first '[': "Card A[x]" is compared as "Card A", and a text without
    // '[' is kept whole.
    for (const QString& id : cardIds)
        m_compareNames << id.section('[', 0, 0);
}

void DeviceListItemEditWidget::onEditTextChanged(const QString& text)
{
    // The match is exact and case-sensitive. The name the editor was opened with may be in the
    // list itself and is not marked.
    ui.lineEdit->setStyleSheet(m_compareNames.contains(text) && text != m_initialText ? "color: red;" : "");
}
