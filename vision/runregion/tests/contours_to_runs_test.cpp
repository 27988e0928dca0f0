// Contours back to runs against the plain composition of its steps: densified copies, one general fill
// of them all, row buckets and a merge; traced patterns, random polygons, far rows and the frame's edge.
#include "contours_to_runs.h"
#include "engine_fixture.h"
#include "run_contous.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>
#include <string>

namespace {

using Points = std::vector<cv::Point>;
using Runs = std::vector<LyxRun>;

// Contours lie end to end in one point list: contour k is points[starts[k]] up to but not
// including points[starts[k + 1]]. The leading 0 means n contours give n + 1 starts, and an empty
// contour just repeats the previous offset.
struct ContourSet {
    Points points;
    std::vector<int> starts { 0 };
    void Add(const Points& c)
    {
        points.insert(points.end(), c.begin(), c.end());
        starts.push_back(static_cast<int>(points.size()));
    }
};

// Each contour closed and densified into its own copy, all filled in one call, bucketed, then merged.
Runs Reference(const ContourSet& s)
{
    Runs out;
    if (s.points.empty())
        return out;
    std::vector<Points> closed;
    for (size_t k = 0; k + 1 < s.starts.size(); ++k) {
        const Points c(s.points.begin() + s.starts[k], s.points.begin() + s.starts[k + 1]);
        const size_t n = c.size();
        // With fewer than two points there is no edge to densify or close. Empty contours are
        // passed on too, so the general fill gets as many contours as the set holds.
        if (n <= 1) {
            closed.push_back(c);
            continue;
        }
        Points d;
        // Pushes only p when q is the same pixel or one of its eight neighbours, since q begins
        // the next step. Longer gaps, such as (0,0) to (0,3), go through ConnectLine.
        auto step = [&](cv::Point p, cv::Point q) {
            if (std::abs(q.x - p.x) < 2 && std::abs(q.y - p.y) < 2) {
                d.push_back(p);
            } else {
                rlc::ConnectLine(p.x, p.y, q.x, q.y, d);
            }
        };
        for (size_t i = 0; i + 1 < n; ++i) {
            if (c[i] != c[i + 1])
                step(c[i], c[i + 1]);
        }
        // The closing edge is taken even when both ends are equal. For three times (5,5) the loop
        // above adds nothing, and this step puts in the one point that keeps the contour from
        // ending up empty.
        step(c[n - 1], c[0]);
        closed.push_back(d);
    }
    RunContous fill;
    fill.cont(closed);
    std::vector<Runs> rows;
    rlc::OrderXYRuns(fill.runs, rows);
    for (const Runs& row : rows) {
        // Marks where this row begins in the output, so its first run is never merged into the
        // last run of the row before.
        const size_t first = out.size();
        for (const LyxRun& r : row) {
            // Only the last run written is compared, so a row's runs must come in order of
            // colStart. Runs join when they share a column: 4..6 and 6..9 become 4..9, while 4..6
            // and 7..9 stay two. The maximum keeps 2..9 whole when 4..6 follows it.
            if (out.size() > first && out.back().colEnd >= r.colStart) {
                out.back().colEnd = std::max(out.back().colEnd, r.colEnd);
            } else {
                out.push_back(r);
            }
        }
    }
    return out;
}

Runs Fill(const ContourSet& s)
{
    Runs out { { 9, 9, 9 } }; // replaced, not appended to
    rlc::ContoursToRuns(s.points, s.starts, out);
    return out;
}

// Takes contours from a full engine run, so the fill is tested on the engine's own point order.
// Points and starts are copied out because the engine ends with this function.
ContourSet Traced(const cv::Mat& image, char mode, bool simple)
{
    rlctest::Settings settings;
    settings.mode = mode;
    settings.flags = 2;
    settings.simpleContours = simple;
    RLC run(rlctest::Options(settings));
    run.Contours(image);
    ContourSet s;
    s.points = run.out.contourPoints;
    s.starts = run.out.contourStarts;
    return s;
}

// One long snake: every other row, joined alternately at the right and the left end.
cv::Mat Serpentine(int rows, int cols)
{
    Points snake;
    for (int y = 0; y < rows; y += 2) {
        // Alternating the direction puts the end of one row straight above the start of the next:
        // row 0 ends at cols - 1, where row 2 begins, so the joint is a vertical step through row
        // 1.
        const bool rightward = (y / 2) % 2 == 0;
        snake.emplace_back(rightward ? 0 : cols - 1, y);
        snake.emplace_back(rightward ? cols - 1 : 0, y);
    }
    cv::Mat m = cv::Mat::zeros(rows, cols, CV_8UC1);
    cv::polylines(m, snake, false, cv::Scalar(255));
    return m;
}

cv::Mat Stripes(int rows, int cols)
{
    cv::Mat m = cv::Mat::zeros(rows, cols, CV_8UC1);
    // Stripes are 8 columns wide with gaps of 8. The last may pass the right edge and is clipped
    // by the drawing: at 70 columns it covers 64 to 69.
    for (int x = 0; x < cols; x += 16)
        cv::rectangle(m, cv::Point(x, 0), cv::Point(x + 7, rows - 1), cv::Scalar(255), cv::FILLED);
    return m;
}

// Overlapping and touching discs, one cut by the frame, one of a single pixel.
cv::Mat Discs(int rows, int cols)
{
    // Each entry is centre x, centre y and radius. The first two discs meet at column 32 of row
    // 30, as 20 + 12 = 45 - 13.
    const cv::Vec3i discs[] = { { 20, 30, 12 }, { 45, 30, 13 }, { 95, 70, 9 }, { 40, 75, 15 }, { 75, 50, 0 },
        { 118, 10, 20 }, { 70, 85, 4 } };
    cv::Mat m = cv::Mat::zeros(rows, cols, CV_8UC1);
    for (const cv::Vec3i& d : discs)
        cv::circle(m, { d[0], d[1] }, d[2], cv::Scalar(255), cv::FILLED);
    return m;
}

struct Pattern {
    const char* name;
    cv::Mat image;
};

// The hashes in PatternsKeepTheirRuns depend on the order, names, sizes and seeds here; a change
// to any of them needs that table changed too.
std::vector<Pattern> Patterns()
{
    return {
        { "serpentine", Serpentine(48, 61) },
        { "stripes", Stripes(40, 70) },
        { "discs", Discs(90, 120) },
        { "checkerboard", rlctest::Checkerboard(21, 26) },
        { "noise 10%", rlctest::RandomPicture(40, 50, 0.1, 3) },
        { "noise 50%", rlctest::RandomPicture(40, 50, 0.5, 4) },
    };
}

TEST(ContoursToRuns, TracedPatternsGiveTheRunsOfTheGeneralFill)
{
    for (const Pattern& p : Patterns()) {
        for (char mode : { 0, 1, 2 }) {
            for (bool simple : { false, true }) {
                const ContourSet s = Traced(p.image, mode, simple);
                // Without points both sides would give no runs and the comparison would prove
                // nothing.
                ASSERT_GT(s.points.size(), 0u) << p.name;
                EXPECT_EQ(Fill(s), Reference(s)) << p.name << " mode " << int(mode) << " simple " << simple;
            }
        }
    }
}

// Polygons with horizontal pieces, repeated points, single points and empty contours, in small and large
// spans, shifted to negative rows, across the frame's last row and apart by far more rows than they cover.
TEST(ContoursToRuns, RandomPolygonsGiveTheRunsOfTheGeneralFill)
{
    // The fixed seed makes failures repeatable. All places draw from one sequence, so changing one
    // place's sets changes the polygons of those after it.
    cv::RNG rng(11);
    struct Place {
        const char* what;
        int span;
        cv::Point offset;
        int sets;
    };
    // The offset is added after drawing: span 40 at 999980 gives coordinates 999980 to 1000019, on
    // both sides of 1,000,000.
    const Place places[] = {
        { "tiny", 6, { 0, 0 }, 60 },
        { "small", 40, { 0, 0 }, 60 },
        { "negative", 40, { -20, -25 }, 60 },
        { "frame's last row", 40, { 999980, 999980 }, 8 }, // the reference's buckets reach row 1,000,000
        { "wide", 3000, { -100, 0 }, 30 },
    };
    for (const Place& place : places) {
        for (int t = 0; t < place.sets; ++t) {
            ContourSet s;
            // The upper bound is exclusive: 1 to 4 contours of 0 to 11 points each, so a set may
            // hold no points at all.
            const int contours = rng.uniform(1, 5);
            for (int c = 0; c < contours; ++c) {
                Points poly;
                const int n = rng.uniform(0, 12);
                for (int k = 0; k < n; ++k) {
                    cv::Point q(rng.uniform(0, place.span), rng.uniform(0, place.span));
                    if (k > 0 && rng.uniform(0, 3) == 0)
                        q.y = poly.back().y;
                    if (k > 0 && rng.uniform(0, 6) == 0)
                        q = poly.back();
                    poly.push_back(q);
                }
                for (cv::Point& q : poly)
                    q += place.offset;
                s.Add(poly);
            }
            // A second group far below: most rows between them hold nothing.
            if (t % 3 == 0)
                s.Add({ { 1, 60000 }, { 4, 60002 }, { 2, 60003 } });
            EXPECT_EQ(Fill(s), Reference(s)) << place.what << " " << t;
        }
    }
}

TEST(ContoursToRuns, EdgeCases)
{
    const struct {
        const char* what;
        std::vector<Points> contours;
    } cases[] = {
        { "one point", { { { 3, 4 } } } },
        { "one row", { { { 1, 2 }, { 7, 2 }, { 4, 2 } } } },
        { "repeated point only", { { { 5, 5 }, { 5, 5 }, { 5, 5 } } } },
        { "empty contours around one", { {}, { { 0, 0 }, { 0, 3 }, { 3, 3 } }, {} } },
        { "only negative rows", { { { 0, -9 }, { 0, -4 }, { 6, -4 } } } },
        { "rows up to 0", { { { 0, -3 }, { 0, 0 }, { 2, 0 }, { 2, -3 } } } },
        { "columns beyond the frame", { { { 999990, 2 }, { 1000030, 2 }, { 1000030, 9 }, { 999990, 9 } } } },
        { "negative columns", { { { -50, 0 }, { -3, 0 }, { -3, 5 }, { -50, 5 } } } },
        { "touching twins", { { { 0, 0 }, { 3, 0 }, { 3, 3 } }, { { 4, 0 }, { 7, 0 }, { 7, 3 } } } },
        { "one above the other, far apart", { { { 0, 0 }, { 2, 2 }, { 0, 2 } }, { { 0, 500000 }, { 2, 500002 } } } },
    };
    for (const auto& c : cases) {
        ContourSet s;
        for (const Points& p : c.contours)
            s.Add(p);
        EXPECT_EQ(Fill(s), Reference(s)) << c.what;
    }
    // A set of no contours must still clear what the output held before.
    Runs out { { 1, 1, 1 } };
    rlc::ContoursToRuns({}, { 0 }, out);
    EXPECT_TRUE(out.empty());
}

// Runs of the benchmark's kinds of frames, fixed by their hash when the fill was one general pass.
TEST(ContoursToRuns, PatternsKeepTheirRuns)
{
    const std::pair<const char*, uint64_t> expected[] = {
        { "serpentine", 15875644820298399206ull },
        { "stripes", 18265174641615439395ull },
        { "discs", 2736957364892196642ull },
        { "checkerboard", 8992754940378325127ull },
        { "noise 10%", 15167307345597453910ull },
        { "noise 50%", 7608686597176174737ull },
    };
    const std::vector<Pattern> patterns = Patterns();
    for (size_t k = 0; k < patterns.size(); ++k) {
        const Runs runs = Fill(Traced(patterns[k].image, 1, false));
        uint64_t h = 1469598103934665603ull;
        for (const LyxRun& r : runs) {
            for (int v : { r.row, r.colStart, r.colEnd }) {
                // The cast comes before widening to 64 bits, so a negative value touches only the
                // low 32 bits of the hash.
                h ^= static_cast<uint32_t>(v);
                h *= 1099511628211ull;
            }
        }
        // Entries are paired by position, so the table needs one per pattern in the same order.
        // The std::string makes this compare text, not pointers.
        EXPECT_EQ(patterns[k].name, std::string(expected[k].first));
        EXPECT_EQ(h, expected[k].second) << patterns[k].name;
    }
}

} // namespace
