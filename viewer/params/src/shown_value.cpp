// Editors filled with a value they cannot hold exactly, and whether the user has changed it since.
#include "shown_value.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QVariant>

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
    return shown.isValid() && shown == content(editor);
}

} // namespace paramwnd
