// The four-octet address editor: fields, key moves between them, refusals in words and the dots between them.
#include "ip_input.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <utility>

namespace {
const char* const kAddressPattern = "\\b(?:(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\.){3}"
                                    "(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\\b";
// Any three digits stay in sight as typed, 256 and above too: the dialog refuses them in words.
const char* const kOctetPattern = "[0-9]{0,3}";
constexpr int kLast = 3;
} // namespace

QLabel* newRefusalLine(QWidget* parent, int lines)
{
    auto* line = new QLabel(parent);
    line->setObjectName("label_refusal");
    line->setWordWrap(true);
    line->setStyleSheet("color: rgb(200, 30, 30);");
    line->setFixedHeight(lines * line->fontMetrics().lineSpacing() + 4);
    return line;
}

// The outer line edit serves as frame and signal source: it is read-only, while four child edits
// hold the octets. The event filter lets this class see each key before the child does.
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
        // Forwards an octet's change as this widget's own textChanged; the argument is then one
        // octet, not the whole address.
        connect(field, &QLineEdit::textChanged, this, &QLineEdit::textChanged);
        // Paste from the context menu, a middle click or a drop: the field's own refusal.
        connect(field, &QLineEdit::inputRejected, this, [this] {
            refuse(QCoreApplication::translate("IPInput",
                "The text was not taken: only the digits 0 to 9 go into an address, at most three in each part."));
        });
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
    // Cleared before the fields are written, because their textChanged can run slots that ask
    // refusal() and would otherwise find the old one. Fewer than four entries leave the remaining
    // fields untouched; surplus ones are ignored.
    m_refusal.clear();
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

// Returning true swallows a key, so the octet field never sees it; falling through to the base
// call hands it on to the field. Hence refused keys, dots and pastes return true, while digits
// that fit and cursor keys fall through after this code has done its part.
bool IPInput::eventFilter(QObject* watched, QEvent* event)
{
    auto* field = qobject_cast<QLineEdit*>(watched);
    const int index = field != nullptr ? getIndex(field) : -1;
    if (event->type() != QEvent::KeyPress || index < 0)
        return QLineEdit::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // The mark counts for one key press only: whichever key arrives takes it away, so only a dot
    // typed directly after the automatic move is dropped. Typing "192." moves on after the 2, and
    // the dot then reaches field 1 with advancedTo at 1; without the mark it would jump on to
    // field 2.
    const int advancedTo = std::exchange(m_advancedTo, -1);
    const QString text = field->text();
    const bool hasNext = index<kLast, hasPrevious = index> 0;
    const bool plain = (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
    if (key->matches(QKeySequence::Paste)) {
        paste(field, QGuiApplication::clipboard()->text());
        return true;
    }
    // Text the user removes or replaces on purpose ends an earlier refusal.
    const bool removes = field->hasSelectedText()
        ? key->matches(QKeySequence::Cut) || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete
        : (key->key() == Qt::Key_Backspace && field->cursorPosition() > 0)
            || (key->key() == Qt::Key_Delete && field->cursorPosition() < text.size());
    // Backspace at the start of an octet or Delete at its end removes nothing and keeps the
    // refusal. The clearing precedes the field's own change, so slots on textChanged already see
    // no refusal.
    if (removes)
        m_refusal.clear();
    if (key->key() >= Qt::Key_0 && key->key() <= Qt::Key_9 && plain) {
        // Digits that survive the key, as a selection is replaced: 192 with 92 selected keeps 1
        // and takes the digit, 192 without a selection keeps 3 and refuses it.
        const int kept = int(text.size() - field->selectedText().size());
        if (kept >= 3) {
            refuse(QCoreApplication::translate("IPInput",
                "A number of an address has at most three digits: the %1 "
                "typed after %2 was not taken.")
                       .arg(key->text(), text));
            return true;
        }
        if (field->hasSelectedText())
            m_refusal.clear();
        if (kept == 2 && hasNext) {
            // The field takes the digit first; the focus moves on once it has.
            QMetaObject::invokeMethod(
                this,
                [this, field, index] {
                    // Runs after the key has been delivered, so the length is checked again: only
                    // an octet that really holds three digits moves the focus.
                    if (field->text().size() == 3) {
                        focusField(index + 1, true, -1);
                        m_advancedTo = index + 1;
                    }
                },
                Qt::QueuedConnection);
        }
    } else if (key->key() == Qt::Key_Period) {
        // A "." right after the focus moved on ends the octet already finished; it never enters a field.
        if (advancedTo == index)
            return true;
        // The next octet is selected, so what comes next replaces it rather than adding to it.
        if (hasNext)
            focusField(index + 1, true, -1);
        else
            refuse(QCoreApplication::translate(
                "IPInput", "An address has four numbers: the \".\" typed after the last one was not taken."));
        return true;
    } else if (plain && !key->text().isEmpty() && key->text()[0].isPrint()) {
        refuse(
            QCoreApplication::translate("IPInput", "Only the digits 0 to 9 go into an address: \"%1\" was not taken.")
                .arg(key->text()));
        return true;
    } else if (key->key() == Qt::Key_Backspace) {
        // The focus goes to the end of the previous octet, but this Backspace still goes to the
        // old field, where nothing stands before the cursor; only the next one deletes.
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

void IPInput::refuse(const QString& reason)
{
    // Stored before the signal, so a slot that calls refusal() gets the new reason.
    m_refusal = reason;
    emit inputRefused(reason);
}

void IPInput::paste(QLineEdit* field, const QString& clipboard)
{
    // A whole address goes into the four fields, as it stands; the dialog judges the numbers.
    static const QRegularExpression whole("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$");
    const QString text = clipboard.trimmed();
    if (const QRegularExpressionMatch match = whole.match(text); match.hasMatch()) {
        setText(QStringList { match.captured(1), match.captured(2), match.captured(3), match.captured(4) });
        focusField(kLast, false, int(m_fields[kLast]->text().size()));
        return;
    }
    static const QRegularExpression digits("^\\d+$");
    // Selected digits count as gone since insert() replaces them: 19 takes a pasted 5, but 25
    // would make four digits and is refused. An empty clipboard fails both patterns and is refused
    // as well.
    if (digits.match(text).hasMatch() && field->text().size() - field->selectedText().size() + text.size() <= 3) {
        if (field->hasSelectedText())
            m_refusal.clear();
        field->insert(text);
        return;
    }
    refuse(QCoreApplication::translate(
        "IPInput", "\"%1\" is neither an address of four numbers nor digits that fit the field: nothing was pasted.")
               .arg(clipboard.size() > 40 ? clipboard.left(40) + "..." : clipboard));
}

void IPInput::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    painter.setBrush(QBrush(Qt::black, Qt::SolidPattern));
    // The dots depend on the layout's margins of 4 and spacing of 10 set in the constructor. Each
    // starts on the last pixel column of its field: with fields 40 wide, x is 43, then 43 + 39 +
    // 11 = 93. A change of margins or spacing has to be made here too.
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
