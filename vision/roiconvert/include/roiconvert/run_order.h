// Exported ordering predicates over runs and boundary events.
#pragma once

#include "roiconvert_export.h"
#include "visiondata/run.h"

#include <utility>

// Comparison functions for runs and integer pairs; several share one signature, so exchanging
// their names still compiles.
ROICONVERT_EXPORT bool LESS_test(LyxRun a, LyxRun b);
ROICONVERT_EXPORT bool LESS_test1(LyxRun a, LyxRun b);
ROICONVERT_EXPORT bool LESS1___(LyxRun a, LyxRun b);
ROICONVERT_EXPORT bool LESS(std::pair<int, bool> a, std::pair<int, bool> b);
ROICONVERT_EXPORT bool LESS_(std::pair<int, unsigned char> a, std::pair<int, unsigned char> b);
// The non-const references here and in LESS___ bind neither temporaries nor const pairs.
ROICONVERT_EXPORT bool LESS__(std::pair<int, std::pair<int, bool>>& a, std::pair<int, std::pair<int, bool>>& b);
ROICONVERT_EXPORT bool LESS___(std::pair<int, int>& a, std::pair<int, int>& b);
