// The settings page's switch, its count boxes and its tab widget with fixed-size, flat-painted tabs.
#pragma once

#include "commoncfgdlg_export.h"

#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>

class COMMONCFGDLG_EXPORT SwitchButton : public QPushButton {
public:
    explicit SwitchButton(QWidget* parent = nullptr);
    void setSwitch(bool on);

    bool state = false;
};

// A count box that keeps every digit typed: a plain spin box drops the keystroke that leaves its range ("300"
// under a maximum of 200 stays "30") and the shortened count would be stored. A count outside the range stays
// as typed, through Enter and focus changes, and is refused in words; the box's value is then not the text's.
class COMMONCFGDLG_EXPORT CountSpinBox : public QSpinBox {
    Q_OBJECT

public:
    explicit CountSpinBox(QWidget* parent = nullptr);
    QValidator::State validate(QString& text, int& pos) const override;
    // Why the text cannot be stored, translated; empty when it is a count in the range.
    QString refusal() const;

signals:
    void refused(const QString& why);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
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
