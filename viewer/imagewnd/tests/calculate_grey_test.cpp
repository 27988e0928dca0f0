// Grey statistics: histogram rows, deviation from the rounded-down mean, profiles, clipping and the queue.
#include "calculate_grey_thread.h"

#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <vector>

namespace {

using imagewnd::CalculateGreyThread;
using imagewnd::GreyLists;

struct Result {
    bool delivered;
    GreyLists red, green, blue, stats;
};

Result calc(CalculateGreyThread& t, const QImage& frame, quint32 l, quint32 r, quint32 top, quint32 b)
{
    Result res;
    res.delivered = t.calculateResult(frame, res.red, res.green, res.blue, res.stats, l, r, top, b);
    return res;
}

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
    EXPECT_EQ(r.red[1][77], 15);
    EXPECT_EQ(r.red[0].size(), 256);

    r = calc(t, grey(2, 2, { 0, 0, 255, 255 }), 0, 2, 0, 2);
    ASSERT_EQ(r.stats.size(), 1);
    EXPECT_EQ(r.stats[0][2], 127);
    EXPECT_NEAR(r.stats[0][3], 127.50098, 1e-5);

    QImage red(3, 2, QImage::Format_RGB888);
    red.fill(QColor(255, 0, 0));
    r = calc(t, red, 0, 3, 0, 2);
    EXPECT_EQ(r.stats, (GreyLists { { 255, 255, 255, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } }));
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
    EXPECT_EQ(r.stats, (GreyLists { { 10, 30, 20, 0 } }));
    // A row the frame does not have reads nothing.
    t.lineIndex = 5;
    r = calc(t, grey(3, 2, { 10, 20, 30, 1, 2, 3 }), 0, 3, 0, 2);
    EXPECT_EQ(r.stats, (GreyLists { { 255, 0, 0, 0 } }));

    t.calculateType = CalculateGreyThread::ColumnProfile;
    t.columnIndex = 1;
    r = calc(t, grey(3, 2, { 10, 20, 30, 1, 2, 3 }), 0, 3, 0, 2);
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
    QObject::connect(
        &t, &CalculateGreyThread::calculateFinish, &t,
        [&](GreyLists, GreyLists, GreyLists, GreyLists result) {
            std::unique_lock lock(m);
            means.push_back(static_cast<int>(result[0][2]));
            changed.notify_all();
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

} // namespace
