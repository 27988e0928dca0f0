// The pop-up menus' style: 24-pixel icons, and menu items drawn as their icon only.
#pragma once

#include <QProxyStyle>

class CustomStyle : public QProxyStyle {
public:
    CustomStyle() = default;

    int pixelMetric(
        PixelMetric metric, const QStyleOption* option = nullptr, const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;

private:
    int smallIconSize_ = 24;
};
