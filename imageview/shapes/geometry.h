// Geometry helpers shared by the shape kinds, the shaper layer and the image window.
#pragma once

#include <QPointF>
#include <QRectF>

class LyxImage;
class LyxROI;
class QImage;

float ConvertAngle(float angle);
float Distance(QPointF a, QPointF b);
float CalculateAngle(QPointF a, QPointF b);
void AdjustRect(QRectF& rect);
QPointF RotatePoint(QPointF point, QPointF centre, float angle);
bool IsValidLyxImage(LyxImage* image);
bool IsValidQImage(QImage* image);
// False when a coordinate, size or angle of the shape is not finite or lies beyond kMaxShapeCoordinate.
bool IsDrawableROI(const LyxROI& roi);
inline constexpr double kMaxShapeCoordinate = 1e7;
int convertToButtonIndex(long bit);
bool isPointNearLine(const QPointF& p, const QPointF& a, const QPointF& b, int tolerance);

// Pi as the shapes compute with it, in single precision.
inline constexpr float kShapePi = 3.141592f;
