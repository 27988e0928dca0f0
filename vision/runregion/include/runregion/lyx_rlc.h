// LyxRLC: the region engine's facade; settings, one computation per Calc, results as public members.
#pragma once

#include "runregion/bound_rect.h"
#include "runregion_export.h"
#include "visiondata/run.h"

#include <cstdint>
#include <memory>
#include <opencv2/core.hpp>
#include <vector>

// Drives a region engine that callers see only as this forward declaration, and hands its results
// out as plain vectors. SetParam stores the settings, Calc drops the old results and fills the
// vectors the flags ask for, and RegionContourNum and GetContour then read them. The engine record
// sits in param and is reused by the next Calc unless it has been released. The static functions
// work on the caller's own vectors and need no object.
class RLC;

// Settings the facade keeps between computations: the engine record it holds and the scan rectangle.
class RUNREGION_EXPORT LyxRLCParam {
public:
    LyxRLCParam();
    // Defined in the source file, where RLC is a complete type: the unique_ptr below cannot delete
    // a type that is only declared.
    ~LyxRLCParam();
    LyxRLCParam(const LyxRLCParam&) = delete;
    LyxRLCParam& operator=(const LyxRLCParam&) = delete;

    // Null before the first Calc and after ClearTempData. A Calc that refuses its image also drops
    // the record.
    std::unique_ptr<RLC> engine;
    cv::Rect roi { 0, 0, 0, 0 };
    // 1 while roi waits for the next Calc, which sets it back to 0, so a rectangle serves one
    // computation only.
    int useRoi = 0;
};

class RUNREGION_EXPORT LyxRLC {
public:
    LyxRLC();
    ~LyxRLC();
    LyxRLC(const LyxRLC&) = delete;
    LyxRLC& operator=(const LyxRLC&) = delete;

    void SetParam(char mode, char outputFlags, bool simpleContours, int minArea, int maxArea, int smallHoleArea,
        bool orderedRuns, bool indexOnly);
    // Calls the form above and then sets the rectangle. That order matters, because the form above
    // cancels any pending rectangle.
    void SetParam(char mode, char outputFlags, cv::Rect roi, bool simpleContours, int minArea, int maxArea,
        int smallHoleArea, bool orderedRuns, bool indexOnly);
    // Releases the engine record only; the result vectors stay readable, as Calc has already
    // swapped them out of it.
    void ClearTempData();
    void Clear();
    // 0, or -1 for an image that is not one channel of 8-bit pixels.
    int64_t Calc(cv::Mat& image, bool clearTempData);
    // Counts the contour itself and its direct children, going to link 2 for the first child and
    // link 0 for each next one. Children 4 and 6 give 3. Appends to list when it is not null, and
    // returns -1 without the hierarchy flag or for an index out of range.
    int RegionContourNum(int index, std::vector<int>* list);
    // Empties out first and leaves it empty for a bad index. With starts {0, 4, 10}, index 1
    // copies points 4 to 9.
    void GetContour(int index, std::vector<cv::Point>& out);

    // Run operations.
    static void GetRuns(cv::Mat& image, std::vector<LyxRun>& runs, std::vector<int>& rowIndex, int& maxRunsPerRow);
    static void GetRuns(cv::Mat& image, std::vector<LyxRun>& runs);
    static void GetRuns(
        cv::Mat& image, cv::Rect& rect, std::vector<LyxRun>& runs, std::vector<int>& rowIndex, int& maxRunsPerRow);
    static void GetRuns(cv::Mat& image, cv::Rect& rect, std::vector<LyxRun>& runs);
    void GetYRuns();
    static int64_t FindContours(cv::Mat& image, char mode, std::vector<cv::Point>* points, std::vector<int>* starts,
        std::vector<cv::Vec4i>* hierarchy, std::vector<int>* areas, std::vector<LyxRun>* regionRuns,
        std::vector<int>* regionEnds, bool simpleContours, int minArea, int maxArea, int smallHoleArea,
        bool orderedRuns);
    static int64_t FindContours(cv::Mat& image, char mode, cv::Rect rect, std::vector<cv::Point>* points,
        std::vector<int>* starts, std::vector<cv::Vec4i>* hierarchy, std::vector<int>* areas,
        std::vector<LyxRun>* regionRuns, std::vector<int>* regionEnds, bool simpleContours, int minArea, int maxArea,
        int smallHoleArea, bool orderedRuns);

    // Contours and runs.
    static void Convert(
        std::vector<cv::Point>& points, std::vector<int>& starts, std::vector<std::vector<cv::Point>>& contours);
    static void GetRunsContours(
        std::vector<LyxRun>& runs, std::vector<cv::Point>* points, std::vector<int>* starts, bool simpleContours);
    static void GetRunsContours(std::vector<LyxRun>& runs, char mode, std::vector<cv::Point>* points,
        std::vector<int>* starts, std::vector<cv::Vec4i>* hierarchy, std::vector<int>* areas,
        std::vector<LyxRun>* regionRuns, std::vector<int>* regionEnds, bool simpleContours, int minArea, int maxArea,
        int smallHoleArea);
    void Contours2Region(char kind, std::vector<int>& contourIndexes, int& area, std::vector<LyxRun>* regionRuns);
    static void GetContoursRuns(std::vector<cv::Point>& points, std::vector<int>& starts, std::vector<LyxRun>* runs);

    // Parallel run utilities. toMat paints only into a matching 8-bit single-channel matrix, clipped.
    static void toMat(std::vector<LyxRun>& runs, int first, int last, int rows, int cols, cv::Mat* matrix, bool zero);
    static void ShiftRuns(std::vector<LyxRun>& runs, int dx, int dy);
    static void ShiftPoints(std::vector<cv::Point>& points, int dx, int dy);
    // Each region must hold at least one run and end within runs; otherwise boxes comes back
    // empty.
    static void GetBoundRect(std::vector<LyxRun>& runs, std::vector<int>& ends, std::vector<BoundRect>& boxes);
    // Relies on runs sorted by row and column, since it looks only at the first and last run of
    // each row. Empty runs or an index that does not fit them give a box of -1 on all sides.
    static void GetBoundRect(std::vector<LyxRun>& runs, std::vector<int>& rowIndex, BoundRect& box);

    char mode = 0;
    char outputFlags = 6;
    bool orderedRuns = false;
    bool simpleContours = true;
    bool indexOnly = false;
    int minArea = -1;
    int maxArea = -1;
    int smallHoleArea = -1;
    int rows = 0;
    int cols = 0;
    int regionCount = -1;
    // The contour count if contours were asked for, else the hierarchy's size if that was, else
    // -1.
    int contourTotal = -1;
    std::vector<cv::Point> contourPoints;
    std::vector<int> contourStarts;
    std::vector<cv::Vec4i> hierarchy;
    std::vector<LyxRun> regionRuns;
    std::vector<int> regionRunIndexes;
    std::vector<int> regionEnds;
    std::vector<int> regionAreas;
    std::vector<BoundRect> boundRects;
    std::vector<LyxRun> runs;
    std::vector<int> rowIndex;
    std::vector<LyxRun> yRuns;
    std::vector<int> yRunIndexes;
    std::vector<int> yRunEnds;
    std::unique_ptr<LyxRLCParam> param;
};

// Integer Bresenham line from (x0, y0) towards (x1, y1): appends the start, not the end.
RUNREGION_EXPORT void connectLine(int x0, int y0, int x1, int y1, std::vector<cv::Point>& points);
// Row buckets of runs, each sorted by first column.
RUNREGION_EXPORT void GetOrderXYRuns(std::vector<LyxRun>& runs, std::vector<std::vector<LyxRun>>& rows);
RUNREGION_EXPORT bool sortruns1(LyxRun& a, LyxRun& b);
