// The listener registry: registration rules, copies and references, clearing, throwing listeners.
#include "event_manager.h"
#include "listener_mocks.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

namespace viewerlogic {
namespace {

using namespace viewerlogic::testing;
using ::testing::_;
using ::testing::ElementsAre;
using ::testing::Invoke;
using ::testing::StrictMock;

// Registers each listener twice and expects two calls for each notification, then none after a
// single unregister.
TEST(EventManager, DuplicateRegistrationIsCalledTwiceAndOneUnregisterRemovesBoth)
{
    EventManager events;
    // A StrictMock fails the test on any call that has no expectation, which is how silence is
    // checked throughout these tests.
    StrictMock<MockFocus> focus;
    StrictMock<MockImage> image;
    ASSERT_EQ(events.RegisterFocusUpdateListener(&focus), 0);
    ASSERT_EQ(events.RegisterFocusUpdateListener(&focus), 0);
    ASSERT_EQ(events.RegisterImageUpdateListener("HHH", &image), 0);
    ASSERT_EQ(events.RegisterImageUpdateListener("HHH", &image), 0);

    EXPECT_CALL(focus, OnUpdate(ZuvozaVuv3::FOCUS_CAMERA, "cam(1)")).Times(2);
    EXPECT_CALL(image, OnUpdate("cam(1)", nullptr, 0, 0)).Times(2);
    events.NotifyFocusUpdateListener(ZuvozaVuv3::FOCUS_CAMERA, "cam(1)");
    events.NotifyImageUpdateListener("cam(1)", nullptr, 0, 0);
    ::testing::Mock::VerifyAndClearExpectations(&focus);
    ::testing::Mock::VerifyAndClearExpectations(&image);

    // The key of an image listener plays no part.
    EXPECT_EQ(events.UnRegisterFocusUpdateListener(&focus), 0);
    EXPECT_EQ(events.UnRegisterImageUpdateListener("another key", &image), 0);
    // The expectations were cleared above, so one leftover copy of either listener would fail
    // here.
    events.NotifyFocusUpdateListener(ZuvozaVuv3::FOCUS_CAMERA, "cam(1)");
    events.NotifyImageUpdateListener("cam(1)", nullptr, 0, 0);
}

// Null gives -1 both when registering and when unregistering, while a listener that was never
// registered unregisters with 0.
TEST(EventManager, NullListenersAreRefusedAndUnknownOnesUnregisterQuietly)
{
    EventManager events;
    EXPECT_EQ(events.RegisterDeviceListUpdateListener(nullptr), -1);
    EXPECT_EQ(events.UnRegisterDeviceListUpdateListener(nullptr), -1);
    EXPECT_EQ(events.RegisterAcqStatisticUpdateListener(nullptr), -1);
    EXPECT_EQ(events.RegisterImageUpdateListener("HHH", nullptr), -1);
    EXPECT_EQ(events.RegisterCardTimerNodeUpdateListener("a", "b", 1, nullptr), -1);
    events.NotifyDeviceListUpdateListener(0, { "card" }, { "cam" }); // empty list: nothing happens

    StrictMock<MockDeviceList> never;
    EXPECT_EQ(events.UnRegisterDeviceListUpdateListener(&never), 0);
}

TEST(EventManager, ByValueArgumentsAreCopiedForEveryListener)
{
    EventManager events;
    MockDeviceList first;
    MockDeviceList second;
    events.RegisterDeviceListUpdateListener(&first);
    events.RegisterDeviceListUpdateListener(&second);
    // The first listener empties the vectors it was given. If they were shared, the second would
    // receive empty ones instead of "c1", "c2" and "k1".
    EXPECT_CALL(first, OnUpdate(0, ElementsAre("c1", "c2"), ElementsAre("k1")))
        .WillOnce(Invoke([](int, std::vector<std::string> cards, std::vector<std::string> cameras) {
            cards.clear();
            cameras.clear();
        }));
    EXPECT_CALL(second, OnUpdate(0, ElementsAre("c1", "c2"), ElementsAre("k1")));
    events.NotifyDeviceListUpdateListener(0, { "c1", "c2" }, { "k1" });
}

// Tests three notifications in which one listener changes an argument and the next has to see the
// change. This depends on listeners being called in the order of registration.
TEST(EventManager, ByReferenceArgumentsAreSharedAlongTheListAndWithTheCaller)
{
    EventManager events;
    MockROI drawer;
    MockROI observer;
    events.RegisterROIUpdateListener(&drawer);
    events.RegisterROIUpdateListener(&observer);
    // The wildcards stand at the two reference arguments, which the drawer itself sets.
    EXPECT_CALL(drawer, OnUpdate("cam", 1, 2, 3, 4, 0, _, _, 7, 8))
        .WillOnce(Invoke([](std::string, int, int, int, int, int, int& region, bool& result, int, int) {
            region = 5;
            result = true;
        }));
    int seenRegion = 0;
    bool seenResult = false;
    // Every argument is accepted; the two that matter are recorded and compared after the call.
    EXPECT_CALL(observer, OnUpdate(_, _, _, _, _, _, _, _, _, _))
        .WillOnce(Invoke([&](std::string, int, int, int, int, int, int& region, bool& result, int, int) {
            seenRegion = region;
            seenResult = result;
        }));
    int region = 0;
    bool result = false;
    // Both variables go in as 0 and false and come back as 5 and true, so the drawer's answer
    // reaches the caller as well.
    events.NotifyROIUpdateListener("cam", 1, 2, 3, 4, 0, region, result, 7, 8);
    EXPECT_EQ(seenRegion, 5);
    EXPECT_TRUE(seenResult);
    EXPECT_EQ(region, 5);
    EXPECT_TRUE(result);

    MockLogger editor;
    MockLogger reader;
    events.RegisterLoggerUpdateListener(&editor);
    events.RegisterLoggerUpdateListener(&reader);
    // The caller passes a literal here, so the edit travels along the list but not back to the
    // caller: "text" reaches the reader as "text!".
    EXPECT_CALL(editor, OnUpdate("src", "Info", Text("text")))
        .WillOnce(Invoke([](std::string, std::string, std::string& message) { message += "!"; }));
    EXPECT_CALL(reader, OnUpdate("src", "Info", Text("text!")));
    events.NotifyLoggerUpdateListener("src", "Info", "text");

    MockCameraId renamer;
    MockCameraId watcher;
    events.RegisterCameraIdUpdateListener(&renamer);
    events.RegisterCameraIdUpdateListener(&watcher);
    // The same holds for the old id: the watcher gets "changed" in place of "old(1)", while the
    // new id stays as it was.
    EXPECT_CALL(renamer, OnUpdate(Text("old(1)"), Text("new(1)")))
        .WillOnce(Invoke([](std::string& oldId, std::string&) { oldId = "changed"; }));
    EXPECT_CALL(watcher, OnUpdate(Text("changed"), Text("new(1)")));
    events.NotifyCameraIdUpdateListener("old(1)", "new(1)");
}

// Fills six lists, clears them and notifies five; the sixth, the camera timer list, has its turn
// at the end.
TEST(EventManager, ClearAllSilencesEveryListAndRegistrationWorksAgain)
{
    EventManager events;
    StrictMock<MockTLType> tlType;
    StrictMock<MockImage> image;
    StrictMock<MockAcqStatistic> statistic;
    StrictMock<MockTimerNode> cardTimer;
    StrictMock<MockTimerNode> cameraTimer;
    StrictMock<MockCorrection> correction;
    events.RegisterTLTypeUpdateListener(&tlType);
    events.RegisterImageUpdateListener("HHH", &image);
    events.RegisterAcqStatisticUpdateListener(&statistic);
    events.RegisterCardTimerNodeUpdateListener("a", "b", 0, &cardTimer);
    events.RegisterCameraTimerNodeUpdateListener("a", "b", 0, &cameraTimer);
    events.RegisterCorrectionUpdateListener(&correction);

    // From here to the next registration no mock has an expectation, so any listener still in a
    // list would fail the test.
    events.ClearAll();
    events.NotifyTLTypeUpdateListener(15);
    events.NotifyImageUpdateListener("cam", nullptr, 0, 0);
    events.NotifyAcqStatisticUpdateListener("cam", false);
    events.NotifyCardTimerNodeUpdateListener("x", "y", "z");
    events.NotifyCorrectionUpdateListener("cam", 0, 1.5f, nullptr);

    // The card and camera timer-node lists are kept apart.
    events.RegisterCardTimerNodeUpdateListener("a", "b", 0, &cardTimer);
    events.RegisterAcqStatisticUpdateListener(&statistic);
    EXPECT_CALL(cardTimer, OnUpdate("x", "y", "z"));
    EXPECT_CALL(statistic, OnUpdate("cam", true));
    events.NotifyCardTimerNodeUpdateListener("x", "y", "z");
    // Has to reach nobody: cameraTimer was cleared and not registered again, and cardTimer has
    // already had its one expected call.
    events.NotifyCameraTimerNodeUpdateListener("x", "y", "z");
    events.NotifyAcqStatisticUpdateListener("cam", true);
}

TEST(EventManager, AThrowingListenerStopsTheCallAndLeavesTheListUsable)
{
    EventManager events;
    MockLang thrower;
    // Strict and still without an expectation during the first notification, so being called after
    // the thrower would fail the test.
    StrictMock<MockLang> after;
    events.RegisterLangUpdateListener(&thrower);
    events.RegisterLangUpdateListener(&after);
    EXPECT_CALL(thrower, OnUpdate("Chinese")).WillOnce(Invoke([](std::string) { throw std::runtime_error("x"); }));
    // The exception is not swallowed: it passes through the notification to whoever called it.
    EXPECT_THROW(events.NotifyLangUpdateListener("Chinese"), std::runtime_error);

    // The mutex was released on the way out: another thread can still register.
    std::thread other([&] { EXPECT_EQ(events.UnRegisterLangUpdateListener(&thrower), 0); });
    // A mutex still held would make this join hang. A second thread is needed because a recursive
    // mutex would let the owning thread in again.
    other.join();
    // Only this listener is left, and the list has to deliver to it as before.
    EXPECT_CALL(after, OnUpdate("English"));
    events.NotifyLangUpdateListener("English");
}

// Three threads deliver frames while this one keeps adding and removing the listener. The point is
// that nothing crashes or deadlocks, not how many calls arrive.
TEST(EventManager, FrameNotificationsFromSeveralThreadsRaceSafelyWithRegistration)
{
    EventManager events;
    MockImage image;
    // The number depends on timing: anything from none to 6000, as three threads send 2000
    // notifications each and the listener is registered at most once at a time.
    EXPECT_CALL(image, OnUpdate(_, _, _, _)).Times(::testing::AnyNumber());
    std::vector<std::thread> deliverers;
    for (int t = 0; t < 3; ++t) {
        deliverers.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                events.NotifyImageUpdateListener("cam", nullptr, 0, 0);
            }
        });
    }
    // The list switches between empty and one entry 500 times, so deliveries can meet it in either
    // state.
    for (int i = 0; i < 500; ++i) {
        events.RegisterImageUpdateListener("HHH", &image);
        events.UnRegisterImageUpdateListener("HHH", &image);
    }
    // Joined before `events` and `image` are destroyed, as the threads use both.
    for (std::thread& t : deliverers) {
        t.join();
    }
}

} // namespace
} // namespace viewerlogic
