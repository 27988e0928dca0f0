// An on/off switch drawn as a pill-shaped track with a knob that slides between its ends.
#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

// m_checked is the logical state and changes immediately; position_ is what is painted and follows
// target_ tick by tick. Colours depend on m_checked alone, so they switch at the start of a slide.
class KwoSwitchButton : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor backgroundOnColor READ bgOnColor WRITE setBgOnColor)
    Q_PROPERTY(QColor backgroundOffColor READ bgOffColor WRITE setBgOffColor)
    Q_PROPERTY(QColor sliderOnColor READ sliderOnColor WRITE setSliderOnColor)
    Q_PROPERTY(QColor sliderOffColor READ sliderOffColor WRITE setSliderOffColor)

public:
    explicit KwoSwitchButton(QWidget* parent = nullptr);

    bool isChecked() const { return m_checked; }
    void setChecked(bool checked);
    // Hides QWidget::setEnabled(), which is not virtual: a call through a QWidget pointer goes to
    // the base version.
    void setEnabled(bool enabled);

    QColor bgOnColor() const { return bgOn_; }
    QColor bgOffColor() const { return bgOff_; }
    QColor sliderOnColor() const { return sliderOn_; }
    QColor sliderOffColor() const { return sliderOff_; }
    void setBgOnColor(const QColor& c);
    void setBgOffColor(const QColor& c);
    void setSliderOnColor(const QColor& c);
    void setSliderOffColor(const QColor& c);

    // Where the knob is drawn now and where it is heading, in pixels from the left inset.
    double knobPosition() const { return position_; }
    double knobTarget() const { return target_; }
    bool animating() const { return timer_->isActive(); }

signals:
    // Emitted for clicks and for setChecked() calls that change the state, before the knob starts
    // to move.
    void checkedChanged(bool m_checked);

public slots:
    // One animation tick.
    void updateValue();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void toggleTo(bool checked);
    void drawBg(QPainter* painter);
    void drawSlider(QPainter* painter);
    void drawText(QPainter* painter);
    void drawDisable(QPainter* painter);

    bool m_checked = false;
    QColor bgOff_ { 215, 215, 215, 255 };
    QColor bgOn_ { 75, 210, 149, 180 };
    QColor sliderOff_ { 128, 128, 128, 255 };
    QColor sliderOn_ { 255, 255, 255, 255 };
    int inset_ = 5;
    // Pixels per tick, a fiftieth of the width; recomputed on each toggle and resize.
    double step_ = 0;
    double position_ = 0;
    // Width minus height when on, 0 when off.
    double target_ = 0;
    // Runs only during a slide, so animating() can ask it directly; owned by the widget as its Qt
    // parent.
    QTimer* timer_;
};
