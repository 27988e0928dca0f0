// Image window frame: tool bar, view and status line, layout flags, zoom commands, read-out, screenshots.
#pragma once

#include "shape_interface.h"

#include <QLabel>

class ButtonToolbar;
class ImageCtrlView;
class ImageCtrlScene;
class Statusbar;

class CMainWindow : public QLabel {
    Q_OBJECT
public:
    explicit CMainWindow(QWidget* parent);
    ~CMainWindow() override;
    void create(WId, bool, bool);
    void toDestroy(bool, bool);
    ImageCtrlView* view() const { return view_; }
    ImageCtrlScene* scene() const;
    ButtonToolbar* toolbar() const { return toolbar_; }
    Statusbar* statusbar() const { return statusbar_; }
    int widgetFlags() const { return flags_; }
    void Zoom(double factor);
    long GrabWindow(const char* fileName);
    long GrabWindow(LyxImage* image);
    void SelectDrawOverlayMode(DrawMode mode);
    // Whether the background came from a LyxImage (true) or a QImage (false).
    void setIsLyxImg(bool on);
    bool isLyxImg() const;
    // Runs the repaint on the GUI thread; from another thread it waits for the GUI thread to run it.
    void requestRepaint();
    static float s_scale;

public slots:
    void repaintWnd();
    void selectShape(qlonglong id);
    // Removes the shape, text or region item with this id, then the static items with it.
    void removeShape(qlonglong id);
    void removeShapeList(QList<long> idList);
    // Layer 0 the image layer's static items, 1 the active shape layer, 2 the fore layer.
    void clearLayer(int layerIndex);
    // Every layer is asked, the active shape layer first.
    void visibleShape(qlonglong id, bool visible = true);
    // The shapes of every layer; the background stays.
    void clear();
    // The held LyxImage goes; a 1 x 1 image is shown.
    void clearBackground();
    // Shows the LyxImage at this address; whether the window is LyxImage-fed is left as it is.
    void setBackground(qlonglong image);
    void setVisible(int widgetFlag, bool isVisible);
    void setToolbarVisible(long pushButtonFlag, bool isVisible);
    void OnZoomInPushButtonClicked(bool = false);
    void OnZoomOutPushButtonClicked(bool = false);
    void OnZoomFitPushButtonClicked(bool = false);
    void OnZoomOrgPushButtonClicked(bool = false);

signals:
    void sendRepaint();
    void sendRemoveShapeList(QList<long> idList);
    void sigMousePress(double pointX, double pointY);
    void sigMouseRelease(double pointX, double pointY);
    void sigMouseRightPress(double pointX, double pointY);
    void sigMouseRightRelease(double pointX, double pointY);
    void sigMouseRightMoveRelease(double pointX, double pointY);
    void mouseMove(double pointX, double pointY);
    void imgInfo(double pointX, double pointY, int r, int g, int b, float scale);
    void mouseButtonDown(long indexButton);
    void mouseButtonUp(long indexButton);
    void buttonClicked(long indexButton);
    void mouseClicked(double pointX, double pointY);
    void floatBtnClicked(bool);
    void intoBtnClicked(bool);

protected:
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void OnZoom(int model);
    void OnUpdateMousePosition(QPointF pos);
    void OnLoadImagePushButtonClicked(bool);

private:
    void connectSigs();
    void removeFromActiveLayer(long id);
    void layOut(bool scrollBars);
    void drawButton(int button, DrawMode mode);
    // Reports a tool-bar button through the relay (which zooms for 1..4) and as buttonClicked.
    void zoomButton(int button);
    void SelectDrawROIMode(DrawMode mode);
    bool lacksImage() const;
    long grabPixmap(QPixmap* out);

    ButtonToolbar* toolbar_ = nullptr;
    ImageCtrlView* view_ = nullptr;
    Statusbar* statusbar_ = nullptr;
    int flags_ = 7;
    quint32 mask_ = 0xFFFE0000u;
    bool scroll_ = true;
    QString folder_;
};
