// LyxROIDataConvertAlg::PolygontoRun: polygon runs for the point tests, rows unclipped.
#include "guarded.h"
#include "polygon_scan.h"
#include "raster_frame.h"
#include "roiconvert/LyxROIDataConvertAlg.h"
#include "visiondata/roi.h"

#include <algorithm>
#include <cmath>

LyxROIDataConvertAlg::LyxROIDataConvertAlg() = default;
LyxROIDataConvertAlg::~LyxROIDataConvertAlg() = default;

namespace {

// Both ends are inclusive, so a span with last below first holds no pixel and is dropped.
void appendRun(std::vector<LyxRun>& out, int r, int first, int last)
{
    if (first <= last) {
        out.emplace_back(r, first, last);
    }
}

} // namespace

// Appends to runs without clearing it, so the caller supplies an empty list. Rows go from the
// rounded top up to, but not including, the rounded bottom.
VisionErrorCode LyxROIDataConvertAlg::PolygontoRun(LyxROI& roi, std::vector<LyxRun>* runs)
{
    using roiconv::R;
    return roiconv::guarded([&]() -> VisionErrorCode {
        LyxVarArray xs;
        LyxVarArray ys;
        roi.GetPolygon(&xs, &ys);
        // Surplus values in the longer list are ignored; the empty case must leave here because
        // the minimum and maximum are dereferenced below.
        const int n = std::min(xs.Length(), ys.Length());
        if (n == 0) {
            return roiconv::kDegenerate;
        }
        std::vector<float> fx(static_cast<std::size_t>(n));
        std::vector<float> fy(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            fx[static_cast<std::size_t>(i)] = xs[i].F();
            fy[static_cast<std::size_t>(i)] = ys[i].F();
        }
        const auto [lo, hi] = std::minmax_element(fy.begin(), fy.end());
        if (std::fabs(*lo - *hi) < 1.0f) {
            return roiconv::kDegenerate;
        }
        const int r0 = R(*lo);
        const int r1 = R(*hi);
        roiconv::PolygonScan scan(fx, fy, true);
        std::vector<float> c;
        for (int r = r0; r < r1; ++r) {
            scan.crossings(r, c);
            for (float& x : c) {
                // Crossings left of the image move to column 0 instead of being removed, which
                // would break the pairing: -7 and 12.3 give columns 0 to 11.
                if (R(x) <= 0) {
                    x = 0.0f;
                }
            }
            if (c.size() % 2 == 0) {
                // Each pair spans from its first rounded crossing to one before the second: 2.3
                // and 6.7 round to 2 and 7 and give columns 2 to 6.
                for (std::size_t k = 0; k + 1 < c.size(); k += 2) {
                    if (R(c[k]) < R(c[k + 1])) {
                        appendRun(*runs, r, R(c[k]), R(c[k + 1]) - 1);
                    }
                }
                continue;
            }
            // An odd count can come from a vertex on the row centre, which both its edges report.
            // A crossing within one pixel of the next is skipped: 3, 3, 9 passes over the first 3
            // and writes columns 3 to 8.
            std::size_t m = 0;
            while (m + 1 < c.size()) {
                if (std::fabs(c[m] - c[m + 1]) > 1.0f) {
                    appendRun(*runs, r, R(c[m]), R(c[m + 1]) - 1);
                    m += 2;
                } else {
                    ++m;
                }
            }
        }
        return roiconv::kOk;
    });
}
