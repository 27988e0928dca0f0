// Menu style: icon size and the icon-only drawing of menu items.
#include "custom_style.h"

#include <QPainter>
#include <QStyleOptionMenuItem>

// Adjusts two answers of the base style: the small icon size, and the drawing of CE_MenuEmptyArea
// when its option is a menu item with an icon, which is painted as that icon alone. Everything
// else passes to QProxyStyle.
int CustomStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    if (metric == PM_SmallIconSize)
        return smallIconSize_;
    return QProxyStyle::pixelMetric(metric, option, widget);
}

void CustomStyle::drawControl(
    ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    // Without the program's style sheet the base style draws everything else.
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    // The cast yields null for other option types, so the test of item must precede its fields.
    if (element != CE_MenuEmptyArea || !item || item->version <= 0 || item->type != QStyleOption::SO_MenuItem
        || item->icon.isNull()) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const QRect rect = subElementRect(SE_ItemViewItemDecoration, option, widget);
    const QIcon::Mode mode = (item->state & State_Enabled) ? QIcon::Normal : QIcon::Disabled;
    // A selected item uses the icon's On pixmap.
    const QIcon::State state = (item->state & State_Selected) ? QIcon::On : QIcon::Off;
    painter->drawPixmap(rect, item->icon.pixmap(rect.size(), mode, state));
}
