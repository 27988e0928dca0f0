// The animated switch: toggling, animation ticks and painting.
#include "kwo_switch_button.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {

// Builds the pill outline from two half circles joined by straight edges. Qt counts angles
// counterclockwise from three o'clock, so the left arc runs from the top over the left to the
// bottom, and the right arc from the bottom back to the top. For 60x30 the radius is 15 and the
// arcs lie in 30-pixel squares at x = 0 and x = 30.
QPainterPath trackPath(QSize size)
{
    const int w = size.width();
    const int h = size.height();
    const int r = h / 2;
    QPainterPath path;
    path.moveTo(r, 0);
    path.arcTo(QRectF(0, 0, h, h), 90, 180);
    path.lineTo(w - r, h);
    path.arcTo(QRectF(w - h, 0, h, h), 270, 180);
    path.lineTo(r, 0);
    return path;
}

} // namespace

KwoSwitchButton::KwoSwitchButton(QWidget* parent)
    : QWidget(parent)
    , timer_(new QTimer(this))
{
    timer_->setInterval(5);
    connect(timer_, &QTimer::timeout, this, &KwoSwitchButton::updateValue);
}

// The state changes and the signal goes out at once; only the knob lags behind. At 60x30 the step
// is 1.2 and the way 30 pixels, so a full slide takes 25 ticks of 5 ms.
void KwoSwitchButton::toggleTo(bool checked)
{
    m_checked = checked;
    emit checkedChanged(m_checked);
    step_ = width() / 50.0;
    target_ = m_checked ? width() - height() : 0;
    timer_->start();
}

void KwoSwitchButton::setChecked(bool checked)
{
    // Setting the present state again emits nothing, so a slot that writes the value back does not
    // loop.
    if (checked != m_checked)
        toggleTo(checked);
}

void KwoSwitchButton::setEnabled(bool enabled)
{
    QWidget::setEnabled(enabled);
    update();
}

void KwoSwitchButton::setBgOnColor(const QColor& c)
{
    bgOn_ = c;
    update();
}
void KwoSwitchButton::setBgOffColor(const QColor& c)
{
    bgOff_ = c;
    update();
}
void KwoSwitchButton::setSliderOnColor(const QColor& c)
{
    sliderOn_ = c;
    update();
}
void KwoSwitchButton::setSliderOffColor(const QColor& c)
{
    sliderOff_ = c;
    update();
}

void KwoSwitchButton::updateValue()
{
    // Steps are fractions of a pixel: a remainder below kReached counts as arrived, and no step
    // carries the knob past its end.
    constexpr double kReached = 1e-6;
    if (m_checked && target_ - position_ > kReached) {
        // With step 1.2 and target 30, a knob at 29.4 lands on 30, not 30.6.
        position_ = std::min(position_ + step_, target_);
    } else if (!m_checked && position_ - target_ > kReached) {
        position_ = std::max(position_ - step_, target_);
    } else {
        position_ = target_;
        timer_->stop();
    }
    update();
}

void KwoSwitchButton::mousePressEvent(QMouseEvent*)
{
    toggleTo(!m_checked);
}

// Pixel positions of the old size mean nothing in the new one, so a running slide is cut short and
// the knob is put straight at its end.
void KwoSwitchButton::resizeEvent(QResizeEvent* event)
{
    step_ = width() / 50.0;
    target_ = m_checked ? width() - height() : 0;
    position_ = target_;
    timer_->stop();
    update();
    QWidget::resizeEvent(event);
}

// The order matters: each call paints over the one before, and the disabled veil has to cover
// track and knob.
void KwoSwitchButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    drawBg(&painter);
    drawSlider(&painter);
    drawText(&painter);
    drawDisable(&painter);
}

void KwoSwitchButton::drawBg(QPainter* painter)
{
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_checked ? bgOn_ : bgOff_);
    painter->drawPath(trackPath(size()));
}

void KwoSwitchButton::drawSlider(QPainter* painter)
{
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_checked ? sliderOn_ : sliderOff_);
    // At 60x30 with inset 5 the knob is 20 wide; at target 30 it spans x = 35 to 55, leaving the
    // same 5 pixels on the right.
    const int diameter = height() - 2 * inset_;
    painter->drawEllipse(QRect(inset_ + static_cast<int>(position_), inset_, diameter, diameter));
}

// The switch carries no state texts.
void KwoSwitchButton::drawText(QPainter*) { }

void KwoSwitchButton::drawDisable(QPainter* painter)
{
    if (isEnabled())
        return;
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(240, 240, 240, 150));
    painter->drawPath(trackPath(size()));
}
