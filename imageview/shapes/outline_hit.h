// Hit test of a closed outline through a point list: within a wide stroke along it, or inside it.
#pragma once

#include <QPointF>
#include <QPolygonF>

// Whether p lies inside the closed outline through the points (non-zero winding) or within width / 2 of it
// as a stroke of that width with bevelled corners covers it. Segments far from p cost a bounds check only.
bool outlineHits(const QPolygonF& points, QPointF p, double width);
