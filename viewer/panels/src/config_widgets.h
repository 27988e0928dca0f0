// The settings page's switch and its tab widget with fixed-size, flat-painted tabs.
#pragma once

#include "commoncfgdlg_export.h"

#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

class COMMONCFGDLG_EXPORT SwitchButton : public QPushButton {
public:
    explicit SwitchButton(QWidget* parent = nullptr);
    void setSwitch(bool on);

    bool state = false;
};

class CTabBar : public QTabBar {
public:
    explicit CTabBar(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    QSize tabSizeHint(int index) const override;
};

class CTabWidget : public QTabWidget {
    Q_OBJECT

public:
    explicit CTabWidget(QWidget* parent = nullptr);
};
