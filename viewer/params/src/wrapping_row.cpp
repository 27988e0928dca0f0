// A row of two groups that puts the second under the first while its widget is too narrow for both.
#include "wrapping_row.h"

#include <QBoxLayout>
#include <QEvent>
#include <QWidget>

namespace paramwnd {

WrappingRow::WrappingRow(QBoxLayout* row, QLayout* first, QLayout* second, QWidget* owner)
    : QObject(owner)
    , row_(row)
    , first_(first)
    , second_(second)
    , owner_(owner)
    , spacing_(row->spacing())
{
    owner->installEventFilter(this);
}

void WrappingRow::update()
{
    const QMargins margins = owner_->contentsMargins();
    const int room = owner_->width() - margins.left() - margins.right();
    const int need = first_->minimumSize().width() + spacing_ + second_->minimumSize().width();
    const bool stacked = need > room;
    if (row_->direction() == (stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight))
        return;
    row_->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    // Stacked groups sit as close as the rows of a form.
    row_->setSpacing(stacked ? 5 : spacing_);
}

bool WrappingRow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == owner_ && event->type() == QEvent::Resize)
        update();
    return false;
}

} // namespace paramwnd
