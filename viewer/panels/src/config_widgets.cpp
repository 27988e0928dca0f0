// The settings page's switch and tab widget.
#include "config_widgets.h"

#include <QPainter>
#include <QStyleOptionTab>

namespace {
const char* const kOff = "QPushButton{border: none;image: url(:/Resources/icons/config/switch/switchOFF.png);}";
const char* const kOn = "QPushButton{border: none;image: url(:/Resources/icons/config/switch/switchON.png);}";
const QColor kHover(154, 154, 154, 76);
const QColor kSelected(75, 210, 149, 76);
} // namespace

SwitchButton::SwitchButton(QWidget* parent)
    : QPushButton(parent)
{
    setStyleSheet(kOff);
    // First connection, so handlers connected later already see the new state.
    connect(this, &QPushButton::clicked, this, [this] { setSwitch(!state); });
}

void SwitchButton::setSwitch(bool on)
{
    state = on;
    setStyleSheet(on ? kOn : kOff);
}

CTabBar::CTabBar(QWidget* parent)
    : QTabBar(parent)
{
    setStyleSheet("QTabBar::scroller{width:0;};");
}

QSize CTabBar::tabSizeHint(int) const
{
    return { 168, 34 };
}

void CTabBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < count(); ++i) {
        QStyleOptionTab option;
        initStyleOption(&option, i);
        const QRect r = tabRect(i);
        if (option.state & QStyle::State_MouseOver)
            painter.fillRect(r, kHover);
        if (option.state & QStyle::State_Selected)
            painter.fillRect(r, kSelected);
        painter.setPen(Qt::black);
        painter.drawText(r, Qt::AlignCenter, tabText(i));
        painter.setPen(Qt::NoPen);
    }
}

CTabWidget::CTabWidget(QWidget* parent)
    : QTabWidget(parent)
{
    setTabBar(new CTabBar(this));
}
