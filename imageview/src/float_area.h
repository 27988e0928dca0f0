// Floating button area over the image: zoom buttons, float and into buttons and a tip text.
#pragma once

#include "ui_float_area.h"

#include <QWidget>

class FloatAreaWidget : public QWidget {
    Q_OBJECT
public:
    explicit FloatAreaWidget(QWidget* parent);
    const Ui_FloatAreaWidget& form() const { return ui_; }

public slots:
    void setTipText(const QString& text);
    void setIntoBtnVisible(bool visiable);

signals:
    void floatBtnClicked(bool checked);
    void intoBtnClicked(bool checked);
    void zoomInClicked(bool checked);
    void zoomOutClicked(bool checked);
    void adaptClicked(bool checked);
    void fitClicked(bool checked);

private slots:
    // Reached by name from the form's buttons.
    void on_floatBtn_clicked(bool checked);
    void on_intoBtn_clicked(bool checked);
    void on_zoominBtn_clicked(bool checked);
    void on_zoomoutBtn_clicked(bool checked);
    void on_adaptBtn_clicked(bool checked);
    void on_picturesizeBtn_clicked(bool checked);

private:
    Ui_FloatAreaWidget ui_;
};
