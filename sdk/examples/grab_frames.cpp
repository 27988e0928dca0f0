// A customer program: opens the camera of a serial number through the SDK's C++ API and takes frames by callback.
#include <LYXSDK/LyxTypes.h>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

// Counts the images the SDK delivers and lets main wait for a number of them. The mutex guards
// m_frames.
class Counter final : public LYXSDK::IImageHandler {
public:
    void OnImage(LYXSDK::LyxCamera, LYXSDK::LyxImage* image, LYXSDK::LyxChunkData*) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // An image without width is not counted, though the waiter is still woken.
        if (image->Width() > 0) {
            ++m_frames;
        }
        m_changed.notify_all();
    }
    bool WaitFor(int frames)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate is tested before sleeping, so images that came earlier count. The 30
        // seconds are for all the frames, and false means that time ran out.
        return m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return m_frames >= frames; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_frames = 0;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <serial number> <frames>\n", argv[0]);
        return 2;
    }
    const int wanted = std::atoi(argv[2]);
    if (LYXSDK::LyxSDKInit() != 0) {
        return 1;
    }
    LYXSDK::LyxCamera camera;
    // Starts as a failure so that the loop makes its first attempt.
    std::int64_t code = -1;
    for (int attempt = 0; attempt < 10 && code != 0; ++attempt) {
        code = LYXSDK::DiscoveryCamera(argv[1], &camera);
    }
    if (code != 0) {
        std::fprintf(stderr, "camera %s not found: %lld\n", argv[1], static_cast<long long>(code));
        return 1;
    }
    Counter counter;
    camera.RegisterImageHandler(&counter);
    if (camera.Open() != 0 || camera.SetGrabTimeout(300) != 0
        || camera.StartGrab(LYXSDK::LyxGrabStrategy_OneByOne, 0) != 0) {
        std::fprintf(stderr, "camera %s does not grab\n", argv[1]);
        return 1;
    }
    const bool grabbed = counter.WaitFor(wanted);
    // The camera is closed and the handler taken away while counter still exists: counter was
    // declared after camera and is destroyed before it.
    camera.Close();
    camera.RegisterImageHandler(nullptr);
    LYXSDK::LyxSDKUnInit();
    std::printf("%s: %s %d frames\n", argv[1], grabbed ? "grabbed" : "did not grab", wanted);
    return grabbed ? 0 : 1;
}
