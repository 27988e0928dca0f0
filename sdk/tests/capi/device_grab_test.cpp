// The device object: states and their codes, grab settings, pull and push grabbing, payload ownership, events.
#include "c_global.h"
#include "capi_fixture.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <thread>
#include <type_traits>

namespace capitest {
namespace {

using namespace std::chrono_literals;

// The order matters: Enter compares states with >=, so each state from C on takes in the setup
// steps of the one before it. A is a device with no camera to find, B is created only, C is open,
// D grabs by pull and E grabs into a callback.
enum State { A, B, C, D, E };

// Counts pushed payloads; optionally keeps them for the test to free.
struct Receiver {
    // Runs on the device's grab thread while the test's thread waits, so the list is touched only
    // under the mutex.
    static void OnPayload(void* payload, void* user)
    {
        auto* self = static_cast<Receiver*>(user);
        std::lock_guard<std::mutex> lock(self->mutex);
        self->payloads.push_back(payload);
        self->changed.notify_all();
    }
    // The predicate is checked before sleeping, so payloads that arrived before the call count
    // too. Returns false after ten seconds, which turns a lost delivery into a failed assertion
    // instead of a hang.
    bool WaitFor(std::size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, 10s, [&] { return payloads.size() >= count; });
    }
    std::mutex mutex;
    std::condition_variable changed;
    // With auto release on, an entry may already have been released by the time the test looks, so
    // the tests here rely only on how many there are.
    std::vector<void*> payloads;
};

// Enter and Leave work as a pair around one device, letting a test walk through several states on
// the same scripted camera. Tests that need a single state use Create or CreateOpen and set up the
// rest themselves.
class GrabTest : public DeviceTest {
protected:
    // A device in the given state; E has a payload callback and its grab thread runs.
    void* Enter(State state)
    {
        // Has to come before Create, so that the device is made while no camera can be found for
        // its serial number.
        if (state == A) {
            Env().access.cameras.clear();
        }
        Create();
        if (state >= C) {
            EXPECT_EQ(LyxCam_OpenDevice(handle), 0u);
        }
        // Both settings belong between open and start: the timeout is refused with 100100016 on a
        // device that is not open, and both are refused with 100100022 once it grabs. Ten is the
        // smallest timeout accepted, which keeps each stop short.
        if (state == E) {
            EXPECT_EQ(LyxCam_RegisterPayloadCallBack(handle, Receiver::OnPayload, &receiver, true), 0u);
            // A stop waits for the grab thread's grab in progress.
            EXPECT_EQ(LyxCam_SetGrabTimeout(handle, 10), 0u);
        }
        if (state >= D) {
            EXPECT_EQ(LyxCam_StartGrabbing(handle), 0u);
        }
        // Returns only once the grab thread is blocked inside the camera, so the call under test
        // meets a running acquisition and not one still starting.
        if (state == E) {
            EXPECT_TRUE(camera.WaitForWaiting(1));
        }
        return handle;
    }
    // Undoes whatever Enter and the call under test left behind. The Grab row pushes a payload
    // even in the states that refuse the grab, so the camera is emptied and its flags cleared, and
    // the camera that state A took out of the map is put back.
    void Leave()
    {
        EXPECT_EQ(LyxCam_DeleteDevice(handle), 0u);
        handle = nullptr;
        camera.Drain();
        camera.open = false;
        camera.grabbing = false;
        Env().access.cameras["S1"] = &camera;
    }

    // The device keeps its address as the user pointer of the callback, so it has to outlive Enter
    // and is a member of the fixture.
    Receiver receiver;
};

// Each of the 15 operations runs once in each of the 5 states, on a new device every time. Read
// down the columns, the codes form groups: 100100016 for not open, 100100021 for open but not
// grabbing, 100100022 for a change refused during grabbing.
TEST_F(GrabTest, CodesPerState)
{
    // Lives outside the loop because a device that was given it may release it as late as its
    // deletion in Leave.
    Payload stranger;
    const struct {
        const char* operation;
        // Takes plain API functions and capturing lambdas alike, so operations with more arguments
        // than the handle fit the same table.
        std::function<unsigned int(void*)> call;
        // One code per state, in the order A to E.
        unsigned int codes[5];
    } table[] = {
        { "Open", LyxCam_OpenDevice, { 100100011, 0, 100100017, 100100017, 100100017 } },
        { "Close", LyxCam_CloseDevice, { 100100011, 100100016, 0, 0, 0 } },
        { "StartGrabbing", LyxCam_StartGrabbing, { 100100016, 100100016, 0, 100100022, 100100022 } },
        { "StopGrabbing", LyxCam_StopGrabbing, { 100100016, 100100016, 100100021, 0, 0 } },
        { "Grab",
            [&](void* d) {
                // Queued before the grab so that state D succeeds at once instead of running into
                // the default timeout of 5000. In state E the pull is refused with 100100023
                // whether or not a frame is there.
                camera.Push(&stranger);
                void* payload = nullptr;
                return LyxCam_Grab(d, &payload);
            },
            { 100100016, 100100016, 100100021, 0, 100100023 } },
        // A payload this device never handed out: refused in every state.
        { "FreePayload", [&](void* d) { return LyxCam_FreePayload(d, &stranger); },
            { 100100016, 100100016, 100100021, 100100002, 100100006 } },
        { "ClearPayloadBuffer", LyxCam_ClearPayloadBuffer, { 100100016, 100100016, 100100021, 0, 0 } },
        { "SetGrabStrategy", [](void* d) { return LyxCam_SetGrabStrategy(d, 1); },
            { 100100016, 100100016, 0, 100100022, 100100022 } },
        { "SetGrabTimeout", [](void* d) { return LyxCam_SetGrabTimeout(d, 100); },
            { 100100016, 100100016, 0, 100100022, 100100022 } },
        { "SetGrabBufferCount", [](void* d) { return LyxCam_SetGrabBufferCount(d, 5); }, { 100100016, 0, 0, 0, 0 } },
        { "GetGrabBufferCount",
            [](void* d) {
                // The buffer count needs a camera behind the device, so state A alone refuses it.
                // Strategy and timeout can be read in every state, even without a camera.
                unsigned int count = 0;
                return LyxCam_GetGrabBufferCount(d, &count);
            },
            { 100100016, 0, 0, 0, 0 } },
        { "RegisterPayloadCallBack", [](void* d) { return LyxCam_RegisterPayloadCallBack(d, nullptr, nullptr, true); },
            { 0, 0, 0, 100100022, 100100022 } },
        { "RegisterEventCallback", [](void* d) { return LyxCam_RegisterEventCallback(d, nullptr, nullptr); },
            { 0, 0, 0, 0, 0 } },
        { "GetGrabStrategy",
            [](void* d) {
                unsigned int strategy = 9;
                return LyxCam_GetGrabStrategy(d, &strategy);
            },
            { 0, 0, 0, 0, 0 } },
        { "GetGrabTimeout",
            [](void* d) {
                unsigned int timeout = 9;
                return LyxCam_GetGrabTimeout(d, &timeout);
            },
            { 0, 0, 0, 0, 0 } },
    };
    // One index over states, codes and names of the same extent: nothing is indexed by an enum value.
    constexpr State kStates[] = { A, B, C, D, E };
    constexpr char kStateNames[] = { 'A', 'B', 'C', 'D', 'E' };
    static_assert(std::size(kStates) == std::size(kStateNames));
    for (const auto& row : table) {
        // The declared type of the member keeps its array extent, so a state added to kStates
        // without a code in each row fails to compile.
        static_assert(std::size(kStates) == std::extent_v<decltype(row.codes)>);
        for (std::size_t k = 0; k < std::size(kStates); ++k) {
            // Enter runs first, as the argument of the call, so the operation always acts on a
            // device freshly brought into the state.
            EXPECT_EQ(row.call(Enter(kStates[k])), row.codes[k]) << row.operation << " in state " << kStateNames[k];
            Leave();
        }
    }
}

// Covers the values before anything is set, both edges of each accepted range, and how the
// settings reach the camera when grabbing starts.
TEST_F(GrabTest, SettingsDefaultsAndRanges)
{
    // Created but not opened: the getters answer already, with strategy 0 and timeout 5000 as
    // defaults.
    Create();
    unsigned int value = 0;
    EXPECT_EQ(LyxCam_GetGrabStrategy(handle, &value), 0u);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(LyxCam_GetGrabTimeout(handle, &value), 0u);
    EXPECT_EQ(value, 5000u);
    EXPECT_EQ(LyxCam_GetGrabTimeout(handle, nullptr), 100100002u);
    // The range is checked even before the device is open, since in this state a valid count such
    // as 5 is accepted.
    EXPECT_EQ(LyxCam_SetGrabBufferCount(handle, 1), 100100002u);
    ASSERT_EQ(LyxCam_OpenDevice(handle), 0u);
    // The range is inclusive at both ends: 10 and 600000 pass, and their neighbours 9 and 600001
    // are refused.
    for (unsigned int timeout : { 9u, 600001u }) {
        EXPECT_EQ(LyxCam_SetGrabTimeout(handle, timeout), 100100002u) << timeout;
    }
    for (unsigned int timeout : { 10u, 600000u }) {
        EXPECT_EQ(LyxCam_SetGrabTimeout(handle, timeout), 0u) << timeout;
    }
    EXPECT_EQ(LyxCam_SetGrabStrategy(handle, 3), 100100002u);
    EXPECT_EQ(LyxCam_SetGrabStrategy(handle, 2), 0u);
    EXPECT_EQ(LyxCam_SetGrabBufferCount(handle, 8), 0u);
    EXPECT_EQ(LyxCam_GetGrabBufferCount(handle, &value), 0u);
    EXPECT_EQ(value, 8u);
    ASSERT_EQ(LyxCam_StartGrabbing(handle), 0u);
    // The settings show up at the camera with the start. Strategy 2 arrives as
    // GRAB_UPCOMING_IMAGE, and the frame count asked for is the largest 64-bit value, so the
    // acquisition does not end after a set number of frames.
    EXPECT_EQ(camera.lastStrategy, RODIDEZORI::GRAB_UPCOMING_IMAGE);
    EXPECT_EQ(camera.lastCount, ~0ull);
    EXPECT_EQ(camera.openMode, RODIDEZORI::OPEN_EXCLUSIVE);

    // Without a camera there is no buffer count to set.
    void* lonely = nullptr;
    // Creating a device for a serial number no camera has still succeeds; the lack shows only in
    // later calls.
    _LYX_DEVICE_INFO_ record = GigeRecord("ABSENT");
    ASSERT_EQ(LyxCam_CreateDevice(&lonely, &record), 0u);
    // A count of 1 is out of range as well, yet the answer is 100100016 and not 100100002: the
    // missing camera is noticed before the value is checked.
    EXPECT_EQ(LyxCam_SetGrabBufferCount(lonely, 1), 100100016u);
    EXPECT_EQ(LyxCam_DeleteDevice(lonely), 0u);
}

// Follows payloads from the camera to the caller and back, and checks how camera results become
// API codes: -23 gives 100100053, -11 gives 100100024 and -3 gives 100120013.
TEST_F(GrabTest, PullGrabsHandOutTaggedPayloadsAndTranslateFailures)
{
    CreateOpen();
    ASSERT_EQ(LyxCam_SetGrabTimeout(handle, 300), 0u);
    ASSERT_EQ(LyxCam_StartGrabbing(handle), 0u);
    Payload frame, incomplete;
    camera.Push(&frame);
    camera.Push(&incomplete, -23);
    void* payload = nullptr;
    // Refused before a frame is taken from the camera: the next grab still gets the first one
    // pushed.
    EXPECT_EQ(LyxCam_Grab(handle, nullptr), 100100002u);
    ASSERT_EQ(LyxCam_Grab(handle, &payload), 0u);
    EXPECT_EQ(payload, &frame);
    // The device marks a payload with its own handle when it hands it out.
    EXPECT_EQ(frame.tag, handle);
    EXPECT_EQ(camera.lastTimeout, 300u);
    // An incomplete frame comes with its code, and is the caller's to free.
    ASSERT_EQ(LyxCam_Grab(handle, &payload), 100100053u);
    EXPECT_EQ(payload, &incomplete);
    // The first free takes the payload off the device's books, so the second finds nothing under
    // that pointer, answers 100100002 and does not release it again.
    EXPECT_EQ(LyxCam_FreePayload(handle, &frame), 0u);
    EXPECT_EQ(LyxCam_FreePayload(handle, &frame), 100100002u);
    EXPECT_EQ(frame.releases, 1);

    // The variable still points to the incomplete frame from the grab before, so the null
    // afterwards shows that a failed grab clears the caller's pointer.
    camera.FailWith(-11);
    EXPECT_EQ(LyxCam_Grab(handle, &payload), 100100024u);
    EXPECT_EQ(payload, nullptr);
    camera.FailWith(-3);
    EXPECT_EQ(LyxCam_Grab(handle, &payload), 100120013u);
    camera.FailWith(0);

    // A payload still out after the stop is refused as not grabbing and kept; deleting the handle frees it.
    EXPECT_EQ(LyxCam_StopGrabbing(handle), 0u);
    EXPECT_EQ(LyxCam_FreePayload(handle, &incomplete), 100100021u);
    EXPECT_EQ(incomplete.releases, 0);
    EXPECT_EQ(LyxCam_DeleteDevice(handle), 0u);
    handle = nullptr;
    EXPECT_EQ(incomplete.releases, 1);
}

// The online probe is a register read: a pull loop whose grabs bring frames makes none, and the first grab
// that brings none has the probe made again, so a camera that dropped off is seen by FreePayload too.
TEST_F(GrabTest, PullLoopProbesTheCameraOnlyAfterAGrabWithoutFrame)
{
    CreateOpen();
    ASSERT_EQ(LyxCam_SetGrabTimeout(handle, 10), 0u);
    ASSERT_EQ(LyxCam_StartGrabbing(handle), 0u);
    std::vector<Payload> frames(20);
    // Taken after open and start, so probes made by those calls are not counted against the loop.
    const int probes = camera.onlineProbes;
    for (auto& frame : frames) {
        camera.Push(&frame);
        void* payload = nullptr;
        ASSERT_EQ(LyxCam_Grab(handle, &payload), 0u);
        ASSERT_EQ(payload, &frame);
        ASSERT_EQ(LyxCam_FreePayload(handle, payload), 0u);
    }
    EXPECT_EQ(camera.onlineProbes, probes);
    for (const auto& frame : frames) {
        EXPECT_EQ(frame.releases, 1);
    }

    Payload kept;
    camera.Push(&kept);
    void* payload = nullptr;
    ASSERT_EQ(LyxCam_Grab(handle, &payload), 0u);
    // Set after the frame was handed out, so the next grab has nothing queued, runs into its
    // timeout of 10 and only then asks the camera.
    camera.online = false;
    EXPECT_EQ(LyxCam_Grab(handle, &payload), 100100016u) << "the timeout's probe finds the camera gone";
    // Gone, the camera cannot take the payload back later: it is released now, and only once.
    EXPECT_EQ(LyxCam_FreePayload(handle, &kept), 0u);
    EXPECT_EQ(kept.releases, 1);
    // The same repeated free gets two codes: 100100016 while the camera is gone, and 100100002
    // once it answers again, because the payload is no longer on the books. Neither releases it a
    // second time.
    EXPECT_EQ(LyxCam_FreePayload(handle, &kept), 100100016u);
    camera.online = true;
    EXPECT_EQ(LyxCam_FreePayload(handle, &kept), 100100002u);
    EXPECT_EQ(kept.releases, 1);
}

// The handle is deleted in the middle of an acquisition, with a frame still out and the camera no
// longer answering. The frame has to go back exactly once all the same, counted both on the
// payload and at the camera.
TEST_F(GrabTest, PayloadsOutstandingAtDeletionAreReleased)
{
    CreateOpen();
    ASSERT_EQ(LyxCam_StartGrabbing(handle), 0u);
    Payload frame;
    camera.Push(&frame);
    void* payload = nullptr;
    ASSERT_EQ(LyxCam_Grab(handle, &payload), 0u);
    camera.online = false;
    EXPECT_EQ(LyxCam_DeleteDevice(handle), 0u);
    handle = nullptr;
    EXPECT_EQ(frame.releases, 1);
    EXPECT_EQ(camera.releases, 1);
}

// One thread blocks in a grab while another stops the device. Whether the stop or the pushed frame
// comes first, the grab must end with that frame and a code of 0, and the camera must not be
// stopped before the grab has left it.
TEST_F(GrabTest, StopWaitsForABlockedGrabAndReleasesALateFrame)
{
    CreateOpen();
    ASSERT_EQ(LyxCam_StartGrabbing(handle), 0u);
    Payload late;
    camera.lateFrame = &late;
    // Both start with values a successful grab overwrites, so a puller that stored nothing would
    // show. They are atomic because the puller's thread writes them.
    std::atomic<unsigned int> grabCode { 1 };
    std::atomic<void*> grabbed { &late };
    std::thread puller([&] {
        void* payload = nullptr;
        grabCode = LyxCam_Grab(handle, &payload);
        grabbed = payload;
    });
    // Without this wait the stop could run before the grab has begun, and the grab would be
    // refused instead of waited for.
    ASSERT_TRUE(camera.WaitForWaiting(1));
    // The grab holds the device until it ends; the frame that arrives with the stop goes back at once.
    Payload frame;
    std::thread stopper([&] { EXPECT_EQ(LyxCam_StopGrabbing(handle), 0u); });
    camera.Push(&frame);
    puller.join();
    stopper.join();
    EXPECT_EQ(grabCode, 0u);
    EXPECT_EQ(grabbed, &frame);
    // The camera's stop came after the blocked grab had come back from the camera.
    EXPECT_LT(camera.grabReturnSequence, camera.stopSequence);
    // The blocked grab ended with the pushed frame, so the late frame set up at the camera was
    // never used.
    EXPECT_EQ(late.releases, 0);
    EXPECT_EQ(LyxCam_FreePayload(handle, &frame), 100100021u) << "after the stop";
    EXPECT_EQ(frame.releases, 0);
    // The device gives the frame it handed out back when it goes, while the frame still exists.
    EXPECT_EQ(LyxCam_DeleteDevice(handle), 0u);
    handle = nullptr;
    EXPECT_EQ(frame.releases, 1);
}

// The counterpart of the test above: here the stop itself ends the blocked grab, and the camera
// comes back with its late frame. The device releases that frame instead of handing it out.
TEST_F(GrabTest, LateFrameOfAStopIsReleased)
{
    CreateOpen();
    ASSERT_EQ(LyxCam_StartGrabbing(handle), 0u);
    Payload late;
    camera.lateFrame = &late;
    std::thread puller([&] {
        // Starts non-null so that the check for null proves the grab wrote to it.
        void* payload = &late;
        LyxCam_Grab(handle, &payload);
        EXPECT_EQ(payload, nullptr);
    });
    ASSERT_TRUE(camera.WaitForWaiting(1));
    // Stops the camera directly, past the device. LyxCam_StopGrabbing would wait for the blocked
    // grab to end first, and the late frame would not come up.
    camera.StopGrab();
    puller.join();
    EXPECT_EQ(late.releases, 1);
}

// Checks delivery by callback with auto release, and that the pull functions and a change of
// callback are refused while the grab thread runs.
TEST_F(GrabTest, PushDeliversOnTheGrabThreadAndReleasesAfterTheCallback)
{
    CreateOpen();
    ASSERT_EQ(LyxCam_RegisterPayloadCallBack(handle, Receiver::OnPayload, &receiver, true), 0u);
    ASSERT_EQ(LyxCam_SetGrabTimeout(handle, 10), 0u);
    ASSERT_EQ(LyxCam_StartGrabbing(handle), 0u);
    std::vector<Payload> frames(50);
    for (auto& frame : frames) {
        camera.Push(&frame);
    }
    // The count is reached inside the last callback, before that payload's release. The releases
    // are therefore checked only after the stop, which waits for the grab thread.
    ASSERT_TRUE(receiver.WaitFor(50));
    void* payload = nullptr;
    EXPECT_EQ(LyxCam_Grab(handle, &payload), 100100023u);
    EXPECT_EQ(LyxCam_FreePayload(handle, &frames[0]), 100100006u);
    EXPECT_EQ(LyxCam_RegisterPayloadCallBack(handle, nullptr, nullptr, true), 100100022u);
    EXPECT_EQ(LyxCam_StopGrabbing(handle), 0u);
    for (auto& frame : frames) {
        EXPECT_EQ(frame.releases, 1);
        EXPECT_EQ(frame.tag, handle);
    }
}

TEST_F(GrabTest, PushWithoutAutoReleaseLeavesPayloadsToTheReceiver)
{
    CreateOpen();
    ASSERT_EQ(LyxCam_RegisterPayloadCallBack(handle, Receiver::OnPayload, &receiver, false), 0u);
    ASSERT_EQ(LyxCam_SetGrabTimeout(handle, 10), 0u);
    ASSERT_EQ(LyxCam_StartGrabbing(handle), 0u);
    Payload first, second;
    camera.Push(&first);
    camera.Push(&second);
    ASSERT_TRUE(receiver.WaitFor(2));
    // In push mode a payload can be freed when the device has it down as handed out; one it does
    // not know gets 100100006, as in the test above.
    EXPECT_EQ(LyxCam_FreePayload(handle, &first), 0u);
    EXPECT_EQ(LyxCam_StopGrabbing(handle), 0u);
    EXPECT_EQ(first.releases, 1);
    // The stop leaves the payload with the receiver: it is neither released nor forgotten, which
    // is what makes the later free possible.
    EXPECT_EQ(second.releases, 0);
    EXPECT_EQ(LyxCam_FreePayload(handle, &second), 100100021u) << "not grabbing";
    EXPECT_EQ(second.releases, 0);

    // Unregistered before the next start: that acquisition is pulled, and the payload kept since is freed.
    ASSERT_EQ(LyxCam_RegisterPayloadCallBack(handle, nullptr, nullptr, true), 0u);
    ASSERT_EQ(LyxCam_StartGrabbing(handle), 0u);
    EXPECT_EQ(LyxCam_FreePayload(handle, &second), 0u);
    EXPECT_EQ(second.releases, 1);
    Payload pulled;
    camera.Push(&pulled);
    void* payload = nullptr;
    EXPECT_EQ(LyxCam_Grab(handle, &payload), 0u);
    EXPECT_EQ(payload, &pulled);
    EXPECT_EQ(LyxCam_FreePayload(handle, payload), 0u);
}

TEST_F(GrabTest, PushLoopPausesAfterFailuresInsteadOfSpinning)
{
    CreateOpen();
    ASSERT_EQ(LyxCam_RegisterPayloadCallBack(handle, Receiver::OnPayload, &receiver, true), 0u);
    // The clock is shared through Env, so only the difference from here on counts.
    const int sleepsBefore = Env().clock.sleeps;
    camera.FailWith(-3);
    ASSERT_EQ(LyxCam_StartGrabbing(handle), 0u);
    // Lets the loop fail twenty times, so that a loop without pauses would clearly stand out.
    while (camera.grabCalls < 20) {
        std::this_thread::yield();
    }
    EXPECT_EQ(LyxCam_StopGrabbing(handle), 0u);
    // Each failed grab is followed by a sleep, except perhaps the last one, which the stop may cut
    // short: 20 grabs need at least 19 sleeps. Both counters are read after the stop, when the
    // grab thread no longer changes them.
    EXPECT_GE(Env().clock.sleeps - sleepsBefore, camera.grabCalls - 1);
}

TEST_F(GrabTest, GrabOnACameraThatStoppedAnsweringEndsNotOpen)
{
    CreateOpen();
    ASSERT_EQ(LyxCam_SetGrabTimeout(handle, 10), 0u);
    ASSERT_EQ(LyxCam_StartGrabbing(handle), 0u);
    Payload frame;
    camera.Push(&frame);
    camera.online = false;
    void* payload = nullptr;
    // A frame already there is handed out; the grab that finds none asks the camera and gets no answer.
    EXPECT_EQ(LyxCam_Grab(handle, &payload), 0u);
    EXPECT_EQ(payload, &frame);
    EXPECT_EQ(LyxCam_Grab(handle, &payload), 100100016u);
    EXPECT_EQ(payload, nullptr);
    // Once the camera answers again the free succeeds without a new open or start, so the failed
    // grab did not end the acquisition.
    camera.online = true;
    EXPECT_EQ(LyxCam_FreePayload(handle, &frame), 0u);
}

// Being open is judged by asking the camera, not from a remembered flag, so an open on a camera
// that went silent is not refused as already open.
TEST_F(GrabTest, OpenReopensACameraThatStoppedAnswering)
{
    CreateOpen();
    EXPECT_EQ(LyxCam_OpenDevice(handle), 100100017u);
    camera.online = false;
    EXPECT_FALSE(LyxCam_IsDeviceOpen(handle));
    EXPECT_EQ(LyxCam_OpenDevice(handle), 0u);
    // The old connection is closed before the new one is made: one close, and two opens counting
    // the one in CreateOpen.
    EXPECT_EQ(camera.closes, 1);
    EXPECT_EQ(camera.opens, 2);
    EXPECT_TRUE(LyxCam_IsDeviceOpen(handle));

    // Closed behind the device's back so that the next open gets through to the camera and its
    // scripted result, instead of ending early with 100100017.
    camera.open = false;
    camera.openResult = -5;
    EXPECT_EQ(LyxCam_OpenDevice(handle), 100120007u);
    camera.openResult = -40;
    EXPECT_EQ(LyxCam_OpenDevice(handle), 100100013u);
}

// A callback is registered, so a successful start would launch the grab thread. When the camera
// refuses to start, no grab may reach it, and the device stays open for another try.
TEST_F(GrabTest, FailedStartLeavesTheDeviceIdle)
{
    CreateOpen();
    ASSERT_EQ(LyxCam_RegisterPayloadCallBack(handle, Receiver::OnPayload, &receiver, true), 0u);
    camera.startResult = -9;
    EXPECT_EQ(LyxCam_StartGrabbing(handle), 100120012u);
    EXPECT_EQ(camera.grabCalls, 0);
    EXPECT_TRUE(LyxCam_IsDeviceOpen(handle));
}

// Such a record makes a valid handle, but one with no camera behind it: it answers open and start
// with the codes of state A.
TEST_F(GrabTest, SerialLinkOnlyDevicesNeverReportOpen)
{
    _LYX_DEVICE_INFO_ record {};
    record.tlType = LyxCamTL_CL_CAM_ONLY;
    std::strcpy(record.info.clInfo.clSerialPort, "ttyS0");
    ASSERT_EQ(LyxCam_CreateDevice(&handle, &record), 0u);
    EXPECT_FALSE(LyxCam_IsDeviceOpen(handle));
    EXPECT_EQ(LyxCam_StartGrabbing(handle), 100100016u);
    EXPECT_EQ(LyxCam_OpenDevice(handle), 100100011u);
}

TEST_F(GrabTest, EventsCarryTheHostTimeAndTheCameraValues)
{
    Create();
    // The device listens from its creation on; no open is needed for events.
    ASSERT_NE(camera.listener, nullptr);
    struct Seen {
        _LYX_CAM_EVENT_ event {};
        int calls = 0;
    } seen;
    ASSERT_EQ(LyxCam_RegisterEventCallback(
                  handle,
                  [](_LYX_CAM_EVENT_* event, void* user) {
                      auto* s = static_cast<Seen*>(user);
                      // Copies the event, so the checks below do not depend on how long the
                      // pointer given to the callback stays valid.
                      s->event = *event;
                      ++s->calls;
                  },
                  &seen),
        0u);
    const auto micros = [] {
        return static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count());
    };
    int data = 0;
    // Two readings of the host clock, in microseconds since the epoch, enclose the event. Its time
    // stamp has to lie between them, both ends included.
    const std::uint64_t before = micros();
    camera.listener->OnEvent(0x9001, &data, 42);
    const std::uint64_t after = micros();
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.event.eventId, 0x9001u);
    EXPECT_EQ(seen.event.data, &data);
    EXPECT_EQ(seen.event.value, 42u);
    EXPECT_GE(seen.event.timeStamp, before);
    EXPECT_LE(seen.event.timeStamp, after);
    // A null callback unregisters, even with a user pointer given: the next event leaves the count
    // at 1.
    ASSERT_EQ(LyxCam_RegisterEventCallback(handle, nullptr, &seen), 0u);
    camera.listener->OnEvent(1, nullptr, 0);
    EXPECT_EQ(seen.calls, 1);
}

TEST_F(GrabTest, RegistryTeardownEndsGrabThreads)
{
    // Declared outside the registry's scope, so the device object is still there when the registry
    // goes and the teardown alone has to end the thread.
    std::unique_ptr<LYXSDK::capi::CDevice> device;
    {
        LYXSDK::capi::CGlobal registry(Env().services);
        _LYX_DEVICE_INFO_ record = GigeRecord("S1");
        device.reset(registry.createDevice(&record));
        ASSERT_EQ(device->Open(), 0u);
        ASSERT_EQ(device->SetGrabTimeout(10), 0u);
        ASSERT_EQ(device->RegisterPayloadCallBack(Receiver::OnPayload, &receiver, true), 0u);
        ASSERT_EQ(device->StartGrabbing(), 0u);
        ASSERT_TRUE(camera.WaitForWaiting(1));
    }
    // Both are checked while the device still exists, so its destructor cannot be what stopped the
    // camera and the thread.
    EXPECT_FALSE(camera.grabbing);
    EXPECT_EQ(camera.Waiting(), 0);
}

// A payload callback that calls in while the registry's teardown ends its thread is refused: the teardown does
// not hold the registry while it waits for the thread.
TEST_F(GrabTest, RegistryTeardownRefusesCallsOfTheCallbacksItEnds)
{
    // Shared by the callback on the grab thread and the thread that owns the registry. The first
    // two flags make them meet: the callback reports that it is inside, then waits for the scope
    // to be about to end.
    struct Inside {
        LYXSDK::capi::CGlobal* registry = nullptr;
        void* device = nullptr;
        std::atomic<bool> delivering { false };
        std::atomic<bool> tearing { false };
        std::atomic<int> refused { 0 };
    } inside;
    const auto onPayload = [](void*, void* user) {
        auto& self = *static_cast<Inside*>(user);
        // Only the first delivery plays the scene; any later one returns at once.
        if (self.delivering.exchange(true)) {
            return;
        }
        while (!self.tearing) {
            std::this_thread::sleep_for(1ms);
        }
        // The teardown is under way by now.
        std::this_thread::sleep_for(50ms);
        // Calls in the way an API function does. A null device means that the registry refused the
        // call.
        const LYXSDK::capi::CGlobal::Call call(*self.registry, self.device);
        self.refused += call.device() == nullptr ? 1 : 0;
    };
    // Outlives the registry: the callback still has it while the teardown waits.
    Payload frame;
    std::unique_ptr<LYXSDK::capi::CDevice> device;
    std::atomic<bool> finished { false };
    // The registry lives and dies on a thread of its own, so the test's thread stays free to
    // notice when the teardown does not finish.
    std::thread teardown([&] {
        {
            LYXSDK::capi::CGlobal registry(Env().services);
            _LYX_DEVICE_INFO_ record = GigeRecord("S1");
            device.reset(registry.createDevice(&record));
            inside.registry = &registry;
            inside.device = device.get();
            ASSERT_EQ(device->Open(), 0u);
            ASSERT_EQ(device->SetGrabTimeout(10), 0u);
            ASSERT_EQ(device->RegisterPayloadCallBack(onPayload, &inside, true), 0u);
            ASSERT_EQ(device->StartGrabbing(), 0u);
            camera.Push(&frame);
            // The teardown must not begin until the callback is running, or there would be no call
            // for it to refuse.
            while (!inside.delivering) {
                std::this_thread::sleep_for(1ms);
            }
            inside.tearing = true;
        }
        finished = true;
    });
    // Waits ten seconds at most, in 1000 steps of 10 ms.
    for (int i = 0; i < 1000 && !finished; ++i) {
        std::this_thread::sleep_for(10ms);
    }
    // A stuck thread can be neither joined nor abandoned while it uses this function's locals, so
    // the whole process ends with a message.
    if (!finished) {
        std::fprintf(stderr, "the registry's teardown waits for a callback that waits for the registry\n");
        std::abort();
    }
    teardown.join();
    EXPECT_EQ(inside.refused, 1);
    EXPECT_FALSE(camera.grabbing);
}

// Once this handle's acquisition has ended (its own stop or close), an acquisition another handle starts on the
// camera is one this handle pulls from too: the camera grabs, so its start answers 100100022 and its grabs bring
// frames, never 100100021.
TEST_F(GrabTest, HandleWhoseAcquisitionEndedPullsFromOneAnotherHandleStarts)
{
    // The ways in which the first handle's acquisition ends. Each leaves the camera open, through
    // one handle or the other, because the second handle has to start on it next.
    const struct {
        const char* name;
        std::function<void(void* own, void* other)> end;
    } cases[] = {
        { "own stop", [](void* own, void*) { EXPECT_EQ(LyxCam_StopGrabbing(own), 0u); } },
        { "own close, other opens",
            [](void* own, void* other) {
                EXPECT_EQ(LyxCam_CloseDevice(own), 0u);
                EXPECT_EQ(LyxCam_OpenDevice(other), 0u);
            } },
        { "own close, own reopen",
            [](void* own, void*) {
                EXPECT_EQ(LyxCam_CloseDevice(own), 0u);
                EXPECT_EQ(LyxCam_OpenDevice(own), 0u);
            } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CreateOpen();
        ASSERT_EQ(LyxCam_SetGrabTimeout(handle, 10), 0u);
        void* other = nullptr;
        const _LYX_DEVICE_INFO_ record = GigeRecord("S1");
        // A second handle to the same camera. In two of the cases it is never opened itself: its
        // start succeeds because the camera is open already.
        ASSERT_EQ(LyxCam_CreateDevice(&other, &record), 0u);
        ASSERT_EQ(LyxCam_StartGrabbing(handle), 0u);
        c.end(handle, other);
        ASSERT_EQ(LyxCam_StartGrabbing(other), 0u);
        EXPECT_EQ(LyxCam_StartGrabbing(handle), 100100022u);
        Payload frame;
        camera.Push(&frame);
        void* payload = nullptr;
        EXPECT_EQ(LyxCam_Grab(handle, &payload), 0u);
        EXPECT_EQ(payload, &frame);
        // When the grab above fails to bring the frame, 100100002 is the right answer here, so one
        // fault is not reported twice.
        EXPECT_EQ(LyxCam_FreePayload(handle, payload), payload == &frame ? 0u : 100100002u);
        EXPECT_EQ(LyxCam_StopGrabbing(other), 0u);
        EXPECT_EQ(LyxCam_DeleteDevice(other), 0u);
        Leave();
        // Checked after both handles are deleted: the free released the frame, and neither
        // deletion may do so again.
        EXPECT_EQ(frame.releases, 1);
    }
}

} // namespace
} // namespace capitest
