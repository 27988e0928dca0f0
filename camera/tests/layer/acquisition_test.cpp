// Acquisition: buffer announcement, start and stop, the three grab strategies, waits ended by StopGrab.
#include "camera_fixture.h"

#include <future>
#include <thread>

using namespace layertest;
using namespace RODIDEZORI;

namespace {

// Drives a camera through its public interface against a mock GenTL producer and checks both the
// returned codes and the producer's state. Frames enter with producer->deliver, and Mock and
// WaitFor read the device, where Announced counts the buffers the stream knows and Queued those
// waiting to be filled. By default a run has 8 buffers, and one held by an image is missing from
// the queue until its Release. Tests with a background thread wait for such counts to change
// before they go on.
std::size_t Announced(mockcti::Device& d)
{
    return d.stream.buffers.size();
}
std::size_t Queued(mockcti::Device& d)
{
    return d.stream.input.size();
}

} // namespace

// Follows one run from start to stop: what the start sets up on the stream and the remote device
// must be undone by the stop, and the camera must then start again without being reopened.
TEST_F(CameraFixture, StartAnnouncesQueuesStartsAndStopRevokes)
{
    ICamera* cam = Opened();
    ASSERT_EQ(cam->StartGrab(GRAB_ONE_BY_ONE, 0xFFFFFFFFFFFFFFFFull), 0);
    EXPECT_TRUE(cam->IsGrabbing());
    Mock([](mockcti::Device& d) {
        EXPECT_EQ(Announced(d), 8u);
        EXPECT_EQ(Queued(d), 8u);
        // Each buffer has the payload size, here 640 x 480 = 307200 bytes.
        EXPECT_EQ(d.stream.announcedSizes.front(), 640u * 480u);
        EXPECT_TRUE(d.stream.started);
        EXPECT_EQ(d.stream.toAcquire, 0xFFFFFFFFFFFFFFFFull);
        EXPECT_TRUE(d.stream.newBufferRegistered);
        EXPECT_EQ(d.remote.regs.lastWrite(reg::kTLParamsLocked), 1u);
        EXPECT_EQ(d.remote.regs.lastWrite(reg::kAcquisitionStart), 1u);
        return 0;
    });
    // -1 is kStartRunning: the running acquisition keeps its buffers and goes on.
    EXPECT_EQ(cam->StartGrab(GRAB_ONE_BY_ONE, 1), -1);
    EXPECT_EQ(Mock(Announced), 8u) << "a second start changes nothing";

    cam->StopGrab();
    EXPECT_FALSE(cam->IsGrabbing());
    Mock([](mockcti::Device& d) {
        EXPECT_EQ(Announced(d), 0u);
        EXPECT_FALSE(d.stream.started);
        EXPECT_FALSE(d.stream.newBufferRegistered);
        // Comparing the whole vector fixes the order as well as the number of flushes.
        EXPECT_EQ(d.stream.flushes, (std::vector<int> { 0, 1 }));
        EXPECT_EQ(d.remote.regs.lastWrite(reg::kTLParamsLocked), 0u);
        EXPECT_EQ(d.remote.regs.lastWrite(reg::kAcquisitionStop), 1u);
        return 0;
    });
    cam->StopGrab(); // harmless when stopped
    EXPECT_EQ(cam->StartGrab(GRAB_ONE_BY_ONE, 1), 0) << "a new run after a stop";
}

TEST_F(CameraFixture, FewerBuffersThanAskedStartsWithThoseAndReportsOnce)
{
    ICamera* cam = Opened();
    cam->SetAnnounceBufCount(3);
    // One buffer fewer than asked for: the start goes on with 2 of 3.
    device->stream.allocLimit = 2;
    testing::internal::CaptureStdout();
    ASSERT_EQ(cam->StartGrab(GRAB_ONE_BY_ONE, 1), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(Mock(Announced), 2u);
    // An exact match, so a second report or any other line printed during the start fails the test
    // too.
    EXPECT_EQ(out, "#### err = -1020\n");
}

TEST_F(CameraFixture, TheLargestBufferCountAnnouncesAThousandBuffers)
{
    ICamera* cam = Opened();
    // Small buffers keep the test light: 1024 x 4096 bytes are 4 MiB, while 1024 full images of
    // 307200 bytes would take 300 MiB.
    device->remote.regs.putU32(reg::kPayloadSize, 4096);
    // Asks for the largest 64-bit count; the camera limits it to 1024.
    cam->SetAnnounceBufCount(~0ull);
    ASSERT_EQ(cam->StartGrab(GRAB_ONE_BY_ONE, 1), 0);
    EXPECT_EQ(Mock(Announced), 1024u);
    cam->StopGrab();
}

// Each case breaks one thing on an opened device, expects the start's code, then repairs the
// device and starts again. A failed start may leave neither a buffer nor the event registration
// behind, or the next one would not begin from a clean state.
TEST_F(CameraFixture, StartFailuresReturnTheirCodesAndLeaveNoBuffer)
{
    struct Case {
        const char* what;
        std::function<void(mockcti::Device&)> arrange;
        int expected;
    };
    // 0x30000000 bytes are 768 MiB, below kPayloadCeiling of 2 GiB, so the ceiling alone would let
    // that case pass. 0xFFFFFFF0 lies above the ceiling.
    const Case cases[] = {
        { "payload size 0", [](mockcti::Device& d) { d.remote.regs.putU32(reg::kPayloadSize, 0); }, -6 },
        { "no buffer at all", [](mockcti::Device& d) { d.stream.allocLimit = 0; }, -6 },
        // A device that declares more than its image can need gets no buffers of that size.
        { "payload far beyond the image",
            [](mockcti::Device& d) { d.remote.regs.putU32(reg::kPayloadSize, 0x30000000); }, -6 },
        { "payload near 4 GiB", [](mockcti::Device& d) { d.remote.regs.putU32(reg::kPayloadSize, 0xFFFFFFF0); }, -6 },
        { "refused start", [](mockcti::Device& d) { d.stream.startResult = GC_ERR_ERROR; }, -8 },
    };
    for (const auto& c : cases) {
        ICamera* cam = Opened();
        c.arrange(*device);
        testing::internal::CaptureStdout();
        EXPECT_EQ(cam->StartGrab(GRAB_ONE_BY_ONE, 1), c.expected) << c.what;
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(Mock(Announced), 0u) << c.what;
        EXPECT_FALSE(Mock([](auto& d) { return d.stream.newBufferRegistered; })) << c.what;
        EXPECT_FALSE(cam->IsGrabbing());
        // Back to a device that starts.
        device->remote.regs.putU32(reg::kPayloadSize, 640 * 480);
        // -1 lifts the limit that the "no buffer at all" case set to 0.
        device->stream.allocLimit = -1;
        device->stream.startResult = GC_ERR_SUCCESS;
        EXPECT_EQ(cam->StartGrab(GRAB_ONE_BY_ONE, 1), 0) << c.what;
        cam->StopGrab();
    }
}

TEST_F(CameraFixture, StartNeedsAnOpenCamera)
{
    EXPECT_EQ(Camera()->StartGrab(GRAB_ONE_BY_ONE, 1), -2);
}

TEST_F(CameraFixture, GrabWithoutRunOrFramesTimesOut)
{
    ICamera* cam = Opened();
    // Never dereferenced: a pointer that is not null shows that the failing grab below writes null
    // to it.
    IImage* image = reinterpret_cast<IImage*>(1);
    EXPECT_EQ(cam->GrabImage(&image, 300), -1);
    EXPECT_EQ(image, nullptr);
    ASSERT_EQ(cam->StartGrab(GRAB_ONE_BY_ONE, 1), 0);
    // With a run but no frame, the code changes from -1 to -11, the time-out.
    EXPECT_EQ(cam->GrabImage(&image, 20), -11);
    EXPECT_EQ(cam->GrabImage(nullptr, 20), -1);
}

TEST_F(CameraFixture, StrategyZeroHandsOutEveryFrameInOrderAndReleaseRequeues)
{
    ICamera* cam = Opened();
    IImage* first = nullptr;
    IImage* second = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartAndGrabTwo(cam, first, second));
    EXPECT_EQ(first->GetImageFrameId(), 1u);
    EXPECT_EQ(second->GetImageFrameId(), 2u);
    // 8 buffers less the 2 that the images hold.
    EXPECT_EQ(Mock(Queued), 6u);
    first->Release();
    second->Release();
    EXPECT_EQ(Mock(Queued), 8u);
}

// Of two frames, only the second may reach the caller. Once both are taken, 6 buffers are queued;
// releasing the older image makes 7. Grabbing swaps the new image into m_held before it releases
// the previous one, so a count of 7 with an empty output queue also means that frame 2 is ready to
// be grabbed.
TEST_F(CameraFixture, StrategyOneKeepsOnlyTheNewestFrame)
{
    ICamera* cam = Opened();
    ASSERT_EQ(cam->StartGrab(GRAB_LATEST_IMAGE, 1), 0);
    ASSERT_TRUE(producer->deliver(*device, MonoFrame(640, 480, 1)));
    ASSERT_TRUE(producer->deliver(*device, MonoFrame(640, 480, 2)));
    // The background thread takes both; the older one goes back to the stream.
    ASSERT_TRUE(WaitFor([](auto& d) { return d.stream.output.empty() && d.stream.input.size() == 7; }));
    IImage* image = nullptr;
    ASSERT_EQ(cam->GrabImage(&image, 100), 0);
    EXPECT_EQ(image->GetImageFrameId(), 2u);
    image->Release();
    // With a timeout of 0 the call looks at the held image once and returns, without waiting for
    // another frame.
    EXPECT_EQ(cam->GrabImage(&image, 0), -11) << "the newest one was handed out already";
    cam->StopGrab();
    EXPECT_EQ(Mock(Announced), 0u);
}

TEST_F(CameraFixture, StrategyTwoDropsTheHeldFrameAndWaitsForANewerOne)
{
    ICamera* cam = Opened();
    ASSERT_EQ(cam->StartGrab(GRAB_UPCOMING_IMAGE, 1), 0);
    ASSERT_TRUE(producer->deliver(*device, MonoFrame(640, 480, 1)));
    ASSERT_TRUE(WaitFor([](auto& d) { return d.stream.output.empty() && d.stream.input.size() == 7; }));
    // Taken off the stream is not yet held: the background thread holds it before it waits again.
    const int waits = Mock([](auto& d) { return d.stream.waitsBegun; });
    // Without this wait the grab could find nothing held yet, and frame 1 would then reach it as
    // the upcoming image.
    ASSERT_TRUE(WaitFor([waits](auto& d) { return d.stream.waitsBegun > waits; }));
    // Runs on its own thread, because the call blocks until frame 2 is delivered further down.
    auto upcoming = std::async(std::launch::async, [cam] {
        IImage* image = nullptr;
        const int code = cam->GrabImage(&image, 5000);
        const std::uint64_t id = image ? image->GetImageFrameId() : 0;
        if (image) {
            image->Release();
        }
        return std::make_pair(code, id);
    });
    // The call gives the held frame back first, then waits.
    ASSERT_TRUE(WaitFor([](auto& d) { return d.stream.input.size() == 8; }));
    // Delivered only after the queue is back at 8. A frame that came before the call would be
    // dropped as the held one, and the grab would wait its 5 seconds for nothing.
    ASSERT_TRUE(producer->deliver(*device, MonoFrame(640, 480, 2)));
    EXPECT_EQ(upcoming.get(), std::make_pair(0, std::uint64_t(2)));
    IImage* image = nullptr;
    EXPECT_EQ(cam->GrabImage(&image, 20), -11) << "nothing newer since";
}

TEST_F(CameraFixture, StopGrabEndsAWaitOnAnotherThread)
{
    ICamera* cam = Opened();
    ASSERT_EQ(cam->StartGrab(GRAB_ONE_BY_ONE, 1), 0);
    auto waiting = std::async(std::launch::async, [cam] {
        IImage* image = nullptr;
        return cam->GrabImage(&image, 10000);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(5)); // usually inside the wait by now; either way
                                                               // the call must end
    cam->StopGrab();
    // Only failure is checked, as the code depends on whether the stop came before the call or
    // during its wait.
    EXPECT_NE(waiting.get(), 0);
    EXPECT_EQ(Mock(Announced), 0u);
}

// An image remembers the run that delivered it, and its buffer may go back to the stream only
// during that run. The test counts queue calls instead of queue length, so that even a refused
// attempt would show.
TEST_F(CameraFixture, ImageOfAStoppedRunIsNeverQueuedAgain)
{
    ICamera* cam = Opened();
    IImage* first = nullptr;
    IImage* second = nullptr;
    ASSERT_NO_FATAL_FAILURE(StartAndGrabTwo(cam, first, second));
    cam->StopGrab();
    auto queueCalls = [&] { return Mock([](auto& d) { return d.stream.queueCalls; }); };
    const int queued = queueCalls();
    first->Release();
    EXPECT_EQ(queueCalls(), queued) << "released after the stop";
    ASSERT_EQ(cam->StartGrab(GRAB_ONE_BY_ONE, 1), 0); // the producer may reuse the old handles
    // Counted after the start, which itself queues the buffers of the new run.
    const int requeued = queueCalls();
    second->Release();
    EXPECT_EQ(queueCalls(), requeued) << "released during the next run";
    EXPECT_EQ(Mock([](auto& d) { return d.stream.queueErrors; }), 0);
}

// An image handed out keeps its buffer whatever the camera does before it is released: a stop, a new run, a close
// and the camera's end revoke the buffer (and close the stream and device) only once the image gives it back.
TEST_F(CameraFixture, HeldImageKeepsItsBufferOverStopRunCloseAndRelease)
{
    enum class Then { Stop, StopAndNewRun, Close, Destroy };
    // The camera is shared between rounds: the first opens it, the round after Close opens it
    // again, and Destroy comes last because it ends the camera.
    for (Then then : { Then::Stop, Then::StopAndNewRun, Then::Close, Then::Destroy }) {
        SCOPED_TRACE(static_cast<int>(then));
        ICamera* cam = camera != nullptr ? camera : Opened();
        if (!cam->IsOpen()) {
            ASSERT_EQ(cam->Open(OPEN_CONTROL), 0);
        }
        ASSERT_EQ(cam->StartGrab(GRAB_ONE_BY_ONE, 0xFFFFFFFFFFFFFFFFull), 0);
        ASSERT_TRUE(producer->deliver(*device, MonoFrame(640, 480, 7)));
        IImage* image = nullptr;
        ASSERT_EQ(cam->GrabImage(&image, 1000), 0);
        auto* pixels = static_cast<const std::uint8_t*>(image->GetImageData());
        ASSERT_NE(pixels, nullptr);
        // After a stop, 7 of the 8 buffers are revoked and the held one stays.
        std::size_t announced = 1;
        switch (then) {
        case Then::Stop:
            cam->StopGrab();
            break;
        case Then::StopAndNewRun:
            cam->StopGrab();
            ASSERT_EQ(cam->StartGrab(GRAB_ONE_BY_ONE, 0xFFFFFFFFFFFFFFFFull), 0);
            // Ten frames over eight buffers make the new run use some buffers again. If the held
            // one were among them, its pixels would no longer read 7.
            for (std::uint64_t id = 20; id < 30; ++id) {
                IImage* later = nullptr;
                ASSERT_TRUE(producer->deliver(*device, MonoFrame(640, 480, id)));
                ASSERT_EQ(cam->GrabImage(&later, 1000), 0);
                later->Release();
            }
            // The 8 buffers of the new run and the one still held from the old run.
            announced = 9;
            break;
        case Then::Close:
            cam->Close();
            EXPECT_TRUE(Mock([](auto& d) { return d.open; })) << "the device stays open for the image";
            break;
        case Then::Destroy:
            cam->Release();
            // The fixture's pointer must not be used after Release.
            camera = nullptr;
            break;
        }
        EXPECT_EQ(Mock(Announced), announced);
        // The first and last byte show that the whole image is still readable and unchanged after
        // the step above.
        EXPECT_EQ(pixels[0], 7);
        EXPECT_EQ(pixels[640 * 480 - 1], 7);
        EXPECT_EQ(image->GetImageData(), pixels);
        image->Release();
        // The release revokes just the held buffer: 1 becomes 0, and with the new run 9 becomes 8.
        EXPECT_EQ(Mock(Announced), announced - 1) << "revoked once released";
        if (then == Then::Close || then == Then::Destroy) {
            EXPECT_FALSE(Mock([](auto& d) { return d.open; })) << "closed after the last image";
        } else {
            cam->StopGrab();
        }
        EXPECT_EQ(Mock([](auto& d) { return d.stream.queueErrors; }), 0);
    }
}

TEST_F(CameraFixture, IncompleteFrameIsHandedOutWithItsCodeAndRequeued)
{
    ICamera* cam = Opened();
    ASSERT_EQ(cam->StartGrab(GRAB_ONE_BY_ONE, 1), 0);
    auto frame = MonoFrame(640, 480, 1);
    frame.incomplete = true;
    ASSERT_TRUE(producer->deliver(*device, frame));
    IImage* image = nullptr;
    // kGrabBufferUnusable plus kFillIncomplete: -20 + -3 = -23. The image is handed out all the
    // same, so the caller must release it to get the buffer back into the queue.
    EXPECT_EQ(cam->GrabImage(&image, 100), -23);
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(image->IsComplete());
    EXPECT_EQ(image->GetImageData(), nullptr);
    image->Release();
    EXPECT_EQ(Mock(Queued), 8u);
}

TEST_F(CameraFixture, CloseAndReleaseStopARunningAcquisition)
{
    ICamera* cam = Opened();
    ASSERT_EQ(cam->StartGrab(GRAB_LATEST_IMAGE, 1), 0);
    ASSERT_TRUE(producer->deliver(*device, MonoFrame(640, 480, 1)));
    // The frame may still be in the stream or already held by the background thread. Announced
    // falls to 0 only if the close also gives back a held image, as a held buffer is not revoked.
    cam->Close();
    EXPECT_FALSE(cam->IsGrabbing());
    EXPECT_EQ(Mock(Announced), 0u);
    ASSERT_EQ(cam->Open(OPEN_CONTROL), 0);
    ASSERT_EQ(cam->StartGrab(GRAB_LATEST_IMAGE, 1), 0);
    // Released while the run is still going: the camera must stop it and close the device by
    // itself.
    cam->Release();
    camera = nullptr;
    EXPECT_FALSE(Mock([](auto& d) { return d.open; }));
}

// A background thread of the newest-image strategies whose waits fail at once (the device gone) must not take a
// core asking again: it pauses between them, and takes frames again once the device is back.
TEST_F(CameraFixture, AGoneDeviceIsNotAskedForFramesWithoutPause)
{
    for (const GRAB_STRATEGY strategy : { GRAB_LATEST_IMAGE, GRAB_UPCOMING_IMAGE }) {
        ICamera* cam = Opened();
        ASSERT_EQ(cam->StartGrab(strategy, 1), 0);
        producer->setGone(*device, true);
        const int before = Mock([](mockcti::Device& d) { return d.stream.waitsBegun; });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const int asked = Mock([](mockcti::Device& d) { return d.stream.waitsBegun; }) - before;
        // A pause of 10 ms after each failed wait allows about 20 waits in 200 ms; 40 leaves room
        // for timing, yet a loop without the pause would go far beyond it.
        EXPECT_LE(asked, 40) << "waits in 200 ms with strategy " << strategy;
        producer->setGone(*device, false);
        // The upcoming strategy takes only frames that come after the call: they keep coming until it returns.
        IImage* image = nullptr;
        // The lambda writes image by reference, so the test reads it only after get() has
        // returned.
        auto grabbed = std::async(std::launch::async, [&] { return cam->GrabImage(&image, 2000); });
        // A single frame could arrive before the grab begins and be dropped as stale, so a new one
        // follows every 20 ms.
        while (grabbed.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
            producer->deliver(*device, MonoFrame(640, 480, 7));
        }
        EXPECT_EQ(grabbed.get(), 0) << strategy;
        if (image != nullptr) {
            image->Release();
        }
        cam->StopGrab();
    }
}
