// CImageThread: the runner that grabs frames of one logical camera and hands each to the registered handler.
#pragma once

#include <LYXSDK/LyxTypes.h>
#include <atomic>
#include <cstdint>
#include <lyx/clock.h>
#include <mutex>
#include <thread>

namespace LYXSDK {

class LogicCamera;

class CImageThread {
public:
    CImageThread(LogicCamera* owner, const LyxCamera& camera, lyx::Clock& clock);
    CImageThread(LogicCamera* owner, const Lyx3DCamera& camera, lyx::Clock& clock);
    // Removes every handler, which stops the runner.
    virtual ~CImageThread();
    CImageThread(const CImageThread&) = delete;
    CImageThread& operator=(const CImageThread&) = delete;

    // Each stops the runner and leaves only the given handler (null leaves none). From the runner itself,
    // which cannot join itself, they answer 100100006 and change nothing.
    std::int64_t RegisterImageHandler(IImageHandler* handler);
    std::int64_t RegisterRawImageHandler(IRawImageHandler* handler);
    std::int64_t Register3DRawImageHandler(I3DRawImageHandler* handler);

    // Starts the runner of the registered handler unless one runs; 100100006 when called from the runner.
    // Start, Stop and the registrations may come from any number of threads at once.
    std::int64_t Start();
    // Ends the runner after its current grab and handler call; 100100006 when called from the runner.
    std::int64_t Stop();
    // True on the runner thread, where the customer's handler runs.
    bool IsRunnerThread() const;

    // Held by a call that may wait for this runner: on another camera's runner it marks that runner as waiting
    // for this one. False when this runner is the calling thread or already waits for it through a chain of
    // runners (handlers stopping each other's cameras), which would wait for ever.
    class RunnerWait {
    public:
        explicit RunnerWait(const CImageThread& target);
        ~RunnerWait();
        RunnerWait(const RunnerWait&) = delete;
        RunnerWait& operator=(const RunnerWait&) = delete;
        explicit operator bool() const { return m_allowed; }

    private:
        const CImageThread* m_waiter = nullptr;
        bool m_allowed = true;
        bool m_marked = false;
    };

private:
    std::int64_t Register(IImageHandler* image, IRawImageHandler* raw, I3DRawImageHandler* raw3D);
    // With m_mutex held.
    void StopLocked();
    template <class GrabOnce> void Run(std::stop_token stop, GrabOnce grabOnce);
    void GrabImageRun(std::stop_token stop);
    void GrabRawImageRun(std::stop_token stop);
    void Grab3DRawImageRun(std::stop_token stop);

    // Guards the runner and the handlers; held while a stop joins the runner, so stops never join it twice.
    std::mutex m_mutex;
    std::jthread m_runner;
    // Read by the runner's own calls without the lock; set by the runner before it calls any handler.
    std::atomic<std::thread::id> m_runnerId {};
    // Set when a runner gave up on its own (camera stopped or lost), so the next start replaces it.
    std::atomic<bool> m_runnerEnded { false };
    LogicCamera* m_owner;
    LyxCamera m_camera;
    Lyx3DCamera m_camera3D;
    lyx::Clock& m_clock;
    IImageHandler* m_imageHandler = nullptr;
    IRawImageHandler* m_rawHandler = nullptr;
    I3DRawImageHandler* m_raw3DHandler = nullptr;
};

} // namespace LYXSDK
