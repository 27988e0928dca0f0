// Rakes of arrowed search lines across a rectangle, as the two rectangle kinds draw them.
#pragma once

#include <QLine>
#include <QPainterPath>
#include <QRectF>

// Lines spaced over the normalised rectangle in the given direction (0 to 3); empty below two lines.
QPainterPath GenSearchline(QRectF rect, int direction, int count);
// One line from p1 to p2 with two open barbs at p2, a fifteenth of the line long.
QPainterPath GenSearchlineItem(QLine line);
