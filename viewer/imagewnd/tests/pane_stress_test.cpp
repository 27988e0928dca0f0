// Panes under load: grab threads stream changing sizes and formats while the GUI thread zooms, pans and rebinds.
#include "frame_handoff.h"
#include "handoff_fixture.h"
#include "histogram_widget.h"
#include "imageview/kwoimagewnd.h"

#include <QApplication>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

using namespace imagewnd_test;
using Clock = std::chrono::steady_clock;

// Handed-back pixels are overwritten with this; no frame is filled with it.
constexpr std::uint8_t kPoison = 0xEE;

// Keeps the last few handed-back small frames' pixels, poisoned, so a view that still draws them shows it.
struct Graveyard {
    std::mutex mutex;
    std::deque<std::vector<std::uint8_t>> kept;
    std::atomic<int> released { 0 };
    void bury(std::vector<std::uint8_t>&& pixels)
    {
        std::fill(pixels.begin(), pixels.end(), kPoison);
        ++released;
        if (pixels.size() > (1u << 20))
            return;
        std::lock_guard lock(mutex);
        kept.push_back(std::move(pixels));
        if (kept.size() > 16)
            kept.pop_front();
    }
};

class PoisonFrame final : public RODIDEZORI::IImage {
public:
    PoisonFrame(Graveyard& grave, std::size_t w, std::size_t h, std::uint64_t format, std::size_t bytes, std::uint8_t v)
        : grave_(grave)
        , width_(w)
        , height_(h)
        , format_(format)
        , pixels_(bytes, v)
    {
    }
    bool IsComplete() override { return true; }
    std::size_t GetPayloadType() override { return 1; }
    void* GetPayloadBuf() override { return pixels_.data(); }
    std::size_t GetPayloadSize() override { return pixels_.size(); }
    bool IsImagePresent() override { return true; }
    std::uint64_t GetImageFrameId() override { return 0; }
    std::size_t GetImageOffset() override { return 0; }
    std::size_t GetImageWidth() override { return width_; }
    std::size_t GetImageHeight() override { return height_; }
    std::uint64_t GetPixelFormat() override { return format_; }
    std::size_t GetOffsetX() override { return 0; }
    std::size_t GetOffsetY() override { return 0; }
    std::size_t GetPaddingX() override { return 0; }
    std::size_t GetPaddingY() override { return 0; }
    std::list<RODIDEZORI::IChunk*> GetChunks() override { return {}; }
    std::uint64_t GetTimeStamp() override { return 0; }
    std::uint64_t GetImageDepth() override { return 8; }
    std::uint64_t GetImageChannel() override { return 1; }
    std::uint64_t GetImageStep() override { return width_; }
    void* GetImageData() override { return pixels_.data(); }
    void SetTag(void*) override { }
    void* GetTag() override { return nullptr; }
    void Release() override
    {
        grave_.bury(std::move(pixels_));
        delete this;
    }

private:
    ~PoisonFrame() = default;
    Graveyard& grave_;
    std::size_t width_, height_;
    std::uint64_t format_;
    std::vector<std::uint8_t> pixels_;
};

// What the camera switches between: sizes down to nothing and up to a large sensor, in several formats.
struct Shape {
    std::size_t width, height;
    std::uint64_t format;
    std::size_t bytesPerPixelTimes2; // payload bytes per pixel, doubled so 1.5 fits
};
const Shape kShapes[] = {
    { 640, 480, 0x01080001, 2 }, // Mono8
    { 1, 1, 0x01080001, 2 }, { 1, 65535, 0x01080001, 2 }, { 5472, 3648, 0x01080001, 2 }, { 0, 0, 0x01080001, 2 },
    { 641, 479, 0x02180014, 6 }, // RGB8, odd width
    { 33, 17, 0x01100007, 4 }, // Mono16
    { 64, 48, 0x01080009, 2 }, // BayerRG8
    { 31, 5, 0x010C0006, 3 }, // Mono12Packed
};

// Streams frames of camera `id` as fast as the hand-off takes them, cycling through kShapes.
struct GrabThread {
    WindowFixture& f;
    std::string id;
    Graveyard grave;
    std::atomic<bool> stop { false };
    std::atomic<int> sent { 0 };
    std::atomic<bool> done { false };
    std::thread thread;

    GrabThread(WindowFixture& fixture, std::string camera)
        : f(fixture)
        , id(std::move(camera))
    {
        thread = std::thread([this] {
            for (int i = 0; !stop; ++i) {
                const Shape& s = kShapes[i % std::size(kShapes)];
                const auto v = std::uint8_t(1 + i % 200);
                const std::size_t bytes = (s.width * s.height * s.bytesPerPixelTimes2 + 1) / 2;
                f.deliver(id, new PoisonFrame(grave, s.width, s.height, s.format, bytes, v));
                ++sent;
            }
            f.deliver(id, nullptr); // the stream ends
            done = true;
        });
    }
    // Bounded: the stream-end wait gives up without the GUI thread.
    ~GrabThread()
    {
        stop = true;
        if (thread.joinable())
            thread.join();
    }
};

QGraphicsView* graphicsView(imagewnd::ImageWnd* pane)
{
    return pane->view() ? pane->view()->wdg2DImageWnd->findChild<QGraphicsView*>() : nullptr;
}

void wheel(QWidget* viewport, int delta)
{
    const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
    QWheelEvent e(at, viewport->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &e);
}

void rightDrag(QWidget* viewport, QPoint by)
{
    const QPoint from = viewport->rect().center();
    QTest::mousePress(viewport, Qt::RightButton, Qt::NoModifier, from);
    QMouseEvent move(QEvent::MouseMove, from + by, Qt::NoButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::RightButton, Qt::NoModifier, from + by);
}

// True when the pane shows a frame whose pixels were handed back (poisoned) already.
bool showsHandedBack(imagewnd::ImageWnd* pane)
{
    QImage shown;
    if (!pane->view() || pane->view()->view()->getBackground(&shown) != 0 || shown.isNull())
        return false;
    if (shown.format() != QImage::Format_Grayscale8 && shown.format() != QImage::Format_RGB888)
        return false;
    return shown.constScanLine(0)[0] == kPoison || shown.constScanLine(shown.height() - 1)[0] == kPoison;
}

// Run under both sanitizers too: no race, no frame drawn after it went back, every time window shows frames.
TEST(PaneStress, FramesKeepComingWhileTheGuiZoomsPansResizesAndRebinds)
{
    WindowFixture f;
    f.host.show();
    f.wnd->setWndLayout(LyxViewerImageWnd::WndLayout(4));
    f.open("A");
    f.open("B");
    f.open("C");
    imagewnd::ImageWnd* paneA = f.manager().pane(f.manager().paneOfCamera("A"));
    ASSERT_NE(paneA, nullptr);

    // Frames the GUI thread took from camera A, by time window.
    // A window is long enough for the slowest GUI step under a sanitizer, short enough to catch a stall.
    constexpr auto kWindow = std::chrono::milliseconds(1000);
    constexpr int kWindows = 3;
    std::vector<int> shownA(kWindows + 1, 0);
    int shownOthers = 0;
    const auto start = Clock::now();
    QObject::connect(f.manager().imageUpdates(), &imagewnd::ImageUpdateManager::imageUpdate, f.wnd.get(),
        [&](QString id, QSharedPointer<QImage> img, imagewnd::DonePointer, bool copy) {
            if (copy || !img || img->isNull())
                return;
            if (id == "A") {
                const auto w = std::min<long>((Clock::now() - start) / kWindow, kWindows);
                ++shownA[std::size_t(w)];
            } else {
                ++shownOthers;
            }
        });

    std::deque<GrabThread> grabs;
    for (const char* id : { "A", "B", "C" })
        grabs.emplace_back(f, id);

    using Action = std::function<void()>;
    bool bOpen = true;
    int layout = 4;
    const QSize hostSizes[] = { { 1000, 800 }, { 300, 200 }, { 1600, 900 }, { 1, 1 } };
    int sizeIndex = 0;
    const std::vector<Action> actions = {
        [&] { paneA->view()->btnZoomIn->click(); },
        [&] { paneA->view()->btnZoomOut->click(); },
        [&] {
            if (QGraphicsView* v = graphicsView(paneA))
                wheel(v->viewport(), 120);
        },
        [&] {
            if (QGraphicsView* v = graphicsView(paneA))
                rightDrag(v->viewport(), { 37, -23 });
        },
        [&] {
            if (QGraphicsView* v = graphicsView(paneA))
                wheel(v->viewport(), -120);
        },
        [&] { paneA->view()->btnRestore->click(); },
        [&] { f.host.resize(hostSizes[++sizeIndex % std::size(hostSizes)]); },
        [&] {
            layout = layout == 4 ? 1 : 4;
            f.wnd->setWndLayout(LyxViewerImageWnd::WndLayout(layout));
        },
        [&] {
            bOpen ? f.close("B") : f.open("B");
            bOpen = !bOpen;
        },
        [&] { paneA->view()->btnGreyHistogram->click(); },
        [&] { f.host.grab(); },
    };

    long longestStep = 0;
    int handedBack = 0;
    for (int step = 0; Clock::now() - start < kWindow * kWindows; ++step) {
        const auto t0 = Clock::now();
        actions[std::size_t(step) % actions.size()]();
        QCoreApplication::processEvents();
        longestStep = std::max<long>(
            longestStep, std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count());
        handedBack += showsHandedBack(paneA);
    }
    for (GrabThread& g : grabs)
        g.stop = true;
    // The stream-end waits need the GUI thread, which keeps running until every grab thread is done.
    for (GrabThread& g : grabs) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return g.done.load(); }, 10000)) << g.id;
        g.thread.join();
    }

    EXPECT_EQ(handedBack, 0) << "a pane showed pixels of a frame already handed back";
    for (int w = 0; w < kWindows; ++w)
        EXPECT_GT(shownA[std::size_t(w)], 0) << "no frame of camera A shown in window " << w;
    EXPECT_GT(shownOthers, 0);
    // Generous for sanitizer builds: a blocked GUI thread would sit at the 2 s stream-end limit or longer.
    EXPECT_LT(longestStep, 1500) << "the GUI thread was held up";

    f.wnd.reset();
    QCoreApplication::processEvents();
    for (GrabThread& g : grabs)
        EXPECT_EQ(g.grave.released.load(), g.sent.load()) << g.id << ": every frame goes back exactly once";
}

} // namespace
