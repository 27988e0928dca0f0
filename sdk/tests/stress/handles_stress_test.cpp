// Several handles and threads on one camera through the C API: codes, never a crash or a hang; payloads that stay
// whole until freed; calls a device's own callback may not make.
#include "layer_access.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <vector>

using namespace sdkstress;

namespace {

constexpr auto kRun = std::chrono::milliseconds(1500);

// Pulls one frame and gives it back; the codes a racing close or stop may give are all fine here, but a success
// comes with its payload.
void GrabOne(void* handle)
{
    void* payload = nullptr;
    if (LyxCam_Grab(handle, &payload) == 0) {
        ASSERT_NE(payload, nullptr) << "a grab answered 0 without a payload";
        LyxCam_FreePayload(handle, payload);
    }
}

// The 64 x 8 pixels of a payload, read through the pointer the customer was given (the sanitizer sees any freed
// byte among them).
std::vector<std::uint8_t> Pixels(void* image)
{
    std::vector<std::uint8_t> pixels(64 * 8);
    std::memcpy(pixels.data(), image, pixels.size());
    return pixels;
}

void ReadFeature(void* handle)
{
    _LYX_NODE_VAL_INT_ width {};
    const unsigned int code = LyxCam_GetIntValue(handle, "Width", &width);
    if (code == 0) {
        EXPECT_EQ(width.curValue, 64);
    }
}

} // namespace

TEST_F(LayerDevice, DeletingOneHandleLeavesTheOtherItsCamera)
{
    void* a = Create();
    void* b = Create();
    EXPECT_EQ(LyxCam_DeleteDevice(b), 0u);
    ASSERT_EQ(LyxCam_OpenDevice(a), 0u);
    ASSERT_EQ(LyxCam_StartGrabbing(a), 0u);
    void* payload = nullptr;
    ASSERT_EQ(LyxCam_Grab(a, &payload), 0u);
    EXPECT_EQ(LyxCam_FreePayload(a, payload), 0u);
    EXPECT_EQ(LyxCam_DeleteDevice(a), 0u);
    EXPECT_FALSE(Mock([](auto& d) { return d.open; })) << "the last handle closes the device";
}

TEST_F(LayerDevice, CloseThroughOneHandleGivesTheOtherCodes)
{
    void* a = Create();
    void* b = Create();
    ASSERT_EQ(LyxCam_OpenDevice(a), 0u);
    EXPECT_EQ(LyxCam_OpenDevice(b), 100100017u) << "one camera behind both handles";
    ASSERT_EQ(LyxCam_StartGrabbing(a), 0u);
    EXPECT_EQ(LyxCam_CloseDevice(b), 0u);
    void* payload = nullptr;
    EXPECT_EQ(LyxCam_Grab(a, &payload), 100100016u);
    _LYX_NODE_VAL_INT_ width {};
    EXPECT_EQ(LyxCam_GetIntValue(a, "Width", &width), 100100016u);
    EXPECT_EQ(LyxCam_StopGrabbing(a), 100100016u);
    EXPECT_EQ(LyxCam_CloseDevice(a), 100100016u);
    EXPECT_EQ(LyxCam_DeleteDevice(a), 0u);
    EXPECT_EQ(LyxCam_DeleteDevice(b), 0u);
}

TEST_F(LayerDevice, ThreadsWithAHandleEachForOneCamera)
{
    const auto end = std::chrono::steady_clock::now() + kRun;
    std::atomic<int> frames = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            while (std::chrono::steady_clock::now() < end) {
                void* handle = Create();
                if (handle == nullptr) {
                    return;
                }
                // Opened by this handle or already through another. Grabs only with short waits (refused
                // while another handle grabs), so a stop behind a grab that finds no frame comes soon.
                LyxCam_OpenDevice(handle);
                const bool shortWaits = LyxCam_SetGrabTimeout(handle, 20) == 0;
                if (shortWaits && t % 2 == 1) {
                    LyxCam_RegisterPayloadCallBack(
                        handle, [](void*, void* count) { ++*static_cast<std::atomic<int>*>(count); }, &frames, true);
                }
                if (shortWaits) {
                    LyxCam_StartGrabbing(handle);
                }
                for (int i = 0; i < 3; ++i) {
                    if (shortWaits) {
                        GrabOne(handle);
                    }
                    ReadFeature(handle);
                }
                LyxCam_StopGrabbing(handle);
                LyxCam_CloseDevice(handle);
                EXPECT_EQ(LyxCam_DeleteDevice(handle), 0u);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
}

TEST_F(LayerDevice, ThreadsSharingOneHandle)
{
    void* handle = Create();
    ASSERT_EQ(LyxCam_OpenDevice(handle), 0u);
    ASSERT_EQ(LyxCam_SetGrabTimeout(handle, 20), 0u);
    const auto end = std::chrono::steady_clock::now() + kRun;
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            for (unsigned step = t; std::chrono::steady_clock::now() < end; ++step) {
                switch (step % 7) {
                case 0:
                    LyxCam_OpenDevice(handle);
                    break;
                case 1:
                    LyxCam_StartGrabbing(handle);
                    break;
                case 2:
                case 3:
                    GrabOne(handle);
                    break;
                case 4:
                    ReadFeature(handle);
                    break;
                case 5:
                    LyxCam_StopGrabbing(handle);
                    break;
                default:
                    if (step % 21 == 6) {
                        LyxCam_CloseDevice(handle);
                    }
                    break;
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(LyxCam_DeleteDevice(handle), 0u);
    EXPECT_FALSE(Mock([](auto& d) { return d.open; }));
    EXPECT_EQ(Mock([](auto& d) { return d.stream.queueErrors; }), 0);
}

// Whatever happens to the camera after a grab (a stop of its own, another handle's stop or close), the payload and
// the pixel pointer taken from it stay as they were until the payload is freed, and later frames do not land in it.
TEST_F(LayerDevice, PayloadStaysWholeUntilFreed)
{
    struct Case {
        const char* name;
        std::function<void(void* own, void* other)> event;
        bool reopens; // the grabbing handle can grab again afterwards
    };
    const Case cases[] = {
        { "own stop", [](void* own, void*) { EXPECT_EQ(LyxCam_StopGrabbing(own), 0u); }, true },
        { "other handle's stop", [](void*, void* other) { EXPECT_EQ(LyxCam_StopGrabbing(other), 0u); }, true },
        { "other handle's close", [](void*, void* other) { EXPECT_EQ(LyxCam_CloseDevice(other), 0u); }, false },
        { "own close", [](void* own, void*) { EXPECT_EQ(LyxCam_CloseDevice(own), 0u); }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        void* own = Create();
        void* other = Create();
        ASSERT_EQ(LyxCam_OpenDevice(own), 0u);
        ASSERT_EQ(LyxCam_StartGrabbing(own), 0u);
        void* payload = nullptr;
        ASSERT_EQ(LyxCam_Grab(own, &payload), 0u);
        void* image = nullptr;
        ASSERT_EQ(LyxCam_Payload_GetImage(payload, &image), 0u);
        const std::vector<std::uint8_t> before = Pixels(image);

        c.event(own, other);
        EXPECT_EQ(Pixels(image), before);
        _LYX_CAM_IMAGE_ATTRIBUTE_ attribute {};
        EXPECT_EQ(LyxCam_Payload_GetAttribute(payload, &attribute), 0u);
        EXPECT_EQ(attribute.width, 64u);
        void* again = nullptr;
        EXPECT_EQ(LyxCam_Payload_GetImage(payload, &again), 0u);
        EXPECT_EQ(again, image);

        if (c.reopens) {
            EXPECT_EQ(LyxCam_FreePayload(own, payload), 100100021u) << "kept for a later acquisition";
            ASSERT_EQ(LyxCam_StartGrabbing(own), 0u);
            for (int i = 0; i < 20; ++i) {
                GrabOne(own);
            }
            EXPECT_EQ(Pixels(image), before) << "a later frame went into the kept buffer";
            EXPECT_EQ(LyxCam_FreePayload(own, payload), 0u);
            EXPECT_EQ(LyxCam_StopGrabbing(own), 0u);
        } else {
            // Closed, the camera cannot take the payload back later: freeing it closes the old connection.
            EXPECT_EQ(LyxCam_FreePayload(own, payload), 0u);
            EXPECT_FALSE(Mock([](auto& d) { return d.open; }));
            EXPECT_EQ(LyxCam_FreePayload(own, payload), 100100016u) << "freed once";
            EXPECT_EQ(LyxCam_OpenDevice(other), 0u) << "the camera opens again";
        }
        EXPECT_EQ(LyxCam_DeleteDevice(own), 0u);
        EXPECT_EQ(LyxCam_DeleteDevice(other), 0u);
        EXPECT_FALSE(Mock([](auto& d) { return d.open; }));
    }
}

// Deleting, stopping, closing or restarting a device from its own payload callback would wait for the thread the
// callback runs on: each answers 100100006, and the device carries on as it was.
TEST_F(LayerDevice, OwnCallbackCannotDeleteStopOrCloseItsDevice)
{
    struct Seen {
        void* handle = nullptr;
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<unsigned int> codes;
        bool open = false;
    } seen;
    seen.handle = Create();
    ASSERT_EQ(LyxCam_OpenDevice(seen.handle), 0u);
    ASSERT_EQ(LyxCam_RegisterPayloadCallBack(
                  seen.handle,
                  [](void*, void* user) {
                      auto& s = *static_cast<Seen*>(user);
                      std::lock_guard<std::mutex> lock(s.mutex);
                      if (s.codes.empty()) {
                          s.codes = { LyxCam_DeleteDevice(s.handle), LyxCam_StopGrabbing(s.handle),
                              LyxCam_CloseDevice(s.handle), LyxCam_StartGrabbing(s.handle),
                              LyxCam_RegisterPayloadCallBack(s.handle, nullptr, nullptr, true) };
                          s.open = LyxCam_IsDeviceOpen(s.handle);
                          s.changed.notify_all();
                      }
                  },
                  &seen, true),
        0u);
    ASSERT_EQ(LyxCam_StartGrabbing(seen.handle), 0u);
    {
        std::unique_lock<std::mutex> lock(seen.mutex);
        ASSERT_TRUE(seen.changed.wait_for(lock, std::chrono::seconds(10), [&] { return !seen.codes.empty(); }));
    }
    EXPECT_EQ(seen.codes, (std::vector<unsigned int>(5, 100100006u)));
    EXPECT_TRUE(seen.open);
    EXPECT_TRUE(LyxCam_IsDeviceOpen(seen.handle));
    EXPECT_EQ(LyxCam_StopGrabbing(seen.handle), 0u);
    EXPECT_EQ(LyxCam_CloseDevice(seen.handle), 0u);
    EXPECT_EQ(LyxCam_DeleteDevice(seen.handle), 0u);
}
