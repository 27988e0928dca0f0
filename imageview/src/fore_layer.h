// Fore layer: static items painted over the image; holds none until the static item kinds exist.
#pragma once

#include "visiondata/overlay_path.h"
#include "visiondata/roi.h"

#include <QList>

class ImageCtrlScene;

class ForeLayer {
public:
    explicit ForeLayer(ImageCtrlScene* scene)
        : scene_(scene)
    {
    }
    long DrawROI(LyxROI&) { return -1; }
    long DrawOverlay(LyxOverlay&) { return -1; }
    long DrawOverlayPath(LyxOverlayPath&) { return -1; }
    void removeShape(long) { }
    void removeShapeList(const QList<long>&) { }
    void clearShape() { }
    long ShapeVisible(long, bool) { return -1; }
    QList<long> getShapeIDS() const { return {}; }

private:
    ImageCtrlScene* scene_;
};
