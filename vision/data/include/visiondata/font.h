// LyxFont: the font that text overlays carry, with public fields.
#pragma once

#include "visiondata/var.h"

#include <cstdint>

class VISIONDATA1_EXPORT LyxFont {
public:
    LyxVar faceName { "Times" };
    int64_t size = 9;
    int64_t weight = 1;
    unsigned char bold = 0;
    unsigned char italic = 1;
    unsigned char underline = 0;
    unsigned char strikeOut = 0;

    LyxFont() = default;
    LyxFont(const LyxVar& face, long pointSize)
        : faceName(face)
        , size(pointSize)
        , weight(500)
        , italic(0)
    {
    }
};
