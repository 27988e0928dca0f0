// Spin boxes that take every number typed, in their range or not, and keep it for the writer to judge.
#pragma once

#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QString>
#include <optional>

namespace paramwnd {

// What the user typed since the last finished edit: nothing, a number, or a text that is no number.
struct TypedEntry {
    bool typed = false;
    std::optional<double> number;
};

// A plain spin box drops a keystroke that leaves its range ("30" under a maximum of 24 stays "3") and then
// writes the shortened number. These let the keystroke through; the row or tree refuses the number in words.
class TypedSpinBox : public QSpinBox {
    Q_OBJECT

public:
    explicit TypedSpinBox(QWidget* parent = nullptr);
    QValidator::State validate(QString& text, int& pos) const override;
    TypedEntry takeTyped();

private:
    std::optional<QString> m_typed;
};

class TypedDoubleSpinBox : public QDoubleSpinBox {
    Q_OBJECT

public:
    explicit TypedDoubleSpinBox(QWidget* parent = nullptr);
    QValidator::State validate(QString& text, int& pos) const override;
    TypedEntry takeTyped();

private:
    std::optional<QString> m_typed;
};

// The typed entry of either box; nothing typed for other widgets.
TypedEntry takeTyped(QWidget* editor);

// Why a typed number cannot be written to a node of range min..max (integer nodes take whole numbers
// only), translated; empty when it can. `hex` shows the bounds as the hexadecimal editor takes them.
QString refusalOf(const TypedEntry& entry, double min, double max, bool integer, bool hex = false);
// The translated text for a number outside min..max.
QString outOfRangeText(double min, double max, bool hex = false);

} // namespace paramwnd
