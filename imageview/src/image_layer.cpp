// Image layer: frame hand-over, fit zoom, pixel read-out and the background pass.
#include "image_layer.h"

#include "image_convert.h"
#include "image_ctrl_scene.h"
#include "shape_interface.h"

#include <QGraphicsView>
#include <QPainter>

ImageLayer::ImageLayer(ImageCtrlScene* scene)
    : scene_(scene)
{
}

ImageLayer::~ImageLayer() = default;

bool ImageLayer::LoadLyxImage(QImage& image)
{
    QMutexLocker lock(&mutex_);
    pending_.clear();
    if (image.isNull())
        return false;
    pending_.append(image);
    return true;
}

bool ImageLayer::loadLocked(LyxImage* image, bool fit)
{
    QMutexLocker lock(&mutex_);
    pending_.clear();
    if (!lyxImage_)
        lyxImage_ = std::make_unique<LyxImage>();
    if (image)
        *lyxImage_ = *image;
    if (!image || !IsValidLyxImage(lyxImage_.get()))
        return false;
    if (fit && zoomModel_ == LYX_ZOOM_FIT)
        scene_->setScale(GetFitImageScaledValue());
    pending_.append(imageview::lyxImageToQImage(*lyxImage_));
    return true;
}

bool ImageLayer::LoadLyxImage(LyxImage* image)
{
    return loadLocked(image, true);
}
bool ImageLayer::runLoadLyxImage(LyxImage* image)
{
    return loadLocked(image, false);
}

double ImageLayer::fitRatio(int width, int height) const
{
    const QSizeF view = scene_->getViewSize();
    // Before the view knows its size there is nothing to fit into: keep 1.0 rather than a zero zoom.
    if (width <= 0 || height <= 0 || view.width() <= 0 || view.height() <= 0)
        return 1.0;
    const double rw = view.width() / width;
    const double rh = view.height() / height;
    return rw - rh > static_cast<double>(0.000001f) ? rh : rw;
}

float ImageLayer::GetFitImageScaledValue() const
{
    if (isLyxImg_) {
        if (!lyxImage_)
            return 1.0f;
        return static_cast<float>(fitRatio(lyxImage_->Width(), lyxImage_->Height()));
    }
    return static_cast<float>(fitRatio(display_.width(), display_.height()));
}

void ImageLayer::applyGeometry(double scale)
{
    scene_->setSceneRect(0, 0, display_.width(), display_.height());
    const auto views = scene_->views();
    if (views.isEmpty())
        return;
    views.first()->setSceneRect(scene_->sceneRect());
    views.first()->setTransform(QTransform::fromScale(scale, scale));
}

void ImageLayer::Update(bool takePending)
{
    QMutexLocker lock(&mutex_);
    if (takePending) {
        if (pending_.isEmpty())
            return;
        display_ = pending_.takeFirst();
    }
    double scale = scene_->getScale();
    if (zoomModel_ == LYX_ZOOM_FIT && display_.width() > 0 && display_.height() > 0) {
        scale = fitRatio(display_.width(), display_.height());
        scene_->setScale(scale);
    }
    applyGeometry(scale);
}

void ImageLayer::ClearLyxImage()
{
    {
        QMutexLocker lock(&mutex_);
        lyxImage_.reset();
        display_ = QImage(1, 1, QImage::Format_ARGB32);
        display_.fill(Qt::transparent);
    }
    show();
}

void ImageLayer::GetPixel(QPointF pos, double* r, double* g, double* b) const
{
    if (!display_.rect().contains(pos.toPoint())) {
        *r = *g = *b = 153;
        return;
    }
    const int x = static_cast<int>(pos.x());
    const int y = static_cast<int>(pos.y());
    if (!display_.valid(x, y)) {
        *r = *g = *b = 153;
        return;
    }
    const QRgb p = display_.pixel(x, y);
    *r = qRed(p);
    *g = qGreen(p);
    *b = qBlue(p);
}

void ImageLayer::show()
{
    scene_->update();
}

void ImageLayer::drawBackground(QPainter* painter, const QRectF& rect)
{
    QMutexLocker lock(&mutex_);
    if (display_.width() == 0 || display_.height() == 0)
        return;
    painter->drawImage(rect, display_, rect);
}

int ImageLayer::drawDisplayPixel(
    QPainter* painter, QPoint& origin, QPoint& limit, int cellWidth, int cellHeight, QPoint& firstPixel)
{
    if (cellWidth < 1 || cellHeight < 1)
        return 0;
    QList<QPair<QRect, QString>> cells;
    {
        QMutexLocker lock(&mutex_);
        const int w = display_.width(), h = display_.height();
        for (int r = firstPixel.y(), y = origin.y(); y < limit.y() && r < h; ++r, y += cellHeight) {
            if (r < 0)
                continue;
            for (int c = firstPixel.x(), x = origin.x(); x < limit.x() && c < w; ++c, x += cellWidth) {
                if (c < 0)
                    continue;
                const QString text = imageview::pixelText(display_, c, r);
                if (!text.isEmpty())
                    cells.append({ QRect(x, y, cellWidth, cellHeight), text });
            }
        }
    }
    for (const auto& cell : cells)
        painter->drawText(cell.first, Qt::AlignCenter, cell.second);
    return static_cast<int>(cells.size());
}
