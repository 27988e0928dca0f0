// Picture shape: an image stretched over an axis-parallel rectangle with the rectangle's eight grips.
#pragma once

#include "od_shape.h"
#include "visiondata/image.h"

#include <QImage>

class QGraphicsPixmapItem;
class Rect1HandleItem;

class ODImage : public ODShape {
public:
    explicit ODImage(QGraphicsScene* scene);
    ODImage(QGraphicsScene* scene, QPointF p);
    ~ODImage() override;

    void SetRect(float x1, float y1, float x2, float y2) { m_params = { x1, y1, x2, y2 }; }
    // Keeps a copy that shares the caller's pixels, so the caller's image may go away.
    void setImage(LyxImage* image);
    void KwoImageToQImage(LyxImage* image);
    LyxImage* image() { return &m_source; }
    const QImage& picture() const { return m_picture; }
    bool GetParam(double* x1, double* y1, double* x2, double* y2) const;
    void setZValue(long z);
    QGraphicsPixmapItem* pixmapItem() const { return m_pixmapItem; }
    QRectF currentRect() const { return m_rect; }

    void UpdateHandles() override;
    void ShowShape() override;
    void HideShape() override;
    void ShowHandle() override;
    void HideHandle() override;
    int HitTest(QPointF point, bool handles) override;
    void MoveHandleTo(int handle, const QPointF& point) override;
    void MoveShape(const QPointF& delta) override;
    void UpdateOrgData(int handle) override;
    void UpdateCurData() override;
    void AdjustParameter() override;
    void setHandleCursor(QPointF point) override;

private:
    QRectF m_rect;
    QImage m_picture;
    QGraphicsPixmapItem* m_pixmapItem;
    LyxImage m_source;
};

// Plain Qt picture of an 8-bit one- or three-channel image, rows read with the image's row step;
// null for anything else. Three channels give the given format (RGB32 or ARGB32).
QImage plainPicture(LyxImage* image, QImage::Format colourFormat);
