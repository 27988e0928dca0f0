// Repaints of transparent row widgets asked of the opaque widget beneath them.
#include "transparent_updates.h"

#include <QEvent>
#include <QGraphicsEffect>
#include <QRect>
#include <QWidget>

namespace {

// As the window's repaint treats a widget: it covers what lies below only when it paints all of its area itself.
bool paintsBelow(const QWidget& widget)
{
    return !widget.isWindow() && !widget.testAttribute(Qt::WA_OpaquePaintEvent)
        && !widget.testAttribute(Qt::WA_PaintOnScreen) && !widget.testAttribute(Qt::WA_NativeWindow)
        && !widget.autoFillBackground() && widget.graphicsEffect() == nullptr && widget.parentWidget() != nullptr;
}

} // namespace

bool passUpdateToOpaqueAncestor(QWidget& widget, QEvent* event)
{
    if (event->type() != QEvent::UpdateLater || !paintsBelow(widget))
        return false;
    // What the widget's own update would skip.
    if (!widget.isVisible() || !widget.updatesEnabled())
        return true;
    // The event's area is not public: the widget's whole area, which holds it (showing asks for all of it).
    QRect area = widget.rect();
    QWidget* target = &widget;
    while (paintsBelow(*target)) {
        area.translate(target->pos());
        target = target->parentWidget();
        area &= target->rect();
    }
    target->update(area);
    return true;
}
