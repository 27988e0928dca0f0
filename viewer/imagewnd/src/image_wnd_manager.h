// ImageWndManager: the sixteen panes, their arrangement, camera binding, the current pane and frame routing.
#pragma once

#include "done_flag.h"
#include "image_wnd.h"
#include "imagewnd/image_wnd_service.h"

#include <QHash>
#include <QMap>
#include <QPoint>
#include <QSharedPointer>
#include <QVector>
#include <QWidget>
#include <memory>

// Declares the widget that owns the sixteen panes, places them in a grid and routes cameras,
// frames and ROI requests to them. Panes are addressed by numbers from 1 to 16 and cameras by
// their id strings, with camWndHash linking the two. Service news enters through adapter objects
// held as members, most of which reach the private slots by signals.
class LyxViewerImageWnd;
class QGridLayout;

namespace imagewnd {

class CameraIdUpdate;
class CorrectionUpdate;
class DeviceListUpdate;
class FocusUpdate;
class ImageModeUpdate;
class ImageUpdateManager;
class ImportUpdate;
class LanguageUpdate;
class LayoutUpdate;
class SLImageShowModeUpdate;
class ROIUpdate;

class ImageWndManager : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPaneCount = 16;
    static constexpr int kMaxPixmapEdge = 1174;
    static const char* const kCurrentFrameRule;

    ImageWndManager(LyxViewerImageWnd* owner, ImageWndService& service, QWidget* parent);
    ~ImageWndManager() override;

    void setWndLayout(int n, QVector<int> list);
    int getWndLayout() const { return curLayout; }
    void updateImageWndFixWidth(QSize size);
    void updateCurImageWnd(int id);
    int getCurrentWnd() const { return curWndId; }
    void bindCamera(const QString& camId);
    // Null for a number outside 1 to 16, so callers must check the result.
    ImageWnd* pane(int wndId) const { return wndMap.value(wndId); }
    // Gives 0 when the camera has no pane.
    int paneOfCamera(const QString& camId) const { return camWndHash.value(camId, 0); }
    QVector<int> shownPanes() const { return showWndList; }
    long setImageWndMode(int wndId, int mode);
    int getImageWndMode(int wndId) const;
    ImageUpdateManager* imageUpdates() const { return imageUpdateManager.get(); }
    void retranslate();
    // Called directly by ROIUpdate on the caller's thread; roiId and status carry the answer back.
    void onROIPosChanged(std::string id, int leftX, int leftY, int rightX, int rightY, int operation, int& roiId,
        bool& status, int roiType, int drawType);

signals:
    void buttonClicked(int wndId, QString camId, int type);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void onImageWndButtonClicked(imagewnd::ImageWnd::ButtonType type);
    void onDeviceListUpdate(int source, QStringList cardList, QStringList camList, imagewnd::DonePointer finish);
    void onFocusUpdate(int type, QString id);
    void onCameraIdUpdate(QString srcName, QString dstName);
    void onLayoutUpdate(int type);
    void onImageUpdate(QString id, QSharedPointer<QImage> img, imagewnd::DonePointer isFinish, bool isCopyImage);
    void onImportChanged(QString id);

private:
    void initImageWnd();
    void swapPanes(ImageWnd* source, ImageWnd* target);
    QString cameraOfPane(int wndId) const;
    std::string cameraInfo(const QString& camId, int item) const;

    LyxViewerImageWnd* ownerWnd;
    ImageWndService& service_;
    int curLayout = 1;
    // The pane count last asked for with an empty list. Enlarging one pane changes curLayout but
    // not this.
    int baseLayout = 1;
    QMap<int, ImageWnd*> wndMap;
    // Panes with a camera or set to a 2D or blank mode; they are placed first when no list is
    // given.
    QVector<int> activeWndList;
    QVector<int> showWndList;
    // Left untouched by one-pane layouts, as it is what an enlarged pane returns to.
    QVector<int> lastMultiWndList;
    QHash<QString, int> camWndHash;
    // Row in x, column in y.
    QHash<int, QPoint> wndPosHash;
    // -1 or 0 while no pane is current.
    int curWndId = -1;
    // Replaced as a whole by each rearrangement, so no pointer to it may be kept.
    QGridLayout* grid_ = nullptr;

    std::unique_ptr<DeviceListUpdate> deviceListUpdate;
    std::unique_ptr<FocusUpdate> focusUpdate;
    std::unique_ptr<LayoutUpdate> layoutUpdate;
    std::unique_ptr<ImageUpdateManager> imageUpdateManager;
    std::unique_ptr<CameraIdUpdate> cameraIdUpdate;
    std::unique_ptr<LanguageUpdate> languageUpdate;
    std::unique_ptr<ROIUpdate> roiUpdate;
    std::unique_ptr<CorrectionUpdate> correctionUpdate;
    std::unique_ptr<ImportUpdate> importUpdate;
    std::unique_ptr<ImageModeUpdate> imageModeUpdate;
    std::unique_ptr<SLImageShowModeUpdate> slImageShowModeUpdate;
    // Plain pointers to the adapters above, kept so that the destructor unregisters the same set.
    ImageWndListeners listeners_;
};

} // namespace imagewnd
