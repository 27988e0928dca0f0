// Conversions between LyxImage and QImage for display, and the text of one pixel's value.
#pragma once

#include "visiondata/image.h"

#include <QImage>
#include <QString>

namespace imageview {

// One or three channels of any depth; other channel counts and empty images give a null QImage.
QImage lyxImageToQImage(const LyxImage& image);
// Indexed8 as raw index bytes, the 32-bit RGB formats as four 8-bit channels; others give an empty image.
void qImageToLyxImage(const QImage& image, LyxImage* out);
// The value text shown in a pixel's cell at high zoom; empty for formats without one.
QString pixelText(const QImage& image, int x, int y);

} // namespace imageview
