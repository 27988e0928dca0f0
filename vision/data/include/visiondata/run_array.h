// LyxRunArray: an owned list of runs in the order they were added.
#pragma once

#include "visiondata/array_core.h"
#include "visiondata/run.h"

class VISIONDATA1_EXPORT LyxRunArray : public lyx_vision::ArrayCore<LyxRunArray, LyxRun> {
public:
    // Appends zero runs or drops runs from the end; a negative size raises std::length_error.
    using ArrayCore::SetSize;
};
