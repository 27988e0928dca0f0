// Row-order sort of run lists by the exported run comparator.
#include "run_sort.h"

#include "dataconvert/roi_sets.h"

#include <algorithm>

namespace VIDEZ::detail {

void SortRuns(std::vector<LyxRun>& runs)
{
    std::stable_sort(runs.begin(), runs.end(), [](const LyxRun& a, const LyxRun& b) {
        LyxRun x = a;
        LyxRun y = b;
        return compar(x, y);
    });
}

} // namespace VIDEZ::detail
