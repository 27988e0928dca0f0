// The middle pane of the work area: the image background that the tiled image window fills.
#pragma once

#include <QWidget>

class WndBackgroundWidget;

class CameraWnd : public QWidget {
    Q_OBJECT

public:
    explicit CameraWnd(QWidget* parent = nullptr);

    WndBackgroundWidget* getWndBackgroundWidget() const { return background_; }

private:
    WndBackgroundWidget* background_;
};
