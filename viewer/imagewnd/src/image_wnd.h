// ImageWnd: one pane of the tiled image window, its title strip, 2D view, AOI rectangle and frame drawing.
#pragma once

#include "overlay_settings.h"
#include "visiondata/roi.h"

#include <QColor>
#include <QCoreApplication>
#include <QFrame>
#include <QImage>
#include <QMap>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

class ImageWndService;
class LyxImage;
class QPushButton;
namespace Ui {
class ImageWnd;
}

namespace imagewnd {

class Image2DWnd;
class ImageMultiSaveInfoWidget;
class SaveImageTool;
class GreyHistogramDialog;
class HistogramSubFrame;

// The pane's texts are looked up under its class name, without the namespace.
struct ImageWndText {
    Q_DECLARE_TR_FUNCTIONS(ImageWnd)
};

// One pane. It outlives its 2D view, which setMode creates and wndClear deletes, so what must
// survive a change of mode is kept here and handed to the next view. Clicks go out through
// buttonClick, frames come in through showImage, and edited rectangles go to the service. Most
// functions can be called without a view and then do nothing or return -1.
class ImageWnd : public QFrame {
    Q_OBJECT
public:
    enum ImageWndMode { NoCameraMode = 0, Image2DMode = 1, BlankMode = 2 };
    // The numbers are passed as plain int to setButtonHidden and setButtonEnable, so they must not
    // shift. Those two act on the grab and transform buttons only; the other values just travel in
    // buttonClick.
    enum ButtonType {
        StartGrabButton = 2,
        StopGrabButton = 3,
        RecordingButton = 5,
        RestoreButton = 6,
        HistogramButton = 7,
        WndTransformInButton = 11,
        WndTransformOutButton = 12,
    };
    Q_ENUM(ButtonType)

    ImageWnd(ImageWndService& service, QWidget* parent = nullptr);
    // Defined in the .cpp, since the unique_ptr members need the full types that are only declared
    // here.
    ~ImageWnd() override;

    int setMode(int mode);
    int mode() const { return wndMode; }
    int setTitle(const QString& title);
    int getTitle(QString* title) const;
    int setCameraId(const QString& id);
    void initImageWnd() { }
    void updateWidget() { }
    void startAcquireOperation();
    void stopAcquireOperation();
    void wndClear();
    int setButtonHidden(int type, bool hidden);
    int setButtonEnable(int type, bool enable);
    void set2DWndToolShowMode(int mode);
    // With isCopy the view keeps a private copy of what it already shows, and the image argument
    // is not used.
    void showImage(QImage& image, bool isCopy);
    void showImage(LyxImage& image);
    void getImage(QImage* image);
    void getImage(LyxImage* image);
    void setPixmapSize(QSize size);
    // Zooms the view so the whole image fits the pane again (after the pane changed its cell).
    void fitImage();
    void retranslate();
    // Returns the region id for moveROI and removeROI, or -1 without a view or a frame.
    int drawROI(int x1, int y1, int x2, int y2, int, int, int);
    int moveROI(long id, int x1, int y1, int x2, int y2);
    int removeROI(long id);
    // Needs a view; roiShapeChange is the entry that checks for one.
    void roiShape2DChanged(long id);
    int getCameraNodeInfo(const QString& name, int& value, int& min, int& max, int& inc);

    // Null unless the pane is in Image2DMode. The pointer becomes invalid with the next setMode or
    // wndClear, so callers should not keep it.
    Image2DWnd* view() const { return image2DWnd; }
    class MeasureLengthDialog* measuring() const { return measureDialog; }
    SaveImageTool& saver() const { return *saveTool; }
    ImageMultiSaveInfoWidget* seriesPanel() const { return multiSaveInfoWidget; }
    GreyHistogramDialog* histogram() const { return histogramDialog; }
    HistogramSubFrame* plotFrame() const { return histogramSubFrame; }
    // Replaces the folder and file dialogs (tests).
    std::function<QString(bool folder)> askPath;
    // Both values are -1 until the first frame after a clear.
    QSize frameSize() const { return { frameWidth, frameHeight }; }

    // Sent as the text of a title drag, which tells the receiver which pane is meant.
    int wndId = 0;
    bool titleDragEnabled = false;

signals:
    void wndLayoutTransformTrigger();
    // The type is written with its full scope because Qt compares signal arguments by their text
    // when connecting by name.
    void buttonClick(imagewnd::ImageWnd::ButtonType type);
    // Connected to the saver's saveAction in the constructor, so emitting it is what starts the
    // saver.
    void saveImageStart();

public slots:
    void singleSave();
    void multiSave();
    void recordingClicked();
    void multiSaveInfoUpdate(unsigned int total, unsigned char usageRate, int dealCount, int discardCount);
    void onSaveFinish(bool status, QString path, int droppedFrames = 0);
    void multiButtonCancelSelected();
    void recordingCancelSelected();
    void histogramButtonClicked();
    void histogramButtonCancelSelected();
    void roiShapeChange(long id);
    void onCrossButtonClicked();
    void onGridButtonClicked();
    void onMeasureButtonClicked();
    void onCrossConfigButtonClicked();
    void onGridConfigButtonClicked();
    void onHistogramROIClicked(bool isGlobalROI);
    void onHistogramROIInfoUpdate(quint32 centerX, quint32 centerY, quint32 width, quint32 height);
    void roiClicked(long id);
    void onHistogramPosInfoUpdate(quint32 posX, quint32 posY);
    void onWndMouseClicked(double x, double y);

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    QPushButton* button(int type) const;
    void signalSlotsInit();
    void acceptDrop(QDropEvent* e);
    void frameShown(int width, int height);
    void feedSavers(const QImage& image);
    bool chooseFolder(int autoId, int pathId);
    ImageMultiSaveInfoWidget* makePanel();
    void showTip(bool ok, const QString& text, const QString& path);
    void showBox(const QString& text);
    void popupEditor(QPushButton* button, QWidget* editor);
    bool selected(QPushButton* b) const;
    void applyStartVisibility(bool visible);
    void startDrag();
    LyxROI rectROI(double x1, double y1, double x2, double y2) const;
    long showRect(LyxROI& roi);
    bool histogramRoiChanged(long id);
    // Returns true when the id belongs to the measuring line, which ends the handling of that
    // change; histogramRoiChanged is used in the same way.
    bool measureLineChanged(long id);
    void removeHistogramShapes();
    void givePlotBack();
    void genCross(const LyxPoint& centre, int length, int lineWidth, const QColor& colour);
    void profileViewChanged(int index);

    ImageWndService& service_;
    // Region id, as callers know it, to the id of the shape now drawn for it. Every redraw changes
    // the value and keeps the key.
    QMap<long, long> roiShapeMap;
    // True only while an edit is being reported to the service; moveROI returns -1 meanwhile.
    bool roiPosBusy = false;
    // 0 for a docked strip, 1 for one that floats while the mouse is in the pane.
    int toolShowMode = 0;
    ImageWndMode wndMode = NoCameraMode;
    // Owned by the pane; set to null whenever it is deleted, as nearly every function tests it.
    Image2DWnd* image2DWnd = nullptr;
    // The last frame's size, or -1 with no frame yet; also used as the limits when a rectangle is
    // snapped.
    int frameWidth = -1;
    int frameHeight = -1;
    LyxROI lastRectROI;
    // Kept when the view goes. The view gets its own copy as JSON whenever something changes.
    CrossSettings cross_;
    GridSettings grid_;
    class MeasureLengthDialog* measureDialog = nullptr;
    QString cameraId;
    // Set from a press on the title until its release or the start of a drag.
    bool titlePressed = false;
    QString titleText; // the camera's id, whole; the title bar shows it shortened where it is too narrow
    void showTitle();
    QTimer intervalTimer;
    QTimer limitTimer;
    bool intervalElapsed = false;
    ImageMultiSaveInfoWidget* multiSaveInfoWidget = nullptr;
    ImageMultiSaveInfoWidget* recordingInfoWidget = nullptr;
    QString savePath;
    bool multiSaveByTime = false;
    int saveFrameInterval = 0;
    quint32 saveFrameCounter = 0;
    bool isMultiSaving = false;
    bool isRecording = false;
    bool isHistogramShown = false;
    GreyHistogramDialog* histogramDialog = nullptr;
    bool localROIMode = false;
    HistogramSubFrame* histogramSubFrame = nullptr;
    // For this and the three ids below, -1 means that no such shape is drawn; wndClear sets them
    // all back.
    long histogramROIShapeId = -1;
    long measureShapeId = -1;
    long markerHLineId = -1;
    long markerVLineId = -1;
    QMetaObject::Connection profileClick;
    LyxROI lastHistogramROI;
    std::unique_ptr<SaveImageTool> saveTool;
    std::vector<std::unique_ptr<SaveImageTool>> onceSavers_;
    std::unique_ptr<Ui::ImageWnd> ui;
};

} // namespace imagewnd
