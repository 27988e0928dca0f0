// CDevice: camera lookup, open and close, grab settings, pull and push grabbing, events.
#include "c_device.h"

#include "c_utils.h"
#include "retry_backoff.h"
#include "sdk_codes.h"

#include <LYXSDK/LyxErrorCode.h>
#include <chrono>
#include <cstring>
#include <limits>

namespace LYXSDK::capi {
namespace {

constexpr unsigned int kMinTimeoutMs = 10;
constexpr unsigned int kMaxTimeoutMs = 600000;
constexpr unsigned int kMaxStrategy = 2;
constexpr int kAccessGrabTimeout = -11;

} // namespace

CDevice::CDevice(const _LYX_DEVICE_INFO_* info, DeviceServices& services)
    : m_services(services)
{
    std::memcpy(&m_info, info, sizeof m_info);
    TryCreateCamera();
}

CDevice::~CDevice()
{
    if (m_camera != nullptr) {
        Close();
    }
    if (m_grabThread.joinable()) {
        m_grabThread.join();
    }
    ReleaseOutstanding();
    if (m_camera != nullptr) {
        m_camera->Release();
    }
    if (m_recorder != nullptr) {
        m_recorder->StopRecording();
        m_services.bridge.Release(m_recorder);
    }
    std::lock_guard<std::recursive_mutex> lock(m_eventLock);
    m_eventCallback = nullptr;
    m_eventUser = nullptr;
}

void CDevice::TryCreateCamera()
{
    if (m_camera != nullptr) {
        return;
    }
    if (m_info.tlType == LyxCamTL_CL_CAM_ONLY) {
        m_camera = m_services.access.CreateCameraWithCLCamOnly();
    } else {
        const std::string serial = CUtils::get_dev_info_sn(&m_info);
        m_camera = m_services.access.CreateCameraBySN(serial.c_str());
    }
    if (m_camera != nullptr) {
        m_camera->RegisterEventListener(this);
    }
}

bool CDevice::IsOpen()
{
    if (m_info.tlType == LyxCamTL_CL_CAM_ONLY || m_camera == nullptr) {
        return false;
    }
    return m_camera->IsOnline();
}

bool CDevice::IsGrabbing()
{
    return m_camera != nullptr && m_camera->IsGrabbing();
}

unsigned int CDevice::Open()
{
    TryCreateCamera();
    if (m_camera == nullptr) {
        return kCameraNotFound;
    }
    if (m_camera->IsOpen()) {
        if (m_camera->IsOnline()) {
            return kAlreadyOpen;
        }
        m_camera->Close();
    }
    return ErrorCodeValue::OpenFailedCodeToNormal(m_camera->Open(RODIDEZORI::OPEN_EXCLUSIVE));
}

unsigned int CDevice::Close()
{
    if (m_camera == nullptr) {
        return kCameraNotFound;
    }
    if (!IsOpen()) {
        // A camera that stopped answering may still run a grab thread of ours.
        StopForUnload();
        return kNotOpen;
    }
    StopGrabbing();
    m_camera->Close();
    return kSuccess;
}

unsigned int CDevice::RegisterEventCallback(LyxCamEventCallback callback, void* user)
{
    std::lock_guard<std::recursive_mutex> lock(m_eventLock);
    m_eventCallback = callback;
    m_eventUser = callback != nullptr ? user : nullptr;
    return kSuccess;
}

unsigned int CDevice::RegisterPayloadCallBack(LyxCamPayloadCallback callback, void* user, bool autoRelease)
{
    if (IsGrabbing()) {
        return kAlreadyGrabbing;
    }
    m_payloadCallback = callback;
    m_payloadUser = user;
    m_autoRelease = autoRelease;
    return kSuccess;
}

unsigned int CDevice::GetGrabStrategy(unsigned int* strategy)
{
    if (strategy == nullptr) {
        return kInvalidParameter;
    }
    *strategy = m_grabStrategy;
    return kSuccess;
}

unsigned int CDevice::SetGrabStrategy(unsigned int strategy)
{
    if (strategy > kMaxStrategy) {
        return kInvalidParameter;
    }
    if (!IsOpen()) {
        return kNotOpen;
    }
    if (IsGrabbing()) {
        return kAlreadyGrabbing;
    }
    m_grabStrategy = strategy;
    return kSuccess;
}

unsigned int CDevice::GetGrabTimeout(unsigned int* timeoutMs)
{
    if (timeoutMs == nullptr) {
        return kInvalidParameter;
    }
    *timeoutMs = m_grabTimeout;
    return kSuccess;
}

unsigned int CDevice::SetGrabTimeout(unsigned int timeoutMs)
{
    if (timeoutMs < kMinTimeoutMs || timeoutMs > kMaxTimeoutMs) {
        return kInvalidParameter;
    }
    if (!IsOpen()) {
        return kNotOpen;
    }
    if (IsGrabbing()) {
        return kAlreadyGrabbing;
    }
    m_grabTimeout = timeoutMs;
    return kSuccess;
}

unsigned int CDevice::GetGrabBufferCount(unsigned int* count)
{
    if (count == nullptr) {
        return kInvalidParameter;
    }
    if (m_camera == nullptr) {
        return kNotOpen;
    }
    *count = static_cast<unsigned int>(m_camera->GetAnnounceBufCount());
    return kSuccess;
}

unsigned int CDevice::SetGrabBufferCount(unsigned int count)
{
    if (m_camera == nullptr) {
        return kNotOpen;
    }
    if (count < 2) {
        return kInvalidParameter;
    }
    m_camera->SetAnnounceBufCount(count);
    return kSuccess;
}

unsigned int CDevice::StartGrabbing()
{
    if (!IsOpen()) {
        return kNotOpen;
    }
    if (IsGrabbing()) {
        return kAlreadyGrabbing;
    }
    if (m_info.devType == LyxCamDev_3DLP) {
        RefreshLineProfileSettings();
    }
    const int started = m_camera->StartGrab(
        static_cast<RODIDEZORI::GRAB_STRATEGY>(m_grabStrategy), std::numeric_limits<std::uint64_t>::max());
    if (started != 0) {
        return ErrorCodeValue::StartGrabFailedCodeToNormal(started);
    }
    m_running = true;
    if (m_payloadCallback != nullptr) {
        if (m_grabThread.joinable()) {
            m_grabThread.join();
        }
        m_grabThread = std::jthread([this](std::stop_token stop) { GrabbingThread(stop); });
    }
    return kSuccess;
}

unsigned int CDevice::GrabAction(RODIDEZORI::IImage** payload)
{
    *payload = nullptr;
    int result = 0;
    {
        std::lock_guard<std::mutex> lock(m_grabLock);
        RODIDEZORI::IImage* image = nullptr;
        result = m_camera->GrabImage(&image, m_grabTimeout);
        if (image != nullptr) {
            if (m_camera->IsGrabbing()) {
                image->SetTag(this);
                *payload = image;
            } else {
                // Arrived while stopping: nobody will ask for it, so it goes back at once.
                image->Release();
            }
        }
    }
    return ErrorCodeValue::GrabFailedCodeToNormal(result);
}

unsigned int CDevice::Grab(void** payload)
{
    if (payload == nullptr) {
        return kInvalidParameter;
    }
    if (!IsOpen()) {
        return kNotOpen;
    }
    if (!IsGrabbing()) {
        return kNotGrabbing;
    }
    if (m_payloadCallback != nullptr) {
        return kGrabFailed;
    }
    RODIDEZORI::IImage* image = nullptr;
    const unsigned int code = GrabAction(&image);
    if (image != nullptr) {
        std::lock_guard<std::mutex> lock(m_outstandingLock);
        m_outstanding.insert(image);
    }
    *payload = image;
    return code;
}

void CDevice::GrabbingThread(std::stop_token stop)
{
    RetryBackoff backoff(m_services.clock);
    while (!stop.stop_requested() && m_running && IsOpen() && IsGrabbing() && m_payloadCallback != nullptr) {
        RODIDEZORI::IImage* image = nullptr;
        const unsigned int code = GrabAction(&image);
        if (image != nullptr) {
            backoff.Succeeded();
            NotifyPayload(image);
        } else if (code != kGrabTimeout && code != kSuccess) {
            // A failure that returns at once would otherwise spin this thread.
            if (!backoff.Failed(stop)) {
                break;
            }
        }
    }
}

void CDevice::NotifyPayload(RODIDEZORI::IImage* payload)
{
    const bool autoRelease = m_autoRelease;
    if (!autoRelease) {
        std::lock_guard<std::mutex> lock(m_outstandingLock);
        m_outstanding.insert(payload);
    }
    m_payloadCallback(payload, m_payloadUser);
    if (autoRelease) {
        payload->Release();
    }
}

unsigned int CDevice::FreePayload(void* payload)
{
    if (payload == nullptr) {
        return kInvalidParameter;
    }
    auto* image = static_cast<RODIDEZORI::IImage*>(payload);
    {
        std::lock_guard<std::mutex> lock(m_outstandingLock);
        if (m_outstanding.erase(image) == 1) {
            image->Release();
            return kSuccess;
        }
    }
    if (!IsOpen()) {
        return kNotOpen;
    }
    if (!IsGrabbing()) {
        return kNotGrabbing;
    }
    if (m_payloadCallback != nullptr && m_autoRelease) {
        return kCallConflict;
    }
    // Not one of ours, or given back already.
    return kInvalidParameter;
}

unsigned int CDevice::ClearPayloadBuffer()
{
    if (!IsOpen()) {
        return kNotOpen;
    }
    if (!IsGrabbing()) {
        return kNotGrabbing;
    }
    m_camera->ClearImageBuffer();
    return kSuccess;
}

void CDevice::StopGrabAction()
{
    std::lock_guard<std::mutex> lock(m_grabLock);
    m_camera->StopGrab();
}

unsigned int CDevice::StopGrabbing()
{
    if (!IsOpen()) {
        return kNotOpen;
    }
    if (!IsGrabbing()) {
        return kNotGrabbing;
    }
    StopForUnload();
    return kSuccess;
}

void CDevice::StopForUnload()
{
    m_grabThread.request_stop();
    if (m_camera != nullptr && m_camera->IsGrabbing()) {
        StopGrabAction();
    }
    m_running = false;
    if (m_grabThread.joinable()) {
        m_grabThread.join();
    }
}

void CDevice::ReleaseOutstanding()
{
    std::lock_guard<std::mutex> lock(m_outstandingLock);
    for (RODIDEZORI::IImage* image : m_outstanding) {
        image->Release();
    }
    m_outstanding.clear();
}

void CDevice::OnEvent(std::uint64_t id, void* data, std::uint64_t value)
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    _LYX_CAM_EVENT_ event {};
    event.eventId = id;
    event.timeStamp = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
    event.data = data;
    event.value = value;
    std::lock_guard<std::recursive_mutex> lock(m_eventLock);
    if (m_eventCallback != nullptr) {
        m_eventCallback(&event, m_eventUser);
    }
}

RODIDEZORI::IXml* CDevice::GetXML(unsigned int xmlType)
{
    if (m_camera == nullptr) {
        return nullptr;
    }
    switch (xmlType) {
    case LyxCamDeviceXml_RemoteDevice:
        return m_camera->GetRMXml();
    case LyxCamDeviceXml_LocalDevice:
        return m_camera->GetDEVXml();
    case LyxCamDeviceXml_System:
        return m_camera->GetTLXml();
    case LyxCamDeviceXml_Interface:
        return m_camera->GetIFXml();
    case LyxCamDeviceXml_DataStream:
        return m_camera->GetDSXml();
    default:
        return nullptr;
    }
}

bool CDevice::IsSpecialNode(const char* name)
{
    static constexpr const char* kSpecial[] = { "ExposureTime", "Gain", "TriggerDelay", "AcquisitionFrameRate" };
    if (name == nullptr) {
        return false;
    }
    for (const char* special : kSpecial) {
        if (std::strcmp(name, special) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace LYXSDK::capi
