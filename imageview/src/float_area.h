// Floating button area over the image: zoom buttons, float and into buttons and a tip text.
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

class FloatAreaWidget : public QWidget {
    Q_OBJECT
public:
    explicit FloatAreaWidget(QWidget* parent);
    void setIntoBtnVisible(bool visible);
    void setTipText(const QString& text);

signals:
    void floatBtnClicked(bool);
    void intoBtnClicked(bool);
    void zoomInClicked(bool);
    void zoomOutClicked(bool);
    void adaptClicked(bool);
    void fitClicked(bool);

private:
    QPushButton* into_;
    QLabel* tip_;
};
