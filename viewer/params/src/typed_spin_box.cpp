// Spin boxes whose validation lets out-of-range numbers be typed, and the refusal texts for them.
#include "typed_spin_box.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QRegularExpression>
#include <cfloat>
#include <cmath>

namespace paramwnd {
namespace {

// Out-of-range keystrokes that Qt would reject pass validation as Intermediate, and the edited
// text is remembered in `m_typed`. When the edit ends, the writer turns that text into a
// TypedEntry and asks a refusal function for the reason it cannot be written; an empty text means
// it can. `takeTyped` forgets the text, `typed` and `peekTyped` keep it, and a step drops it.
// Validation and parsing both go through `bare`, which strips prefix, suffix, outer blanks and the
// locale's group separators, so they judge the same characters.
QString bare(const QAbstractSpinBox* box, const QString& prefix, const QString& suffix, QString text)
{
    text = text.trimmed();
    if (!prefix.isEmpty() && text.startsWith(prefix))
        text.remove(0, prefix.size());
    if (!suffix.isEmpty() && text.endsWith(suffix))
        text.chop(suffix.size());
    return text.trimmed().remove(box->locale().groupSeparator());
}

// A number, or the start of one, in the box's locale: a sign, digits, a decimal point and an exponent.
bool numberOrItsStart(const QAbstractSpinBox* box, const QString& text)
{
    // Escaped because an unescaped "." in the pattern would match any character.
    const QString point = QRegularExpression::escape(box->locale().decimalPoint());
    static const QString pattern = QStringLiteral("^[+-]?[0-9]*(%1[0-9]*)?([eE][+-]?[0-9]*)?$");
    return QRegularExpression(pattern.arg(point)).match(text).hasMatch();
}

// Only a strict Invalid is judged again. Under a maximum of 24, "30" turns from Invalid to
// Intermediate, while "3x" stays Invalid and its keystroke is dropped.
template <class Box> QValidator::State relaxed(const Box* box, QValidator::State strict, const QString& text)
{
    if (strict != QValidator::Invalid)
        return strict;
    return numberOrItsStart(box, bare(box, box->prefix(), box->suffix(), text)) ? QValidator::Intermediate
                                                                                : QValidator::Invalid;
}

template <class Box> TypedEntry entryOf(const Box* box, const std::optional<QString>& typed)
{
    TypedEntry entry;
    if (!typed)
        return entry;
    // Set before parsing, so a text that is no number gives a typed entry with both figures empty,
    // which the refusals report as "not a number".
    entry.typed = true;
    bool ok = false;
    const QString text = bare(box, box->prefix(), box->suffix(), *typed);
    const double value = box->locale().toDouble(text, &ok);
    if (ok && std::isfinite(value))
        entry.number = value;
    // Parsed apart from the double, which is exact only up to 2^53: 9007199254740993 would come
    // back as 9007199254740992. "1e6" fails here and fills `number` alone.
    const qlonglong whole = box->locale().toLongLong(text, &ok);
    if (ok)
        entry.integer = int64_t(whole);
    return entry;
}

template <class Box> TypedEntry take(const Box* box, std::optional<QString>& typed)
{
    const TypedEntry entry = entryOf(box, typed);
    typed.reset();
    return entry;
}

// The text field's own edits only: a value set by the program is no typing.
template <class Box> void watch(Box* box, QLineEdit* line, std::optional<QString>& typed)
{
    // The lambda keeps a reference to `typed`, so it must be a member of the box and not a local
    // of the caller.
    QObject::connect(line, &QLineEdit::textEdited, box, [&typed](const QString& text) { typed = text; });
}

// Negative values stay decimal even with `hex`, since the unsigned cast would show -1 as sixteen F
// digits. 255 becomes "0xFF"; toUpper touches the digits only, not the "0x".
QString bound(int64_t value, bool hex)
{
    if (hex && value >= 0)
        return QStringLiteral("0x") + QString::number(qulonglong(value), 16).toUpper();
    return QString::number(qlonglong(value));
}

QString bound(double value, bool hex)
{
    // The limit lies just below 2^64, beyond which the cast to qulonglong is undefined; larger
    // bounds are shown in decimal. The cast also drops a fraction.
    if (hex && value >= 0 && value < 1.8e19)
        return QStringLiteral("0x") + QString::number(qulonglong(value), 16).toUpper();
    return QString::number(value, 'g', 12);
}

} // namespace

TypedSpinBox::TypedSpinBox(QWidget* parent)
    : QSpinBox(parent)
{
    watch(this, lineEdit(), m_typed);
}

QValidator::State TypedSpinBox::validate(QString& text, int& pos) const
{
    return relaxed(this, QSpinBox::validate(text, pos), text);
}

TypedEntry TypedSpinBox::takeTyped()
{
    return take(this, m_typed);
}

TypedEntry TypedSpinBox::typed() const
{
    return entryOf(this, m_typed);
}

void TypedSpinBox::stepBy(int steps)
{
    // Cleared before the step, so slots run by its valueChanged already find nothing typed.
    m_typed.reset();
    QSpinBox::stepBy(steps);
}

TypedDoubleSpinBox::TypedDoubleSpinBox(QWidget* parent)
    : QDoubleSpinBox(parent)
{
    watch(this, lineEdit(), m_typed);
}

QValidator::State TypedDoubleSpinBox::validate(QString& text, int& pos) const
{
    return relaxed(this, QDoubleSpinBox::validate(text, pos), text);
}

TypedEntry TypedDoubleSpinBox::takeTyped()
{
    return take(this, m_typed);
}

TypedEntry TypedDoubleSpinBox::typed() const
{
    return entryOf(this, m_typed);
}

void TypedDoubleSpinBox::stepBy(int steps)
{
    m_typed.reset();
    QDoubleSpinBox::stepBy(steps);
}

TypedEntry takeTyped(QWidget* editor)
{
    if (auto* box = qobject_cast<TypedSpinBox*>(editor))
        return box->takeTyped();
    if (auto* box = qobject_cast<TypedDoubleSpinBox*>(editor))
        return box->takeTyped();
    return {};
}

TypedEntry peekTyped(const QWidget* editor)
{
    if (auto* box = qobject_cast<const TypedSpinBox*>(editor))
        return box->typed();
    if (auto* box = qobject_cast<const TypedDoubleSpinBox*>(editor))
        return box->typed();
    return {};
}

QString outOfRangeText(double min, double max, bool hex)
{
    return QCoreApplication::translate("ToolPageWidgetItem", "out of range: %1..%2")
        .arg(bound(min, hex), bound(max, hex));
}

QString outOfRangeText(int64_t min, int64_t max, bool hex)
{
    return QCoreApplication::translate("ToolPageWidgetItem", "out of range: %1..%2")
        .arg(bound(min, hex), bound(max, hex));
}

// The range is checked first because the unsigned distance is meaningful only from the minimum up.
// With min 16 and inc 16, 40 lies 24 away and 24 % 16 = 8 refuses it, while 48 lies 32 away and
// passes. An increment of 1 or less sets no step.
QString integerRefusal(int64_t value, const IntegerBounds& bounds, bool hex)
{
    if (value < bounds.min || value > bounds.max)
        return outOfRangeText(bounds.min, bounds.max, hex);
    // The distance from the minimum, unsigned: it never overflows inside the range.
    if (bounds.inc > 1 && (uint64_t(value) - uint64_t(bounds.min)) % uint64_t(bounds.inc) != 0)
        return QCoreApplication::translate("ToolPageWidgetItem", "not a step of %1 from %2")
            .arg(bound(bounds.inc, hex), bound(bounds.min, hex));
    return {};
}

// An untyped entry also returns empty but leaves `value` untouched, so a caller must check
// `entry.typed` before using it.
QString integerRefusal(const TypedEntry& entry, const IntegerBounds& bounds, int64_t& value, bool hex)
{
    if (!entry.typed)
        return {};
    if (!entry.integer) {
        if (!entry.number)
            return QCoreApplication::translate("ToolPageWidgetItem", "not a number");
        const double typed = *entry.number;
        if (typed != std::floor(typed))
            return QCoreApplication::translate("ToolPageWidgetItem", "not a whole number: %1")
                .arg(QString::number(typed, 'g', 12));
        // A whole number written with an exponent ("1e6"); past 64 bits it is out of every range.
        if (typed >= 9223372036854775808.0 || typed <= -9223372036854775808.0)
            return outOfRangeText(bounds.min, bounds.max, hex);
        value = int64_t(typed);
    } else {
        value = *entry.integer;
    }
    return integerRefusal(value, bounds, hex);
}

QString floatRefusal(double value, double min, double max, double inc)
{
    // NaN needs the isfinite test, as both comparisons are false for it.
    if (!std::isfinite(value) || value < min || value > max)
        return outOfRangeText(min, max);
    // A millionth of a step, and what the double arithmetic of a value many fine steps away can miss (as the
    // node's own check takes it).
    if (inc > 0 && std::isfinite(inc) && std::isfinite(min)) {
        // With min 0 and inc 0.1, 0.3 gives 2.9999999999999996 steps and passes within the slack;
        // 0.35 gives about 3.5, half a step off, and is refused.
        const double steps = (value - min) / inc;
        // The second term grows with the number of steps: for value 1e9, min 0 and inc 0.001 it is
        // about 0.0009, far more than the fixed millionth.
        const double slack = 1e-6 + (std::fabs(value) + std::fabs(min)) / inc * 4 * DBL_EPSILON;
        if (std::fabs(steps - std::round(steps)) > slack)
            return QCoreApplication::translate("ToolPageWidgetItem", "not a step of %1 from %2")
                .arg(QString::number(inc, 'g', 12), QString::number(min, 'g', 12));
    }
    return {};
}

// Judges the double alone and knows no increment; `integerRefusal` compares exact 64-bit integers.
// The range comes before wholeness, so 30.5 under a maximum of 24 is reported as out of range.
QString refusalOf(const TypedEntry& entry, double min, double max, bool integer, bool hex)
{
    if (!entry.typed)
        return {};
    if (!entry.number)
        return QCoreApplication::translate("ToolPageWidgetItem", "not a number");
    const double value = *entry.number;
    if (value < min || value > max)
        return outOfRangeText(min, max, hex);
    if (integer && value != std::floor(value))
        return QCoreApplication::translate("ToolPageWidgetItem", "not a whole number: %1")
            .arg(QString::number(value, 'g', 12));
    return {};
}

} // namespace paramwnd
