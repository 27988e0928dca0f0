// Annular sector rasterising: crossings, the span tables by crossing count, and the pixel-centre rule.
#include "raster_helpers.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace roiconv::test {
namespace {

using V = std::vector<Triple>;

// Takes the centre, inner radius, outer radius, start angle and angular extent, the angles in
// degrees. The last value is an extent, not an end: 30 and 120 cover 30 to 150.
auto torus(double cx, double cy, double ri, double ro, double s, double e)
{
    return [=](RasterOut& o) { return rasterTorus(o, cx, cy, ri, ro, s, e); };
}

// Inner radius 0 with 360 degrees is a full disc. The quarter from 0 to 90 degrees lies right of
// and above the centre, so its rows end just before row 20 and its columns start at 20.
TEST(Torus, Examples)
{
    EXPECT_EQ(rasterise(torus(10, 10, 0, 3, 0, 360)).runs,
        (V { { 7, 8, 11 }, { 8, 7, 12 }, { 9, 7, 12 }, { 10, 7, 12 }, { 11, 7, 12 }, { 12, 8, 11 } }));
    const V quarter = { { 10, 20, 22 }, { 11, 20, 24 }, { 12, 20, 26 }, { 13, 20, 27 }, { 14, 20, 27 }, { 15, 20, 28 },
        { 16, 20, 28 }, { 17, 20, 29 }, { 18, 20, 29 }, { 19, 20, 29 } };
    EXPECT_EQ(rasterise(torus(20, 20, 0, 10, 0, 90)).runs, quarter);
    // Row 15 shows the hole. At 4.5 above the centre the crossings are about 12.2, 17.8, 22.2 and
    // 27.8. Paired and rounded with the far end excluded, they give columns 12 to 17 and 22 to 27.
    EXPECT_EQ(rasterise(torus(20, 20, 5, 10, 30, 120)).runs,
        (V { { 10, 17, 22 }, { 11, 15, 24 }, { 12, 13, 26 }, { 13, 12, 27 }, { 14, 12, 27 }, { 15, 12, 17 },
            { 15, 22, 27 }, { 16, 14, 15 }, { 16, 24, 25 } }));
}

TEST(Torus, ChecksAndAngleReduction)
{
    // An extent of 0 is refused, not read as a full turn, although the negative and the oversized
    // extents below do become 360.
    EXPECT_EQ(rasterise(torus(20, 20, 5, 10, 0, 0)).code, kDegenerate);
    EXPECT_EQ(rasterise(torus(20, 20, 5, 10, 0, 0.19)).code, kDegenerate);
    EXPECT_EQ(rasterise(torus(20, 20, 5, 10, 0, -5)).runs, rasterise(torus(20, 20, 5, 10, 0, 360)).runs);
    EXPECT_EQ(rasterise(torus(20, 20, 5, 10, 0, 400)).runs, rasterise(torus(20, 20, 5, 10, 0, 360)).runs);
    // Start angles that differ by whole turns must give identical runs, whether they begin below 0
    // or above 360.
    EXPECT_EQ(rasterise(torus(20, 20, 5, 10, -90, 45)).runs, rasterise(torus(20, 20, 5, 10, 270, 45)).runs);
    EXPECT_EQ(rasterise(torus(20, 20, 5, 10, 370, 45)).runs, rasterise(torus(20, 20, 5, 10, 10, 45)).runs);
    EXPECT_EQ(rasterise(torus(20, 20, 5, 10, 720, 45)).runs, rasterise(torus(20, 20, 5, 10, 360, 45)).runs);
    EXPECT_EQ(rasterise(torus(20, 20, 5, 10, 1e300, 45)).code, 0); // reduced at once, not by steps
    EXPECT_EQ(rasterise(torus(20, 20, 5, 10, INFINITY, 45)).code, kNotFinite);
    EXPECT_EQ(rasterise(torus(20, 20, 5, 10, 0, NAN)).code, kNotFinite);
    // The ring must be at least 0.5 wide: 10 - 9.5 passes and 10 - 9.51 does not.
    EXPECT_EQ(rasterise(torus(20, 20, 9.5, 10, 0, 360)).code, 0);
    EXPECT_EQ(rasterise(torus(20, 20, 9.51, 10, 0, 360)).code, kDegenerate);
    // For radius 10 reaching to the centre, the smallest accepted extent lies between 11 and 12
    // degrees.
    EXPECT_EQ(rasterise(torus(20, 20, 0, 10, 0, 11)).code, kDegenerate);
    EXPECT_EQ(rasterise(torus(20, 20, 0, 10, 0, 12)).code, 0);
    // The coordinate limit excludes a million itself; the value just below is accepted.
    EXPECT_EQ(rasterise(torus(999999.999999, 20, 0, 10, 0, 90)).code, 0);
    EXPECT_EQ(rasterise(torus(1000000, 20, 0, 10, 0, 90)).code, kBeyondLimit);
    // A centre far below the single-precision range once made the row walk endless.
    EXPECT_EQ(rasterise(torus(20, -5e7, 0, 10, 0, 90)).code, kBeyondLimit);
    // As with the other shapes, lying above row 0 is an empty success when unclipped and kOutside
    // when an image is given.
    auto above = rasterise(torus(20, -50, 0, 10, 0, 360));
    EXPECT_EQ(above.code, 0);
    EXPECT_TRUE(above.runs.empty());
    EXPECT_EQ(rasterise(torus(20, -50, 0, 10, 0, 360), 100, 100).code, kOutside);
}

// One call of torusRow: the ascending crossings of a row with the sector's outline, the centre
// column, the image width, and the runs and two flags it must leave behind.
struct RowCase {
    std::vector<float> c;
    double cx;
    int W; // -1 unclipped
    V runs;
    bool cut;
    bool degenerate;
};

// Crossings are rounded and joined in pairs with the far end excluded. A lone pair that leaves
// nothing in the image sets cut in the clipped form, while an empty pair beside filled ones sets
// degenerate: 2.2 and 2.4 both round to 2, yet 5.5 and 9.5 still give columns 6 to 9.
TEST(TorusRow, PairingTables)
{
    // With three crossings the centre decides. For 1, 4, 9, a centre of 6 keeps 4 to 9, a centre
    // of 3 keeps 1 to 4, and a centre of 4, on the middle crossing, spans 1 to 9. Of five
    // crossings one goes unused: 1, 2, 3, 6, 8 pairs the first two and the last two, whereas -2,
    // -1, 3, 6, 8 keeps 3 to 6, its first pair being left of column 0.
    const std::vector<RowCase> cases = {
        { { -3.2f, 4.7f }, 0, -1, { { 5, 0, 4 } }, false, false },
        { { -3.2f, 0.4f }, 0, -1, {}, false, false },
        { { 2.2f, 2.4f, 5.5f, 9.5f }, 0, -1, { { 5, 6, 9 } }, false, true },
        { { 1, 4, 9 }, 6, -1, { { 5, 4, 8 } }, false, false },
        { { 1, 4, 9 }, 4, -1, { { 5, 1, 8 } }, false, false },
        { { 1, 4, 9 }, 3, -1, { { 5, 1, 3 } }, false, false },
        { { -2, -1, 3, 6, 8 }, 0, -1, { { 5, 3, 5 } }, false, false },
        { { 1, 2, 3, 6, 8 }, 0, -1, { { 5, 1, 1 }, { 5, 6, 7 } }, false, false },
        { { 3.2f, 12.8f }, 0, 10, { { 5, 3, 9 } }, false, false },
        { { -5, -1 }, 0, 10, {}, true, false },
        { { 10.2f, 15 }, 0, 10, {}, true, false },
        { { -0.3f, 0.2f }, 0, 10, {}, true, false },
        { { -0.3f, 0.2f, 2, 4, 6, 8 }, 0, 10, { { 5, 2, 3 }, { 5, 6, 7 } }, false, true },
    };
    for (const RowCase& k : cases) {
        std::vector<roiconv::Run> runs;
        // Built anew for each case because torusRow reports through flags stored in it, and a flag
        // from an earlier row would carry over.
        RasterOut out { &runs, k.W >= 0, k.W, 10 };
        torusRow(out, 5, k.c, k.cx);
        EXPECT_EQ(triples(runs), k.runs) << k.c.size() << " crossings from " << k.c[0];
        EXPECT_EQ(out.cut, k.cut) << k.c[0];
        EXPECT_EQ(out.degenerate, k.degenerate) << k.c[0];
    }
    std::vector<roiconv::Run> runs;
    RasterOut out { &runs, true, 10, 10 };
    const std::vector<float> two = { 1, 5 };
    // Columns 1 to 4 would fit the image, so it is the row that is at fault: 10 is one past the
    // last and -1 is above the first.
    torusRow(out, 10, two, 0);
    torusRow(out, -1, two, 0);
    EXPECT_TRUE(runs.empty());
    EXPECT_TRUE(out.cut);
}

TEST(RandomShapes, AnnularSectorsMatchPixelCentres)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> pos(5, 55);
    std::uniform_real_distribution<double> rad(2, 25);
    std::uniform_real_distribution<double> ang(0, 360);
    const int W = 64;
    const int H = 64;
    int checked = 0;
    for (int k = 0; k < 80; ++k) {
        const double cx = pos(rng);
        const double cy = pos(rng);
        double ri = rad(rng);
        double ro = rad(rng);
        if (ri > ro) {
            std::swap(ri, ro);
        }
        // Every fourth shape reaches the centre and has no inner circle, and every fifth is a full
        // turn without radial edges, so these special forms are sure to occur.
        if (k % 4 == 0) {
            ri = 0;
        }
        const double s = ang(rng);
        const double e = k % 5 == 0 ? 360 : ang(rng);
        auto res = rasterise(torus(cx, cy, ri, ro, s, e), W, H);
        // Random radii and extents can be too close or too small, so any refusal is skipped here.
        // The count at the end ensures that enough shapes were compared.
        if (res.code != 0) {
            continue;
        }
        ++checked;
        std::vector<unsigned char> got(W * H, 0);
        for (const Triple& t : res.runs) {
            for (int c = t[1]; c <= t[2]; ++c) {
                got[static_cast<std::size_t>(t[0] * W + c)] = 1;
            }
        }
        for (int r = 0; r < H; ++r) {
            for (int c = 0; c < W; ++c) {
                const double x = c + 0.5 - cx;
                // Rows grow downward, so y is flipped to make angles run counter-clockwise, and
                // atan2's negative half is then moved up to cover 0 to 360.
                const double y = cy - (r + 0.5);
                const double rho = std::hypot(x, y);
                double psi = std::atan2(y, x) * 180 / M_PI;
                if (psi < 0) {
                    psi += 360;
                }
                // The end may pass 360, so each direction is also tried one turn later. Start 300
                // and extent 100 end at 400, and a pixel at 20 degrees is found as 380.
                const bool inAngle = e >= 360 || (psi >= s && psi <= s + e) || (psi + 360 >= s && psi + 360 <= s + e);
                const bool want = rho >= ri && rho <= ro && inAngle;
                if (want == (got[static_cast<std::size_t>(r * W + c)] != 0)) {
                    continue;
                }
                // Only pixels next to the boundary may disagree: a circle, a radial edge, or an edge within
                // 0.1 degrees of horizontal, which yields no crossings by design.
                const double dr = std::min(std::fabs(rho - ri), std::fabs(rho - ro));
                // Distance to the whole line through the centre at angle a, so the side opposite
                // the edge is tolerated as well. At a = 0 it is simply the height above or below
                // the centre.
                const auto edgeDist = [&](double a) {
                    const double t = a * M_PI / 180;
                    return std::fabs(x * std::sin(t) - y * std::cos(t));
                };
                // A full turn has no radial edges, so the large value leaves the circles as the
                // sole boundary.
                const double de = e >= 360 ? 1e9 : std::min(edgeDist(s), edgeDist(s + e));
                const auto nearHorizontal = [](double a) {
                    // Reducing by half turns treats 0, 180 and 360 alike: 359.95 becomes 179.95
                    // and counts as horizontal.
                    a = std::fmod(a, 180);
                    return a < 0.1 || a > 179.9;
                };
                // Excuses all disagreements of such a sector, not just nearby pixels, because a
                // missing crossing changes how a row's remaining crossings are paired.
                const bool flat = e < 360 && (nearHorizontal(s) || nearHorizontal(s + e));
                ASSERT_TRUE(std::min(dr, de) < 1e-4 || flat)
                    << "pixel " << r << "," << c << " centre " << cx << "," << cy << " radii " << ri << "," << ro
                    << " angles " << s << "+" << e;
            }
        }
    }
    EXPECT_GT(checked, 40);
}

} // namespace
} // namespace roiconv::test
