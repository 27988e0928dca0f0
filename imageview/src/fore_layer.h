// Fore layer: static items in viewport pixels, painted by the view over everything else.
#pragma once

#include "static_items.h"
#include "visiondata/overlay_path.h"
#include "visiondata/roi.h"

#include <QList>
#include <map>
#include <memory>

class ImageCtrlScene;
class QGraphicsView;

class ForeLayer {
public:
    using Items = std::map<long long, std::unique_ptr<ForeGroundItem>>;

    explicit ForeLayer(ImageCtrlScene* scene);
    long DrawROI(LyxROI& roi);
    long DrawOverlay(LyxOverlay& overlay);
    long DrawOverlayPath(LyxOverlayPath& path);
    long ShapeVisible(long long id, bool visible);
    bool removeShape(long id);
    void removeShapeList(const QList<long>& ids);
    void clearShape();
    QList<long> getShapeIDS() const;
    // The items by id, ascending; read by the view's foreground pass on the GUI thread.
    const Items& items() const { return items_; }
    void show();

private:
    // Keeps a valid item under the next shape id; an invalid one is dropped. The id or -1.
    long keep(std::unique_ptr<ForeGroundItem> item);

    ImageCtrlScene* scene_;
    Items items_;
    QGraphicsView* view_;
};
