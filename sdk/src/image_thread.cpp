// CImageThread: registration, start and stop of the runner, and the three runner loops.
#include "image_thread.h"

#include "api_log.h"
#include "logic_camera.h"
#include "retry_backoff.h"
#include "sdk_codes.h"

#include <unordered_map>

namespace LYXSDK {
namespace {

// The image thread whose runner the current thread is, if any.
thread_local const CImageThread* t_runnerOf = nullptr;

// Which runner waits for which, across every camera: a wait that would close a cycle is refused.
std::mutex& WaitsMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}
std::unordered_map<const CImageThread*, const CImageThread*>& Waits()
{
    // Never destroyed: runners may still end while the process exits.
    static auto* waits = new std::unordered_map<const CImageThread*, const CImageThread*>;
    return *waits;
}

} // namespace

CImageThread::RunnerWait::RunnerWait(const CImageThread& target)
    : m_waiter(t_runnerOf)
{
    if (m_waiter == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> lock(WaitsMutex());
    auto& waits = Waits();
    for (const CImageThread* at = &target; at != nullptr;) {
        if (at == m_waiter) {
            m_allowed = false;
            return;
        }
        const auto next = waits.find(at);
        at = next != waits.end() ? next->second : nullptr;
    }
    // A nested call of the same wait is already marked.
    m_marked = waits.emplace(m_waiter, &target).second;
}

CImageThread::RunnerWait::~RunnerWait()
{
    if (m_marked) {
        std::lock_guard<std::mutex> lock(WaitsMutex());
        Waits().erase(m_waiter);
    }
}

// Handlers of either kind get a handle of their camera: a 3D camera reached through a LyxCamera handle runs
// the area-scan handlers, which give their raw images back through the handle they are called with.
CImageThread::CImageThread(LogicCamera* owner, const LyxCamera& camera, lyx::Clock& clock)
    : m_owner(owner)
    , m_camera(camera)
    , m_clock(clock)
{
    SetWrapperValue(&m_camera3D, camera.Impl());
}

CImageThread::CImageThread(LogicCamera* owner, const Lyx3DCamera& camera, lyx::Clock& clock)
    : m_owner(owner)
    , m_camera3D(camera)
    , m_clock(clock)
{
    SetWrapperValue(&m_camera, camera.Impl());
}

CImageThread::~CImageThread()
{
    RegisterImageHandler(nullptr);
    RegisterRawImageHandler(nullptr);
    Register3DRawImageHandler(nullptr);
}

bool CImageThread::IsRunnerThread() const
{
    return m_runnerId.load() == std::this_thread::get_id();
}

std::int64_t CImageThread::Stop()
{
    // A handler that stops its own camera would wait for itself.
    RunnerWait wait(*this);
    if (!wait) {
        return kCallConflict;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    StopLocked();
    return kSuccess;
}

void CImageThread::StopLocked()
{
    if (m_runner.joinable()) {
        m_runner.request_stop();
        m_runner.join();
    }
    m_runnerId = std::thread::id();
    m_runnerEnded = false;
}

std::int64_t CImageThread::Register(IImageHandler* image, IRawImageHandler* raw, I3DRawImageHandler* raw3D)
{
    RunnerWait wait(*this);
    if (!wait) {
        return kCallConflict;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    StopLocked();
    m_imageHandler = image;
    m_rawHandler = raw;
    m_raw3DHandler = raw3D;
    return kSuccess;
}

std::int64_t CImageThread::RegisterImageHandler(IImageHandler* handler)
{
    return Register(handler, nullptr, nullptr);
}

std::int64_t CImageThread::RegisterRawImageHandler(IRawImageHandler* handler)
{
    return Register(nullptr, handler, nullptr);
}

std::int64_t CImageThread::Register3DRawImageHandler(I3DRawImageHandler* handler)
{
    return Register(nullptr, nullptr, handler);
}

std::int64_t CImageThread::Start()
{
    RunnerWait wait(*this);
    if (!wait) {
        return kCallConflict;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_runner.joinable() && !m_runnerEnded) {
        return kSuccess;
    }
    StopLocked();
    auto run = [this](std::stop_token stop, void (CImageThread::*loop)(std::stop_token)) {
        m_runnerId = std::this_thread::get_id();
        t_runnerOf = this;
        (this->*loop)(stop);
        m_runnerEnded = true;
    };
    if (m_imageHandler != nullptr) {
        m_runner = std::jthread(run, &CImageThread::GrabImageRun);
    } else if (m_rawHandler != nullptr) {
        m_runner = std::jthread(run, &CImageThread::GrabRawImageRun);
    } else if (m_raw3DHandler != nullptr) {
        m_runner = std::jthread(run, &CImageThread::Grab3DRawImageRun);
    }
    return kSuccess;
}

namespace {

// A customer's handler that throws must not end the process: the frame counts as delivered and the next one
// follows.
template <class Call> void CallHandler(const char* handler, Call call)
{
    try {
        call();
    } catch (...) {
        ApiLogSystem().Write(3, "%s threw an exception; delivery goes on.", handler);
    }
}

} // namespace

template <class GrabOnce> void CImageThread::Run(std::stop_token stop, GrabOnce grabOnce)
{
    // A time-out has already waited; other failures (camera stopped or lost) return at once and would spin.
    RetryBackoff backoff(m_clock);
    while (!stop.stop_requested()) {
        const std::int64_t code = grabOnce();
        if (code == kSuccess) {
            backoff.Succeeded();
        } else if (code != kGrabTimeout && !backoff.Failed(stop)) {
            return;
        }
    }
}

void CImageThread::GrabImageRun(std::stop_token stop)
{
    LyxImage image;
    LyxChunkData chunk;
    Run(stop, [&] {
        const std::int64_t code = m_owner->Grab(&image, &chunk);
        if (code == kSuccess) {
            CallHandler("OnImage", [&] { m_imageHandler->OnImage(m_camera, &image, &chunk); });
        }
        return code;
    });
}

void CImageThread::GrabRawImageRun(std::stop_token stop)
{
    Run(stop, [&] {
        void* raw = nullptr;
        const std::int64_t code = m_owner->GetRawImage(&raw, false);
        if (code == kSuccess) {
            CallHandler("OnRawImage", [&] { m_rawHandler->OnRawImage(m_camera, raw); });
        }
        return code;
    });
}

void CImageThread::Grab3DRawImageRun(std::stop_token stop)
{
    Run(stop, [&] {
        void* raw = nullptr;
        const std::int64_t code = m_owner->GetRawImage(&raw, true);
        if (code == kSuccess) {
            CallHandler("On3DRawImage", [&] { m_raw3DHandler->On3DRawImage(m_camera3D, raw); });
        }
        return code;
    });
}

} // namespace LYXSDK
