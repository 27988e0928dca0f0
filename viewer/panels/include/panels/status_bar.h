// The acquisition status bar of the main window, for the focused camera.
#pragma once

#include "statusbar_export.h"

#include <QWidget>

class SubStatusBar;

class STATUSBAR_EXPORT StatusBar : public QWidget {
    Q_OBJECT

public:
    // The parent goes to the inner bar only; the owner sets this widget's parent itself.
    explicit StatusBar(QWidget* parent = nullptr);
    ~StatusBar() override;

    SubStatusBar* bar() const { return subStatusBar; }

private:
    SubStatusBar* subStatusBar;
};
