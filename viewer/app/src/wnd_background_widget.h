// The image area's background: asks for full-screen display and back by menu, double click and Escape.
#pragma once

#include <QWidget>
#include <functional>

class WndBackgroundWidget : public QWidget {
    Q_OBJECT

public:
    explicit WndBackgroundWidget(QWidget* parent = nullptr);

    // The stored image layout's pane count; a double click toggles full screen only with one pane.
    void setLayoutSource(std::function<int()> panes) { panes_ = std::move(panes); }
    // The context menu's one action for the current display: "Full Screen  F11" or "Exit Full Screen  ESC".
    QString menuActionText() const;

signals:
    void fullScreenChanged(bool isFull);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<int()> panes_;
};
