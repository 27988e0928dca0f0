// Rasteriser case of the annular sector: per-row crossings of edges and circles, paired by count.
#include "raster_shapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace roiconv {
namespace {

// Cuts an annular sector, with angles in degrees, into runs by intersecting the centre line of
// each row with the two straight end edges and the two circles. rasterTorus checks and normalises
// the numbers, collects the crossings of a row, sorts them and passes them to torusRow, which
// picks the clipped or unclipped pairing. Pairing goes by count and position, so crossings must
// arrive in ascending order. Runs and marks gather in the shared RasterOut, which supplies the
// final code.
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kFourPi = 12.566370614359172;
constexpr double kLimit = 999999.999999;

// Crossings of one row; a seventh one only arises from exact coincidences and is refused.
struct Crossings {
    std::array<float, 6> c {};
    // Only the first n entries are valid. rasterTorus resets n alone between rows, so later slots
    // may still hold values of an earlier row.
    int n = 0;
    void add(float v)
    {
        if (n == 6) {
            throw std::out_of_range("annular sector row with more than six crossings");
        }
        c[static_cast<std::size_t>(n++)] = v;
    }
};

// cx + q·cos(angle) with the cosine, the angle and the product in single precision.
float crossingAt(double cx, double q, double angle)
{
    const float prod = std::cos(static_cast<float>(angle)) * static_cast<float>(q);
    return static_cast<float>(cx + static_cast<double>(prod));
}

void edgeCrossing(Crossings& out, double a, double d, double cx, double ri, double ro)
{
    // Edges within 0.1 degree of horizontal are skipped: they run along the rows, and the sine
    // used as divisor below would be close to zero.
    if (!((0.1 < a && a < 179.9) || (180.1 < a && a < 359.9))) {
        return;
    }
    const double th = a * kPi / 180;
    // t is the signed distance from the centre along the edge's ray at height d. With ri = 3, ro =
    // 8 and d = 5, an edge at 90 degrees gives t = 5 and counts, while one at 270 gives -5 and is
    // dropped.
    const double t = static_cast<float>(d / std::sin(th));
    if (ri <= t && t <= ro) {
        out.add(crossingAt(cx, t, th));
    }
}

void circleCrossings(Crossings& out, double rc, double d, double cx, double S, double E)
{
    const double phi = static_cast<float>(std::asin(d / rc));
    // Only NaN differs from itself. asin yields it when the row misses the circle, and also for a
    // radius of 0, so a full disc gets no crossings from its inner circle.
    if (!(phi == phi)) {
        return;
    }
    const auto right = [&] { out.add(crossingAt(cx, rc, phi)); };
    // In the upper half the circle is met at phi and at pi - phi. E may exceed one turn, so each
    // angle is also tested against the range moved back by a turn: for 300 to 420 degrees, phi =
    // 30 fails the first test but lies within -60 to 60.
    if (phi >= 0) {
        const double left = kPi - phi;
        const auto leftPoint = [&] { out.add(crossingAt(cx, rc, left)); };
        if (S <= phi && phi <= E) {
            right();
        }
        if (S <= left && left <= E) {
            leftPoint();
        }
        // The upper bound is strict here because in a full ring E less one turn meets S, and a
        // crossing at exactly S has already been added by the first test.
        if (S + -kTwoPi <= phi && phi < E + -kTwoPi) {
            right();
        }
        if (S + -kTwoPi <= left && left <= E + -kTwoPi) {
            leftPoint();
        }
        return;
    }
    // Lower half: phi is negative and left is pi - phi less a turn, so the range moves back by one
    // turn and by two. For 350 to 650 degrees and phi = -30, left is -150, and only the two-turn
    // range, -370 to -70, holds it.
    const double left = -(phi + kPi);
    const auto leftPoint = [&] { out.add(crossingAt(cx, rc, left)); };
    if (S + -kTwoPi <= phi && phi <= E + -kTwoPi) {
        right();
    }
    if (S + -kTwoPi <= left && left <= E + -kTwoPi) {
        leftPoint();
    }
    if (S + -kFourPi <= phi && phi <= E + -kFourPi) {
        right();
    }
    if (S + -kFourPi <= left && left <= E + -kFourPi) {
        leftPoint();
    }
}

// Writes [a, b] when it is not empty, else sets the mark it points to (none when null).
void put(RasterOut& out, int r, int a, int b, bool* mark)
{
    if (a <= b) {
        out.push(r, a, b);
    } else if (mark != nullptr) {
        *mark = true;
    }
}

int lo(float v)
{
    const int k = R(v);
    return k > 0 ? k : 0;
}

int hi(float v)
{
    return R(v) - 1;
}

// Selects the mark for empty pairs in clippedPair. Six lets an end at column 0 through, so a pair
// at 0 and 0 becomes degenerate where Plain says cut; FourSecond says cut instead of degenerate
// when the end does not pass the start.
enum class PairKind { Plain, Six, FourSecond };

void clippedPair(RasterOut& out, int r, float a, float b, PairKind kind)
{
    const int ra = R(a);
    const int rb = R(b);
    const int W = out.W;
    if (ra < 0) {
        if (rb <= 0) {
            out.cut = true;
        } else {
            put(out, r, 0, rb >= W ? W - 1 : hi(b), &out.cut);
        }
        return;
    }
    if (ra >= W) {
        out.cut = true;
        return;
    }
    if (kind == PairKind::Six ? rb < 0 : rb <= 0) {
        out.cut = true;
        return;
    }
    if (kind == PairKind::FourSecond && rb <= ra) {
        out.cut = true;
        return;
    }
    if (rb >= W) {
        put(out, r, ra, W - 1, &out.cut);
        return;
    }
    put(out, r, ra, hi(b), &out.degenerate);
}

void unclippedRow(RasterOut& out, int r, const Crossings& x, double cx)
{
    const auto& c = x.c;
    bool* deg = &out.degenerate;
    switch (x.n) {
    case 2:
        if (R(c[1]) > 0) {
            put(out, r, lo(c[0]), hi(c[1]), nullptr);
        }
        break;
    case 3: {
        // With three crossings one has no partner. A middle one exactly at cx joins the outer two;
        // otherwise the mean shows which side of the centre they lean to. For cx = 50 and 10, 30,
        // 40 the mean is about 26.7, so 30 pairs with 40 and 10 is dropped.
        const float mean3 = ((c[0] + c[1]) + c[2]) / 3;
        if (c[2] <= 0) {
        } else if (c[1] <= 0) {
            put(out, r, 0, hi(c[2]), nullptr);
        } else if (static_cast<double>(c[1]) == cx) {
            put(out, r, lo(c[0]), hi(c[2]), nullptr);
        } else if (cx > mean3) {
            put(out, r, R(c[1]), hi(c[2]), deg);
        } else {
            put(out, r, lo(c[0]), hi(c[1]), deg);
        }
        break;
    }
    case 4:
        if (c[3] <= 0) {
            break;
        }
        if (R(c[1]) > 0) {
            // A first pair that begins left of column 0 may vanish without a mark; one that begins
            // at 0 or later marks degenerate when empty. The second pair never marks anything in
            // this form.
            put(out, r, lo(c[0]), hi(c[1]), R(c[0]) >= 0 ? deg : nullptr);
        }
        if (R(c[2]) < 0 && R(c[3]) >= 0) {
            put(out, r, 0, hi(c[3]), nullptr);
        } else if (R(c[2]) >= 0 && R(c[3]) > R(c[2])) {
            put(out, r, R(c[2]), hi(c[3]), nullptr);
        }
        break;
    case 5:
        if (c[4] <= 0) {
        } else if (c[1] <= 0) {
            put(out, r, lo(c[2]), hi(c[3]), deg);
        } else {
            put(out, r, lo(c[0]), hi(c[1]), deg);
            put(out, r, R(c[3]), hi(c[4]), deg);
        }
        break;
    case 6:
        for (std::size_t k = 0; k < 6; k += 2) {
            if (R(c[k + 1]) >= 0) {
                put(out, r, lo(c[k]), hi(c[k + 1]), R(c[k]) >= 0 ? deg : nullptr);
            }
        }
        break;
    default:
        break;
    }
}

void clippedRow(RasterOut& out, int r, const Crossings& x, double cx)
{
    const auto& c = x.c;
    const float fw = static_cast<float>(out.W);
    const int W = out.W;
    // Clamps the exclusive end before stepping back, so W = 100 with a rounded value of 130 gives
    // last column 99.
    const auto hiW = [W](float v) { return std::min(R(v), W) - 1; };
    bool* deg = &out.degenerate;
    switch (x.n) {
    case 2:
        clippedPair(out, r, c[0], c[1], PairKind::Plain);
        break;
    case 3: {
        const float mean3 = ((c[0] + c[1]) + c[2]) / 3;
        if (c[0] >= fw || c[2] <= 0) {
            out.cut = true;
        } else if (c[1] <= 0) {
            // A middle crossing off one side of the image settles the pairing without the mean:
            // the run then reaches from that border to the crossing on the other side.
            put(out, r, 0, hiW(c[2]), &out.cut);
        } else if (c[1] >= fw) {
            put(out, r, lo(c[0]), W - 1, &out.cut);
        } else if (static_cast<double>(c[1]) == cx) {
            put(out, r, lo(c[0]), hiW(c[2]), deg);
        } else if (cx > mean3) {
            put(out, r, R(c[1]), hiW(c[2]), deg);
        } else {
            put(out, r, lo(c[0]), hi(c[1]), deg);
        }
        break;
    }
    case 4:
        // A row wholly beside the image is marked once. Otherwise each pair is clipped by itself,
        // so one may give a run while the other sets cut.
        if (c[0] >= fw || c[3] <= 0) {
            out.cut = true;
        } else {
            clippedPair(out, r, c[0], c[1], PairKind::Plain);
            clippedPair(out, r, c[2], c[3], PairKind::FourSecond);
        }
        break;
    case 5:
        if (c[0] >= fw || c[4] <= 0 || (c[1] <= 0 && c[3] >= fw)) {
            out.cut = true;
        } else if (c[1] <= 0) {
            put(out, r, lo(c[2]), hiW(c[3]), deg);
        } else if (c[3] >= fw) {
            put(out, r, lo(c[0]), hiW(c[1]), deg);
        } else {
            put(out, r, lo(c[0]), hi(c[1]), deg);
            put(out, r, R(c[3]), hiW(c[4]), deg);
        }
        break;
    case 6:
        for (std::size_t k = 0; k < 6; k += 2) {
            clippedPair(out, r, c[k], c[k + 1], PairKind::Six);
        }
        break;
    default:
        break;
    }
}

// Start angle into [0, 360] by whole turns, as repeated steps of 360 would leave it.
double reduceStart(double s)
{
    if (s < 0) {
        // fmod keeps the sign, so -400 becomes -40 and then 320. Above 360 an exact multiple ends
        // at 360, not 0: 720 gives 360.
        s = std::fmod(s, 360);
        if (s < 0) {
            s += 360;
        }
    }
    if (s > 360) {
        s = std::fmod(s, 360);
        if (s == 0) {
            s = 360;
        }
    }
    return s;
}

} // namespace

void torusRow(RasterOut& out, int r, std::span<const float> sorted, double cx)
{
    Crossings x;
    for (float v : sorted) {
        x.add(v);
    }
    if (x.n < 2) {
        return; // one crossing gives nothing and sets no mark in either form
    }
    // The two forms differ outside the rows: clipped marks cut, unclipped drops negative rows
    // silently. The count test comes first, so an outside row with fewer than two crossings sets
    // no mark.
    if (out.clipped) {
        if (r < 0 || r >= out.H) {
            out.cut = true;
        } else {
            clippedRow(out, r, x, cx);
        }
    } else if (r >= 0) {
        unclippedRow(out, r, x, cx);
    }
}

Code rasterTorus(RasterOut& out, double cx, double cy, double ri, double ro, double s, double e)
{
    if (cx > kLimit || cy > kLimit || ri > kLimit || ro > kLimit) {
        return kBeyondLimit;
    }
    // Far negative centres would make the row walk endless in single precision: same bound both ways.
    if (cx < -kLimit || cy < -kLimit) {
        return kBeyondLimit;
    }
    if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(ri) || !std::isfinite(ro) || !std::isfinite(s)
        || !std::isfinite(e)) {
        return kNotFinite;
    }
    s = reduceStart(s);
    // An extent outside 0 to 360, negative ones included, means the full ring.
    if (e > 360 || e < 0) {
        e = 360;
    }
    // Refuses extents under 0.2 degrees, rings thinner than half a pixel and outer arcs shorter
    // than 2 pixels: ro = 10 with e = 10 gives an arc of about 1.75. It also leaves ro positive,
    // which the reserve below relies on.
    if (e < 0.2 || (ro - ri) + (ro - ri) < 1.0 || ro * e * kPi / 180 < 2.0) {
        return kDegenerate;
    }
    double a2 = s + e;
    // Only the angle for the straight edge is reduced. E keeps the full sum so that it stays above
    // S: s = 300 and e = 120 give a2 = 60 but E at 420 degrees.
    if (a2 > 360) {
        a2 -= 360;
    }
    const double S = s * kPi / 180;
    const double E = (s + e) * kPi / 180;
    const double f0 = static_cast<float>(cy - ro);
    out.runs->reserve(static_cast<std::size_t>(3 * (ro + 1)));
    Crossings x;
    // Each position is f0 plus a whole k, not a running float sum, so no rounding error builds up
    // over many rows.
    for (std::int64_t k = 0; cy + ro > f0 + static_cast<double>(k); ++k) {
        const int r = R(f0 + static_cast<double>(k));
        // Height of the row centre above cy, positive upwards, which makes angles count
        // counter-clockwise on screen: cy = 50 and r = 39 give 10.5.
        const double d = cy - (r + 0.5);
        x.n = 0;
        edgeCrossing(x, s, d, cx, ri, ro);
        edgeCrossing(x, a2, d, cx, ri, ro);
        circleCrossings(x, ri, d, cx, S, E);
        circleCrossings(x, ro, d, cx, S, E);
        // At most six values: an insertion sort keeps it branch-light and in bounds.
        for (int i = 1; i < x.n; ++i) {
            const float v = x.c[static_cast<std::size_t>(i)];
            int j = i;
            for (; j > 0 && x.c[static_cast<std::size_t>(j - 1)] > v; --j) {
                x.c[static_cast<std::size_t>(j)] = x.c[static_cast<std::size_t>(j - 1)];
            }
            x.c[static_cast<std::size_t>(j)] = v;
        }
        torusRow(out, r, std::span<const float>(x.c.data(), static_cast<std::size_t>(x.n)), cx);
    }
    return out.result();
}

} // namespace roiconv
