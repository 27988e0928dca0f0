// CrossConfigWidget and GridConfigWidget: the editors in the cross and grid configuration menus of a pane.
#pragma once

#include <QColor>
#include <QSize>
#include <QWidget>
#include <memory>

class QPushButton;
namespace Ui {
class CrossConfigWidgetClass;
class GridConfigWidgetClass;
} // namespace Ui

namespace imagewnd {

// Both editors show their colour as the colour button's background.
void showColor(QPushButton* button, const QColor& color);

class CrossConfigWidget : public QWidget {
    Q_OBJECT
public:
    explicit CrossConfigWidget(QWidget* parent = nullptr);
    ~CrossConfigWidget() override;
    // Setters block the controls' signals: only the user's changes are reported.
    void setCoordinateMode(int mode);
    void setPosXAttr(int maximum, int value);
    void setPosYAttr(int maximum, int value);
    void setLineWidth(int width);
    void setColor(const QColor& color);

    QSize wndSize { -1, -1 };
    QSize imageSize { -1, -1 };
    std::unique_ptr<Ui::CrossConfigWidgetClass> ui;

signals:
    void coordinateModeChanged(int mode);
    void posChanged(int posX, int posY);
    void withChanged(int width);
    void colorChanged(const QColor& color);

private slots:
    void onCenterButtonClicked();
    void onColorButtonClicked();
    void onRadioButtonClicked();

private:
    QColor color_;
};

class GridConfigWidget : public QWidget {
    Q_OBJECT
public:
    explicit GridConfigWidget(QWidget* parent = nullptr);
    ~GridConfigWidget() override;
    void setLineWidth(int width);
    void setLineSpace(int space);
    void setColor(const QColor& color);

    std::unique_ptr<Ui::GridConfigWidgetClass> ui;

signals:
    void lineWidthChanged(int width);
    void lineSpaceChanged(int space);
    void colorChanged(const QColor& color);

private slots:
    void onColorButtonClicked();

private:
    QColor color_;
};

} // namespace imagewnd
