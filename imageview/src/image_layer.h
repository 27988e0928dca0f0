// Image layer: the background picture with one pending and one displayed frame under a mutex.
#pragma once

#include "static_items.h"
#include "visiondata/image.h"
#include "visiondata/overlay_path.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QMutex>
#include <memory>

class ImageCtrlScene;
class QPainter;
class QRectF;

enum LYX_ZOOM_MODEL { LYX_ZOOM_IN = 0, LYX_ZOOM_OUT = 1, LYX_ZOOM_FIT = 2, LYX_ZOOM_ORG = 3 };

class ImageLayer {
public:
    explicit ImageLayer(ImageCtrlScene* scene);
    ~ImageLayer();

    bool LoadLyxImage(QImage& image);
    bool LoadLyxImage(LyxImage* image);
    bool runLoadLyxImage(LyxImage* image);
    void Update(bool takePending);
    float GetFitImageScaledValue() const;
    void ClearLyxImage();
    LyxImage* GetLyxImage() const { return lyxImage_.get(); }
    QImage* GetQImage() { return &display_; }
    void setIsLyxImg(bool on) { isLyxImg_ = on; }
    bool isLyxImg() const { return isLyxImg_; }
    void SetZoomModel(LYX_ZOOM_MODEL model) { zoomModel_ = model; }
    LYX_ZOOM_MODEL zoomModel() const { return zoomModel_; }
    void GetPixel(QPointF pos, double* r, double* g, double* b) const;
    void show();
    void drawBackground(QPainter* painter, const QRectF& rect);
    int drawDisplayPixel(
        QPainter* painter, QPoint& origin, QPoint& limit, int cellWidth, int cellHeight, QPoint& firstPixel);

    // Static items painted with the background, by shape id. Display calls give the new id or -1.
    long DrawROI(LyxROI& roi);
    long DrawOverlay(LyxOverlay& overlay);
    long DrawOverlayPath(LyxOverlayPath& path);
    // Worker side: region overlays become the region picture, the others items; their ids.
    QList<long> runDrawShape(LyxOverlayPath& path);
    long ShapeVisible(long long id, bool visible);
    bool removeShape(long id);
    void removeShapeList(const QList<long>& ids);
    void clearShape();
    QList<long> getShapeIDS();
    BackGroundItem item(long long id);
    // The region picture: opaque green where the last region overlay lies, transparent elsewhere.
    QImage regionPicture();
    long regionId() const { return regionId_; }

private:
    // A valid item takes the next shape id and enters the map (under the frame mutex); the id or -1.
    long keep(const BackGroundItem& item);
    long keepShown(const BackGroundItem& item);
    void setRegion(LyxOverlay& overlay);
    bool loadLocked(LyxImage* image, bool fit);
    double fitRatio(int width, int height) const;
    void applyGeometry(double scale);

    ImageCtrlScene* scene_;
    LYX_ZOOM_MODEL zoomModel_ = LYX_ZOOM_FIT;
    QImage display_;
    std::unique_ptr<LyxImage> lyxImage_;
    QMutex mutex_;
    QList<QImage> pending_;
    bool isLyxImg_ = true;
    QMap<long long, BackGroundItem> items_;
    // The region item: the picture painted over the background and the image it was made from.
    long regionId_;
    LyxImage regionImage_;
    QImage regionPicture_;
};
