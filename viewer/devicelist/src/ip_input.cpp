// The four-octet address editor: fields, key moves between them and the dots painted between them.
#include "ip_input.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace {
const char* const kAddressPattern = "\\b(?:(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.){3}"
                                    "(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\b";
const char* const kOctetPattern = "(2[0-5]{2}|2[0-4][0-9]|1?[0-9]{1,2})";
constexpr int kLast = 3;
} // namespace

IPInput::IPInput(QWidget* parent)
    : QLineEdit(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(10);
    layout->setContentsMargins(4, 4, 4, 4);
    const QRegularExpression octet(kOctetPattern);
    for (QLineEdit*& field : m_fields) {
        field = new QLineEdit(this);
        field->setStyleSheet("QLineEdit::disabled{background-color: #F3F3F4;color: rgba(15,22,39,30%);}");
        field->setFrame(false);
        field->setMaxLength(3);
        field->setAlignment(Qt::AlignCenter);
        field->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        field->setValidator(new QRegularExpressionValidator(octet, field));
        connect(field, &QLineEdit::textChanged, this, &QLineEdit::textChanged);
        field->installEventFilter(this);
        layout->addWidget(field);
    }
    setReadOnly(true);
    setContextMenuPolicy(Qt::NoContextMenu);
}

bool IPInput::isTextValid(const QString& text)
{
    static const QRegularExpression address(QRegularExpression::anchoredPattern(kAddressPattern));
    return address.match(text).hasMatch();
}

void IPInput::setText(const QString& text)
{
    if (isTextValid(text))
        setText(text.split('.'));
}

void IPInput::setText(const QStringList& octets)
{
    for (int i = 0; i < 4 && i < octets.size(); ++i)
        m_fields[size_t(i)]->setText(octets[i]);
}

QString IPInput::text() const
{
    QStringList parts;
    for (QLineEdit* field : m_fields)
        parts << field->text();
    return parts.join('.');
}

int IPInput::getIndex(QLineEdit* field) const
{
    for (int i = 0; i < 4; ++i) {
        if (m_fields[size_t(i)] == field)
            return i;
    }
    return -1;
}

void IPInput::focusField(int index, bool selectAll, int cursor)
{
    QLineEdit* next = m_fields[size_t(index)];
    next->setFocus(Qt::OtherFocusReason);
    if (selectAll)
        next->selectAll();
    else if (cursor >= 0)
        next->setCursorPosition(cursor);
}

bool IPInput::eventFilter(QObject* watched, QEvent* event)
{
    auto* field = qobject_cast<QLineEdit*>(watched);
    const int index = field != nullptr ? getIndex(field) : -1;
    if (event->type() != QEvent::KeyPress || index < 0)
        return QLineEdit::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const QString text = field->text();
    const bool hasNext = index<kLast, hasPrevious = index> 0;
    if (key->key() >= Qt::Key_0 && key->key() <= Qt::Key_9) {
        if (!field->hasSelectedText() && hasNext) {
            if (text.size() == 3 || (text.size() == 2 && text.toInt() >= 26)) {
                focusField(index + 1, true, -1);
            } else if (text.size() == 2) {
                // The digit completes the octet; a 0 is put in here since the validator alone might hold it back.
                if (key->key() == Qt::Key_0 && text.toInt() != 0) {
                    QString completed = text;
                    completed.insert(field->cursorPosition(), '0');
                    field->setText(completed);
                    focusField(index + 1, true, -1);
                } else {
                    // The field takes the digit first; the focus moves on once it has.
                    QMetaObject::invokeMethod(
                        this,
                        [this, field, index] {
                            if (field->text().size() == 3)
                                focusField(index + 1, true, -1);
                        },
                        Qt::QueuedConnection);
                }
            }
        }
    } else if (key->key() == Qt::Key_Period) {
        if (hasNext)
            focusField(index + 1, false, -1);
    } else if (key->key() == Qt::Key_Backspace) {
        if (!field->hasSelectedText() && field->cursorPosition() == 0 && hasPrevious)
            focusField(index - 1, false, int(m_fields[size_t(index - 1)]->text().size()));
    } else if (key->key() == Qt::Key_Left) {
        if (field->cursorPosition() == 0 && hasPrevious)
            focusField(index - 1, false, int(m_fields[size_t(index - 1)]->text().size()));
    } else if (key->key() == Qt::Key_Right) {
        if (field->cursorPosition() == text.size() && hasNext)
            focusField(index + 1, false, 0);
    }
    return QLineEdit::eventFilter(watched, event);
}

void IPInput::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    painter.setBrush(QBrush(Qt::black, Qt::SolidPattern));
    const int y = height() - 1 - 4;
    int x = m_fields[0]->width() - 1 + 4;
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            x += m_fields[size_t(i)]->width() - 1 + 11;
        painter.drawEllipse(QRect(x, y, 1, 1));
    }
}

void IPInput::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
}
