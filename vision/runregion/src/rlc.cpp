// Engine record construction, the shared bucket tables and the worker count read once at load.
#include "rlc.h"

#include "visionconfig/vision_config.h"

#include <algorithm>
#include <climits>

namespace {

// The thread setting, read once when the library is loaded; a negative value means automatic.
int ReadConfiguredWorkers()
{
    int value = 0;
    VIDEZ::LyxGetTBB(&value);
    return value < 0 ? 0 : value;
}
const int kConfiguredWorkers = ReadConfiguredWorkers();

} // namespace

int rlc::DefaultWorkers()
{
    if (kConfiguredWorkers > 0)
        return std::min(kConfiguredWorkers, kMostWorkers);
    const int n = cv::getNumberOfCPUs();
    return n > 0 ? std::min(n, kMostWorkers) : 1;
}

int RLCOptions::AreaCeiling() const
{
    return maxArea < 0 ? INT_MAX : maxArea;
}

void RLCOutputs::Clear()
{
    contourPoints.clear();
    contourStarts.clear();
    hierarchy.clear();
    regionAreas.clear();
    regionRuns.clear();
    regionRunIndexes.clear();
    regionEnds.clear();
    resultCount = 0;
}

RLC::RLC(const RLCOptions& options)
    : opt(options)
{
}

// The tables are kept between computations and grown when a larger frame or a longer row needs more.
void RLC::EnsureBuckets(RowBuckets& b) const
{
    const size_t stride = static_cast<size_t>(chosen.bucketStride > 0 ? chosen.bucketStride : 1);
    const size_t need = static_cast<size_t>(scan.rows + 1) * stride;
    if (b.columns.size() < need)
        b.columns.resize(need);
    if (b.counts.size() < static_cast<size_t>(scan.rows) + 1)
        b.counts.assign(static_cast<size_t>(scan.rows) + 1, 0);
}

void RLC::AllotSpace()
{
    EnsureBuckets(chosen.buckets);
}
