// The centre-cross and grid settings that a pane hands to its image view, as compact JSON texts.
#pragma once

#include <QColor>
#include <QPoint>
#include <QString>

namespace imagewnd {

struct CrossSettings {
    bool visible = false;
    int mode = 1; // 0 view, 1 image coordinates
    QPoint point { -1, -1 };
    int lineWidth = 2;
    QColor color { 165, 42, 42 };
};

struct GridSettings {
    bool visible = false;
    int lineWidth = 2;
    int gap = 24;
    QColor color { 20, 255, 255 };
};

// Keys in alphabetical order, no white space.
QString crossJson(const CrossSettings& cross);
QString gridJson(const GridSettings& grid);
// The "point" of a view's cross settings text; false when the text is not an object with such a point.
bool crossPoint(const QString& json, QPoint& point);

} // namespace imagewnd
