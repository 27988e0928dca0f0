// Floating button area: a row of small buttons whose clicks the view relays.
#include "float_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

FloatAreaWidget::FloatAreaWidget(QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto add = [&](const QString& text, void (FloatAreaWidget::*sig)(bool)) {
        auto* b = new QPushButton(text, this);
        row->addWidget(b);
        connect(b, &QPushButton::clicked, this, sig);
        return b;
    };
    add("+", &FloatAreaWidget::zoomInClicked);
    add("-", &FloatAreaWidget::zoomOutClicked);
    add("[ ]", &FloatAreaWidget::adaptClicked);
    add("1:1", &FloatAreaWidget::fitClicked);
    add("^", &FloatAreaWidget::floatBtnClicked);
    into_ = add(">", &FloatAreaWidget::intoBtnClicked);
    tip_ = new QLabel(this);
    row->addWidget(tip_);
}

void FloatAreaWidget::setIntoBtnVisible(bool visible)
{
    into_->setVisible(visible);
}
void FloatAreaWidget::setTipText(const QString& text)
{
    tip_->setText(text);
}
