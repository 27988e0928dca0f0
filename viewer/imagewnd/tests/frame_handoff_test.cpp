// Frame hand-off: one update per frame, releases after the next frame, the stream-end copy, unbinding.
#include "frame_handoff.h"
#include "handoff_fixture.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace imagewnd_test;

TEST(FrameHandoff, EachFrameIsShownAndReleasedOnceAfterTheNext)
{
    ReleaseLog log; // outlives the window, which releases the frames it holds
    WindowFixture f;
    f.open("A");
    // Counted without keeping the images, as a spy would.
    int updates = 0;
    bool lastWasCopy = true;
    bool lastFinished = false;
    QObject::connect(f.manager().imageUpdates(), &imagewnd::ImageUpdateManager::imageUpdate, f.wnd.get(),
        [&](QString, QSharedPointer<QImage>, imagewnd::DonePointer done, bool copy) {
            ++updates;
            lastWasCopy = copy;
            lastFinished = done->isSet();
        });
    constexpr int kFrames = 5;
    for (int i = 0; i < kFrames; ++i) {
        f.deliver("A", FakeFrame::mono8(log, i));
        EXPECT_EQ(updates, i + 1);
        EXPECT_FALSE(lastWasCopy);
        EXPECT_TRUE(lastFinished);
        EXPECT_EQ(log.count(i), 0) << "frame " << i << " released while shown";
        if (i > 0) {
            EXPECT_EQ(log.count(i - 1), 1) << "frame " << i - 1;
        }
    }
    f.wnd.reset();
    EXPECT_EQ(log.total(), size_t(kFrames));
    for (int i = 0; i < kFrames; ++i)
        EXPECT_EQ(log.count(i), 1);
}

TEST(FrameHandoff, ABusyGuiThreadHoldsOneFrameNotTheStreamsBuffers)
{
    ReleaseLog log; // outlives the window, which releases the frames it holds
    WindowFixture f;
    f.open("A");
    // The GUI thread waits here while the deliver thread sends 20 frames: only the first one is queued.
    std::thread deliverThread([&] {
        for (int i = 0; i < 20; ++i)
            f.deliver("A", FakeFrame::mono8(log, i));
    });
    deliverThread.join();
    EXPECT_EQ(log.total(), 19u);
    EXPECT_EQ(log.count(0), 0);
    QImage shown;
    QCoreApplication::processEvents();
    f.wnd->get2DImage(1, &shown);
    EXPECT_FALSE(shown.isNull());
    // Once the GUI thread took it, the next frame goes out again.
    std::thread next([&] { f.deliver("A", FakeFrame::mono8(log, 20)); });
    next.join();
    EXPECT_EQ(log.total(), 19u);
    QCoreApplication::processEvents();
    EXPECT_EQ(log.count(0), 1) << "frame 0 is released once frame 20 is shown";
}

TEST(FrameHandoff, ConvertedFramesGoBackAtOnceTheirPixelsStayWithTheImage)
{
    ReleaseLog log; // outlives the window, which releases the frames it holds
    WindowFixture f;
    f.open("A");
    QSharedPointer<QImage> kept;
    QObject::connect(f.manager().imageUpdates(), &imagewnd::ImageUpdateManager::imageUpdate, f.wnd.get(),
        [&](QString, QSharedPointer<QImage> img) { kept = img; });
    std::vector<std::uint8_t> mono16(16 * 2, 0);
    mono16[1] = 0xAB;
    f.deliver("A", new FakeFrame(log, 0, 4, 4, 0x01100007, mono16));
    f.deliver("A", new FakeFrame(log, 1, 4, 4, 0x01100007, std::vector<std::uint8_t>(32, 0)));
    EXPECT_EQ(log.count(0), 1);
    ASSERT_TRUE(kept && !kept->isNull());
    EXPECT_EQ(kept->pixelColor(0, 0).red(), 0);
    f.deliver("A", new FakeFrame(log, 2, 4, 4, 0x01100007, mono16));
    EXPECT_EQ(kept->pixelColor(0, 0).red(), 0xAB);
}

TEST(FrameHandoff, StreamEndSendsOneCopyAndWaitsUntilItIsShown)
{
    ReleaseLog log; // outlives the window, which releases the frames it holds
    WindowFixture f;
    f.open("A");
    f.deliver("A", FakeFrame::mono8(log, 0, 8, 4, 99));
    // Recorded on the deliver thread as it sends; waiting for it without running the GUI thread's events
    // keeps the copy unshown, so the deliver thread must still be blocked however late this thread looks.
    std::atomic<int> sentCount { 0 };
    QSharedPointer<QImage> sentImage;
    bool sentCopy = false;
    QObject::connect(
        f.manager().imageUpdates(), &imagewnd::ImageUpdateManager::imageUpdate, f.wnd.get(),
        [&](QString, QSharedPointer<QImage> img, imagewnd::DonePointer, bool copy) {
            sentImage = img;
            sentCopy = copy;
            ++sentCount;
        },
        Qt::DirectConnection);
    std::atomic<bool> returned { false };
    std::thread deliverThread([&] {
        f.deliver("A", nullptr);
        returned = true;
    });
    for (int i = 0; i < 500 && sentCount.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(sentCount.load(), 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(sentCopy);
    ASSERT_TRUE(sentImage);
    EXPECT_EQ(sentImage->pixelColor(3, 3).red(), 99);
    EXPECT_EQ(log.count(0), 0);
    EXPECT_FALSE(returned.load()) << "returned before the copy was shown";
    // The GUI thread shows the copy and lets the deliver thread go.
    ASSERT_TRUE(QTest::qWaitFor([&] { return returned.load(); }, 5000));
    deliverThread.join();
    EXPECT_EQ(log.count(0), 1);
    // Without a held frame a null frame sends nothing.
    f.deliver("A", nullptr);
    EXPECT_EQ(sentCount.load(), 1);
}

TEST(FrameHandoff, StreamEndWaitIsBoundedWhenNobodyShowsTheCopy)
{
    ReleaseLog log;
    imagewnd::ImageUpdateManager updates; // no window: nobody sets the flag
    updates.AppendImageTool(
        "A", std::make_shared<imagewnd::Wnd2DImageTransTool>(&updates, "A", std::chrono::milliseconds(1)));
    updates.OnUpdate("A", FakeFrame::mono8(log, 0), 0, 0);
    updates.OnUpdate("A", nullptr, 0, 0);
    EXPECT_EQ(log.count(0), 1);
}

TEST(FrameHandoff, CameraWithoutPaneHasItsFramesReleasedAtOnce)
{
    ReleaseLog log; // outlives the window, which releases the frames it holds
    WindowFixture f;
    for (int i = 1; i <= 17; ++i)
        f.open("cam" + std::to_string(i));
    EXPECT_EQ(f.manager().paneOfCamera("cam16"), 16);
    EXPECT_EQ(f.manager().paneOfCamera("cam17"), 0);
    QSignalSpy updates(f.manager().imageUpdates(), &imagewnd::ImageUpdateManager::imageUpdate);
    f.deliver("cam17", FakeFrame::mono8(log, 0));
    EXPECT_EQ(log.count(0), 1);
    EXPECT_EQ(updates.size(), 0);
}

// Run under ThreadSanitizer too: frames keep coming while the GUI thread unbinds the camera.
TEST(FrameHandoff, CameraUnboundWhileStreaming)
{
    ReleaseLog log; // outlives the window, which releases the frames it holds
    WindowFixture f;
    f.open("A");
    std::atomic<bool> stop { false };
    std::atomic<bool> finished { false };
    std::atomic<int> delivered { 0 };
    std::thread deliverThread([&] {
        while (!stop) {
            f.deliver("A", FakeFrame::mono8(log, delivered, 64, 8));
            ++delivered;
        }
        f.deliver("A", nullptr);
        finished = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered > 50; }, 5000));
    f.close("A");
    const int atUnbind = delivered;
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered > atUnbind + 50; }, 5000));
    f.open("A");
    const int atRebind = delivered;
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered > atRebind + 50; }, 5000));
    stop = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.load(); }, 5000));
    deliverThread.join();
    QCoreApplication::processEvents();
    f.wnd.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(log.total(), size_t(delivered.load()));
    for (int i = 0; i < delivered; i += 97)
        EXPECT_EQ(log.count(i), 1) << i;
}

// Code that connects by signature finds every signal of the frame listener, in this order.
TEST(FrameHandoff, FrameListenerDeclaresItsSignalsInOrder)
{
    const QMetaObject& meta = imagewnd::ImageUpdateManager::staticMetaObject;
    QStringList signatures;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        if (meta.method(i).methodType() == QMetaMethod::Signal)
            signatures << QString::fromLatin1(meta.method(i).methodSignature());
    EXPECT_EQ(signatures,
        QStringList({ "imageUpdate(QString,QSharedPointer<QImage>,imagewnd::DonePointer,bool)",
            "imageUpdate(QString,QSharedPointer<QImage>,imagewnd::DonePointer)",
            "lyximageUpdate(QString,QSharedPointer<LyxImage>)",
            "imageProfileUpdate(QString,QSharedPointer<LyxImage>,QVector<qreal>)",
            "qimageProfileUpdate(QString,QSharedPointer<QImage>,QVector<qreal>)",
            "profileUpdate(QString,QVector<qreal>)", "rangeImageUpdate(QString,int32_t*,size_t,int,bool)",
            "imageArrayUpdate(QString,QMap<int,LyxImage*>,int32_t*,size_t,int,bool)" }))
        << signatures.join("\n").toStdString();
}

} // namespace
