// Image layer: the background picture with one pending and one displayed frame under a mutex.
#pragma once

#include "visiondata/image.h"

#include <QImage>
#include <QList>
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

private:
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
};
