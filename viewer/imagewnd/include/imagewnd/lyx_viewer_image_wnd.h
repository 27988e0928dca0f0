// LyxViewerImageWnd: the image window that fills a widget of the main window with panes of live frames.
#pragma once

#include "viewerimagewnd_export.h"

#include <QColor>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QVector>

class ImageWndService;
class LyxImage;
class QWidget;
namespace imagewnd {
class ImageWndManager;
}

class VIEWERIMAGEWND_EXPORT LyxViewerImageWnd : public QObject {
    Q_OBJECT
public:
    enum WndLayout { Layout1 = 1, Layout2 = 2, Layout4 = 4, Layout9 = 9, Layout16 = 16 };
    enum ImageWndMode { NoCameraMode = 0, Image2DMode = 1, BlankMode = 2 };
    // 1 and 2 are what wndButtonclick carries; 11 and 12 (enter and leave full screen) stay inside the window.
    enum ButtonType { StartGrab = 1, StopGrab = 2, WndTransformIn = 11, WndTransformOut = 12 };
    Q_ENUM(WndLayout)
    Q_ENUM(ButtonType)

    explicit LyxViewerImageWnd(QWidget* parent);
    // Over another service than the real viewer logic (tests).
    LyxViewerImageWnd(QWidget* parent, ImageWndService& service);
    ~LyxViewerImageWnd() override;

    void setImageWndParent(QWidget* parent);
    long setImageWndMode(int wndId, ImageWndMode mode);
    void setWndLayout(WndLayout layout, QVector<int> wndList = {});
    int getWndLayout() const;
    void setCurrentWnd(int wndId);
    int getCurrentWnd() const;
    long setImageWndTitle(int wndId, QString title);
    long getImageWndTitle(int wndId, QString* title);
    void show2DImage(int wndId, QImage& image);
    void show2DImage(int wndId, LyxImage& image);
    long get2DImage(int wndId, QImage* image);
    long get2DImage(int wndId, LyxImage* image);
    long setButtonEnable(int, ButtonType, bool) { return -1; }
    long buttonIsEnable(int, ButtonType, bool*) { return -1; }
    long setButtonHidden(int, ButtonType, bool) { return -1; }
    long buttonIsHidden(int, ButtonType, bool*) { return -1; }
    long initRangeImageDisplay(QString) { return -1; }

    imagewnd::ImageWndManager* manager() const;

signals:
    void wndLayoutChanged(LyxViewerImageWnd::WndLayout layout);
    void dropWndSuccess(int winId);
    void selectWndChanged(int winId);
    void wndMouseMoveInfo(int winId, QPoint pos, QColor color, float zoom);
    void wndButtonclick(int winId, QString camId, LyxViewerImageWnd::ButtonType type);

private:
    // The manager is a child of the main program's widget, which may delete it first.
    QPointer<imagewnd::ImageWndManager> wndManager;
};
