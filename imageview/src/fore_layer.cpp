// Fore layer: creating, hiding and removing fore items by shape id, and the repaint request.
#include "fore_layer.h"

#include "image_ctrl_scene.h"
#include "image_ctrl_view.h"
#include "shape_interface.h"

// Owns the fore items in a map by shape id and asks for a repaint after changes. The draw methods
// build an item and give it to keep, which stores only valid ones. The view is looked up once,
// here, so it must already show the scene; one attached later is not picked up and the items get a
// null view.
ForeLayer::ForeLayer(ImageCtrlScene* scene)
    : scene_(scene)
    , view_(scene->views().isEmpty() ? nullptr : scene->views().first())
{
}

long ForeLayer::keep(std::unique_ptr<ForeGroundItem> item)
{
    if (!item->isValid())
        return -1;
    // Taken after the check, so a refused item uses up no id.
    const long id = ODShape::nextId();
    items_[id] = std::move(item);
    return id;
}

long ForeLayer::DrawROI(LyxROI& roi)
{
    auto item = std::make_unique<ForeGroundItem>(roi, qobject_cast<ImageCtrlView*>(view_));
    // Must come before keep, which takes the item over and leaves this pointer empty.
    applySceneSettings(*item, *scene_);
    const long id = keep(std::move(item));
    show();
    return id;
}

long ForeLayer::DrawOverlay(LyxOverlay& overlay)
{
    const long id = keep(std::make_unique<ForeGroundItem>(overlay, qobject_cast<ImageCtrlView*>(view_)));
    show();
    return id;
}

long ForeLayer::DrawOverlayPath(LyxOverlayPath& path)
{
    // Each part gets its own id, but only the last valid one is returned: if the third of three
    // parts is invalid, the second one's id comes back.
    long last = -1;
    for (int i = 0; i < path.Length(); ++i) {
        LyxOverlay& overlay = path[i];
        const long id = keep(std::make_unique<ForeGroundItem>(overlay, qobject_cast<ImageCtrlView*>(view_)));
        if (id != -1)
            last = id;
    }
    show();
    return last;
}

long ForeLayer::ShapeVisible(long long id, bool visible)
{
    long result = -1;
    if (auto it = items_.find(id); it != items_.end()) {
        it->second->SetVisible(visible);
        result = static_cast<long>(id);
    }
    show();
    return result;
}

bool ForeLayer::removeShape(long id)
{
    const bool removed = items_.erase(id) != 0;
    show();
    return removed;
}

void ForeLayer::removeShapeList(const QList<long>& ids)
{
    for (long id : ids)
        items_.erase(id);
    show();
}

void ForeLayer::clearShape()
{
    items_.clear();
    show();
}

QList<long> ForeLayer::getShapeIDS() const
{
    QList<long> ids;
    for (const auto& entry : items_)
        ids.append(static_cast<long>(entry.first));
    return ids;
}

void ForeLayer::show()
{
    // A null rectangle stands for the whole scene.
    scene_->invalidate(QRectF(), QGraphicsScene::AllLayers);
}
