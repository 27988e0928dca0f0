// LyxMorphStructure: a morphological structuring element, optionally with custom values.
#pragma once

#include "visiondata1_export.h"

#include <cstdint>
#include <vector>

// Shape code of the element; 3 is the custom element that carries values.
using LyxMorphStructureType = int32_t;

// Result codes of CreateElement.
enum LyxMorphResult : int {
    LYX_MORPH_OK = 0,
    LYX_MORPH_BAD_ARGUMENT = 11401001,
    LYX_MORPH_BAD_ANCHOR_Y = 11401002,
    LYX_MORPH_BAD_ANCHOR_X = 11401003,
};

class VISIONDATA1_EXPORT LyxMorphStructure {
public:
    static constexpr LyxMorphStructureType kCustom = 3;

    LyxMorphStructure() = default;

    // Checks the sizes and anchors, stores them, and for a custom element copies height x width values;
    // a null buffer or more values than 1 TiB holds (or than can be allocated) give LYX_MORPH_BAD_ARGUMENT.
    int CreateElement(int height, int width, int anchorX, int anchorY, LyxMorphStructureType type, const int* data);
    // data points at the element's own values (null without), valid until the element changes.
    int QueryInfo(int* height, int* width, int* anchorX, int* anchorY, LyxMorphStructureType* type, int** data);

private:
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t anchorX_ = 0;
    int32_t anchorY_ = 0;
    std::vector<int32_t> data_;
    LyxMorphStructureType type_ = 4;
};
