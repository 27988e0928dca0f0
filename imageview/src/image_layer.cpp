// Image layer: frame hand-over, fit zoom, pixel read-out and the background pass.
#include "image_layer.h"

#include "dataconvert/runs_images.h"
#include "image_convert.h"
#include "image_ctrl_scene.h"
#include "od_region.h"
#include "shape_interface.h"

#include <QGraphicsView>
#include <QPainter>
#include <opencv2/core.hpp>

// Holds the background picture and the static items drawn over it. A load leaves at most one
// waiting frame; Update(true) makes it the displayed one, and Update also sets scale and scene
// rectangle. drawBackground then paints picture, region and items in that order. Loads, Update,
// painting and item calls take one mutex that is not recursive, so helpers such as keep, setRegion
// and applyGeometry rely on the caller holding it and must not lock it themselves.
ImageLayer::ImageLayer(ImageCtrlScene* scene)
    : scene_(scene)
    , region_(std::make_unique<ODRegion>(scene))
{
}

ImageLayer::~ImageLayer() = default;

long ImageLayer::regionId() const
{
    return static_cast<long>(region_->GetID());
}

namespace {

// An indexed picture whose colour table does not cover every index would be drawn through the missing
// entries: those indices show as their grey level instead.
QImage withWholeColourTable(const QImage& image)
{
    if (image.format() != QImage::Format_Indexed8 || image.colorCount() >= 256)
        return image;
    // A table of two colours is filled up to 256 entries, so index 200 shows as grey 200. The
    // table is set on a copy, and the caller's image keeps its own.
    QVector<QRgb> table = image.colorTable();
    for (int i = table.size(); i < 256; ++i)
        table.append(qRgb(i, i, i));
    QImage whole = image;
    whole.setColorTable(table);
    return whole;
}

} // namespace

bool ImageLayer::LoadLyxImage(QImage& image)
{
    QMutexLocker lock(&mutex_);
    // Cleared before the check, so a refused frame also drops the one still waiting.
    pending_.clear();
    if (image.isNull())
        return false;
    pending_.append(withWholeColourTable(image));
    return true;
}

// Copies the image into lyxImage_ and queues its converted picture. A null image leaves the held
// one unchanged but still empties the queue; an invalid one replaces the held image and is then
// refused.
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
    // Skipped on the runLoadLyxImage road, which leaves the scene's scale alone; Update works out
    // the fit when the frame is shown.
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
    // The smaller ratio wins so the whole picture fits. A view of 800 by 600 and a picture of 400
    // by 400 give 2.0 and 1.5, hence 1.5. Ratios that differ by no more than the tolerance count
    // as equal.
    return rw - rh > static_cast<double>(0.000001f) ? rh : rw;
}

float ImageLayer::GetFitImageScaledValue() const
{
    // The source flag picks the size: the held LyxImage, which may be newer than the displayed
    // frame, or the displayed picture.
    if (isLyxImg_) {
        if (!lyxImage_)
            return 1.0f;
        return static_cast<float>(fitRatio(lyxImage_->Width(), lyxImage_->Height()));
    }
    return static_cast<float>(fitRatio(display_.width(), display_.height()));
}

void ImageLayer::applyGeometry(double scale)
{
    // Starting at 0,0 with the picture's size makes one scene unit one image pixel; painting and
    // pixel read-out depend on that.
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
        // Nothing waiting means no change at all, not even to the geometry. Update(false) is the
        // call that refits the frame already shown.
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
        // One transparent pixel instead of an empty image: drawBackground returns early on size
        // zero and would then leave out the static items too.
        display_ = QImage(1, 1, QImage::Format_ARGB32);
        display_.fill(Qt::transparent);
    }
    show();
}

void ImageLayer::GetPixel(QPointF pos, double* r, double* g, double* b) const
{
    // Outside the picture the read-out is 153 in each channel, the grey the view sets as scene
    // background.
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
    // The same rectangle serves as source and target because scene units are image pixels, so only
    // the exposed part is drawn.
    painter->drawImage(rect, display_, rect);
    const QImage& region = region_->m_regionImage;
    if (region.width() > 0 && region.height() > 0)
        painter->drawImage(QRectF(0, 0, region.width(), region.height()), region);
    for (const BackGroundItem& item : items_) {
        if (!item.GetVisible())
            continue;
        QPen pen = painter->pen();
        // Width 0 keeps lines one device pixel wide at every zoom; wider lines grow with it.
        pen.setWidth(std::max(0, static_cast<int>(item.getLineWidth())));
        item.paint(painter, pen, StaticItemCore::Paint::ImageLayer);
    }
}

int ImageLayer::drawDisplayPixel(
    QPainter* painter, QPoint& origin, QPoint& limit, int cellWidth, int cellHeight, QPoint& firstPixel)
{
    if (cellWidth < 1 || cellHeight < 1)
        return 0;
    // Texts are collected under the mutex and drawn after it is released, so a waiting loader is
    // not held up by text drawing.
    QList<QPair<QRect, QString>> cells;
    {
        QMutexLocker lock(&mutex_);
        const int w = display_.width(), h = display_.height();
        for (int r = firstPixel.y(), y = origin.y(); y < limit.y() && r < h; ++r, y += cellHeight) {
            if (r < 0)
                continue;
            // Column and position advance together, also over skipped columns: starting at column
            // -1 and x -50 with cells of 100, column 0 lands at x 50.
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

long ImageLayer::keep(const BackGroundItem& item)
{
    // An invalid item is refused before an id is taken, so it uses none up.
    if (!item.isValid())
        return -1;
    const long id = ODShape::nextId();
    items_.insert(id, item);
    return id;
}

long ImageLayer::keepShown(const BackGroundItem& item)
{
    long id = -1;
    {
        QMutexLocker lock(&mutex_);
        id = keep(item);
    }
    show();
    return id;
}

long ImageLayer::DrawROI(LyxROI& roi)
{
    BackGroundItem item(roi, scene_);
    applySceneSettings(item, *scene_);
    return keepShown(item);
}

long ImageLayer::DrawOverlay(LyxOverlay& overlay)
{
    return keepShown(BackGroundItem(overlay, scene_));
}

// Adds the whole path under one lock, so a repaint cannot show half of it. Invalid entries are
// skipped, and only the last id given is returned; -1 means none was kept.
long ImageLayer::DrawOverlayPath(LyxOverlayPath& path)
{
    long last = -1;
    {
        QMutexLocker lock(&mutex_);
        for (int i = 0; i < path.Length(); ++i) {
            BackGroundItem item(path[i], nullptr);
            applySceneSettings(item, *scene_);
            if (const long id = keep(item); id != -1)
                last = id;
        }
    }
    show();
    return last;
}

void ImageLayer::setRegion(LyxOverlay& overlay)
{
    LyxRegion region;
    overlay.GetRegion(&region);
    LyxImage mask;
    VIDEZ::LyxRegionToBinImage(&mask, region);
    cv::Mat green;
    if (!mask.Mat().empty() && mask.Mat().type() == CV_8UC1) {
        // Starts black and turns green wherever the mask is not zero. A mask that is empty or not
        // 8-bit single-channel leaves the picture empty.
        green = cv::Mat(mask.Mat().size(), CV_8UC3, cv::Scalar(0, 0, 0));
        green.setTo(cv::Scalar(0, 255, 0), mask.Mat());
    }
    LyxImage coloured;
    coloured.Mat() = green;
    region_->LoadLyxRegion(&coloured);
    // Black is outside the region: transparent, so the picture below shows through.
    QImage picture = imageview::lyxImageToQImage(coloured).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            if (row[x] == qRgb(0, 0, 0))
                row[x] = qRgba(0, 0, 0, 0);
    }
    region_->setRegionImage(picture);
}

// Adds shapes without asking for a repaint; they appear with the next one. A region overlay
// replaces the former region and adds no id, so the list can be shorter than the path.
QList<long> ImageLayer::runDrawShape(LyxOverlayPath& path)
{
    QList<long> ids;
    QMutexLocker lock(&mutex_);
    for (int i = 0; i < path.Length(); ++i) {
        LyxOverlay overlay = path[i];
        if (overlay.OverlayType() == OVERLAY_REGION) {
            setRegion(overlay);
            continue;
        }
        if (const long id = keep(BackGroundItem(overlay, nullptr)); id != -1)
            ids.append(id);
    }
    return ids;
}

// Success is the id itself, not 0; -1 means the layer has no such item.
long ImageLayer::ShapeVisible(long long id, bool visible)
{
    long result = -1;
    {
        QMutexLocker lock(&mutex_);
        if (auto it = items_.find(id); it != items_.end()) {
            it->SetVisible(visible);
            result = static_cast<long>(id);
        }
    }
    show();
    return result;
}

bool ImageLayer::removeShape(long id)
{
    {
        QMutexLocker lock(&mutex_);
        items_.remove(id);
    }
    show();
    // True also for an id that was not in the map.
    return true;
}

void ImageLayer::removeShapeList(const QList<long>& ids)
{
    {
        QMutexLocker lock(&mutex_);
        for (long id : ids)
            items_.remove(id);
    }
    show();
}

void ImageLayer::clearShape()
{
    QMutexLocker lock(&mutex_);
    items_.clear();
    LyxImage empty;
    region_->LoadLyxRegion(&empty);
    QImage none(0, 0, QImage::Format_RGB32);
    region_->setRegionImage(none);
    // Only schedules a repaint, so it does not wait for the mutex that is still held here.
    scene_->update();
}

QList<long> ImageLayer::getShapeIDS()
{
    QMutexLocker lock(&mutex_);
    QList<long> ids;
    for (long long id : items_.keys())
        ids.append(static_cast<long>(id));
    return ids;
}

// Returns a copy, so changing it does not alter the layer; an unknown id gives a
// default-constructed item.
BackGroundItem ImageLayer::item(long long id)
{
    QMutexLocker lock(&mutex_);
    return items_.value(id);
}

QImage ImageLayer::regionPicture()
{
    QMutexLocker lock(&mutex_);
    return region_->m_regionImage;
}
