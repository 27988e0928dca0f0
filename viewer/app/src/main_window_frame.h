// The main window's own frame: title-bar buttons, moving, edge resizing, shadow and rounded background.
#pragma once

#include "dialogkit/frame_mouse.h"

#include <QObject>
#include <QString>

class QPaintEvent;
class QPushButton;
class QWidget;

class MainWindowFrame : public QObject {
    Q_OBJECT

public:
    // Watches the window and its title bar and serves the three title buttons.
    MainWindowFrame(QWidget& window, QWidget& title, QPushButton& btnMin, QPushButton& btnMax, QPushButton& btnClose);

    // Feeds one event of the window or its title bar; never consumes it.
    void filter(QObject* watched, QEvent* event);
    // The action of a title button.
    void titleClicked(QObject* button);
    // Shadow and margins, before the window's own painting.
    void paint();

    int updateCursor(QPoint pos) { return mouse_.updateCursor(pos); }
    void changeSize(int dx, int dy) { mouse_.changeSize(dx, dy); }
    int zone() const { return mouse_.zone(); }

    static QString backgroundArcStyle(int radius);

private:
    QWidget& window_;
    QWidget& title_;
    QPushButton& btnMin_;
    QPushButton& btnMax_;
    QPushButton& btnClose_;
    lyx::frame::FrameMouse mouse_;
};
