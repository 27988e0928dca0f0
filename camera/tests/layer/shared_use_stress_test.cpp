// Several users of one camera running random programs of the layer's calls while the producer fails and the
// device comes and goes: nothing hangs or crashes, and frames and answers keep coming in every time window.
#include "stress_fixture.h"

#include <GenApi/GenApi.h>
#include <algorithm>
#include <array>
#include <atomic>
#include <lyx/sanitizer.h>
#include <random>
#include <thread>
#include <vector>

using namespace layertest;
using namespace RODIDEZORI;

namespace {

using Clock = std::chrono::steady_clock;
// Under ThreadSanitizer beside other tests a window of 250 ms can pass while the grabbing user waits its turn.
constexpr auto kWindow = std::chrono::milliseconds(lyx::kThreadSanitizer ? 500 : 250);
constexpr int kWindows = 8;

// Work done per time window, by slot.
template <std::size_t N> struct WindowCounts {
    std::array<std::array<std::atomic<int>, kWindows>, N> counts {};
    Clock::time_point start = Clock::now();

    void add(std::size_t slot)
    {
        const auto window = static_cast<std::size_t>((Clock::now() - start) / kWindow);
        if (window < kWindows) {
            ++counts[slot][window];
        }
    }
};

// One user's random program over the features of the remote device; every refusal must be an exception.
void TouchFeatures(ICamera* cam, std::mt19937& rng)
{
    IXml* xml = cam->GetRMXml();
    GenApi::INodeMap* map = xml != nullptr ? xml->GetNodeMap() : nullptr;
    if (map == nullptr) {
        return;
    }
    try {
        switch (rng() % 5) {
        case 0: {
            GenApi::CIntegerPtr gain = map->GetNode("Gain");
            constexpr std::array<std::int64_t, 6> kValues { 0, 1, 254, 255, -1, 256 };
            const std::int64_t value = kValues[rng() % kValues.size()];
            gain->SetValue(value);
            EXPECT_TRUE(value >= 0 && value <= 255) << "Gain took " << value;
            break;
        }
        case 1: {
            GenApi::CEnumerationPtr format = map->GetNode("PixelFormat");
            constexpr std::array<const char*, 3> kEntries { "Mono8", "Mono16", "NoSuchFormat" };
            const char* entry = kEntries[rng() % kEntries.size()];
            format->FromString(entry);
            EXPECT_STRNE(entry, "NoSuchFormat");
            // Back to the stress frames' format.
            format->FromString("Mono8");
            break;
        }
        case 2: {
            GenApi::CStringPtr id = map->GetNode("DeviceUserID");
            id->SetValue(rng() % 2 ? "cam" : "a name of more than sixteen bytes");
            (void)id->GetValue();
            break;
        }
        case 3: {
            GenApi::CCommandPtr start = map->GetNode("AcquisitionStart");
            start->Execute();
            break;
        }
        default: {
            GenApi::CIntegerPtr width = map->GetNode("Width");
            (void)width->GetValue(true);
            break;
        }
        }
    } catch (const GenICam::GenericException&) {
        // Refused values, a closed connection and failed register accesses all end here.
    }
}

} // namespace

class SharedUseStress : public StressFixture {
protected:
    void SetUp() override
    {
        StressFixture::SetUp();
        remote.tuning = true;
    }

    // Fails about one call in `oneIn` of those a real device can fail, drawn from its own seeded generator.
    void FailCallsAtRandom(unsigned oneIn)
    {
        std::lock_guard lock(producer->mutex);
        producer->fault = [rng = std::mt19937(7), oneIn](const char*) mutable {
            return rng() % oneIn == 0 ? GC_ERROR(GC_ERR_ERROR) : GC_ERROR(GC_ERR_SUCCESS);
        };
    }

    void TearDown() override
    {
        std::lock_guard lock(producer->mutex);
        producer->fault = nullptr;
    }
};

TEST_F(SharedUseStress, RandomProgramsOnTwoHandlesWithAFailingVanishingDevice)
{
    ICamera* cam = OpenedSmall();
    ASSERT_NE(cam, nullptr);
    FailCallsAtRandom(40);

    constexpr std::size_t kUsers = 4;
    constexpr std::size_t kFrames = kUsers; // the slot counting grabbed frames
    WindowCounts<kUsers + 1> work;
    const auto end = work.start + kWindows * kWindow;
    std::atomic<bool> running = true;
    std::atomic<std::size_t> usersDone = 0;
    std::vector<std::thread> threads;

    // The device: frames whenever a buffer is queued, and an unplug of 40 ms twice a window.
    threads.emplace_back([&] {
        std::uint64_t id = 0;
        while (running) {
            DeliverNext(id);
        }
    });
    threads.emplace_back([&] {
        while (running) {
            std::this_thread::sleep_for(kWindow / 2 - std::chrono::milliseconds(40));
            producer->setGone(*device, true);
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
            producer->setGone(*device, false);
        }
    });
    // User 0 is the viewer: it keeps its own handle grabbing. The others run random programs, users 2 and 3 on a
    // second handle that they create and give back.
    for (std::size_t user = 0; user < kUsers; ++user) {
        threads.emplace_back([&, user] {
            std::mt19937 rng(1000 + static_cast<unsigned>(user));
            ICamera* mine = user < 2 ? folder.api().CreateCameraBySN("SN1") : nullptr;
            std::vector<IImage*> held;
            auto release = [&](std::size_t index) {
                held[index]->Release();
                held.erase(held.begin() + static_cast<std::ptrdiff_t>(index));
            };
            while (Clock::now() < end) {
                if (mine == nullptr) {
                    mine = folder.api().CreateCameraBySN("SN1");
                    if (mine == nullptr) {
                        work.add(user); // refused while the device is away: an answer all the same
                        continue;
                    }
                }
                const unsigned op = user == 0 ? (mine->IsGrabbing() ? 3 : 1) : rng() % 16;
                switch (op) {
                case 0:
                    if (!mine->IsOpen()) {
                        mine->Open(OPEN_CONTROL);
                    }
                    break;
                case 1:
                    if (!mine->IsOpen()) {
                        mine->Open(OPEN_CONTROL);
                    }
                    mine->StartGrab(user == 0 ? GRAB_ONE_BY_ONE : static_cast<GRAB_STRATEGY>(rng() % 4),
                        rng() % 2 ? GENTL_INFINITE : 1 + rng() % 20);
                    break;
                case 2:
                    if (rng() % 4 == 0) {
                        mine->StopGrab();
                    }
                    break;
                case 3:
                case 4:
                case 5: {
                    IImage* image = nullptr;
                    // Tiny timeouts, and now and then a wait that only a stop or a frame ends.
                    const std::uint64_t timeout = user != 0 && rng() % 32 == 0 ? GENTL_INFINITE : rng() % 6;
                    const int result = mine->GrabImage(&image, timeout);
                    if (result == 0) {
                        ASSERT_NE(image, nullptr);
                        EXPECT_TRUE(image->IsComplete());
                        EXPECT_EQ(image->GetImageWidth(), kWidth);
                        work.add(kFrames);
                    }
                    // The viewer gives its images back at once; an image of a closed connection held by anyone
                    // keeps every handle from opening again.
                    if (image != nullptr && user == 0) {
                        image->Release();
                    } else if (image != nullptr) {
                        held.push_back(image);
                    }
                    break;
                }
                case 6:
                case 7:
                    if (!held.empty()) {
                        release(rng() % held.size());
                    }
                    break;
                case 8:
                case 9:
                    TouchFeatures(mine, rng);
                    break;
                case 10: {
                    ICameraInfo* info = mine->GetCameraInfo();
                    EXPECT_STREQ(info->GetSN(), "SN1");
                    (void)info->GetExInfo(EX_INFO_IP);
                    (void)mine->IsOnline();
                    break;
                }
                case 11: {
                    auto infos = folder.api().Discovery(nullptr);
                    ReleaseAll(infos);
                    break;
                }
                case 12:
                    mine->SetAnnounceBufCount(rng() % 8);
                    (void)mine->GetAnnounceBufCount();
                    break;
                case 13:
                    if (rng() % 8 == 0) {
                        mine->Close();
                    }
                    break;
                case 14:
                    if (user >= 2 && rng() % 4 == 0) {
                        // Handed back with its images still held: they stay whole.
                        mine->Release();
                        mine = nullptr;
                    }
                    break;
                default:
                    if (IXml* dsXml = mine->GetDSXml()) {
                        (void)dsXml->GetNodeMap();
                    }
                    if (IXml* devXml = mine->GetDEVXml()) {
                        (void)devXml->GetFileName();
                    }
                    break;
                }
                work.add(user);
                if (held.size() > 2) {
                    release(rng() % held.size());
                }
            }
            while (!held.empty()) {
                release(held.size() - 1);
            }
            if (mine != nullptr) {
                mine->Release();
            }
            ++usersDone;
        });
    }
    // A stop ends every wait, endless ones included: the users' last grabs return.
    while (usersDone < kUsers) {
        cam->StopGrab();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    running = false;
    for (auto& thread : threads) {
        thread.join();
    }

    for (std::size_t slot = 0; slot <= kUsers; ++slot) {
        for (int window = 0; window < kWindows; ++window) {
            EXPECT_GT(work.counts[slot][window].load(), 0)
                << (slot == kFrames ? "no frame" : "user " + std::to_string(slot) + " did nothing") << " in window "
                << window;
        }
    }
    cam->StopGrab();
    ExpectNoQueueErrors();
}
