// Tab bar painting and sizing.
#include "tab_widget.h"

#include <QPainter>
#include <QStyleOptionTab>

namespace paramwnd {

// A tab bar shares its width evenly among its tabs and paints them itself, without the style's tab
// shapes. CTabWidget installs that bar in its constructor, before tabs can be added, and on resize
// fixes the bar to its own width, which tabSizeHint() then divides.
CTabBar::CTabBar(QWidget* parent)
    : QTabBar(parent)
{
}

QSize CTabBar::tabSizeHint(int) const
{
    // An empty bar must not divide by zero. Division drops the remainder: 400 pixels over 3 tabs
    // gives 133 each.
    return { count() > 0 ? width() / count() : width(), m_tabHeight };
}

void CTabBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    for (int i = 0; i < count(); ++i) {
        const QRect r = tabRect(i);
        QStyleOptionTab option;
        initStyleOption(&option, i);
        painter.setPen(QPen(m_underlineColor, m_underlineWidth));
        painter.drawLine(r.left(), r.bottom() + 1, r.right() + 1, r.bottom() + 1);
        // A sixth is left free at both ends: a 120 pixel tab insets its marker by 20.
        const int d = r.width() / 6;
        if (option.state & QStyle::State_MouseOver) {
            painter.setPen(QPen(m_hoverColor, m_hoverWidth));
            painter.drawLine(r.left() + d, r.bottom() + 1, r.right() - d + 1, r.bottom() + 1);
        }
        if (option.state & QStyle::State_Selected) {
            painter.setPen(QPen(m_selectedColor, m_selectedWidth));
            painter.drawLine(r.left() + d, r.bottom() + 1, r.right() - d + 1, r.bottom() + 1);
        }
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        painter.drawText(r, Qt::AlignCenter, tabText(i));
    }
}

CTabWidget::CTabWidget(QWidget* parent)
    : QTabWidget(parent)
{
    setTabBar(new CTabBar(this));
}

void CTabWidget::resizeEvent(QResizeEvent* event)
{
    QTabWidget::resizeEvent(event);
    tabBar()->setFixedWidth(width());
}

} // namespace paramwnd
