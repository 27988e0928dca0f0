// LyxROIDataConvertAlg::GetRect: the part of a width x height image that a ROI occupies.
#include "guarded.h"
#include "roiconvert/LyxROIDataConvert.h"
#include "roiconvert/LyxROIDataConvertAlg.h"
#include "roiconvert/RunOperation.h"
#include "visiondata/roi.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace {

using roiconv::Code;
constexpr double kPi = 3.141592653589793;

// Caller-owned output pointers, held as plain addresses. write() dereferences the four without a
// check, so they must be valid for as long as a Bounds uses them. Paths that return a code before
// reaching write() leave the caller's values as they were.
struct Out {
    float* x;
    float* y;
    float* w;
    float* h;
    void write(float vx, float vy, float vw, float vh) const
    {
        *x = vx;
        *y = vy;
        *w = vw;
        *h = vh;
    }
};

// Running bounds of the points passed to add(). The start values act as an empty box: minimum at
// 10000000, maximum at -1. A shape lying wholly at negative x, say -20 to -5, therefore ends with
// maxx at -1 rather than -5, which still satisfies the "maxx <= 0" tests that reject it.
struct Box {
    float minx = 10000000.0f;
    float miny = 10000000.0f;
    float maxx = -1.0f;
    float maxy = -1.0f;
    void add(float px, float py)
    {
        minx = std::min(minx, px);
        miny = std::min(miny, py);
        maxx = std::max(maxx, px);
        maxy = std::max(maxy, py);
    }
};

// True when no value is NaN or infinite; an empty list also gives true. Shape methods call it
// before doing geometry, because comparisons with NaN are false and would let a bad parameter slip
// through the outside tests.
bool finite(std::initializer_list<double> values)
{
    return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// Width is tested first, so a rectangle short both ways, such as 0.5 x 0.5 with a minimum of 1,
// reports kWidthTooSmall. A side equal to the minimum passes.
Code sizeCode(float w, float h, float minimum)
{
    if (w < minimum) {
        return roiconv::kWidthTooSmall;
    }
    return h < minimum ? roiconv::kHeightTooSmall : roiconv::kOk;
}

// Clamps both ends of each axis into the image. With W = 100, a box from -5 to 30 gives left 0 and
// width 30. A box wholly beyond a border collapses to zero size and yields a too-small code
// instead of kOutside, so callers run their outside tests first. The rectangle is written before
// its size is judged.
Code clipToImage(const Box& b, int W, int H, const Out& out)
{
    const float fw = static_cast<float>(W);
    const float fh = static_cast<float>(H);
    const float left = std::min(fw, std::max(0.0f, b.minx));
    const float right = std::min(fw, std::max(0.0f, b.maxx));
    const float top = std::min(fh, std::max(0.0f, b.miny));
    const float bottom = std::min(fh, std::max(0.0f, b.maxy));
    out.write(left, top, right - left, bottom - top);
    return sizeCode(right - left, bottom - top, 1);
}

// Corners of a rectangle with the given centre and size, turned by `angle` as OpenCV turns it.
Box rotatedBox(float cx, float cy, float w, float h, float angle, std::array<cv::Point2f, 4>& corners)
{
    // points() delivers the corners in order around the rectangle, and rect2Overlaps relies on
    // that to walk the edges. The returned box encloses the turned corners: a 40 x 20 rectangle
    // turned by 90 degrees gives a box 20 wide and 40 high.
    cv::RotatedRect(cv::Point2f(cx, cy), cv::Size2f(w, h), angle).points(corners.data());
    Box b;
    for (const cv::Point2f& p : corners) {
        b.add(p.x, p.y);
    }
    return b;
}

// An image with zero width or height makes an empty mask, which counts as having nothing set.
bool anyPixelSet(const cv::Mat& mask)
{
    return !mask.empty() && cv::countNonZero(mask) > 0;
}

// Image extent in continuous coordinates. Both far borders belong to it, so for W = 100 the
// position x = 100 is contained although the last pixel column is 99. The corner order (0,0),
// (W,0), (W,H), (0,H) is relied on wherever borders are built from corner indices.
struct Image {
    int W;
    int H;
    std::array<LyxPoint, 4> corners() const
    {
        return { LyxPoint(0, 0), LyxPoint(W, 0), LyxPoint(W, H), LyxPoint(0, H) };
    }
    bool contains(double px, double py) const { return 0 <= px && px <= W && 0 <= py && py <= H; }
};

// One method per ROI shape, chosen by GetRect. They follow a common plan: fetch the parameters,
// refuse unusable ones, decide whether the shape meets the image at all, then write the clipped
// rectangle and return a code. A too-small result found after clipping is still written out, so a
// caller must go by the code, not by whether the outputs changed.
class Bounds : public m_Math {
public:
    Bounds(int W, int H, const Out& out)
        : img_ { W, H }
        , out_(out)
    {
    }

    // Takes p1 as the top left corner and p2 as the bottom right one. The work is done in float,
    // the type of the outputs.
    Code rect1(const LyxROI& roi)
    {
        LyxPoint p1;
        LyxPoint p2;
        // The getter's verdict is kept for later instead of returned at once, because a rectangle
        // reaching beyond all four borders yields the whole image even when the getter refuses it.
        // Moving the refusal up would change that result, and so would moving up the finite test,
        // since infinite corners can also qualify.
        const bool ok = roi.GetRect1(&p1, &p2);
        const float x1 = static_cast<float>(p1.x);
        const float y1 = static_cast<float>(p1.y);
        const float x2 = static_cast<float>(p2.x);
        const float y2 = static_cast<float>(p2.y);
        const float fw = static_cast<float>(img_.W);
        const float fh = static_cast<float>(img_.H);
        if (x1 < 0 && y1 < 0 && x2 > fw && y2 > fh) {
            return whole();
        }
        if (!ok) {
            return roiconv::kGetterRefused;
        }
        if (!finite({ y1, x1, y2, x2 })) {
            return roiconv::kNotFinite;
        }
        // The borders are treated differently: ending exactly at 0 is outside, while starting
        // exactly at the far border is not. For W = 100, a rectangle from x = 100 to 120 passes
        // here, is clipped to 100..100 and comes back as kWidthTooSmall.
        if (y2 <= 0 || x2 <= 0 || x1 > fw || y1 > fh) {
            return roiconv::kOutside;
        }
        const float left = std::max(0.0f, x1);
        const float top = std::max(0.0f, y1);
        const float right = std::min(fw, x2);
        const float bottom = std::min(fh, y2);
        out_.write(left, top, right - left, bottom - top);
        if (std::fabs(left - right) < 1) {
            return roiconv::kWidthTooSmall;
        }
        return std::fabs(top - bottom) < 1 ? roiconv::kHeightTooSmall : roiconv::kOk;
    }

    // Clips the square around the circle, after settling two cases that the square cannot show: a
    // disc covering the whole image, and a disc whose square overlaps the image while the disc
    // itself does not.
    Code circle(const LyxROI& roi)
    {
        LyxPoint c;
        double r = 0;
        if (!roi.GetCircle(&c, &r)) {
            return roiconv::kGetterRefused;
        }
        if (!finite({ c.y, c.x, r })) {
            return roiconv::kNotFinite;
        }
        const auto corners = img_.corners();
        // A disc is convex, so holding the four corners means holding the whole image.
        if (std::all_of(corners.begin(), corners.end(),
                [&](const LyxPoint& k) { return std::hypot(k.x - c.x, k.y - c.y) <= r; })) {
            return whole();
        }
        const double W = img_.W;
        const double H = img_.H;
        // The sides are clipped one at a time, and each is compared with the opposite border as
        // soon as it is known, so an outside circle leaves the outputs untouched.
        const float top = static_cast<float>(std::max(0.0, c.y - r));
        if (top > H) {
            return roiconv::kOutside;
        }
        const float left = static_cast<float>(std::max(0.0, c.x - r));
        if (left > W) {
            return roiconv::kOutside;
        }
        const float right = static_cast<float>(std::min(W, c.x + r));
        if (right < 0) {
            return roiconv::kOutside;
        }
        const float bottom = static_cast<float>(std::min(H, c.y + r));
        if (bottom < 0) {
            return roiconv::kOutside;
        }
        // With the centre outside, the square may cover an image corner that the disc misses.
        // Centre (-8, -8) with radius 10 has a square reaching (2, 2), yet the corner (0, 0) is
        // 11.3 away. The r + 1 passed along is a cap larger than the radius, so it cannot by
        // itself make the circle count as touching.
        if (c.x < 0 || c.y > H || c.x > W || c.y < 0) {
            if (r < nearestBorder(c, r + 1)) {
                return roiconv::kOutside;
            }
        }
        out_.write(left, top, right - left, bottom - top);
        return sizeCode(right - left, bottom - top, 1);
    }

    // Finds the bounds of a ring sector from its four corner points plus those axis extremes of
    // the outer arc that the sector sweeps over, then checks that the sector, not just its box,
    // meets the image. r1 and r2 are the inner and outer radius; s and e are the start angle and
    // the extent in degrees.
    Code torus(const LyxROI& roi)
    {
        LyxPoint c;
        double r1 = 0;
        double r2 = 0;
        double s = 0;
        double e = 0;
        if (!roi.GetTorus(&c, &r1, &r2, &s, &e)) {
            return roiconv::kGetterRefused;
        }
        // A ring without thickness selects the whole image. This comes before the finite test, so
        // it also decides for such radii when another parameter is not finite.
        if (r1 >= r2) {
            return whole();
        }
        if (!finite({ c.y, c.x, r1, r2, s, e })) {
            return roiconv::kNotFinite;
        }
        e = std::min(e, 360.0);
        if (s > 360) {
            // Whole turns at once: stepping by 360 never ends for huge starts.
            s = std::fmod(s, 360);
            // A start of exactly 360 is not reduced above, so whole multiples are brought to 360
            // as well: 720 becomes 360 and behaves the same, while 725 becomes 5.
            if (s == 0) {
                s = 360;
            }
        }
        // Image y grows downwards, so the sine is subtracted to make angles run counterclockwise
        // on screen: 90 degrees is the point above the centre.
        const auto at = [&](double rho, double deg) {
            const double t = deg * kPi / 180;
            return LyxPoint(c.x + rho * std::cos(t), c.y - rho * std::sin(t));
        };
        // Indices 0 and 2 are the ends of the straight edge at the start angle, 1 and 3 those of
        // the edge at the end angle. The border crossing test further down pairs them that way.
        const std::array<LyxPoint, 4> sector = { at(r1, s), at(r1, s + e), at(r2, s), at(r2, s + e) };
        Box box;
        for (const LyxPoint& p : sector) {
            box.add(static_cast<float>(p.x), static_cast<float>(p.y));
        }
        // The sector passes the 0 degree axis in two ways. A non-negative start with s + e above
        // 360 is "wrapped", and end is brought back by a turn: 300 + 100 gives end = 40. A
        // negative start is "lifted" by a turn, and end may then stay above 360: -30 with extent
        // 150 gives s = 330 and end = 480.
        const bool wrapped = s + e > 360;
        bool lifted = false;
        double end = 0;
        if (wrapped) {
            end = s + e - 360;
        } else {
            if (s < 0) {
                s += 360;
                lifted = true;
            }
            end = s + e;
        }
        const float fcx = static_cast<float>(c.x);
        const float fcy = static_cast<float>(c.y);
        const float fr = static_cast<float>(r2);
        for (double q : { 90.0, 180.0, 270.0 }) {
            // Adds the arc's extreme point for a quarter axis lying strictly within the sweep. The
            // first clause says end - e < q < end: start 45 with extent 90 gives end 135 and takes
            // in q = 90. The second catches axes passed before a wrap. The third catches axes
            // passed after a lifted start crosses 0: for end = 480, q = 90 qualifies as 480 > 450.
            if ((end > q && e > end - q) || (wrapped && s < q) || (lifted && end > q + 360)) {
                if (q == 90) {
                    box.add(fcx, static_cast<float>(fcy - fr));
                } else if (q == 180) {
                    box.add(static_cast<float>(fcx - fr), fcy);
                } else {
                    box.add(fcx, static_cast<float>(fcy + fr));
                }
            }
        }
        // The 0 degree axis is handled apart, since it is crossed exactly where the angle turns
        // over. A start of exactly 360 needs no extra point: the outer corner at the start angle
        // is already there.
        if ((wrapped && s < 360) || (lifted && end > 360)) {
            box.add(static_cast<float>(fcx + fr), fcy);
        }
        const float fw = static_cast<float>(img_.W);
        const float fh = static_cast<float>(img_.H);
        const float top = std::max(0.0f, box.miny);
        const float left = std::max(0.0f, box.minx);
        const float right = std::min(fw, box.maxx);
        const float bottom = std::min(fh, box.maxy);
        if (top > fh || left > fw || right <= 0 || bottom <= 0) {
            return roiconv::kOutside;
        }
        // The box is written before the exact overlap tests, so a later kOutside can come back
        // with the outputs already changed.
        out_.write(left, top, right - left, bottom - top);
        if (const Code code = sizeCode(right - left, bottom - top, 1); code != roiconv::kOk) {
            return code;
        }
        const auto inside = [&](const LyxPoint& p) { return 0 < p.x && p.x <= img_.W && 0 < p.y && p.y <= img_.H; };
        // Tries cheap proofs of overlap before drawing. With the centre in the image, one sector
        // corner inside is enough; with the centre outside, a straight edge of the sector crossing
        // a border is. If neither proof succeeds, nothing is decided yet and the mask below
        // settles it.
        if (0 < c.x && c.x <= img_.W && 0 < c.y && c.y <= img_.H) {
            if (std::any_of(sector.begin(), sector.end(), inside)) {
                return roiconv::kOk;
            }
        } else {
            const auto k = img_.corners();
            const std::array<std::pair<LyxPoint, LyxPoint>, 4> borders = { std::pair { k[0], k[3] },
                std::pair { k[3], k[2] }, std::pair { k[2], k[1] }, std::pair { k[1], k[0] } };
            for (const auto& [from, to] : { std::pair { sector[0], sector[2] }, std::pair { sector[1], sector[3] } }) {
                for (const auto& [b0, b1] : borders) {
                    if (segCrashSegP(&from, &to, &b0, &b1)) {
                        return roiconv::kOk;
                    }
                }
            }
        }
        // Draws the outer sector, then erases the inner disc; a pixel left over means the ring
        // sector touches the image. The order matters, as the inner disc must be cut out of what
        // was drawn. Angles are negated because cv::ellipse turns clockwise on screen, opposite to
        // the angles used here.
        cv::Mat mask = cv::Mat::zeros(img_.H, img_.W, CV_8UC1);
        const cv::Point centre(static_cast<int>(c.x), static_cast<int>(c.y));
        cv::ellipse(mask, centre, cv::Size(static_cast<int>(r2), static_cast<int>(r2)), 0, -s, -(s + e),
            cv::Scalar(255), cv::FILLED, cv::LINE_8);
        cv::ellipse(mask, centre, cv::Size(static_cast<int>(r1), static_cast<int>(r1)), 0, 0, 360, cv::Scalar(0),
            cv::FILLED, cv::LINE_8);
        return anyPixelSet(mask) ? roiconv::kOk : roiconv::kOutside;
    }

    // Uses the bounding rectangle of the vertices, clipped to the image. If a vertex lies in the
    // image, overlap is certain and no mask is drawn.
    Code polygon(const LyxROI& roi)
    {
        LyxPointArray pts;
        if (!roi.GetPolygon(&pts)) {
            return roiconv::kGetterRefused;
        }
        std::vector<cv::Point2f> fpts;
        std::vector<cv::Point> ipts;
        bool anyInside = false;
        for (int i = 0; i < pts.Length(); ++i) {
            const LyxPoint p = pts[i];
            const cv::Point2f f(static_cast<float>(p.x), static_cast<float>(p.y));
            // The narrowed floats are tested, not the doubles, because the bounding rectangle and
            // the integer vertices are made from the floats.
            if (!finite({ f.x, f.y })) {
                return roiconv::kNotFinite;
            }
            anyInside = anyInside || img_.contains(p.x, p.y);
            fpts.push_back(f);
            ipts.emplace_back(static_cast<int>(f.x), static_cast<int>(f.y));
        }
        // With no vertex inside, the polygon may still cross the image or surround it, so it is
        // filled into an image-sized mask to find out.
        if (!anyInside) {
            // Without this the corner pixels read below would not exist.
            if (img_.W <= 0 || img_.H <= 0) {
                return roiconv::kOutside;
            }
            cv::Mat mask = cv::Mat::zeros(img_.H, img_.W, CV_8UC1);
            std::vector<std::vector<cv::Point>> polys = { ipts };
            cv::fillPoly(mask, polys, cv::Scalar(255), cv::LINE_8);
            if (!anyPixelSet(mask)) {
                return roiconv::kOutside;
            }
            const int r = img_.H - 1;
            const int cl = img_.W - 1;
            // With no vertex inside and the four corner pixels filled, the polygon is taken to
            // cover the whole image.
            if (mask.at<uchar>(0, 0) && mask.at<uchar>(r, 0) && mask.at<uchar>(r, cl) && mask.at<uchar>(0, cl)) {
                return whole();
            }
        }
        // For float points boundingRect returns whole pixels and counts the last one, so vertices
        // from x = 10 to 20 give a width of 11. Clipping works on the exclusive right end: x = -5
        // with width 31 ends at 26, which leaves left 0 and width 26.
        const cv::Rect b = cv::boundingRect(fpts);
        const int left = std::max(b.x, 0);
        const int width = std::min(b.x + b.width, img_.W) - left;
        const int top = std::max(b.y, 0);
        const int height = std::min(b.y + b.height, img_.H) - top;
        out_.write(
            static_cast<float>(left), static_cast<float>(top), static_cast<float>(width), static_cast<float>(height));
        // The minimum is 2 here, not 1 as for the other shapes: since boundingRect counts the last
        // pixel, even a polygon with a single x value has width 1.
        return sizeCode(static_cast<float>(width), static_cast<float>(height), 2);
    }

    // l1 and l2 are full side lengths and angle is in degrees. Rectangles close to a quarter turn
    // are handed on as axis-parallel ones; the rest are bounded by their turned corners.
    Code rect2(const LyxROI& roi, LyxROIDataConvertAlg& alg)
    {
        LyxPoint c;
        double l1 = 0;
        double l2 = 0;
        double angle = 0;
        roi.GetRect2(&c, &l1, &l2, &angle);
        // The getter's own result is not consulted; an ROI record without parameters is what
        // counts as refused.
        if (roi.Record().params.Length() == 0) {
            return roiconv::kGetterRefused;
        }
        // Written as a negated comparison so that NaN fails it too. A NaN side is thus reported as
        // too small and does not reach the finite test.
        if (!(l1 > 1)) {
            return roiconv::kWidthTooSmall;
        }
        if (!(l2 > 1)) {
            return roiconv::kHeightTooSmall;
        }
        if (!finite({ c.y, c.x, l1, l2, angle })) {
            return roiconv::kNotFinite;
        }
        // Returns the quarter angle within tol degrees, or -1 if there is none. The comparison
        // does not reduce by whole turns, so -90 and 450 match nothing and take the general path.
        const auto nearQuarter = [&](double tol) {
            for (double q : { 0.0, 90.0, 180.0, 270.0, 360.0 }) {
                if (std::fabs(angle - q) < tol) {
                    return q;
                }
            }
            return -1.0;
        };
        // Within 0.1 degree the tilt is dropped, and at 90 or 270 the sides swap. Centre (50, 50),
        // sides 40 and 20, angle 90.05 gives half sizes 10 and 20, hence corners (40, 30) and (60,
        // 70). Going through GetRect again applies the rules for axis-parallel rectangles,
        // including the whole-image case.
        if (const double q = nearQuarter(0.1); q >= 0) {
            const bool upright = q == 90 || q == 270;
            const double h1 = (upright ? l2 : l1) / 2;
            const double h2 = (upright ? l1 : l2) / 2;
            LyxROI axis;
            axis.GenRect1(LyxPoint(static_cast<float>(c.x - h1), static_cast<float>(c.y - h2)),
                LyxPoint(static_cast<float>(c.x + h1), static_cast<float>(c.y + h2)));
            return alg.GetRect(img_.W, img_.H, axis, out_.x, out_.y, out_.w, out_.h);
        }
        std::array<cv::Point2f, 4> k {};
        // OpenCV turns clockwise on screen while the ROI angle runs counterclockwise, hence 360 -
        // angle.
        const Box box = rotatedBox(static_cast<float>(c.x), static_cast<float>(c.y), static_cast<float>(l1),
            static_cast<float>(l2), static_cast<float>(360 - angle), k);
        // Coordinates far larger than the sides can round to the same float, leaving a box without
        // extent.
        if (box.miny == box.maxy || box.minx == box.maxx) {
            return roiconv::kOutside;
        }
        const float fw = static_cast<float>(img_.W);
        const float fh = static_cast<float>(img_.H);
        // Up to half a degree from a quarter turn, the box nearly equals the rectangle, so a box
        // that merely touches a border is already outside. Other angles leave the decision to
        // rect2Overlaps.
        if (nearQuarter(0.5) >= 0
            && ((box.maxy <= 0 && box.miny <= 0) || (box.miny >= fh && box.maxy >= fh)
                || (box.maxx <= 0 && box.minx <= 0) || (box.minx >= fw && box.maxx >= fw))) {
            return roiconv::kOutside;
        }
        if (!rect2Overlaps(c, angle, k)) {
            return roiconv::kOutside;
        }
        return clipToImage(box, img_.W, img_.H, out_);
    }

    // Clips the box of the turned rectangle around the ellipse, not the tightest box of the curve.
    // With both radii 10 and an angle of 45 degrees, it reaches 14.1 from the centre instead of
    // 10.
    Code ellipse(const LyxROI& roi)
    {
        LyxPoint c;
        double r1 = 0;
        double r2 = 0;
        double angle = 0;
        if (!roi.GetEllipse(&c, &r1, &r2, &angle)) {
            return roiconv::kGetterRefused;
        }
        if (!finite({ c.y, c.x, r1, r2, angle })) {
            return roiconv::kNotFinite;
        }
        std::array<cv::Point2f, 4> k {};
        const float d1 = static_cast<float>(r1) * 2.0f;
        const float d2 = static_cast<float>(r2) * 2.0f;
        const Box box
            = rotatedBox(static_cast<float>(c.x), static_cast<float>(c.y), d1, d2, static_cast<float>(360 - angle), k);
        const auto corners = img_.corners();
        // An ellipse is convex, so containing the four image corners means containing the image.
        if (std::all_of(corners.begin(), corners.end(), [&](const LyxPoint& p) { return isInEllipse(p, roi); })) {
            return whole();
        }
        const float fw = static_cast<float>(img_.W);
        const float fh = static_cast<float>(img_.H);
        if (box.maxx <= 0 || box.maxy <= 0 || box.minx > fw || box.miny > fh) {
            return roiconv::kOutside;
        }
        // A centre inside the image proves overlap. Otherwise the box may reach in where the curve
        // does not, so the costlier check runs.
        if (!img_.contains(c.x, c.y) && !ellipseOverlaps(roi, c, r1, r2, angle)) {
            return roiconv::kOutside;
        }
        return clipToImage(box, img_.W, img_.H, out_);
    }

private:
    Code whole()
    {
        out_.write(0, 0, static_cast<float>(img_.W), static_cast<float>(img_.H));
        return roiconv::kOk;
    }

    // Distances to the left, top, bottom and right borders, in that order.
    std::array<double, 4> borderDistances(const LyxPoint& c)
    {
        const auto k = img_.corners();
        return { pointToSegT(c, k[0], k[3]), pointToSegT(c, k[0], k[1]), pointToSegT(c, k[3], k[2]),
            pointToSegT(c, k[2], k[1]) };
    }

    // Smallest border distance, but no larger than start, which serves as a cap.
    double nearestBorder(const LyxPoint& c, double start)
    {
        const auto d = borderDistances(c);
        return std::min({ start, d[0], d[1], d[2], d[3] });
    }

    // Exact overlap test for a turned rectangle, cheapest proofs first: its centre or a corner in
    // the image, then the image wholly inside it, then an edge crossing a border. k must hold the
    // corners in order around the rectangle.
    bool rect2Overlaps(const LyxPoint& c, double angle, const std::array<cv::Point2f, 4>& k)
    {
        if (img_.contains(c.x, c.y)) {
            return true;
        }
        for (const cv::Point2f& p : k) {
            if (img_.contains(p.x, p.y)) {
                return true;
            }
        }
        // Turning by +angle about the centre undoes the turn applied to the corners, so in that
        // frame the rectangle is axis-parallel and containment becomes a plain range test.
        const double a = angle * kPi / 180;
        const auto turn = [&](double px, double py) {
            return LyxPoint(std::cos(a) * (px - c.x) - std::sin(a) * (py - c.y) + c.x,
                std::sin(a) * (px - c.x) + std::cos(a) * (py - c.y) + c.y);
        };
        double lox = INFINITY;
        double loy = INFINITY;
        double hix = -INFINITY;
        double hiy = -INFINITY;
        for (const cv::Point2f& p : k) {
            const LyxPoint t = turn(p.x, p.y);
            lox = std::min(lox, t.x);
            loy = std::min(loy, t.y);
            hix = std::max(hix, t.x);
            hiy = std::max(hiy, t.y);
        }
        const auto corners = img_.corners();
        // Requires the four image corners together. An image only partly inside the rectangle has
        // an edge crossing, which the loop below looks for.
        if (std::all_of(corners.begin(), corners.end(), [&](const LyxPoint& q) {
                const LyxPoint t = turn(q.x, q.y);
                return lox <= t.x && t.x <= hix && loy <= t.y && t.y <= hiy;
            })) {
            return true;
        }
        const std::array<std::pair<LyxPoint, LyxPoint>, 4> borders
            = { std::pair { corners[0], corners[1] }, std::pair { corners[1], corners[2] },
                  std::pair { corners[2], corners[3] }, std::pair { corners[3], corners[0] } };
        m_Geometry::MLine probe;
        for (std::size_t i = 0; i < 4; ++i) {
            // The modulo closes the outline: the last edge runs from corner 3 back to corner 0.
            m_Geometry::MLine edge(LyxPoint(k[i].x, k[i].y), LyxPoint(k[(i + 1) % 4].x, k[(i + 1) % 4].y));
            for (const auto& [b0, b1] : borders) {
                m_Geometry::MLine border(b0, b1);
                LyxPoint hit;
                if (probe.IsInnerNode(edge, border, false, false, hit)) {
                    return true;
                }
            }
        }
        return false;
    }

    // Called when the centre lies outside the image. It picks the border point or corner nearest
    // to the centre and accepts at once if that lies well inside the ellipse; otherwise it draws
    // the ellipse and looks for a set pixel.
    bool ellipseOverlaps(const LyxROI& roi, const LyxPoint& c, double r1, double r2, double angle)
    {
        const auto d = borderDistances(c);
        // The running minima are kept apart because the selection below compares each distance
        // with the minimum of those before it, which tells which border is nearest.
        const double m1 = std::min(d[0], 2 * r1 + 1);
        const double m2 = std::min(m1, d[1]);
        const double m3 = std::min(m2, d[2]);
        const double dmin = std::min(m3, d[3]);
        const int hw = img_.W / 2;
        const int hh = img_.H / 2;
        LyxPoint k;
        // Picks the image corner on the same side of the image middle as the centre, using integer
        // halves of the size.
        if (c.x < hw) {
            k = c.y > hh ? LyxPoint(0, img_.H) : LyxPoint(0, 0);
        } else {
            k = c.y < hh ? LyxPoint(img_.W, 0) : LyxPoint(img_.W, img_.H);
        }
        LyxPoint t = k;
        // A border closer than that corner gives a nearer test point, straight across from the
        // centre. For distances 30, 12, 50, 80 and a large r1, m1 is 30 and 12 < 30 moves the
        // point to the top border; m2 is then 12, so the later borders do not replace it.
        if (dmin < std::hypot(c.x - k.x, c.y - k.y)) {
            t = LyxPoint(0, c.y);
            if (d[1] < m1) {
                t = LyxPoint(c.x, 0);
            }
            if (d[2] < m2) {
                t = LyxPoint(c.x, img_.H);
            }
            if (d[3] < m3) {
                t = LyxPoint(img_.W, c.y);
            }
        }
        // Inside the ellipse with a margin of 150 in the focus-distance sum.
        const double phi = angle * kPi / 180;
        // The foci lie at distance e from the centre along the longer axis: radii 50 and 30 give e
        // = 40. If r2 is the longer one, the direction is perpendicular to r1's. The signs allow
        // for y growing downwards.
        const double major = std::max(r1, r2);
        const double e = std::sqrt(std::fabs(r1 * r1 - r2 * r2));
        const double ux = r1 >= r2 ? std::cos(phi) : std::sin(phi);
        const double uy = r1 >= r2 ? -std::sin(phi) : std::cos(phi);
        const double sum = std::hypot(t.x - (c.x - e * ux), t.y - (c.y - e * uy))
            + std::hypot(t.x - (c.x + e * ux), t.y - (c.y + e * uy));
        // Inside an ellipse, the distances to the two foci sum to at most 2 * major. Because of
        // the margin, this shortcut cannot succeed for a longer radius below 75; such ellipses go
        // to the mask.
        if (sum + 150 <= 2 * major) {
            return true;
        }
        (void)roi;
        cv::Mat mask = cv::Mat::zeros(img_.H, img_.W, CV_8UC1);
        cv::ellipse(mask, cv::Point(static_cast<int>(c.x), static_cast<int>(c.y)),
            cv::Size(static_cast<int>(r1), static_cast<int>(r2)), -angle, 0, 360, cv::Scalar(255), cv::FILLED,
            cv::LINE_8);
        return anyPixelSet(mask);
    }

    Image img_;
    Out out_;
};

} // namespace

// Refuses negative sizes, then dispatches on the ROI type. Zero sizes are let through, so the
// shape methods must cope with an empty image. rect2 calls back into this method for nearly
// axis-parallel rectangles.
VisionErrorCode LyxROIDataConvertAlg::GetRect(int width, int height, LyxROI roi, float* x, float* y, float* w, float* h)
{
    // Negative sizes cannot make a scratch mask; refuse them before any shape is looked at.
    if (width < 0) {
        return roiconv::kArg1Range;
    }
    if (height < 0) {
        return roiconv::kArg2Range;
    }
    return roiconv::guarded([&]() -> VisionErrorCode {
        const Out out { x, y, w, h };
        Bounds b(width, height, out);
        switch (roi.ROIType()) {
        case ROI_RECT1:
            return b.rect1(roi);
        case ROI_CIRCLE:
            return b.circle(roi);
        case ROI_TORUS:
            return b.torus(roi);
        case ROI_POLYGON:
            return b.polygon(roi);
        case ROI_RECT2:
            return b.rect2(roi, *this);
        case ROI_ELLIPSE:
            return b.ellipse(roi);
        // A mask has no outline to compute with, so it is turned into runs for this image size,
        // and the rectangle around those runs is reported.
        case ROI_MASK: {
            std::vector<LyxRun> runs;
            RunOperation raster;
            const VisionErrorCode code = raster.ROItoRL(roi, &runs, width, height);
            if (code != roiconv::kOk) {
                return code;
            }
            int bx = 0;
            int by = 0;
            int bw = 0;
            int bh = 0;
            VIDEZ::LyxROIDataConvert().GetBoundingRect(runs, &bx, &by, &bw, &bh);
            out.write(static_cast<float>(bx), static_cast<float>(by), static_cast<float>(bw), static_cast<float>(bh));
            return roiconv::kOk;
        }
        // Types without a case above give an empty rectangle together with kOk, so success alone
        // does not mean there is an area to work on.
        default:
            out.write(0, 0, 0, 0);
            return roiconv::kOk;
        }
    });
}
