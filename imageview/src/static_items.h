// Static ROI and overlay items: a painter path built once, with colours, kind, rotation and text.
#pragma once

#include "visiondata/overlay.h"
#include "visiondata/roi.h"

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRect>
#include <QString>

class ImageCtrlScene;
class ImageCtrlView;
class QPainter;

// Kind code of a text item; the other codes are the ROI kinds.
inline constexpr int kStaticTextKind = 16;

// What both item kinds hold and how they are converted and painted. Not a scene item and not
// polymorphic: the layers keep the items and paint them themselves.
class StaticItemCore {
public:
    QColor GetPenColor() const { return pen_; }
    QColor GetBrushColor() const { return brush_; }
    void SetVisible(bool visible) { visible_ = visible; }
    bool GetVisible() const { return visible_; }
    QPainterPath GetPainterPath() const { return path_; }
    bool isValid() const { return valid_; }
    int type() const { return kind_; }
    double rotation() const { return rotation_; }
    QPointF centre() const { return centre_; }
    // Only the stored value: the cross of a point was drawn at construction.
    void setCrossSize(int size) { crossSize_ = size; }
    int getCrossSize() const { return crossSize_; }
    // A text overlay that names its own face keeps it; the scene's font is for the others.
    void setFont(const QFont& font)
    {
        if (fontReplaceable_)
            font_ = font;
    }
    static QPointF GetPoint(double x, double y, float r, float angle);

    // Image items fill irregular contours and write their text; fore items stroke outlines only.
    enum class Paint { ImageLayer, ForeLayer };
    void paint(QPainter* painter, QPen pen, Paint style) const;

protected:
    StaticItemCore();
    void convertPainterPath(LyxROI& roi);
    // Image items keep the text as one line with its rectangle; fore items keep it as given.
    void convertPainterPath(LyxOverlay& overlay, bool oneLineText);

    bool valid_ = false;
    QPainterPath path_;
    QColor pen_;
    QColor brush_;
    int32_t kind_ = -1;
    QPointF centre_;
    double rotation_ = 0.0;
    bool visible_ = true;
    int32_t crossSize_ = 5;
    QFont font_;
    bool fontReplaceable_ = true;
    QString text_;
    QRect textRect_;
    bool penReplaceable_ = true;
    bool brushReplaceable_ = true;

private:
    void convertText(const LyxOverlay& overlay, bool oneLineText);
};

// An item of the image layer, in image pixels; a value type copied into and out of the layer's map.
class BackGroundItem : public StaticItemCore {
public:
    BackGroundItem() = default;
    BackGroundItem(LyxROI& roi, ImageCtrlScene* scene);
    BackGroundItem(LyxOverlay& overlay, ImageCtrlScene* scene);

    // Colours the overlay supplied itself are kept.
    void SetPenColor(const QColor& colour);
    void SetBrushColor(const QColor& colour);
    QFont getFont() const { return font_; }
    QPoint getPoint() const { return centre_.toPoint(); }
    QString getText() const { return text_; }
    QRect getTextRect() const { return textRect_; }
    void setLineWidth(float width) { lineWidth_ = width; }
    float getLineWidth() const { return lineWidth_; }

private:
    float lineWidth_ = 0.0f;
};

// An item of the fore layer, in viewport pixels, painted by the view over everything else.
class ForeGroundItem : public StaticItemCore {
public:
    ForeGroundItem(LyxROI& roi, ImageCtrlView* view);
    ForeGroundItem(LyxOverlay& overlay, ImageCtrlView* view);
    void SetPenColor(const QColor& colour) { pen_ = colour; }
    void SetBrushColor(const QColor& colour) { brush_ = colour; }
};

// The scene's current pen, brush, cross size and font (and line width for image items).
void applySceneSettings(BackGroundItem& item, const ImageCtrlScene& scene);
void applySceneSettings(ForeGroundItem& item, const ImageCtrlScene& scene);
