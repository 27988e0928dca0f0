// LyxRun: one horizontal stretch of pixels in one image row, both ends included.
#pragma once

#include "visiondata1_export.h"

#include <cassert>
#include <cstdint>

// Runs are neither ordered, merged nor validated here: a run list keeps what its producer stored.
class VISIONDATA1_EXPORT LyxRun {
public:
    int32_t row = 0;
    int32_t colStart = 0;
    int32_t colEnd = 0;

    LyxRun() = default;
    LyxRun(int r, int start, int end)
        : row(r)
        , colStart(start)
        , colEnd(end)
    {
    }

    // 0 row, 1 colStart, 2 colEnd; any other index is a caller error.
    int32_t& operator[](int i)
    {
        assert(i >= 0 && i <= 2);
        return i <= 0 ? row : (i == 1 ? colStart : colEnd);
    }
    int32_t operator[](int i) const
    {
        assert(i >= 0 && i <= 2);
        return i <= 0 ? row : (i == 1 ? colStart : colEnd);
    }
    bool operator==(const LyxRun& o) const = default;
};
