// Test helpers: run a rasteriser case in either form and read its runs as (row, first, last) triples.
#pragma once

#include "raster_shapes.h"

#include <array>
#include <functional>
#include <vector>

namespace roiconv::test {

using Triple = std::array<int, 3>;

struct Result {
    Code code;
    std::vector<Triple> runs;
};

inline std::vector<Triple> triples(const std::vector<Run>& runs)
{
    std::vector<Triple> t;
    for (const Run& r : runs) {
        t.push_back({ r.row, r.colStart, r.colEnd });
    }
    return t;
}

inline Result rasterise(const std::function<Code(RasterOut&)>& shape, int W = -1, int H = -1)
{
    std::vector<Run> runs;
    RasterOut out { &runs, W >= 0, W, H };
    const Code code = shape(out);
    return { code, triples(runs) };
}

} // namespace roiconv::test
