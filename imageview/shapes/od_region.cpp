// Region items: mask pictures by table lookup, recolouring and the two ways of showing them.
#include "od_region.h"

#include "od_image.h"
#include "od_shape.h"
#include "shape_canvas.h"

#include <QGraphicsPixmapItem>
#include <QGraphicsView>
#include <opencv2/core.hpp>

// Turns region masks into coloured pictures by looking up the low bit of each byte, and shows them
// in two ways. ODItemRegion puts its picture into a pixmap item, while ODRegion keeps one for the
// scene background. Both follow the same order: LoadLyxRegion takes the image, Update builds the
// picture and show brings it to the screen. Loading alone changes nothing visible.
void LyxMaskToPicture(LyxImage* image, unsigned char r, unsigned char g, unsigned char b, unsigned char a, QImage* out)
{
    const int w = image->Width(), h = image->Height(), step = image->Step();
    const unsigned char* data = image->ImageData();
    const QRgb table[2] = { 0u, qRgba(r, g, b, a) };
    *out = QImage(w, h, QImage::Format_ARGB32);
    if (!data)
        return;
    for (int y = 0; y < h; ++y) {
        // Rows are step bytes apart, which can be more than the width. The cast keeps the product
        // from overflowing int on large images.
        const unsigned char* row = data + static_cast<size_t>(y) * step;
        auto* line = reinterpret_cast<QRgb*>(out->scanLine(y));
        // A byte of 255 has its low bit set and takes the colour; 0 and 2 give entry 0, fully
        // transparent.
        for (int x = 0; x < w; ++x)
            line[x] = table[row[x] & 1];
    }
}

ODItemRegion::ODItemRegion(ShapeCanvas* scene)
    : m_id(ODShape::nextId())
    , m_scene(scene)
    , m_maskItem(scene->addPixmap(QPixmap()))
{
}

ODItemRegion::~ODItemRegion()
{
    dropSceneItem(m_scene, m_maskItem);
}

bool ODItemRegion::LoadLyxRegion(LyxImage* image)
{
    if (!m_regionImage)
        m_regionImage = std::make_unique<LyxImage>();
    *m_regionImage = *image;
    return true;
}

// Rebuilds the picture only; the pixmap item keeps the old one until show. Without a loaded image
// the last picture stays.
void ODItemRegion::Update(unsigned char r, unsigned char g, unsigned char b, unsigned char a)
{
    if (m_regionImage)
        LyxMaskToPicture(m_regionImage.get(), r, g, b, a, &m_mask);
}

void ODItemRegion::show()
{
    if (m_maskItem)
        m_maskItem->setPixmap(QPixmap::fromImage(m_mask));
}

void ODItemRegion::setZValue(long z)
{
    m_maskItem->setZValue(static_cast<double>(z));
}

void ODItemRegion::setVisible(bool on)
{
    m_visible = on;
    m_maskItem->setVisible(on);
}

// Replaces the mask by a three-channel image: zero bytes stay black, and others take the low bytes
// of the colours, so 300 becomes 44. It works on the loaded image and ignores the one passed in.
void ODItemRegion::SetColor(LyxImage*, long c1, long c2, long c3)
{
    if (!m_regionImage || !m_regionImage->ImageData())
        return;
    unsigned char tables[3][256];
    // Reversed, so c1 ends up in the third channel and c3 in the first.
    const long colours[3] = { c3, c2, c1 };
    for (int t = 0; t < 3; ++t) {
        tables[t][0] = 0;
        for (int i = 1; i < 256; ++i)
            tables[t][i] = static_cast<unsigned char>(colours[t] & 0xff);
    }
    const int w = m_regionImage->Width(), h = m_regionImage->Height(), step = m_regionImage->Step();
    const unsigned char* src = m_regionImage->ImageData();
    cv::Mat colour(h, w, CV_8UC3);
    for (int y = 0; y < h; ++y) {
        const unsigned char* row = src + static_cast<size_t>(y) * step;
        unsigned char* out = colour.ptr<unsigned char>(y);
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                out[3 * x + c] = tables[c][row[x]];
    }
    // A new matrix: images that shared the old pixels keep them.
    auto recoloured = std::make_unique<LyxImage>();
    recoloured->Mat() = colour;
    // Comes last because src and row point into the old image, which is freed here.
    m_regionImage = std::move(recoloured);
}

QImage ODItemRegion::LyxImageToQImage(LyxImage* image) const
{
    return plainPicture(image, QImage::Format_RGB32);
}

ODRegion::ODRegion(ShapeCanvas* scene)
    : m_id(ODShape::nextId())
    , m_scene(scene)
{
}

ODRegion::~ODRegion()
{
    // An empty picture takes this region off the scene's background.
    if (m_scene)
        m_scene->setRegionBackGroudImage(QImage(0, 0, QImage::Format_ARGB32));
}

bool ODRegion::LoadLyxRegion(LyxImage* image)
{
    if (!m_lyxImage)
        m_lyxImage = std::make_unique<LyxImage>();
    *m_lyxImage = *image;
    return true;
}

void ODRegion::Update(unsigned char r, unsigned char g, unsigned char b, unsigned char a)
{
    if (!m_lyxImage)
        return;
    LyxMaskToPicture(m_lyxImage.get(), r, g, b, a, &m_regionImage);
    // Sets the first view's transform to the scene's scale, replacing any other transform it had.
    if (m_scene && !m_scene->views().isEmpty()) {
        const double s = m_scene->getScale();
        m_scene->views().first()->setTransform(QTransform::fromScale(s, s));
    }
}

// Colours the given image with the scene's brush colour without storing it, so a later Update goes
// back to the image from LoadLyxRegion. Needs a scene.
void ODRegion::setRegionLyxImage(LyxImage* image)
{
    const QColor c = m_scene->getBrushColor();
    LyxMaskToPicture(image, static_cast<unsigned char>(c.red()), static_cast<unsigned char>(c.green()),
        static_cast<unsigned char>(c.blue()), static_cast<unsigned char>(c.alpha()), &m_regionImage);
}

void ODRegion::show()
{
    // There is no item to refresh, so the background layer is marked for repainting.
    if (m_scene)
        m_scene->invalidate(m_scene->sceneRect(), QGraphicsScene::BackgroundLayer);
}

QImage ODRegion::LyxImageToQImage(LyxImage* image) const
{
    return plainPicture(image, QImage::Format_ARGB32);
}
