// One handle shared by threads that grab, read and write features, stop and start, while another closes and
// reopens it: frames keep coming in every stretch of time without a close, and nothing crashes or hangs.
#include "layer_access.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

using namespace sdkstress;

namespace onehandle {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kRun = 3s;
// Long enough for a stop and start under the thread sanitizer; a close keeps the windows around it out.
constexpr auto kWindow = 250ms;
constexpr auto kCloseEvery = 600ms;
constexpr auto kRecovery = 150ms;

// When frames arrived and when the closer had the camera closed, in one time line.
class Timeline {
public:
    void Frame()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_frames.push_back(Clock::now());
    }
    void Closing(Clock::time_point from, Clock::time_point to)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closed.emplace_back(from, to);
    }
    // The windows without a close (and its recovery) in which no frame arrived.
    std::vector<std::pair<double, double>> DryWindows(Clock::time_point start, Clock::time_point end)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::pair<double, double>> dry;
        for (auto from = start; from + kWindow <= end; from += kWindow / 2) {
            const auto to = from + kWindow;
            bool closed = false;
            for (const auto& [a, b] : m_closed) {
                closed = closed || (a < to && b + kRecovery > from);
            }
            if (closed) {
                continue;
            }
            bool frame = false;
            for (const auto& t : m_frames) {
                frame = frame || (t >= from && t < to);
            }
            if (!frame) {
                dry.emplace_back(Ms(from - start), Ms(to - start));
            }
        }
        return dry;
    }
    std::size_t Frames()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames.size();
    }

private:
    static double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

    std::mutex m_mutex;
    std::vector<Clock::time_point> m_frames;
    std::vector<std::pair<Clock::time_point, Clock::time_point>> m_closed;
};

// Opens the handle, or finds it open. A payload a grabber still holds from before the close keeps the old
// connection, and the open waits for it to be freed (it answers 100100013 until then).
bool Reopen(void* handle)
{
    const auto until = Clock::now() + 10s;
    while (Clock::now() < until) {
        const unsigned int code = LyxCam_OpenDevice(handle);
        if (code == 0 || code == 100100017) {
            return true;
        }
        EXPECT_EQ(code, 100100013u);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

} // namespace onehandle

using onehandle::Reopen;

using onehandle::Clock;

TEST_F(LayerDevice, FramesKeepComingWhileThreadsShareOneHandleAndAnotherCloses)
{
    // The closing thread closes, reopens and restarts through the shared handle, or through a second handle of
    // the camera, whose acquisition the shared handle's threads then pull from.
    for (const bool throughOther : { false, true }) {
        SCOPED_TRACE(throughOther ? "closed through another handle" : "closed through the shared handle");
        void* handle = Create();
        void* closer = throughOther ? Create() : handle;
        ASSERT_EQ(LyxCam_OpenDevice(handle), 0u);
        // Short waits, so a stop behind a grab that finds no frame comes soon.
        ASSERT_EQ(LyxCam_SetGrabTimeout(handle, 20), 0u);
        ASSERT_EQ(LyxCam_StartGrabbing(handle), 0u);
        onehandle::Timeline timeline;
        std::atomic<long> emptySuccess { 0 };
        std::atomic<long> wrongFrames { 0 };
        const auto start = Clock::now();
        const auto end = start + onehandle::kRun;
        std::vector<std::thread> threads;
        std::mutex keptMutex;
        std::vector<void*> left;
        for (int t = 0; t < 3; ++t) {
            threads.emplace_back([&] {
                // Payloads whose free a stop refused (100100021): still this thread's, freed again later, as the
                // open of a closed camera waits for them.
                std::vector<void*> kept;
                while (Clock::now() < end) {
                    std::erase_if(kept, [&](void* p) { return LyxCam_FreePayload(handle, p) != 100100021; });
                    void* payload = nullptr;
                    if (LyxCam_Grab(handle, &payload) != 0) {
                        continue;
                    }
                    _LYX_CAM_IMAGE_ATTRIBUTE_ attribute {};
                    if (payload == nullptr) {
                        ++emptySuccess;
                        continue;
                    }
                    if (LyxCam_Payload_GetAttribute(payload, &attribute) != 0 || attribute.width != 64
                        || attribute.height != 8) {
                        ++wrongFrames;
                    }
                    timeline.Frame();
                    const unsigned int freed = LyxCam_FreePayload(handle, payload);
                    if (freed == 100100021) {
                        kept.push_back(payload);
                    } else {
                        EXPECT_EQ(freed, 0u);
                    }
                }
                std::lock_guard<std::mutex> lock(keptMutex);
                left.insert(left.end(), kept.begin(), kept.end());
            });
        }
        threads.emplace_back([&] {
            while (Clock::now() < end) {
                _LYX_NODE_VAL_INT_ width {};
                if (LyxCam_GetIntValue(handle, "Width", &width) == 0) {
                    EXPECT_EQ(width.curValue, 64);
                }
                LyxCam_SetIntValue(handle, "Height", 8);
                _LYX_NODE_VAL_INT_ height {};
                LyxCam_GetIntValue(handle, "Height", &height);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        threads.emplace_back([&] {
            while (Clock::now() < end) {
                LyxCam_StopGrabbing(handle);
                LyxCam_StopGrabbing(handle);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                LyxCam_StartGrabbing(handle);
                LyxCam_StartGrabbing(handle);
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
            }
        });
        threads.emplace_back([&] {
            while (Clock::now() + onehandle::kCloseEvery < end) {
                std::this_thread::sleep_for(onehandle::kCloseEvery);
                const auto from = Clock::now();
                LyxCam_CloseDevice(closer);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                EXPECT_TRUE(Reopen(closer));
                LyxCam_StartGrabbing(closer);
                timeline.Closing(from, Clock::now());
            }
        });
        for (auto& thread : threads) {
            thread.join();
        }
        const auto dry = timeline.DryWindows(start, end);
        for (const auto& [from, to] : dry) {
            ADD_FAILURE() << "no frame from " << from << " ms to " << to << " ms, without a close";
        }
        EXPECT_EQ(emptySuccess, 0) << "grabs that answered 0 without a payload";
        EXPECT_EQ(wrongFrames, 0);
        EXPECT_GT(timeline.Frames(), 0u);
        std::printf("%zu frames in %lld ms\n", timeline.Frames(),
            static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(onehandle::kRun).count()));
        // Whatever the threads left behind, the handle still grabs and closes.
        ASSERT_TRUE(Reopen(handle));
        LyxCam_StartGrabbing(handle);
        ASSERT_EQ(LyxCam_SetGrabTimeout(handle, 20), 100100022u);
        void* payload = nullptr;
        unsigned int code = 100100024;
        for (int i = 0; i < 100 && code != 0; ++i) {
            code = LyxCam_Grab(handle, &payload);
        }
        ASSERT_EQ(code, 0u);
        EXPECT_EQ(LyxCam_FreePayload(handle, payload), 0u);
        for (void* kept : left) {
            EXPECT_EQ(LyxCam_FreePayload(handle, kept), 0u) << "a payload kept over a stop is freed when grabbing";
        }
        EXPECT_EQ(LyxCam_StopGrabbing(handle), 0u);
        EXPECT_EQ(LyxCam_CloseDevice(handle), 0u);
        EXPECT_EQ(LyxCam_DeleteDevice(handle), 0u);
        if (closer != handle) {
            EXPECT_EQ(LyxCam_DeleteDevice(closer), 0u);
        }
        EXPECT_FALSE(Mock([](auto& d) { return d.open; }));
    }
}
