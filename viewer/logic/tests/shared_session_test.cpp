// Two sessions on one connection, and frame notifications racing with listeners that come and go: every frame
// goes back to its stream, no listener is called once unregistered, and frames keep coming in every window.
#include "camera.h"
#include "clock_pump.h"
#include "event_manager.h"
#include "fake_devices.h"

#include <future>
#include <random>
#include <thread>
#include <vector>

namespace viewerlogic {
namespace shared_session {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Takes every frame it is given and releases it, as the GUI's image adapter does.
struct TakingListener final : ZuvozaVuv3::IImageUpdate {
    // The frame comes in as an untyped pointer, and whoever takes it owes it exactly one Release.
    // A null frame is neither counted nor released.
    void OnUpdate(std::string, void* frame, int, int) override
    {
        if (frame != nullptr) {
            ++taken;
            static_cast<RODIDEZORI::IImage*>(frame)->Release();
        }
    }
    // Atomic, because notifications arrive on other threads than the one that reads the count.
    std::atomic<int> taken { 0 };
};

// Each row brings the event manager into another state of registration and then sends one frame
// through it. Exactly one side has to release that frame: the listener if one is registered,
// otherwise the event manager.
TEST(SharedSession, AFrameNoListenerTakesGoesBackToItsStream)
{
    struct Case {
        const char* name;
        void (*prepare)(EventManager&, TakingListener&);
        // 1 where no listener is left and the manager must give the frame back, 0 where the
        // listener does so. The same number yields the expected count of the listener, 1 -
        // released.
        int released; // by the event manager
    };
    const Case cases[] = {
        { "never a listener", [](EventManager&, TakingListener&) {}, 1 },
        { "listener gone again",
            [](EventManager& e, TakingListener& l) {
                e.RegisterImageUpdateListener("HHH", &l);
                e.UnRegisterImageUpdateListener("HHH", &l);
            },
            1 },
        { "lists cleared",
            [](EventManager& e, TakingListener& l) {
                e.RegisterImageUpdateListener("HHH", &l);
                // The lists are emptied without an unregister, so a frame sent afterwards must
                // find no listener, just as in the row above.
                e.ClearAll();
            },
            1 },
        { "a listener takes it", [](EventManager& e, TakingListener& l) { e.RegisterImageUpdateListener("HHH", &l); },
            0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventManager events;
        TakingListener listener;
        testing::FrameLedger ledger;
        testing::FakeImage frame(ledger, 1, 4, 4);
        c.prepare(events, listener);
        events.NotifyImageUpdateListener("cam", &frame, 0, 0);
        // The total has to be 1 in each row. If the manager also released a frame that the
        // listener had taken, the ledger would show 2; if neither did, 0.
        EXPECT_EQ(ledger.released.load(), 1) << "the frame is lost to its stream or released twice";
        EXPECT_EQ(listener.taken.load(), 1 - c.released);
        // In the last row the listener is still registered here, so the null frame passes through
        // its OnUpdate as well.
        events.NotifyImageUpdateListener("cam", nullptr, 0, 0); // the end of a stream carries no frame
    }
}

// A listener still running in a notification on another thread: its unregister waits for it, so its owner may
// destroy it as soon as the unregister returns. A listener unregistering itself does not wait for itself.
TEST(SharedSession, UnregisterReturnsOnlyOnceNoNotificationStillCallsTheListener)
{
    // Implements both listener interfaces and sends both callbacks to Block, so one type serves
    // the image row and the statistics row.
    struct Blocking final : ZuvozaVuv3::IImageUpdate, ZuvozaVuv3::IAcqStatisticUpdate {
        void OnUpdate(std::string, void*, int, int) override { Block(); }
        void OnUpdate(std::string, bool) override { Block(); }
        void Block()
        {
            // A promise can be set only once and a second call would throw, so each row makes a
            // new listener and notifies it once.
            entered.set_value();
            leave.wait();
        }
        std::promise<void> entered;
        // Assigned by the test before the listener is registered, because waiting on a
        // shared_future without a state is undefined.
        std::shared_future<void> leave;
    };
    struct Case {
        const char* name;
        void (*notify)(EventManager&);
        void (*add)(EventManager&, Blocking&);
        void (*remove)(EventManager&, Blocking&);
    };
    const Case cases[] = {
        { "image", [](EventManager& e) { e.NotifyImageUpdateListener("cam", nullptr, 0, 0); },
            [](EventManager& e, Blocking& l) { e.RegisterImageUpdateListener("HHH", &l); },
            [](EventManager& e, Blocking& l) { e.UnRegisterImageUpdateListener("HHH", &l); } },
        { "statistics", [](EventManager& e) { e.NotifyAcqStatisticUpdateListener("cam", false); },
            [](EventManager& e, Blocking& l) { e.RegisterAcqStatisticUpdateListener(&l); },
            [](EventManager& e, Blocking& l) { e.UnRegisterAcqStatisticUpdateListener(&l); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EventManager events;
        Blocking listener;
        std::promise<void> leave;
        listener.leave = leave.get_future().share();
        c.add(events, listener);
        // The async policy forces a real thread. A deferred task would not start until its result
        // was asked for, and the wait for entered below would not end.
        auto notifying = std::async(std::launch::async, [&] { c.notify(events); });
        // From here on the callback is known to be running. Without this wait the unregister could
        // come first and return at once, and the check below would fail for no reason.
        listener.entered.get_future().wait();
        auto unregistering = std::async(std::launch::async, [&] { c.remove(events, listener); });
        // A correct unregister is still blocked after 50 ms, so each row spends that time here.
        EXPECT_EQ(unregistering.wait_for(50ms), std::future_status::timeout)
            << "the unregister returned while the listener still ran";
        // Lets the callback end, which in turn frees the unregister. It must come before both get
        // calls, as each of them waits for its thread.
        leave.set_value();
        unregistering.get();
        notifying.get();
    }

    struct SelfRemoving final : ZuvozaVuv3::IImageUpdate {
        // Runs on the notifying thread, inside the very notification that an unregister from
        // another thread would have to wait for.
        void OnUpdate(std::string, void*, int, int) override { events->UnRegisterImageUpdateListener("HHH", this); }
        EventManager* events = nullptr;
    };
    EventManager events;
    SelfRemoving self;
    self.events = &events;
    events.RegisterImageUpdateListener("HHH", &self);
    auto notifying = std::async(std::launch::async, [&] { events.NotifyImageUpdateListener("cam", nullptr, 0, 0); });
    // The five seconds are only an upper limit; the wait ends as soon as the notification has
    // returned.
    EXPECT_EQ(notifying.wait_for(5s), std::future_status::ready) << "a listener removing itself waits for itself";
}

// Forwards a camera's notifications to the event manager, as the registry does.
class ForwardingHost final : public CameraHost {
public:
    // Keeps a reference, so the event manager must outlive this host and the cameras that report
    // to it.
    explicit ForwardingHost(EventManager& events)
        : m_events(events)
    {
    }
    void NotifyDeviceListUpdate(const std::string&, const std::string&) override { }
    void NotifyAcqStatisticUpdate(const std::string& cameraId, bool displayItem) override
    {
        m_events.NotifyAcqStatisticUpdateListener(cameraId, displayItem);
    }
    void NotifyImageUpdate(const std::string& cameraId, RODIDEZORI::IImage* frame, int mode, int scaler) override
    {
        // The duty to release the frame goes along with the pointer; the host itself does not
        // touch it.
        m_events.NotifyImageUpdateListener(cameraId, frame, mode, scaler);
    }
    void RemoveOpenedCamera(const std::string&) override { }
    int RefreshDeviceList(int) override { return 0; }

private:
    EventManager& m_events;
};

// Each call writes to the listener itself, so a notification that arrived after the unregister
// would write into a destroyed object.
struct CountingStatistics final : ZuvozaVuv3::IAcqStatisticUpdate {
    void OnUpdate(std::string, bool) override { ++calls; }
    std::atomic<int> calls { 0 };
};

// Four threads work against one connection and one event manager for 8 windows of 250 ms, two
// seconds in all. Afterwards each window must have seen a frame delivered, and the ledger must
// show as many frames released as made.
TEST(SharedSession, TwoSessionsOnOneConnectionWhileListenersComeAndGo)
{
    constexpr auto kWindow = 250ms;
    constexpr int kWindows = 8;
    // The cameras get this manual clock, while the windows and the end of the test are measured on
    // the steady clock.
    lyx::ManualClock clock;
    testing::ClockPump pump(clock, 10ms);
    testing::FrameLedger ledger;
    testing::FakeCamera connection(clock, ledger);
    // The largest 64-bit value, so that the frames do not run out during the test.
    connection.frameBudget = ~std::uint64_t(0);
    connection.frameInterval = 2ms;
    connection.reuseRing = 16;
    EventManager events;
    ForwardingHost host(events);
    // The braces set the counters to zero. There is one for each window, and only the listener
    // thread adds to them.
    std::array<std::atomic<int>, kWindows> delivered {};
    const auto start = Clock::now();
    const auto end = start + kWindows * kWindow;
    // Dividing two durations gives a whole number: 600 ms after the start is 600 / 250 = window 2.
    // From 2000 ms on the result is 8, which is no valid index.
    auto window = [&] { return static_cast<std::size_t>((Clock::now() - start) / kWindow); };
    {
        // Both cameras live in this inner scope, so they are gone before the ledger is compared at
        // the end.
        Camera viewer(&connection, &host, clock);
        Camera second(&connection, &host, clock);
        viewer.m_keyId = "cam(A)";
        second.m_keyId = "cam(B)";
        std::vector<std::thread> threads;
        // The viewer's session keeps its stream going, setting features meanwhile.
        threads.emplace_back([&] {
            // The fixed seeds make each thread draw the same choices in each run; how the threads
            // interleave still varies.
            std::mt19937 rng(1);
            while (Clock::now() < end) {
                if (!viewer.m_opened) {
                    viewer.OpenCamera(0);
                }
                // Asks the connection rather than the session, because both sessions use it. When
                // the stream is found stopped, the viewer ends its own grab first and then starts
                // a new one.
                if (!connection.IsGrabbing()) {
                    viewer.StopGrab(false);
                    viewer.StartGrab(0, ~0ull);
                }
                std::string value;
                viewer.GetNodeValue("Width", value, true);
                // Yields multiples of 16 from 16 to 4096.
                viewer.SetNodeValue("Width", std::to_string(16 * (1 + rng() % 256)), true);
                std::this_thread::sleep_for(1ms);
            }
        });
        // A second session on the same connection opens, grabs, stops and closes it at random.
        threads.emplace_back([&] {
            std::mt19937 rng(2);
            while (Clock::now() < end) {
                // Values 0 to 3 take one case each, while 4 and 5 both read a node and an info
                // item. The calls follow no valid order on purpose: a grab may be asked for on a
                // closed session, or a close come twice, and the results are ignored.
                switch (rng() % 6) {
                case 0:
                    second.OpenCamera(0);
                    break;
                case 1:
                    second.StartGrab(0, ~0ull);
                    break;
                case 2:
                    second.StopGrab(true);
                    break;
                case 3:
                    second.CloseCamera(true);
                    break;
                default: {
                    std::string value;
                    second.GetNodeValue("Width", value, true);
                    (void)second.GetInfo(ZuvozaVuv3::CAM_INFO(0));
                    break;
                }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(rng() % 8));
            }
            // Whatever was drawn last, the second session ends closed.
            second.CloseCamera(false);
        });
        // The second session's feature panel, reading and writing while that session opens and closes.
        threads.emplace_back([&] {
            while (Clock::now() < end) {
                std::string value;
                second.GetNodeValue("Width", value, true);
                second.SetNodeValue("Width", "32", true);
                std::string min, max, inc;
                second.GetIntNodeInfo("Width", value, min, max, inc, true);
            }
        });
        // The GUI: listeners made, registered, unregistered and destroyed while frames arrive.
        threads.emplace_back([&] {
            std::mt19937 rng(3);
            while (Clock::now() < end) {
                auto image = std::make_unique<TakingListener>();
                auto statistics = std::make_unique<CountingStatistics>();
                events.RegisterImageUpdateListener("HHH", image.get());
                events.RegisterAcqStatisticUpdateListener(statistics.get());
                // Up to 3 ms against a frame interval of 2 ms, so some listeners live long enough
                // for a frame and others leave before one comes.
                std::this_thread::sleep_for(std::chrono::microseconds(rng() % 3000));
                events.UnRegisterAcqStatisticUpdateListener(statistics.get());
                // Both unregisters have to return before the loop body ends, since the unique_ptrs
                // destroy the listeners there.
                events.UnRegisterImageUpdateListener("HHH", image.get());
                // Read after the unregister, when the count can no longer grow. The frames are
                // credited to the window in which the listener left; a last round that ends after
                // the final window gives 8 and is dropped.
                if (const std::size_t w = window(); w < kWindows) {
                    delivered[w] += image->taken;
                }
            }
        });
        // The threads hold references to the cameras and to the locals around them, so all are
        // joined before the viewer is closed and the scope ends.
        for (auto& thread : threads) {
            thread.join();
        }
        viewer.CloseCamera(false);
    }
    for (int w = 0; w < kWindows; ++w) {
        // One total over the whole run would hide a stream that stalled halfway; a count for each
        // window shows it.
        EXPECT_GT(delivered[w].load(), 0) << "no frame reached a listener in window " << w;
    }
    EXPECT_EQ(ledger.released.load(), ledger.made.load()) << "frames never went back to their stream";
}

} // namespace shared_session
} // namespace viewerlogic
