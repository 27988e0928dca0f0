// KwoImageWnd: the facade through which callers drive one image view window.
#pragma once

#include "imageview_export.h"
#include "visiondata/font.h"
#include "visiondata/image.h"
#include "visiondata/overlay.h"
#include "visiondata/overlay_path.h"
#include "visiondata/roi.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

// The class gathers the control of one image window behind a single QObject. Commands go in
// through slots that create and place the window, set backgrounds, display shapes on layers, and
// start drawing; mouse, button and shape events come out as signals. Shapes are addressed by
// numeric id across the display, query, move and removal calls. The window itself is reached
// through a pointer to CMainWindow, whose definition users of this header do not need.
class CMainWindow;

class IMAGEVIEW_EXPORT KwoImageWnd : public QObject {
    Q_OBJECT
public:
    // The explicit values are part of the interface: callers pass them to the display, clear and
    // id-list slots, so renumbering affects code that stores or sends them as integers.
    enum Layer { ImageLayerIndex = 0, ActiveLayerIndex = 1, ForeLayerIndex = 2 };
    explicit KwoImageWnd(QObject* parent = nullptr);
    ~KwoImageWnd() override;

    void setPen(unsigned char r, unsigned char g, unsigned char b, unsigned long width);
    // The getters return their values through pointers, so the caller supplies one variable for
    // each component.
    void getPen(unsigned char* r, unsigned char* g, unsigned char* b, unsigned long* width);
    void setPointSize(int size);
    void getPointSize(int* size);
    void getZoomRatio(double* ratio);
    void enablePixelVisible(bool on);
    void setBrush(unsigned char r, unsigned char g, unsigned char b, unsigned char a);
    void getBrush(unsigned char* r, unsigned char* g, unsigned char* b, unsigned char* a);
    void setFont(LyxFont font);
    void getFont(LyxFont* font);
    void enableMoveROI(bool on);
    void setActiveLayerMovable(bool on);
    bool activeLayerMovable();
    void setActiveLayerSelectable(bool on);
    bool activeLayerSelectable();

signals:
    // Connections made with the SIGNAL and SLOT macros compare signatures as text. Changing a
    // parameter type, such as long to qlonglong, still compiles there but makes the connection
    // fail at run time.
    void mouseMove(double pointX, double pointY);
    void imgInfo(double pointX, double pointY, int r, int g, int b, float scale);
    void mouseButtonDown(long indexButton);
    void mouseButtonUp(long indexButton);
    void shapeResized(long id);
    void shapeMoved(long id);
    void shapeClicked(long id);
    void buttonClicked(long indexButton);
    void floatBtnClicked(bool);
    void intoBtnClicked(bool);
    void mouseDoubleClick();
    void mouseClicked(double pointX, double pointY);
    void sigMousePress(double pointX, double pointY);
    void sigMouseRelease(double pointX, double pointY);
    void sigMouseRightPress(double pointX, double pointY);
    void sigMouseRightRelease(double pointX, double pointY);
    void sigMouseRightMoveRelease(double pointX, double pointY);
    void selectShape(qlonglong id);

public slots:
    // The parent's native window handle travels as an integer; qlonglong has at least 64 bits,
    // enough for a 64-bit handle.
    long create(qlonglong parentWndHandle, int left, int top, int right, int bottom);
    long create(qlonglong parentWndHandle);
    long setParentWnd(qlonglong parentWndHandle);
    // Slots can also be looked up by name at run time, so a changed spelling breaks such callers
    // without a compile error.
    long destory();
    long move(int left, int top, int right, int bottom);
    long showToolbutton(long index, bool visable);
    long showToolbar(bool bVisible);
    bool showStatusbar(bool bVisible);
    bool showScrollbar(bool bVisible);
    long zoom(double scaleValue);
    long zoomFitWnd();
    long zoomReset();
    long zoomIn();
    long zoomOut();
    long repaint();
    long screenshot(const char* filePath);
    long screenshot(LyxImage* image);
    void setViewRect(int x, int y, int w, int h);
    long removeShape(qlonglong id);
    long clear();
    long clearBackground();
    // The enum is written with its class name because Qt's text comparison of signatures does not
    // resolve scopes; callers outside the class have to write it this way too.
    long clearLayer(KwoImageWnd::Layer layerIndex);
    // A non-const reference does not accept a temporary in standard C++, so callers need a named
    // image. The same holds for the LyxImage overload and the display slots.
    long setBackground(QImage& image);
    long getBackground(QImage* image);
    long setBackground(LyxImage& image);
    long getBackground(LyxImage* image);
    long displayROI(LyxROI& shape, KwoImageWnd::Layer layerIndex);
    long displayROI(LyxROI& shape);
    long displayOverlay(LyxOverlay& shape, KwoImageWnd::Layer layerIndex);
    long displayOverlay(LyxOverlay& shape);
    long displayOverlayPath(LyxOverlayPath& overlayPath, KwoImageWnd::Layer layerIndex);
    long displayOverlayPath(LyxOverlayPath& overlayPath);
    long removeShapeList(QList<long> idList);
    long visibleShape(qlonglong id, bool visible);
    long visibleShape(qlonglong id);
    long getROIShape(long id, LyxROI* shape);
    long getOverlayShape(long id, LyxOverlay* shape);
    void setRunBackground(LyxImage& image);
    void displayRunShapes(LyxOverlayPath& shapes);
    long resetDraw();
    long drawPoint();
    long drawLine();
    long drawRect();
    long drawRotateRect();
    long drawEllipse();
    long drawCircle();
    long drawPolygon();
    long drawIrregular();
    long drawTorus();
    long drawText();
    long drawText(QString& text);
    long drawArrowLine();
    long drawClosedAnyLine();
    void SetFloatFlag(bool isFloat);
    bool isFloat();
    void SetFloatAreaVisible(bool visible);
    void SetFloatAreaVisible();
    void SetIntoBtnVisible(bool visible);
    void SetIntoBtnVisible();
    void SetFloatTipText(QString text);
    void setNum(QString numStr);
    void setNumVisible(bool visible);
    void setNumVisible();
    bool isShapeMovable(qlonglong id);
    long setShapeMovable(qlonglong id, bool movable);
    bool isShapeSelectable(qlonglong id);
    long setShapeSelectable(qlonglong id, bool Selectable);
    long setCrossLineInfo(QString jsonInfo);
    // The text comes back through the reference, while setCrossLineInfo takes its argument by
    // value.
    long getCrossLineInfo(QString& jsonInfo);
    long setGridLineInfo(QString jsonInfo);
    long getGridLineInfo(QString& jsonInfo);
    QList<long> getShapeIDS(KwoImageWnd::Layer layerIndex);
    QList<long> getShapeIDS();

private:
    // A call with the mode alone has textOff true; a caller that wants it otherwise must pass
    // false explicitly.
    long drawMode(int mode, bool textOff = true);
    // The template has no body here, so its definition must be visible wherever a member function
    // instantiates it.
    template <class Shape, class Image, class Active, class Fore>
    long display(Shape& shape, Layer layerIndex, Image image, Active active, Fore fore);
    // Null until it is assigned. As a pointer it needs just the forward declaration, so changes to
    // the window class do not force users of this header to recompile.
    CMainWindow* frame_ = nullptr;
};
