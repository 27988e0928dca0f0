// The facade's ROItoRun in its clipped and unclipped forms: argument checks, measuring, area.
#include "guarded.h"
#include "roiconvert/LyxROIDataConvert.h"
#include "roiconvert/RunOperation.h"
#include "run_set_ops.h"
#include "visiondata/roi.h"

#include <climits>

namespace VIDEZ {
namespace {

// Counts pixels, with both run ends included: runs 3..7 and 0..0 give 5 + 1 = 6. Pixels shared by
// overlapping runs are counted once per run.
int areaOf(const std::vector<LyxRun>& runs)
{
    unsigned int sum = 0; // 32-bit arithmetic, wrapping rather than overflowing
    for (const LyxRun& r : runs) {
        sum += static_cast<unsigned int>(r.colEnd - r.colStart + 1);
    }
    return static_cast<int>(sum);
}

} // namespace

VisionErrorCode LyxROIDataConvert::ROItoRun(LyxROI& roi, std::vector<LyxRun>* runs, int width, int height, int* area)
{
    if (runs == nullptr) {
        return VisionCode::InvalidArgument2;
    }
    // Cleared ahead of the remaining checks, so a refused size or ROI type leaves an empty list
    // and not the runs of an earlier call.
    runs->clear();
    if (width < 1) {
        return roiconv::kArg1Range;
    }
    if (height < 1) {
        return roiconv::kArg2Range;
    }
    if (roi.ROIType() == ROI_NONE) {
        return roiconv::kRoiTypeRefused;
    }
    return roiconv::guarded([&] {
        RunOperation raster;
        const VisionErrorCode code = raster.ROItoRL(roi, runs, width, height);
        if (code != roiconv::kOk) {
            return code;
        }
        // The area is optional and is written on success alone; after a failure the caller's value
        // is unchanged.
        if (area != nullptr) {
            *area = areaOf(*runs);
        }
        return roiconv::kOk;
    });
}

// Unclipped form: the size is a result, not a limit. A mask ROI reports the size stored with it;
// other shapes report how far their runs reach from the origin.
VisionErrorCode LyxROIDataConvert::ROItoRun(LyxROI& roi, std::vector<LyxRun>* runs, int* width, int* height, int* area)
{
    // With several null pointers, the first in argument order decides the code.
    if (runs == nullptr || width == nullptr || height == nullptr) {
        return runs == nullptr ? VisionCode::InvalidArgument2
            : width == nullptr ? VisionCode::InvalidArgument3
                               : VisionCode::InvalidArgument4;
    }
    runs->clear();
    if (roi.ROIType() == ROI_NONE) {
        return roiconv::kRoiTypeRefused;
    }
    // The whole call is guarded: copying mask runs or measuring may fail on allocation too.
    return roiconv::guarded([&] {
        int maskWidth = 0;
        int maskHeight = 0;
        const bool mask = roi.ROIType() == ROI_MASK;
        if (mask) {
            LyxRunArray stored;
            roi.GetMask(&stored, &maskWidth, &maskHeight);
            // The stored length is an upper bound, since reversed runs are dropped below.
            runs->reserve(static_cast<std::size_t>(stored.Length()));
            for (int i = 0; i < stored.Length(); ++i) {
                // Stored unchecked: reversed ends hold no pixel.
                if (stored[i].colStart <= stored[i].colEnd) {
                    runs->push_back(stored[i]);
                }
            }
            // Reached by a mask without stored runs and by one whose runs were all reversed.
            if (runs->empty()) {
                return roiconv::kMaskNoRuns;
            }
        } else {
            RunOperation raster;
            const VisionErrorCode code = raster.ROItoRL(roi, runs);
            if (code != roiconv::kOk) {
                return code;
            }
        }
        int x = 0;
        int y = 0;
        int w = 0;
        int h = 0;
        if (!roiconv::boundingRect(*runs, x, y, w, h)) {
            return roiconv::kBeyondLimit;
        }
        // The extent from the origin: runs reaching the largest int leave none that an int holds.
        const long long right = static_cast<long long>(x) + w;
        // Width and height are measured from the origin, not from the box: runs starting at x = 10
        // with a box width of 5 give a width of 15, so columns 10 to 14 fit. The sums are made in
        // long long because x + w may exceed an int. A mask brings its own size, so the limit is
        // not applied to it.
        const long long bottom = static_cast<long long>(y) + h;
        if (!mask && (right > INT_MAX || bottom > INT_MAX)) {
            return roiconv::kBeyondLimit;
        }
        *width = mask ? maskWidth : static_cast<int>(right);
        *height = mask ? maskHeight : static_cast<int>(bottom);
        if (area != nullptr) {
            *area = areaOf(*runs);
        }
        return roiconv::kOk;
    });
}

} // namespace VIDEZ
