// The shared run-length engine calls of the conversions.
#include "engine_calls.h"

#include "dataconvert/runs_images.h"
#include "runregion/lyx_rlc.h"

namespace VIDEZ::detail {

std::vector<LyxRun> RunsOf(cv::Mat& image)
{
    // The engine is a local object about to be destroyed, so moving its run list out spares a
    // copy.
    LyxRLC engine;
    engine.SetParam(1, 0, true, -1, -1, 1, false, false);
    engine.Calc(image, true);
    return std::move(engine.runs);
}

void CloseContours(std::vector<std::vector<cv::Point>>& contours)
{
    for (auto& c : contours) {
        // front() on an empty contour would be undefined, so an empty one stays empty.
        if (!c.empty())
            c.push_back(c.front());
    }
}

std::vector<std::vector<cv::Point>> ClosedOutlinesOf(cv::Mat& image)
{
    LyxRLC engine;
    engine.SetParam(1, 6, true, -1, -1, 1, false, false);
    engine.Calc(image, true);
    std::vector<std::vector<cv::Point>> contours;
    LyxRLC::Convert(engine.contourPoints, engine.contourStarts, contours);
    CloseContours(contours);
    return contours;
}

bool AllocatableImage(long long width, long long height)
{
    // The sign tests are needed because two negative sizes multiply to a positive product that
    // could pass the limit.
    return width >= 0 && height >= 0 && width * height <= kMaxConvertPixels;
}

} // namespace VIDEZ::detail
