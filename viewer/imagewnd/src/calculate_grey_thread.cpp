// The statistics thread's queue and loop, and the histogram and profile sums over real image rows.
#include "calculate_grey_thread.h"

#include <QMutexLocker>
#include <array>
#include <cmath>

namespace imagewnd {

namespace {

// Counters, extremes and sum of one channel.
struct Channel {
    // Filled by the histogram branch only; profiles fill positions and values instead, while the
    // extremes, sum and sample count serve both.
    std::array<quint64, 256> counts {};
    QVector<double> positions, values;
    int min = 255, max = 0;
    quint64 sum = 0;
    quint64 samples = 0;

    void add(int v)
    {
        min = std::min(min, v);
        max = std::max(max, v);
        sum += quint64(v);
        ++samples;
    }
    void addSample(int position, int v)
    {
        positions << position;
        values << v;
        add(v);
    }
    quint64 mean() const { return samples ? sum / samples : 0; }
    // From the counters and the rounded-down mean, divided by the count.
    double deviation() const
    {
        if (!samples)
            return 0;
        // Samples 10 and 11 give the mean 21 / 2 = 10, squares 0 and 1, and a deviation of sqrt(1
        // / 2), about 0.71.
        const qint64 m = qint64(mean());
        quint64 s = 0;
        for (int i = 0; i < 256; ++i)
            s += quint64((i - m) * (i - m)) * counts[i];
        return std::sqrt(double(s) / double(samples));
    }
    QVector<double> row(bool histogram) const
    {
        if (!samples)
            return { 255, 0, 0, 0 };
        return { double(min), double(max), double(mean()), histogram ? deviation() : 0.0 };
    }
    GreyLists histogramLists() const
    {
        QVector<double> bins, numbers;
        for (int i = 0; i < 256; ++i) {
            bins << i;
            numbers << double(counts[i]);
        }
        return { bins, numbers };
    }
};

} // namespace

CalculateGreyThread::CalculateGreyThread(QObject* parent)
    : QThread(parent)
{
    // calculateFinish is emitted on the worker thread, and a queued connection finds its argument
    // types by name, so the list type is registered under both spellings.
    qRegisterMetaType<GreyLists>("QVector<QVector<double> >");
    qRegisterMetaType<GreyLists>("imagewnd::GreyLists");
}

CalculateGreyThread::~CalculateGreyThread()
{
    requestInterruption();
    quitThread();
    wait();
}

void CalculateGreyThread::appendCalculateImage(const QImage& frame)
{
    QMutexLocker lock(&dataMutex);
    // At most two frames wait here; the oldest goes first, so a slow calculation never blocks the
    // caller or piles up images.
    if (imageList.size() >= 2)
        imageList.removeFirst();
    imageList.append(frame);
}

void CalculateGreyThread::setCalculateROIIndex(quint32 left, quint32 right, quint32 top, quint32 bottom)
{
    QMutexLocker lock(&dataMutex);
    roiLeft = left;
    roiRight = right;
    roiTop = top;
    roiBottom = bottom;
}

void CalculateGreyThread::suspend()
{
    QMutexLocker lock(&dataMutex);
    // Does not wait for the worker: a frame already taken from the list is still calculated and
    // its result emitted.
    isSuspended = true;
}

void CalculateGreyThread::resume()
{
    QMutexLocker lock(&dataMutex);
    // Frames queued before or during the pause are dropped, so the first result after it comes
    // from a new one.
    imageList.clear();
    isSuspended = false;
    resumeCondition.wakeAll();
}

void CalculateGreyThread::quitThread()
{
    QMutexLocker lock(&dataMutex);
    // Suspending makes run() leave its inner loop, and the wake-up releases a waiting thread.
    // Without an interruption request the outer loop goes on and the thread waits again.
    isSuspended = true;
    resumeCondition.wakeAll();
}

void CalculateGreyThread::run()
{
    while (!isInterruptionRequested()) {
        {
            QMutexLocker lock(&dataMutex);
            if (isSuspended)
                resumeCondition.wait(&dataMutex);
        }
        for (;;) {
            QImage frame;
            quint32 l, r, t, b;
            {
                QMutexLocker lock(&dataMutex);
                if (isSuspended)
                    break;
                if (!imageList.isEmpty()) {
                    // Only the newest frame is used, and it is taken together with the region
                    // under one lock, so the four bounds belong to the same call of the setter.
                    frame = imageList.last();
                    imageList.clear();
                }
                l = roiLeft;
                r = roiRight;
                t = roiTop;
                b = roiBottom;
            }
            if (frame.isNull()) {
                // Appending a frame does not signal the condition, so an idle thread polls for one
                // every 5 ms.
                msleep(5);
                continue;
            }
            GreyLists red, green, blue, result;
            if (calculateResult(frame, red, green, blue, result, l, r, t, b))
                emit calculateFinish(red, green, blue, result);
        }
    }
}

bool CalculateGreyThread::calculateResult(const QImage& frame, GreyLists& red, GreyLists& green, GreyLists& blue,
    GreyLists& calResult, quint32 left, quint32 right, quint32 top, quint32 bottom) const
{
    if (frame.isNull())
        return false;
    const quint32 w = quint32(frame.width());
    const quint32 h = quint32(frame.height());
    // A start beyond the frame falls back to 0 and an end beyond it to the frame size: at width
    // 640, left 700 and right 800 become 0 and 640.
    if (left > w)
        left = 0;
    if (right > w)
        right = w;
    if (top > h)
        top = 0;
    if (bottom > h)
        bottom = h;
    const int depth = frame.depth() & ~7;
    // Other depths still count as a result, so run() emits empty lists for them.
    if (depth != 8 && depth != 24)
        return true;
    // Applies to the profiles too, although they ignore the region. With the initial bounds of 0
    // nothing is delivered until a region is set.
    if (right <= left || bottom <= top)
        return false;
    const quint32 type = calculateType;
    if (type > ColumnProfile)
        return false;

    const int channels = depth / 8;
    std::array<Channel, 3> ch;
    // Rows are read through their real length, which Qt pads to 4 bytes.
    auto pixel = [&](quint32 x, quint32 y, int c) { return int(frame.constScanLine(int(y))[x * channels + c]); };
    if (type == Histogram) {
        for (quint32 y = top; y < bottom; ++y)
            for (quint32 x = left; x < right; ++x)
                for (int c = 0; c < channels; ++c) {
                    const int v = pixel(x, y, c);
                    ++ch[c].counts[v];
                    ch[c].add(v);
                }
    } else if (type == LineProfile) {
        // Read once, so a change from another thread cannot mix two rows. A row outside the frame
        // adds no samples and yields empty lists and the row 255, 0, 0, 0.
        const quint32 row = lineIndex;
        for (quint32 x = 0; row < h && x < w; ++x)
            for (int c = 0; c < channels; ++c)
                ch[c].addSample(int(x), pixel(x, row, c));
    } else {
        const quint32 column = columnIndex;
        for (quint32 y = 0; column < w && y < h; ++y)
            for (int c = 0; c < channels; ++c)
                ch[c].addSample(int(y), pixel(column, y, c));
    }
    GreyLists* lists[] = { &red, &green, &blue };
    for (int c = 0; c < channels; ++c) {
        *lists[c] = type == Histogram ? ch[c].histogramLists() : GreyLists { ch[c].positions, ch[c].values };
        // Appended, unlike the channel lists, so the caller passes calResult in empty. An 8-bit
        // frame adds one row and fills red only.
        calResult << ch[c].row(type == Histogram);
    }
    return true;
}

} // namespace imagewnd
