// Picture shape: conversion of the image, stretched display, grips and rectangle edits.
#include "od_image.h"

#include "axis_rect.h"
#include "geometry.h"
#include "handle_items.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <cstring>

// Turns a raw image into a Qt picture and shows it stretched over an editable rectangle. setImage
// keeps the source and its converted picture; ShowShape loads the rectangle from m_params and
// scales the picture to it each time. Drags and moves change m_rect and pass it to UpdateOrgData,
// so that the next ShowShape does not bring back the old corners.
QImage plainPicture(LyxImage* image, QImage::Format colourFormat)
{
    if (!image || image->Channels() < 1 || image->BitDepth() != 0 || !image->ImageData())
        return QImage();
    const int w = image->Width(), h = image->Height();
    const int step = image->Step();
    const unsigned char* data = image->ImageData();
    if (image->Channels() == 1) {
        QImage out(w, h, QImage::Format_Indexed8);
        // The table maps each index to the same grey level, so source bytes can be copied
        // unchanged: 200 shows as (200, 200, 200).
        QVector<QRgb> grey(256);
        for (int i = 0; i < 256; ++i)
            grey[i] = qRgb(i, i, i);
        out.setColorTable(grey);
        // Rows are copied one by one because the two row lengths can differ: Qt pads each row to a
        // multiple of four bytes, so 5 pixels take 8, while the source advances by Step().
        for (int y = 0; y < h; ++y)
            std::memcpy(out.scanLine(y), data + static_cast<size_t>(y) * step, static_cast<size_t>(w));
        return out;
    }
    if (image->Channels() == 3) {
        QImage out(w, h, colourFormat);
        for (int y = 0; y < h; ++y) {
            const unsigned char* row = data + static_cast<size_t>(y) * step;
            auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
            // The source holds blue, green, red, and qRgb wants red first: bytes 10, 20, 30 become
            // qRgb(30, 20, 10), fully opaque. Writing through QRgb requires a colourFormat of four
            // bytes per pixel.
            for (int x = 0; x < w; ++x)
                line[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
        }
        return out;
    }
    return QImage();
}

ODImage::ODImage(QGraphicsScene* scene)
    : ODShape(scene, DRAW_RECT)
{
    // The picture shape is edited like a rectangle, so it gets the rectangle's grips.
    adoptHandleItem(new Rect1HandleItem);
    QImage placeholder(1, 1, QImage::Format_ARGB32);
    placeholder.fill(Qt::transparent);
    m_pixmapItem = scene->addPixmap(QPixmap::fromImage(placeholder));
    m_params.reserve(4);
}

ODImage::ODImage(QGraphicsScene* scene, QPointF p)
    : ODImage(scene)
{
    m_rect = QRectF(p.x(), p.y(), 0, 0);
    UpdateHandles();
}

ODImage::~ODImage()
{
    dropSceneItem(m_scene, m_pixmapItem);
}

void ODImage::setImage(LyxImage* image)
{
    if (!image)
        return;
    m_source = *image;
    KwoImageToQImage(&m_source);
}

void ODImage::KwoImageToQImage(LyxImage* image)
{
    QImage converted = plainPicture(image, QImage::Format_RGB32);
    // A failed conversion keeps the previous picture.
    if (!converted.isNull())
        m_picture = converted;
}

bool ODImage::GetParam(double* x1, double* y1, double* x2, double* y2) const
{
    if (m_params.size() != 4)
        return false;
    *x1 = m_params[0], *y1 = m_params[1], *x2 = m_params[2], *y2 = m_params[3];
    return true;
}

void ODImage::setZValue(long z)
{
    m_handleItem->setZValue(static_cast<double>(z) + 1.0);
    m_pixmapItem->setZValue(static_cast<double>(z));
}

void ODImage::UpdateHandles()
{
    for (int key = 0; key < 8; ++key) {
        QPointF p = axisrect::handlePoint(m_rect, key);
        if (key == 1 || key == 5 || key == 7)
            p = QPointF(static_cast<int>(p.x()), static_cast<int>(p.y()));
        m_handleRects[key] = MakeElpHandle(p);
    }
}

void ODImage::ShowShape()
{
    UpdateCurData();
    QRectF r = m_rect;
    AdjustRect(r);
    // Truncation turns a side shorter than one pixel into zero, which leads to an empty pixmap.
    const int w = static_cast<int>(r.width()), h = static_cast<int>(r.height());
    // A stretched picture is a pixmap of the rectangle's size: refuse sizes no screen needs.
    constexpr long long kMaxShownPixels = 1LL << 26;
    // The widening comes before the multiplication, which could overflow int. The limit is
    // 67,108,864 pixels, so 8192 by 8192 is still drawn and 8193 by 8192 is not.
    if (!m_picture.isNull() && w > 0 && h > 0 && static_cast<long long>(w) * h <= kMaxShownPixels)
        m_pixmapItem->setPixmap(
            QPixmap::fromImage(m_picture).scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    else
        m_pixmapItem->setPixmap(QPixmap());
    m_pixmapItem->setPos(r.topLeft());
    m_pixmapItem->show();
}

void ODImage::HideShape()
{
    m_pixmapItem->hide();
}

void ODImage::ShowHandle()
{
    ODShape::ShowHandle();
    m_handleItem->setZValue(m_pixmapItem->zValue() + 1.0);
    static_cast<Rect1HandleItem*>(m_handleItem)->setHandleMap(m_handleRects);
}

void ODImage::HideHandle()
{
    ODShape::HideHandle();
    static_cast<Rect1HandleItem*>(m_handleItem)->setHandleMap({});
}

int ODImage::HitTest(QPointF point, bool withHandles)
{
    if (withHandles)
        return hitHandle(point);
    // The pixmap's box as last drawn is what counts, so with an empty pixmap nothing hits.
    return m_pixmapItem->sceneBoundingRect().contains(point) ? 1 : 0;
}

void ODImage::MoveShape(const QPointF& delta)
{
    // moveTopLeft keeps the size, so all four edges shift and the corner handles are written back
    // one after the other.
    m_rect.moveTopLeft(m_rect.topLeft() + delta);
    for (int h : { 1, 3, 5, 7 })
        UpdateOrgData(h);
}

void ODImage::MoveHandleTo(int handle, const QPointF& point)
{
    axisrect::moveHandle(m_rect, handle, point);
    UpdateOrgData(handle);
}

void ODImage::UpdateOrgData(int handle)
{
    axisrect::writeParams(m_params, m_rect, handle);
}

void ODImage::UpdateCurData()
{
    axisrect::readParams(m_params, m_rect);
}

void ODImage::AdjustParameter()
{
    AdjustRect(m_rect);
    UpdateOrgData(1);
    UpdateOrgData(5);
}

void ODImage::setHandleCursor(QPointF point)
{
    const int grip = isVisiblehandleMark() ? hitHandle(point) : 0;
    setViewCursor(rectGripCursor(grip));
}
