// Shaper layer: editable shapes made from ROI and overlay records and back, texts, the region and ids.
#pragma once

#include "shape_layer.h"
#include "visiondata/image.h"
#include "visiondata/overlay.h"
#include "visiondata/overlay_path.h"
#include "visiondata/roi.h"

#include <QMap>

// Extends the shape layer with text items, one region item and conversions between shapes and ROI
// or overlay records. Shapes, texts and the region are kept apart, each owned by the layer, and
// the services by id search them in turn. Texts have a selection list of their own beside the one
// for shapes. Drawing from records goes through the inherited operator, which adds the finished
// item to a layer that the scene chooses.
class ODItemRegion;
class ODText;

class ShaperLayer : public ODShapeLayer {
public:
    // The scene must outlive the layer, because the destructor still reaches the tools through it.
    ShaperLayer(ShapeCanvas* scene, int layerIndex);
    ~ShaperLayer() override;

    // ROIs (calls from other threads are run on the scene's thread).
    long DrawROI(LyxROI& roi, bool needImage);
    long GetROIShape(long id, LyxROI* out);
    long DrawImage(LyxImage& image, LyxPoint& topLeft);
    long GetImage(long id, LyxImage* out);
    bool TypeROIConversion(ODShape* shape, LyxROI* out);

    long DrawROIRectangle();
    long DrawROIRectangle2();
    long DrawROIEllipse();
    long DrawROICircle();
    long DrawROIPolygon();
    long DrawROILine();
    long DrawROIPoint();
    long DrawROITourse();
    long DrawROIArc();
    long DrawROIAnyLine();
    long DrawROIMask();

    // Overlays.
    long DrawOverlay(LyxOverlay& overlay, bool needImage);
    long DrawOverlayPath(const LyxOverlayPath& path, bool needImage);
    long DrawStaticOverlay(LyxOverlay& overlay);
    long GetOverlay(long long id, LyxOverlay* out);
    // Forwards to GetOverlay on this same layer, so the caller has to pick the static layer
    // itself.
    long GetStaticOverlay(long long id, LyxOverlay* out) { return GetOverlay(id, out); }
    bool TypeOverlayConversion(ODShape* shape, LyxOverlay& out);

    // Texts.
    void AddText(ODText* text);
    // Stores a plain pointer without taking ownership, so the text should already belong to the
    // layer.
    void AddSelectedText(ODText* text);
    void ClearAllText();
    void removeText(long id);
    // Only empties the selection; the texts themselves stay on the layer.
    void ClearAllSelectedText() { m_selectedTexts.clear(); }
    ODText* GetTextAtPoint(const QPointF& point) const;
    void UpdateText();
    void ShowText();
    void ShowTextHandle();
    // Builds a new list on each call. The list is the caller's, but the texts in it still belong
    // to the layer.
    QVector<ODText*> texts() const;
    const QVector<ODText*>& selectedTexts() const { return m_selectedTexts; }

    // The one region item.
    void AddRegion(ODItemRegion* region);
    // Destroys the item, after which region() returns null.
    void ClearRegion();
    void removeRegion(long id);
    void UpdateRegion() { }
    void ShowRegion() { }
    ODItemRegion* region() const { return m_region.get(); }

    // Per-item services by id.
    long ShapeVisible(long id, bool visible);
    // Covers shapes and texts, whereas setShapeSelectable covers shapes only.
    long setShapeMovable(long long id, bool movable);
    bool isShapeMovable(long long id);
    long setShapeSelectable(long long id, bool selectable);
    bool isShapeSelectable(long long id);
    // Lists the shapes first and then the texts; the id of the region is left out.
    QList<long> getShapeIDS() const;
    void ShowShapeHandle(long long id);

    int layerIndex() const { return m_layerIndex; }
    long long zValue() const { return m_zValue; }

private:
    long drawROIOnThread(LyxROI& roi, bool needImage);
    long drawOverlayKind(LyxOverlay& overlay);
    ODText* findText(long long id) const;
    static bool readAxisRect(
        ODShape* shape, double* x1, double* y1, double* x2, double* y2, int* direction, int* count);
    // Colours and width for the next record-made item: the scene's, with the record's own where set.
    struct Style {
        // Stacking value for the item, in the type that the operator's calls take.
        long z;
        QColor pen;
        QColor brush;
        int width;
    };
    Style nextStyle(const LyxOverlay* overlay);
    using PointListDraw = long (ShapeOperator::*)(QVector<double>&, long, QColor, QColor, int);
    // Draws a point list that a record gave (read true) with the operator call of its kind.
    long drawPoints(const Style& s, bool read, LyxPointArray& points, PointListDraw draw);

    long DrawOverlayPoint(LyxOverlay& o);
    long DrawOverlayArrowLine(LyxOverlay& o);
    long DrawOverlayLine(LyxOverlay& o);
    long DrawOverlayRectangle(LyxOverlay& o);
    long DrawOverlayCircle(LyxOverlay& o);
    long DrawOverlayEllipse(LyxOverlay& o);
    long DrawOverlayPolygon(LyxOverlay& o);
    long DrawOverlayAnyClosedLine(LyxOverlay& o);
    long DrawOverlayRectangle2(LyxOverlay& o);
    long DrawOverlayTourse(LyxOverlay& o);
    long DrawOverlayArc(LyxOverlay& o);
    long DrawOverlayAnyLine(LyxOverlay& o);
    long DrawOverlayText(LyxOverlay& o);
    long DrawOverlayRegion(LyxOverlay& o);

    LyxROI* m_curROI = nullptr;
    std::vector<std::unique_ptr<ODText>> m_texts;
    // Points into m_texts, so an entry must be dropped before its text is destroyed.
    QVector<ODText*> m_selectedTexts;
    // Null while there is no region.
    std::unique_ptr<ODItemRegion> m_region;
    int m_layerIndex;
    long long m_zValue;
    QMap<long, LyxROI> m_maskROIs;
};

int FromROIType(int roiType);
int FromOverlayType(int overlayType);
