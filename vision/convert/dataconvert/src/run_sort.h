// Sorting run lists into the row order that the run-list sweeps need.
#pragma once

#include "visiondata/run.h"

#include <vector>

namespace VIDEZ::detail {

// Stable: runs of one row and first column keep their order.
void SortRuns(std::vector<LyxRun>& runs);

} // namespace VIDEZ::detail
