// Public calls driven by arbitrary bytes against small models: run-array edits against a vector, run painting
// against a per-pixel loop, shape round trips of ROI records, and contour painting with any coordinates.
#include "visiondata/roi.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <opencv2/core.hpp>
#include <vector>

namespace {

// Turns a string of bytes into calls on run arrays, ROI records and the painters, and aborts at
// the first result that differs from a simple model. The entry function takes the first byte to
// choose one of four drivers, which then read their operands from the same Bytes cursor. The
// cursor moves forward only and yields zeros once the input is used up, so short inputs still
// decode. Nothing is kept between two inputs.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size)
        : p_(data)
        , left_(size)
    {
    }
    bool empty() const { return left_ == 0; }
    uint8_t byte()
    {
        if (left_ == 0)
            return 0;
        --left_;
        return *p_++;
    }
    int32_t word()
    {
        // The bytes are joined low byte first in an unsigned value, because shifting into the sign
        // bit of a signed one is best avoided.
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k)
            v |= static_cast<uint32_t>(byte()) << (8 * k);
        return static_cast<int32_t>(v);
    }
    // Small values most of the time, so that indexes hit the array; any int otherwise.
    int32_t index()
    {
        const uint8_t b = byte();
        // Bytes below 0xF0 map to -2 to 9, for example 0 to -2 and 13 to -1, so indexes just
        // outside the array come up often too.
        return b < 0xF0 ? static_cast<int32_t>(b % 12) - 2 : word();
    }
    // Every double, NaN and infinities included, or a small integer-valued one.
    double real()
    {
        // An odd byte selects a whole number from -128 to 127 taken from the next byte; an even
        // one takes eight bytes as the bits of a double.
        if (byte() & 1)
            return static_cast<double>(static_cast<int8_t>(byte()));
        uint64_t bits = 0;
        for (int k = 0; k < 8; ++k)
            bits |= static_cast<uint64_t>(byte()) << (8 * k);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }

private:
    const uint8_t* p_;
    size_t left_;
};

void check(bool ok)
{
    // Unlike assert, abort also stops a build with NDEBUG, and the fuzzer reports it as a crash.
    if (!ok)
        std::abort();
}

bool same(const LyxRunArray& a, const std::vector<LyxRun>& model)
{
    return a.Items() == model;
}

bool valid(const std::vector<LyxRun>& m, int i)
{
    // The sign is tested before the cast, which would turn -1 into a huge index. The size itself
    // is not valid, so the model also ignores an insert at the end.
    return i >= 0 && static_cast<size_t>(i) < m.size();
}

void editRuns(Bytes& in)
{
    LyxRunArray a;
    std::vector<LyxRun> model;
    for (int step = 0; step < 64 && !in.empty(); ++step) {
        const int i = in.index();
        const int j = in.index();
        const LyxRun run(in.index(), in.index(), in.index());
        switch (in.byte() % 10) {
        case 0:
            a.Append(run);
            model.push_back(run);
            break;
        case 1:
            a.Remove(i);
            if (valid(model, i))
                model.erase(model.begin() + i);
            break;
        case 2:
            a.Insert(i, run);
            if (valid(model, i))
                model.insert(model.begin() + i, run);
            break;
        case 3:
            a.Replace(i, run);
            if (valid(model, i))
                model[static_cast<size_t>(i)] = run;
            break;
        case 4:
            a.Swap(i, j);
            if (valid(model, i) && valid(model, j))
                std::swap(model[static_cast<size_t>(i)], model[static_cast<size_t>(j)]);
            break;
        case 5: {
            // The 7s mark the output, so an index out of range must leave them in place.
            LyxRun out(7, 7, 7);
            a.Select(i, &out);
            check(out == (valid(model, i) ? model[static_cast<size_t>(i)] : LyxRun(7, 7, 7)));
            break;
        }
        case 6:
            // Appending the array to itself doubles it, so the limit keeps repeated steps from
            // growing it without bound.
            if (model.size() < 256) {
                a.Append(a);
                // The copy is needed because std::vector::insert does not allow a range from the
                // vector itself.
                const std::vector<LyxRun> twice = model;
                model.insert(model.end(), twice.begin(), twice.end());
            }
            break;
        case 7: {
            // The mask gives 0 to 63 even for negative values, for example 62 for -2. Items added
            // by growing must equal a default LyxRun, as resize makes them.
            const int n = i & 0x3F;
            a.SetSize(n);
            model.resize(static_cast<size_t>(n));
            break;
        }
        case 8:
            if (valid(model, i)) {
                const LyxRun own = model[static_cast<size_t>(i)];
                // Passes an item of the array to its own insert, where shifting the items must not
                // change the value being inserted.
                a.Insert(i, a[i]);
                model.insert(model.begin() + i, own);
            }
            break;
        default: {
            LyxRunArray copy(a);
            LyxRunArray& alias = copy;
            // Assigning through the alias tests self-assignment, and the move after it must leave
            // the source empty while the array keeps its content.
            copy = alias;
            a = std::move(copy);
            check(copy.Length() == 0);
            break;
        }
        }
        check(same(a, model));
    }
}

void paintRuns(Bytes& in)
{
    // Sizes run from -2 to 37, so negative and zero sizes occur as well.
    const int width = in.byte() % 40 - 2;
    const int height = in.byte() % 40 - 2;
    LyxRunArray runs;
    const int n = in.byte() % 16;
    for (int k = 0; k < n; ++k)
        runs.Append(LyxRun(in.index(), in.index(), in.index()));
    // The 3 by 3 matrix of 5s shows whether a refused call touched its output.
    cv::Mat out(3, 3, CV_8UC1, cv::Scalar(5));
    const bool ok = ILyxROIPara().ToMAT(runs, width, height, out);
    check(ok == (width >= 0 && height >= 0));
    if (!ok) {
        check(out.rows == 3 && cv::countNonZero(out != 5) == 0);
        return;
    }
    check(out.rows == height && out.cols == width && out.type() == CV_8UC1);
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            bool covered = false;
            // A pixel is covered if any run holds it, both ends included; a reversed run covers
            // nothing, and overlaps make no difference.
            for (const LyxRun& run : runs.Items())
                covered = covered || (run.row == r && run.colStart <= c && c <= run.colEnd);
            check(out.at<uchar>(r, c) == (covered ? 255 : 0));
        }
    }
}

bool sameReal(double a, double b)
{
    // NaN never equals itself, so two NaNs are counted as the same stored value.
    return a == b || (std::isnan(a) && std::isnan(b));
}

void roundTripShapes(Bytes& in)
{
    ILyxROIPara roi;
    const LyxPoint c(in.real(), in.real());
    const double a = in.real();
    const double b = in.real();
    const double angle = in.real();
    switch (in.byte() % 4) {
    case 0: {
        roi.GenCircle(c, a);
        LyxPoint pc;
        double r = 0;
        // The comparison is false for NaN, so a NaN radius must be refused just like zero or a
        // negative one.
        const bool accepted = a > 0;
        check((roi.ROIType() == ROI_CIRCLE) == accepted);
        check(roi.GetCircle(&pc, &r) == accepted);
        if (accepted)
            check(sameReal(pc.x, c.x) && sameReal(pc.y, c.y) && r == a);
        break;
    }
    case 1: {
        roi.GenRect2(c, a, b, angle);
        LyxPoint pc;
        double l1 = 0, l2 = 0, ang = 0;
        const bool accepted = a > 0 && b > 0;
        check(roi.GetRect2(&pc, &l1, &l2, &ang) == accepted);
        if (accepted)
            check(sameReal(pc.x, c.x) && sameReal(pc.y, c.y) && l1 == a && l2 == b && sameReal(ang, angle));
        break;
    }
    case 2: {
        roi.GenArc(c, a, angle, b);
        LyxPoint pc;
        double r = 0, a1 = 0, a2 = 0;
        const bool generated = a > 0 && b >= 0;
        check((roi.ROIType() == ROI_ARC) == generated);
        // The reader also wants a positive extent.
        check(roi.GetArc(&pc, &r, &a1, &a2) == (generated && b > 0));
        // With b at 0 the arc is generated and GetArc returns false, yet the values are still
        // compared, so the reader must fill its outputs in that case too.
        if (generated)
            check(sameReal(pc.x, c.x) && sameReal(pc.y, c.y) && r == a && sameReal(a1, angle) && a2 == b);
        break;
    }
    default: {
        LyxPointArray pts;
        const int n = in.byte() % 8;
        for (int k = 0; k < n; ++k)
            pts.Append(LyxPoint(in.real(), in.real()));
        roi.GenPolygon(pts);
        LyxPointArray back;
        // Fewer than three points make no polygon, and reading one back must then fail.
        check(roi.GetPolygon(&back) == (n >= 3));
        if (n >= 3) {
            check(back.Length() == n);
            for (int k = 0; k < n; ++k)
                check(sameReal(back[k].x, pts[k].x) && sameReal(back[k].y, pts[k].y));
        }
        break;
    }
    }
}

void paintContours(Bytes& in)
{
    const int width = in.byte() % 24;
    const int height = in.byte() % 24;
    LyxContourArray contours;
    const int n = in.byte() % 4;
    for (int k = 0; k < n; ++k) {
        // Contours have 0 to 6 points, so empty, one-point and two-point ones are painted as well.
        LyxContour::Points_t pts(in.byte() % 7);
        for (auto& p : pts)
            p = { in.real(), in.real() };
        contours.Append(LyxContour(pts));
    }
    cv::Mat out;
    check(ILyxROIPara().ToMAT(contours, width, height, out));
    check(out.rows == height && out.cols == width && out.type() == CV_8UC1);
    // The empty test comes first so that a matrix without pixels is not compared. The rest counts
    // pixels that are neither 0 nor 255.
    check(out.empty() || cv::countNonZero((out != 0) & (out != 255)) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Bytes in(data, size);
    // The first byte modulo 4 picks the driver, so an input that starts with 3 paints contours and
    // one that starts with 2 goes to the shapes.
    switch (in.byte() % 4) {
    case 0:
        editRuns(in);
        break;
    case 1:
        paintRuns(in);
        break;
    case 2:
        roundTripShapes(in);
        break;
    default:
        paintContours(in);
        break;
    }
    return 0;
}
