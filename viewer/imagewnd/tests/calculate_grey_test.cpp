// Grey statistics: histogram rows, deviation from the rounded-down mean, profiles, clipping and the queue.
#include "calculate_grey_thread.h"
#include "display_converter.h"

#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <vector>

namespace {

using imagewnd::CalculateGreyThread;
using imagewnd::GreyLists;

// What one calculateResult call returned and filled in. In histogram mode a colour list holds 256
// positions in row 0 and the counts in row 1; stats has one row per channel with minimum, maximum,
// mean and deviation.
struct Result {
    bool delivered;
    GreyLists red, green, blue, stats;
};

// Calculates directly on the calling thread, without start(). Right and bottom are exclusive, so
// 0, 5, 0, 3 covers a 5 x 3 frame. Each call fills new lists, but the mode and the profile indices
// set on t carry over to the next call.
Result calc(CalculateGreyThread& t, const QImage& frame, quint32 l, quint32 r, quint32 top, quint32 b)
{
    Result res;
    res.delivered = t.calculateResult(frame, res.red, res.green, res.blue, res.stats, l, r, top, b);
    return res;
}

// Fills the image row by row. The list must hold at least w * h values, since the iterator is not
// checked against its end. Going through scanLine keeps row padding out of the values.
QImage grey(int w, int h, std::initializer_list<int> values)
{
    QImage image(w, h, QImage::Format_Grayscale8);
    auto it = values.begin();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.scanLine(y)[x] = uchar(*it++);
    return image;
}

TEST(GreyStatistics, HistogramRows)
{
    CalculateGreyThread t;
    QImage all77(5, 3, QImage::Format_Grayscale8); // rows padded to 8 bytes
    all77.fill(77);
    Result r = calc(t, all77, 0, 5, 0, 3);
    ASSERT_TRUE(r.delivered);
    EXPECT_EQ(r.stats, (GreyLists { { 77, 77, 77, 0 } }));
    // 5 x 3 pixels give 15; a count that included the padding bytes of the rows would differ.
    EXPECT_EQ(r.red[1][77], 15);
    EXPECT_EQ(r.red[0].size(), 256);

    r = calc(t, grey(2, 2, { 0, 0, 255, 255 }), 0, 2, 0, 2);
    ASSERT_EQ(r.stats.size(), 1);
    // The true mean is 127.5 and is cut to 127. The deviation is taken from that 127: the squares
    // 127² and 128² average 16256.5, whose root is 127.50098, whereas 127.5 as mean would give
    // exactly 127.5.
    EXPECT_EQ(r.stats[0][2], 127);
    EXPECT_NEAR(r.stats[0][3], 127.50098, 1e-5);

    QImage red(3, 2, QImage::Format_RGB888);
    red.fill(QColor(255, 0, 0));
    r = calc(t, red, 0, 3, 0, 2);
    EXPECT_EQ(r.stats, (GreyLists { { 255, 255, 255, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } }));
    // The 6 pixels have no green, so they all fall into bin 0.
    EXPECT_EQ(r.green[1][0], 6);
}

TEST(GreyStatistics, ClippingAndEmptyRegions)
{
    CalculateGreyThread t;
    const QImage image = grey(3, 1, { 10, 20, 30 });
    // A left bound beyond the width (or wrapped below 0) starts at 0; a right bound ends at the width.
    Result r = calc(t, image, quint32(-4), 99, 0, 1);
    ASSERT_TRUE(r.delivered);
    EXPECT_EQ(r.stats[0], (QVector<double> { 10, 30, 20, std::sqrt(200.0 / 3) }));
    // Equal left and right bounds enclose no column, so nothing is delivered; the checks below
    // expect the same in profile mode for an empty row range and for a null image.
    EXPECT_FALSE(calc(t, image, 1, 1, 0, 1).delivered);
    t.calculateType = CalculateGreyThread::LineProfile;
    EXPECT_FALSE(calc(t, image, 0, 3, 1, 1).delivered);
    EXPECT_FALSE(calc(t, QImage(), 0, 3, 0, 1).delivered);
    // Other depths deliver empty lists.
    r = calc(t, QImage(3, 1, QImage::Format_ARGB32), 0, 3, 0, 1);
    EXPECT_TRUE(r.delivered);
    EXPECT_TRUE(r.red.isEmpty() && r.stats.isEmpty());
}

TEST(GreyStatistics, Profiles)
{
    CalculateGreyThread t;
    t.calculateType = CalculateGreyThread::LineProfile;
    Result r = calc(t, grey(3, 2, { 10, 20, 30, 1, 2, 3 }), 0, 3, 0, 2);
    EXPECT_EQ(r.red, (GreyLists { { 0, 1, 2 }, { 10, 20, 30 } }));
    // The profile statistics leave the deviation at 0 although the values differ.
    EXPECT_EQ(r.stats, (GreyLists { { 10, 30, 20, 0 } }));
    // A row the frame does not have reads nothing.
    t.lineIndex = 5;
    r = calc(t, grey(3, 2, { 10, 20, 30, 1, 2, 3 }), 0, 3, 0, 2);
    // A minimum of 255 above a maximum of 0 shows that no pixel entered the statistics.
    EXPECT_EQ(r.stats, (GreyLists { { 255, 0, 0, 0 } }));

    t.calculateType = CalculateGreyThread::ColumnProfile;
    t.columnIndex = 1;
    r = calc(t, grey(3, 2, { 10, 20, 30, 1, 2, 3 }), 0, 3, 0, 2);
    // Column 1 holds 20 in the first row and 2 in the second; row 0 of the list numbers the image
    // rows. The mean is (20 + 2) / 2 = 11.
    EXPECT_EQ(r.red, (GreyLists { { 0, 1 }, { 20, 2 } }));
    EXPECT_EQ(r.stats, (GreyLists { { 2, 20, 11, 0 } }));
    // A column beyond the width reads no other column's pixels.
    t.columnIndex = 4;
    r = calc(t, grey(3, 2, { 10, 20, 30, 1, 2, 3 }), 0, 3, 0, 2);
    EXPECT_EQ(r.red, (GreyLists { {}, {} }));
    EXPECT_EQ(r.stats, (GreyLists { { 255, 0, 0, 0 } }));
}

TEST(GreyStatistics, ThreadCalculatesOnlyTheNewestFrame)
{
    // Recorded on the worker, which the first result holds until two more frames wait: what it takes next must be
    // the newer of them, however the threads are scheduled.
    std::mutex m;
    std::condition_variable changed;
    std::vector<int> means;
    bool release = false;
    CalculateGreyThread t;
    // The direct connection runs the lambda on the emitting worker. A queued call would need an
    // event loop on this thread, which only blocks on the condition variable, and would not hold
    // the worker.
    QObject::connect(
        &t, &CalculateGreyThread::calculateFinish, &t,
        [&](GreyLists, GreyLists, GreyLists, GreyLists result) {
            std::unique_lock lock(m);
            // Both pixels of a frame have the same value, so the mean tells which frame was
            // calculated.
            means.push_back(static_cast<int>(result[0][2]));
            changed.notify_all();
            // Waiting gives up the mutex, so the test thread can read means while the worker is
            // held. Once release is set it stays set, and later results pass straight through.
            changed.wait(lock, [&] { return release; });
        },
        Qt::DirectConnection);
    const auto letGo = [&] {
        std::lock_guard lock(m);
        release = true;
        changed.notify_all();
    };
    // Whatever fails, the worker is let go before the thread is waited for.
    struct LetGo {
        // Declared after t, the guard is destroyed before it, also when an ASSERT returns early.
        // Calling letGo a second time changes nothing.
        std::function<void()> f;
        ~LetGo() { f(); }
    } guard { letGo };
    const auto waitForResults = [&](size_t n) {
        std::unique_lock lock(m);
        return changed.wait_for(lock, std::chrono::seconds(5), [&] { return means.size() >= n; });
    };
    t.setCalculateROIIndex(0, 2, 0, 1);
    t.suspend();
    t.start();
    for (int v : { 1, 2, 3 })
        t.appendCalculateImage(grey(2, 1, { v, v }));
    t.resume(); // frames queued while suspended are dropped
    t.appendCalculateImage(grey(2, 1, { 4, 4 }));
    // The first result proves that the worker is held in the slot. Only then are 5 and 6 queued,
    // so 5 cannot be taken before 6 arrives.
    ASSERT_TRUE(waitForResults(1));
    t.appendCalculateImage(grey(2, 1, { 5, 5 }));
    t.appendCalculateImage(grey(2, 1, { 6, 6 }));
    letGo();
    ASSERT_TRUE(waitForResults(2));
    t.requestInterruption();
    t.quitThread();
    EXPECT_TRUE(t.wait(5000));
    EXPECT_EQ(means, std::vector<int>({ 4, 6 }));
}

// Frames of one pixel and of odd widths in the formats the display converter takes, converted as the hand-off
// does and measured: the statistics match a model that reads each pixel's 8-bit value straight from the payload.
TEST(GreyStatistics, ConvertedFramesMatchAModelOfTheirPayload)
{
    using Bytes = std::vector<std::uint8_t>;
    // The model: channel c of pixel i, from the raw bytes.
    using Model = std::function<int(const Bytes&, int i, int c)>;
    // Low byte first: the bytes 0x34 0x12 give 0x1234.
    const auto le16 = [](const Bytes& b, int i) { return b[std::size_t(2 * i)] | b[std::size_t(2 * i + 1)] << 8; };
    // Sizes are kept doubled so that 1.5 bytes per pixel is the whole number 3. In the packed
    // formats two pixels share three bytes, with their upper eight bits in the first and the
    // third: pixel 3 is read from byte 3 / 2 * 3 + 2 = 5.
    const struct {
        const char* name;
        std::uint64_t format;
        int bytesPerPixelTimes2, channels;
        Model value;
    } formats[] = {
        { "Mono8", 0x01080001, 2, 1, [](const Bytes& b, int i, int) { return b[std::size_t(i)]; } },
        { "Mono10", 0x01100003, 4, 1, [&](const Bytes& b, int i, int) { return le16(b, i) >> 2; } },
        { "Mono12", 0x01100005, 4, 1, [&](const Bytes& b, int i, int) { return le16(b, i) >> 4; } },
        { "Mono16", 0x01100007, 4, 1, [&](const Bytes& b, int i, int) { return le16(b, i) >> 8; } },
        { "Mono10Packed", 0x010C0004, 3, 1,
            [](const Bytes& b, int i, int) { return b[std::size_t(i / 2 * 3 + (i % 2 ? 2 : 0))]; } },
        { "Mono12Packed", 0x010C0006, 3, 1,
            [](const Bytes& b, int i, int) { return b[std::size_t(i / 2 * 3 + (i % 2 ? 2 : 0))]; } },
        { "RGB8", 0x02180014, 6, 3, [](const Bytes& b, int i, int c) { return b[std::size_t(3 * i + c)]; } },
        { "BGR8", 0x02180015, 6, 3, [](const Bytes& b, int i, int c) { return b[std::size_t(3 * i + 2 - c)]; } },
    };
    for (const auto& f : formats)
        for (QSize size : { QSize(1, 1), QSize(3, 1), QSize(1, 5), QSize(5, 3), QSize(641, 2) }) {
            const int w = size.width(), h = size.height(), n = w * h;
            // Valid samples only: 10- and 12-bit values stay inside their bits.
            Bytes raw(std::size_t((n * f.bytesPerPixelTimes2 + 1) / 2));
            // As 37 is odd, any 256 consecutive bytes are all different, so a read from a
            // neighbouring position shows up as a wrong value.
            for (std::size_t i = 0; i < raw.size(); ++i)
                raw[i] = std::uint8_t(i * 37 + 11);
            // The odd bytes are the high ones. Masked, a 10-bit sample is at most 0x3FF and gives
            // 255 after the shift by 2; unmasked, the model's value could exceed the 256 counters
            // below.
            if (f.format == 0x01100003 || f.format == 0x01100005)
                for (std::size_t i = 1; i < raw.size(); i += 2)
                    raw[i] &= f.format == 0x01100003 ? 0x03 : 0x0F;
            imagewnd::CImgTool tool;
            const imagewnd::DisplayPixels px = tool.TransImage(raw.data(), raw.size(), w, h, f.format, true);
            ASSERT_TRUE(px) << f.name << " " << w << "x" << h;
            // QImage uses this memory without copying it, so px must outlive frame, and so must
            // raw, since the converter can hand back the source pointer itself.
            const QImage frame(px.data, w, h, px.bytesPerLine, px.format);
            const std::string where = std::string(f.name) + " " + std::to_string(w) + "x" + std::to_string(h);

            CalculateGreyThread t;
            Result r = calc(t, frame, 0, quint32(w), 0, quint32(h));
            ASSERT_TRUE(r.delivered) << where;
            ASSERT_EQ(r.stats.size(), f.channels) << where;
            const GreyLists* lists[] = { &r.red, &r.green, &r.blue };
            for (int c = 0; c < f.channels; ++c) {
                int lo = 255, hi = 0;
                long long sum = 0;
                std::vector<double> counts(256, 0);
                for (int i = 0; i < n; ++i) {
                    const int v = f.value(raw, i, c);
                    lo = std::min(lo, v);
                    hi = std::max(hi, v);
                    sum += v;
                    ++counts[std::size_t(v)];
                }
                EXPECT_EQ(r.stats[c][0], lo) << where << " channel " << c;
                EXPECT_EQ(r.stats[c][1], hi) << where << " channel " << c;
                // The integer division rounds down as the calculation does.
                EXPECT_EQ(r.stats[c][2], double(sum / n)) << where << " channel " << c;
                EXPECT_EQ(std::vector<double>((*lists[c])[1].begin(), (*lists[c])[1].end()), counts)
                    << where << " channel " << c;
            }
            // The last row and the last column as profiles.
            t.calculateType = CalculateGreyThread::LineProfile;
            t.lineIndex = quint32(h - 1);
            r = calc(t, frame, 0, quint32(w), 0, quint32(h));
            ASSERT_EQ(r.red.size(), 2) << where;
            ASSERT_EQ(r.red[1].size(), w) << where;
            // The last entry of the last row is pixel n - 1, where a wrong row length would be
            // most visible. Colour frames are compared by their red channel, channel 0.
            EXPECT_EQ(r.red[1][w - 1], f.value(raw, n - 1, 0)) << where;
            t.calculateType = CalculateGreyThread::ColumnProfile;
            t.columnIndex = quint32(w - 1);
            r = calc(t, frame, 0, quint32(w), 0, quint32(h));
            ASSERT_EQ(r.red.size(), 2) << where;
            ASSERT_EQ(r.red[1].size(), h) << where;
            // The column profile runs from the top, so its first entry is the last pixel of the
            // first row, w - 1.
            EXPECT_EQ(r.red[1][0], f.value(raw, w - 1, 0)) << where;
        }
}

} // namespace
