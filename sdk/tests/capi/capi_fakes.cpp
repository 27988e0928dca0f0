// The test program's registry over fakes, and the scripted camera's frame queue.
#include "capi_fakes.h"

#include <chrono>
#include <cstring>

namespace capitest {

// Wraps feature elements into a loadable register description, implements the scripted camera's
// blocking frame queue and builds the registry on the shared fakes. One mutex guards the queue,
// the failure code and the waiting count, and one condition variable serves both the grabbing
// threads and a test that waits for them to block.
std::string Description(const std::string& body)
{
    return R"(<?xml version="1.0" encoding="utf-8"?>
<RegisterDescription ModelName="CapiTest" VendorName="Lyx" StandardNameSpace="None"
    SchemaMajorVersion="1" SchemaMinorVersion="1" SchemaSubMinorVersion="0"
    MajorVersion="1" MinorVersion="0" SubMinorVersion="0"
    ProductGuid="11111111-2222-3333-4444-555555555555" VersionGuid="11111111-2222-3333-4444-888888888888"
    xmlns="http://www.genicam.org/GenApi/Version_1_1">
)" + body
        + "</RegisterDescription>\n";
}

int ScriptedCamera::GrabImage(RODIDEZORI::IImage** image, std::uint64_t timeoutMs)
{
    *image = nullptr;
    ++grabCalls;
    std::unique_lock<std::mutex> lock(m_mutex);
    lastTimeout = timeoutMs;
    if (m_failure != 0) {
        return m_failure;
    }
    if (!grabbing) {
        return -1;
    }
    ++m_waiting;
    // Wakes WaitForWaiting, which sleeps on the same condition variable as the grabs.
    m_changed.notify_all();
    // A stop reaches a waiting grab only after it: the wait ends with a frame, a failure or the timeout.
    m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return !m_frames.empty() || m_failure; });
    --m_waiting;
    // A failure set during the wait also ends here with -11; its own code is returned from the
    // next call on. A frame that is already queued is still delivered.
    if (m_frames.empty()) {
        return -11;
    }
    auto [frame, result] = m_frames.front();
    m_frames.pop_front();
    *image = frame;
    return result;
}

void ScriptedCamera::Push(Payload* payload, int result)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_frames.emplace_back(payload, result);
    // With notify_one the wake-up could go to a thread in WaitForWaiting and leave the grab
    // asleep.
    m_changed.notify_all();
}

void ScriptedCamera::Drain()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_frames.clear();
}

void ScriptedCamera::FailWith(int code)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failure = code;
    m_changed.notify_all();
}

int ScriptedCamera::Waiting()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_waiting;
}

bool ScriptedCamera::WaitForWaiting(int n)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_waiting >= n; });
}

Environment& Env()
{
    static Environment environment;
    return environment;
}

_LYX_DEVICE_INFO_ GigeRecord(const char* serial, std::uint32_t devType)
{
    _LYX_DEVICE_INFO_ record {};
    record.tlType = LyxCamTL_GigE;
    record.devType = devType;
    // The record starts zeroed and the copy stops one short of the field, so a long serial is cut
    // but stays terminated.
    std::strncpy(record.info.gigeInfo.serialNumber, serial, sizeof record.info.gigeInfo.serialNumber - 1);
    return record;
}

} // namespace capitest

// Env() builds its static on first call, so the fakes exist here whatever the initialisation order
// of the translation units, and they are destroyed after the registry.
LYXSDK::capi::CGlobal LYXSDK::capi::global { capitest::Env().services };
