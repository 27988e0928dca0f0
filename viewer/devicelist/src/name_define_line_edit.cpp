// The name editor's line edit and the keys that end a rename.
#include "name_define_line_edit.h"

#include <QKeyEvent>

NameDefineLineEdit::NameDefineLineEdit(QWidget* parent)
    : QLineEdit(parent)
{
    installEventFilter(this);
}

bool NameDefineLineEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this && event->type() == QEvent::KeyPress) {
        // The main Return key does not end the edit; the keypad Enter does.
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Enter:
        case Qt::Key_Up:
        case Qt::Key_Down:
            emit edittingFinish();
            break;
        default:
            break;
        }
    }
    return QLineEdit::eventFilter(watched, event);
}

void NameDefineLineEdit::focusOutEvent(QFocusEvent* event)
{
    emit edittingFinish();
    QLineEdit::focusOutEvent(event);
}
