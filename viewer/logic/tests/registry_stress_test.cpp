// The registry under several threads at once: discovery with a camera coming and going, opens and closes, grabs
// started and stopped, and the GUI's reads and commands, on one camera and on two; work is counted in every window.
#include "clock_pump.h"
#include "registry_fixture.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace viewerlogic {
namespace registry_stress {

using viewerlogic::testing::Adapter;
using viewerlogic::testing::DeviceFacts;
using viewerlogic::testing::Eventually;
using viewerlogic::testing::FakeInfo;
using viewerlogic::testing::Fill;
using viewerlogic::testing::FrameLedger;
using viewerlogic::testing::kAdapterCard;
using viewerlogic::testing::Listening;
using FakeConnection = viewerlogic::testing::FakeCamera;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kWindow = 250ms;
constexpr int kWindows = 8;
// What a GUI call may take at most while the workers hold the registry: the GUI thread waits on no worker.
constexpr auto kLongestGuiCall = 2s;
// How long the threads may take to end once the work is over: one call of each.
constexpr auto kLongestEnd = 20s;

using Counts = std::array<std::atomic<int>, kWindows>;

// Counts what it is told, by window, and keeps the last full list.
class CountingListeners final : public ZuvozaVuv3::IImageUpdate, public ZuvozaVuv3::IDeviceListUpdate {
public:
    explicit CountingListeners(std::function<int()> window)
        : m_window(std::move(window))
    {
    }
    void OnUpdate(std::string, void* frame, int, int) override
    {
        if (frame == nullptr)
            return;
        static_cast<RODIDEZORI::IImage*>(frame)->Release();
        Count(frames);
    }
    void OnUpdate(int source, std::vector<std::string> cards, std::vector<std::string> cams) override
    {
        Count(lists);
        if (source == 0) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lastCams = std::move(cams);
            std::sort(m_lastCams.begin(), m_lastCams.end());
            (void)cards;
        }
    }
    std::vector<std::string> LastCams()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lastCams;
    }

    Counts frames {};
    Counts lists {};

private:
    void Count(Counts& counts)
    {
        if (const int w = m_window(); w >= 0 && w < kWindows)
            ++counts[static_cast<std::size_t>(w)];
    }
    std::function<int()> m_window;
    std::mutex m_mutex;
    std::vector<std::string> m_lastCams;
};

// A registry whose connections stream frames without end until stopped.
class Stress : public ::testing::Test {
protected:
    Stress()
    {
        DeviceSource source = DeviceSource::System();
        source.discover = [this](std::uint64_t) {
            std::lock_guard<std::mutex> lock(m_mutex);
            std::list<RODIDEZORI::ICameraInfo*> infos;
            for (const auto& [serial, facts] : m_facts) {
                FakeInfo& info = m_infos.emplace_back();
                Fill(info, facts);
                infos.push_back(&info);
            }
            return infos;
        };
        source.createCamera = [this](RODIDEZORI::ICameraInfo* info) -> RODIDEZORI::ICamera* {
            std::lock_guard<std::mutex> lock(m_mutex);
            FakeConnection& camera = m_connections.emplace_back(m_clock, m_ledger);
            Fill(camera.info, m_known.at(static_cast<FakeInfo*>(info)->serial));
            camera.frameBudget = ~std::uint64_t(0);
            camera.frameInterval = 2ms;
            camera.reuseRing = 8;
            return &camera;
        };
        source.networkCards = [] { return CardsFromAdapters({ Adapter("eth0", "10.0.0.1") }); };
        m_manager = std::make_unique<DeviceManager>(source, m_clock);
    }
    ~Stress() override { m_manager.reset(); }

    void SetVisitor(bool present)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (present)
            m_facts["S9"] = m_known.at("S9");
        else
            m_facts.erase("S9");
    }
    // Counts a thread as ended when the body that holds it ends.
    std::shared_ptr<void> Finished()
    {
        return std::shared_ptr<void>(nullptr, [this](void*) { ++m_finished; });
    }
    int Window() const { return static_cast<int>((Clock::now() - m_start) / kWindow); }
    bool Running() const { return Clock::now() < m_start + kWindows * kWindow; }

    // Runs discovery, the camera workers and the GUI together; `workers` names the camera of each worker.
    void Run(const std::vector<std::string>& workers)
    {
        CountingListeners listeners([this] { return Window(); });
        Listening lists(&EventManager::RegisterDeviceListUpdateListener,
            &EventManager::UnRegisterDeviceListUpdateListener, listeners);
        m_event.RegisterImageUpdateListener("", &listeners);
        {
            const int before = m_manager->PassCount();
            m_manager->RefreshDeviceList(7);
            ASSERT_TRUE(Eventually([&] { return m_manager->PassCount() > before; }));
        }
        Counts passes {}, opens {}, grabs {}, guiCalls {};
        std::atomic<long long> longestGuiCall { 0 };
        std::vector<std::string> ids = workers;
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        const auto count = [this](Counts& counts) {
            if (const int w = Window(); w < kWindows)
                ++counts[static_cast<std::size_t>(w)];
        };
        m_start = Clock::now();
        std::vector<std::thread> threads;
        // Discovery: requests, and a camera that comes and goes.
        threads.emplace_back([&, done = Finished()] {
            bool visitor = false;
            int seen = m_manager->PassCount();
            while (Running()) {
                SetVisitor(visitor = !visitor);
                m_manager->RefreshDeviceList(7);
                std::this_thread::sleep_for(3ms);
                for (const int now = m_manager->PassCount(); seen < now; ++seen)
                    count(passes);
            }
        });
        // Each worker opens its camera, grabs a while, stops and closes, with now and then a step left out.
        for (std::size_t k = 0; k < workers.size(); ++k) {
            threads.emplace_back([&, id = workers[k], seed = static_cast<unsigned>(k + 1), done = Finished()] {
                std::mt19937 rng(seed);
                while (Running()) {
                    if (m_manager->OpenCamera(id) == 0)
                        count(opens);
                    if (m_manager->StartGrab(id) == 0)
                        count(grabs);
                    std::this_thread::sleep_for(std::chrono::milliseconds(rng() % 6));
                    if (rng() % 4 != 0)
                        m_manager->StopGrab(id);
                    if (rng() % 4 != 0)
                        m_manager->CloseCamera(id);
                }
            });
        }
        // The GUI: reads for the list and the panels, focus changes, features; every call returns soon.
        threads.emplace_back([&, done = Finished()] {
            std::mt19937 rng(7);
            const std::vector<std::string> all { "Area(S1)", "Area(S2)", "Visitor(S9)" };
            while (Running()) {
                const std::string& id = all[rng() % all.size()];
                const auto begin = Clock::now();
                switch (rng() % 6) {
                case 0:
                    (void)m_manager->GetOpenedCameraIds();
                    break;
                case 1:
                    m_manager->SetFocus(ZuvozaVuv3::FOCUS_CAMERA, id);
                    break;
                case 2: {
                    std::string value;
                    m_manager->GetCameraNodeValue(id, "Width", value);
                    break;
                }
                case 3:
                    m_manager->SetCameraNodeValue(id, "Width", "320");
                    break;
                case 4:
                    (void)m_manager->IsGrabbing(id);
                    break;
                default:
                    for (int item : { 0, 1, 2, 3, 4, 10, 30, 32 })
                        (void)m_manager->GetCameraInfo(id, ZuvozaVuv3::CAM_INFO { item });
                    (void)m_manager->GetCardInfo(kAdapterCard, ZuvozaVuv3::CARD_INFO { 0 });
                    break;
                }
                const long long took
                    = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - begin).count();
                long long longest = longestGuiCall.load();
                while (took > longest && !longestGuiCall.compare_exchange_weak(longest, took)) { }
                count(guiCalls);
                std::this_thread::sleep_for(200us);
            }
        });
        // A worker stuck in a call never ends: that is reported, not waited for.
        if (!Eventually([&] { return m_finished.load() == static_cast<int>(threads.size()); }, kLongestEnd)) {
            ADD_FAILURE() << m_finished.load() << " of " << threads.size() << " threads ended: a call hangs";
            std::fflush(stdout);
            std::abort();
        }
        for (std::thread& thread : threads)
            thread.join();

        for (int w = 0; w < kWindows; ++w) {
            SCOPED_TRACE("window " + std::to_string(w));
            EXPECT_GT(passes[w].load(), 0) << "no discovery pass";
            EXPECT_GT(opens[w].load(), 0) << "no open";
            EXPECT_GT(grabs[w].load(), 0) << "no grab started";
            EXPECT_GT(listeners.frames[w].load(), 0) << "no frame";
            EXPECT_GT(listeners.lists[w].load(), 0) << "no device list";
            EXPECT_GT(guiCalls[w].load(), 0) << "no GUI call returned";
        }
        EXPECT_LT(longestGuiCall.load(), std::chrono::milliseconds(kLongestGuiCall).count()) << "ms of one GUI call";

        // Once the work ends the list is what discovery finds, and every frame went back.
        for (const std::string& id : ids)
            m_manager->CloseCamera(id);
        SetVisitor(false);
        const int before = m_manager->PassCount();
        m_manager->RefreshDeviceList(7);
        ASSERT_TRUE(Eventually([&] { return m_manager->PassCount() > before && m_manager->DiscoveryAsleep(); }));
        EXPECT_TRUE(Eventually([&] {
            return listeners.LastCams() == std::vector<std::string> { "Area(S1)", "Area(S2)" };
        }));
        EXPECT_TRUE(m_manager->GetOpenedCameraIds().empty());
        m_event.UnRegisterImageUpdateListener("", &listeners);
        lists.End();
        m_manager.reset();
        EXPECT_EQ(m_ledger.released.load(), m_ledger.made.load()) << "frames never went back to their stream";
    }

    lyx::ManualClock m_clock;
    viewerlogic::testing::ClockPump m_pump { m_clock, 10ms };
    FrameLedger m_ledger;
    std::mutex m_mutex;
    // Every camera by serial, and those there now; a connection may be made after its camera went.
    const std::map<std::string, DeviceFacts> m_known {
        { "S1", { "", "S1", "Area", RODIDEZORI::TL_GEV, "10.0.0.5", "00:11:22:33:44:55" } },
        { "S2", { "", "S2", "Area", RODIDEZORI::TL_GEV, "10.0.0.6", "00:11:22:33:44:66" } },
        { "S9", { "", "S9", "Visitor", RODIDEZORI::TL_GEV, "10.0.0.9", "00:11:22:33:44:99" } },
    };
    std::map<std::string, DeviceFacts> m_facts { { "S1", m_known.at("S1") }, { "S2", m_known.at("S2") } };
    std::deque<FakeInfo> m_infos;
    std::deque<FakeConnection> m_connections;
    std::unique_ptr<DeviceManager> m_manager;
    Clock::time_point m_start = Clock::now();
    std::atomic<int> m_finished { 0 };
};

TEST_F(Stress, TwoWorkersOnOneCameraWithDiscoveryAndTheGui)
{
    Run({ "Area(S1)", "Area(S1)" });
}

TEST_F(Stress, OneWorkerPerCameraOnTwoCamerasWithDiscoveryAndTheGui)
{
    Run({ "Area(S1)", "Area(S2)" });
}

} // namespace registry_stress
} // namespace viewerlogic
