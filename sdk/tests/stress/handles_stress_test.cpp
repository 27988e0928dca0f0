// Several handles and threads on one camera through the C API: codes, never a crash or a hang.
#include "layer_access.h"

#include <chrono>
#include <vector>

using namespace sdkstress;

namespace {

constexpr auto kRun = std::chrono::milliseconds(1500);

// Pulls one frame and gives it back; the codes a racing close or stop may give are all fine here.
void GrabOne(void* handle)
{
    void* payload = nullptr;
    if (LyxCam_Grab(handle, &payload) == 0 && payload != nullptr) {
        LyxCam_FreePayload(handle, payload);
    }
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
