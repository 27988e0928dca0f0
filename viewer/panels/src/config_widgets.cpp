// The settings page's switch, count boxes and tab widget.
#include "config_widgets.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QStyleOptionTab>

namespace {
// Provides a two-state switch drawn by style sheet, a spin box that keeps and reports counts it
// cannot accept, and tabs painted by hand. In the spin box, validate lets an out-of-range count
// stay in the editor, refusal puts the reason into words, and the key and focus handlers send that
// reason out through the refused signal. The tab widget does nothing but install the custom tab
// bar.
const char* const kOff = "QPushButton{border: none;image: url(:/Resources/icons/config/switch/switchOFF.png);}";
const char* const kOn = "QPushButton{border: none;image: url(:/Resources/icons/config/switch/switchON.png);}";
const QColor kHover(154, 154, 154, 76);
const QColor kSelected(75, 210, 149, 76);
} // namespace

SwitchButton::SwitchButton(QWidget* parent)
    : QPushButton(parent)
{
    setStyleSheet(kOff);
    // First connection, so handlers connected later already see the new state.
    connect(this, &QPushButton::clicked, this, [this] { setSwitch(!state); });
}

// Sets the state and the picture together and emits nothing itself, so code can preset the switch
// without setting off click handlers.
void SwitchButton::setSwitch(bool on)
{
    state = on;
    setStyleSheet(on ? kOn : kOff);
}

CountSpinBox::CountSpinBox(QWidget* parent)
    : QSpinBox(parent)
{
}

namespace {

// A count or the start of one, however long: digits beyond the range are let through, to be refused whole.
bool countText(const QString& text)
{
    static const QRegularExpression digits(R"(^\s*[+-]?[0-9]{0,24}\s*$)");
    return digits.match(text).hasMatch();
}

} // namespace

QValidator::State CountSpinBox::validate(QString& text, int& pos) const
{
    // The base class calls 300 Invalid under a maximum of 200, which would block the keystroke;
    // Intermediate lets it into the editor while still not accepting it as a value.
    const QValidator::State strict = QSpinBox::validate(text, pos);
    if (strict != QValidator::Invalid)
        return strict;
    return countText(text) ? QValidator::Intermediate : QValidator::Invalid;
}

QString CountSpinBox::refusal() const
{
    QString text = lineEdit()->text();
    int pos = 0;
    // Asks the base class directly, as the verdict has to be about the range and not about what
    // may be typed.
    if (QSpinBox::validate(text, pos) == QValidator::Acceptable)
        return {};
    // A lone sign or an empty box passes countText as the start of a count, so it is caught here;
    // otherwise it would be reported as out of range.
    if (!countText(text) || text.trimmed().remove(QRegularExpression("^[+-]")).isEmpty())
        return QCoreApplication::translate("ToolPageWidgetItem", "not a number");
    return QCoreApplication::translate("ToolPageWidgetItem", "out of range: %1..%2").arg(minimum()).arg(maximum());
}

void CountSpinBox::keyPressEvent(QKeyEvent* event)
{
    // Checked before the base class sees the key, because its Enter handling would replace the
    // refused text with a valid value.
    const QString why = refusal();
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !why.isEmpty()) {
        event->accept();
        emit refused(why);
        return;
    }
    QSpinBox::keyPressEvent(event);
}

void CountSpinBox::focusOutEvent(QFocusEvent* event)
{
    // Reason and text are both taken before the base handler runs, since that handler restores the
    // last good value in the editor.
    const QString why = refusal();
    const QString typed = lineEdit()->text();
    QSpinBox::focusOutEvent(event);
    if (why.isEmpty())
        return;
    // Qt put the last good value back: the refused count stays in sight until it is changed.
    lineEdit()->setText(typed);
    emit refused(why);
}

CTabBar::CTabBar(QWidget* parent)
    : QTabBar(parent)
{
    setStyleSheet("QTabBar::scroller{width:0;};");
}

QSize CTabBar::tabSizeHint(int) const
{
    return { 168, 34 };
}

void CTabBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < count(); ++i) {
        QStyleOptionTab option;
        initStyleOption(&option, i);
        const QRect r = tabRect(i);
        if (option.state & QStyle::State_MouseOver)
            painter.fillRect(r, kHover);
        // Drawn after the hover fill; both colours are translucent, so a selected tab under the
        // mouse shows a blend of the two.
        if (option.state & QStyle::State_Selected)
            painter.fillRect(r, kSelected);
        painter.setPen(Qt::black);
        painter.drawText(r, Qt::AlignCenter, tabText(i));
        painter.setPen(Qt::NoPen);
    }
}

CTabWidget::CTabWidget(QWidget* parent)
    : QTabWidget(parent)
{
    // Qt requires the tab bar to be replaced before the first tab is added, hence the constructor;
    // the tab widget takes ownership of it.
    setTabBar(new CTabBar(this));
}
