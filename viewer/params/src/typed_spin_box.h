// Spin boxes that take every number typed, in their range or not, and keep it for the writer to judge.
#pragma once

#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QString>
#include <cstdint>
#include <optional>

namespace paramwnd {

// What the user typed since the last finished edit: nothing, a number, or a text that is no number. A
// whole number that fits 64 bits is kept as the integer itself too, never only as a rounded double.
struct TypedEntry {
    bool typed = false;
    std::optional<double> number;
    std::optional<int64_t> integer;
};

// A plain spin box drops a keystroke that leaves its range ("30" under a maximum of 24 stays "3") and then
// writes the shortened number. These let the keystroke through; the row or tree refuses the number in words.
class TypedSpinBox : public QSpinBox {
    Q_OBJECT

public:
    explicit TypedSpinBox(QWidget* parent = nullptr);
    QValidator::State validate(QString& text, int& pos) const override;
    TypedEntry takeTyped();
    // The same without forgetting it: a refusal that keeps the editor open keeps the typed text.
    TypedEntry typed() const;

protected:
    // A step replaces whatever was typed: the stepped value is the one to write.
    void stepBy(int steps) override;

private:
    std::optional<QString> m_typed;
};

class TypedDoubleSpinBox : public QDoubleSpinBox {
    Q_OBJECT

public:
    explicit TypedDoubleSpinBox(QWidget* parent = nullptr);
    QValidator::State validate(QString& text, int& pos) const override;
    TypedEntry takeTyped();
    TypedEntry typed() const;

protected:
    void stepBy(int steps) override;

private:
    std::optional<QString> m_typed;
};

// The typed entry of either box; nothing typed for other widgets.
TypedEntry takeTyped(QWidget* editor);
TypedEntry peekTyped(const QWidget* editor);

// Why a typed number cannot be written to a node of range min..max (integer nodes take whole numbers
// only), translated; empty when it can. `hex` shows the bounds as the hexadecimal editor takes them.
QString refusalOf(const TypedEntry& entry, double min, double max, bool integer, bool hex = false);
// The translated text for a number outside min..max.
QString outOfRangeText(double min, double max, bool hex = false);
QString outOfRangeText(int64_t min, int64_t max, bool hex = false);

// Why a float node cannot take `value`: outside min..max, or off its increment from min (an increment of 0,
// negative or not finite is none); translated, empty when it can.
QString floatRefusal(double value, double min, double max, double inc = 0);

// The bounds and step of an integer node, as 64-bit integers.
struct IntegerBounds {
    int64_t min = INT64_MIN;
    int64_t max = INT64_MAX;
    int64_t inc = 1;
};
// Why an integer node cannot take `value` (outside its range, off its increment), translated; empty when it can.
QString integerRefusal(int64_t value, const IntegerBounds& bounds, bool hex = false);
// The same for a typed entry: the number must be whole and fit 64 bits; `value` gets it when it can be written.
QString integerRefusal(const TypedEntry& entry, const IntegerBounds& bounds, int64_t& value, bool hex = false);

} // namespace paramwnd
