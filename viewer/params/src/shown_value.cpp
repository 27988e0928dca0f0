// Editors filled with a value they cannot hold exactly, and whether the user has changed it since.
#include "shown_value.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QVariant>
#include <cmath>

namespace paramwnd {
namespace {

constexpr const char* kShown = "inexactShownValue";

QVariant content(const QWidget* editor)
{
    if (auto* edit = qobject_cast<const QLineEdit*>(editor))
        return edit->text();
    if (auto* box = qobject_cast<const QDoubleSpinBox*>(editor))
        return box->value();
    if (auto* box = qobject_cast<const QSpinBox*>(editor))
        return box->value();
    if (auto* box = qobject_cast<const QComboBox*>(editor))
        return box->currentIndex();
    return {};
}

} // namespace

void markShown(QWidget* editor, bool exact)
{
    if (editor)
        editor->setProperty(kShown, exact ? QVariant() : content(editor));
}

bool showsInexactValue(const QWidget* editor)
{
    if (!editor)
        return false;
    const QVariant shown = editor->property(kShown);
    const QVariant now = content(editor);
    // A box whose limits are NaN holds NaN, which equals nothing, itself included.
    if (shown.userType() == QMetaType::Double && now.userType() == QMetaType::Double && std::isnan(shown.toDouble()))
        return std::isnan(now.toDouble());
    return shown.isValid() && shown == now;
}

} // namespace paramwnd
