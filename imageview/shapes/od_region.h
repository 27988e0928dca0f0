// Region masks shown in colour: the layer's region item with its own pixmap, and the background region.
#pragma once

#include "visiondata/image.h"
#include "visiondata/region.h"

#include <QImage>
#include <memory>

// Offers two holders for a region mask, both coloured by LyxMaskToPicture. One owns a pixmap item
// with its own level and visibility; the other owns just a picture and makes the scene repaint its
// background. Each keeps the source image apart from the coloured picture, so a new colour needs
// Update but no reload.
class ShapeCanvas;
class QGraphicsPixmapItem;

// Mask picture of a one-byte-per-pixel image: odd bytes take the colour, even ones stay transparent.
void LyxMaskToPicture(LyxImage* image, unsigned char r, unsigned char g, unsigned char b, unsigned char a, QImage* out);

class ODItemRegion {
public:
    explicit ODItemRegion(ShapeCanvas* scene);
    ~ODItemRegion();
    // A copy would delete the same pixmap item a second time.
    ODItemRegion(const ODItemRegion&) = delete;
    ODItemRegion& operator=(const ODItemRegion&) = delete;

    bool LoadLyxRegion(LyxImage* image);
    void Update(unsigned char r, unsigned char g, unsigned char b, unsigned char a);
    void show();
    void setZValue(long z);
    void setVisible(bool on);
    bool isVisible() const { return m_visible; }
    long long GetID() const { return m_id; }
    void LyxRegionToQImage(
        LyxImage* image, unsigned char r, unsigned char g, unsigned char b, unsigned char a, QImage* out) const
    {
        LyxMaskToPicture(image, r, g, b, a, out);
    }
    void SetColor(LyxImage* image, long c1, long c2, long c3);
    QImage LyxImageToQImage(LyxImage* image) const;
    const QImage& maskPicture() const { return m_mask; }
    LyxImage* regionImage() const { return m_regionImage.get(); }
    QGraphicsPixmapItem* maskItem() const { return m_maskItem; }

private:
    long long m_id;
    ShapeCanvas* m_scene;
    QGraphicsPixmapItem* m_maskItem;
    // Empty until the first LoadLyxRegion; SetColor replaces the object, so a pointer from
    // regionImage does not outlive that call.
    std::unique_ptr<LyxImage> m_regionImage;
    // Result of the last Update, copied to the pixmap item by show.
    QImage m_mask;
    bool m_visible = true;
};

class ODRegion {
public:
    explicit ODRegion(ShapeCanvas* scene);
    ~ODRegion();
    // The destructor of a copy would clear the background while the other region is still in use.
    ODRegion(const ODRegion&) = delete;
    ODRegion& operator=(const ODRegion&) = delete;

    // Painted by the image layer behind the shapes.
    QImage m_regionImage;

    bool LoadLyxRegion(LyxImage* image);
    // Drops the source image but not the picture already made from it. Update then returns early
    // until a new image is loaded.
    void clearRegion() { m_lyxImage.reset(); }
    void Update(unsigned char r, unsigned char g, unsigned char b, unsigned char a);
    void setRegionLyxImage(LyxImage* image);
    void setRegionImage(QImage& image) { m_regionImage = image; }
    void show();
    void setLyxRegion(LyxRegion& region) { m_region = region; }
    LyxRegion getLyxRegion() const { return m_region; }
    void setVisible(bool on) { m_visible = on; }
    bool getVisible() const { return m_visible; }
    // Does nothing, as a background picture has no place among the stacked items.
    void setZValue(long) { }
    long long GetID() const { return m_id; }
    void LyxImageToRegionImg(
        LyxImage* image, unsigned char r, unsigned char g, unsigned char b, unsigned char a, QImage* out) const
    {
        LyxMaskToPicture(image, r, g, b, a, out);
    }
    QImage LyxImageToQImage(LyxImage* image) const;

private:
    // Source for Update; setRegionLyxImage and setRegionImage bypass it and set the picture
    // directly.
    std::unique_ptr<LyxImage> m_lyxImage;
    long long m_id;
    ShapeCanvas* m_scene;
    bool m_visible = true;
    LyxRegion m_region;
};
