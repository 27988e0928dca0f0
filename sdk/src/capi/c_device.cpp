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

// The device whose push callback this thread is running: a callback still running while a stop ends the
// acquisition frees its payload like any other before the stop returns.
thread_local const CDevice* t_delivering = nullptr;

} // namespace

bool CDevice::InOwnCallback() const
{
    return t_delivering == this;
}

CDevice::CDevice(const _LYX_DEVICE_INFO_* info, DeviceServices& services)
    : m_services(services)
{
    std::memcpy(&m_info, info, sizeof m_info);
    TryCreateCamera();
}

CDevice::~CDevice()
{
    RODIDEZORI::ICamera* camera = Camera();
    {
        std::lock_guard<std::mutex> state(m_stateLock);
        if (camera != nullptr) {
            CloseLocked();
        }
        StopLocked();
    }
    ReleaseOutstanding();
    // One holder less: the camera itself ends with its last holder, so other handles keep theirs.
    if (camera != nullptr) {
        camera->Release();
    }
    {
        std::lock_guard<std::mutex> lock(m_recordLock);
        if (m_recorder != nullptr) {
            m_recorder->StopRecording();
            m_services.bridge.Release(m_recorder);
        }
    }
    std::lock_guard<std::recursive_mutex> lock(m_eventLock);
    m_eventCallback = nullptr;
    m_eventUser = nullptr;
}

void CDevice::TryCreateCamera()
{
    if (Camera() != nullptr) {
        return;
    }
    std::lock_guard<std::mutex> lock(m_createLock);
    if (Camera() != nullptr) {
        return;
    }
    RODIDEZORI::ICamera* camera = nullptr;
    if (m_info.tlType == LyxCamTL_CL_CAM_ONLY) {
        camera = m_services.access.CreateCameraWithCLCamOnly();
    } else {
        const std::string serial = CUtils::get_dev_info_sn(&m_info);
        camera = m_services.access.CreateCameraBySN(serial.c_str());
    }
    if (camera != nullptr) {
        m_use = CameraUse::Of(camera);
        camera->RegisterEventListener(this);
        m_camera.store(camera, std::memory_order_release);
    }
}

CameraUse::Shared CDevice::UseNodeMaps() const
{
    return CameraUse::Shared(Camera() != nullptr ? m_use.get() : nullptr);
}

bool CDevice::IsOpen()
{
    RODIDEZORI::ICamera* camera = Camera();
    if (m_info.tlType == LyxCamTL_CL_CAM_ONLY || camera == nullptr) {
        return false;
    }
    return camera->IsOnline();
}

bool CDevice::IsGrabbing()
{
    RODIDEZORI::ICamera* camera = Camera();
    return camera != nullptr && camera->IsGrabbing();
}

unsigned int CDevice::Open()
{
    if (InOwnCallback()) {
        return kCallConflict;
    }
    std::lock_guard<std::mutex> state(m_stateLock);
    TryCreateCamera();
    RODIDEZORI::ICamera* camera = Camera();
    if (camera == nullptr) {
        return kCameraNotFound;
    }
    // Opening builds the node maps anew (and a reopen destroys the old ones): no feature call may be on them.
    const auto maps = m_use->Exclusive();
    if (camera->IsOpen()) {
        if (camera->IsOnline()) {
            return kAlreadyOpen;
        }
        camera->Close();
    }
    return ErrorCodeValue::OpenFailedCodeToNormal(camera->Open(RODIDEZORI::OPEN_EXCLUSIVE));
}

unsigned int CDevice::Close()
{
    if (InOwnCallback()) {
        return kCallConflict;
    }
    std::lock_guard<std::mutex> state(m_stateLock);
    return CloseLocked();
}

unsigned int CDevice::CloseLocked()
{
    RODIDEZORI::ICamera* camera = Camera();
    if (camera == nullptr) {
        return kCameraNotFound;
    }
    if (!IsOpen()) {
        // A camera that stopped answering may still run a grab thread of ours.
        StopLocked();
        return kNotOpen;
    }
    StopGrabbingLocked();
    // Closing destroys the node maps: feature calls through any handle of this camera end first.
    const auto maps = m_use->Exclusive();
    camera->Close();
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
    if (InOwnCallback()) {
        return kCallConflict;
    }
    std::lock_guard<std::mutex> state(m_stateLock);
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
    if (InOwnCallback()) {
        return kCallConflict;
    }
    std::lock_guard<std::mutex> state(m_stateLock);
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
    if (InOwnCallback()) {
        return kCallConflict;
    }
    std::lock_guard<std::mutex> state(m_stateLock);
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
    RODIDEZORI::ICamera* camera = Camera();
    if (camera == nullptr) {
        return kNotOpen;
    }
    *count = static_cast<unsigned int>(camera->GetAnnounceBufCount());
    return kSuccess;
}

unsigned int CDevice::SetGrabBufferCount(unsigned int count)
{
    RODIDEZORI::ICamera* camera = Camera();
    if (camera == nullptr) {
        return kNotOpen;
    }
    if (count < 2) {
        return kInvalidParameter;
    }
    camera->SetAnnounceBufCount(count);
    return kSuccess;
}

unsigned int CDevice::StartGrabbing()
{
    if (InOwnCallback()) {
        return kCallConflict;
    }
    std::lock_guard<std::mutex> state(m_stateLock);
    if (!IsOpen()) {
        return kNotOpen;
    }
    if (IsGrabbing()) {
        return kAlreadyGrabbing;
    }
    // A grab thread of an acquisition that another handle stopped ends before the camera grabs again,
    // or it would carry on into the new one.
    m_grabThread.request_stop();
    if (m_grabThread.joinable()) {
        m_grabThread.join();
    }
    if (m_info.devType == LyxCamDev_3DLP) {
        RefreshLineProfileSettings();
    }
    const int started = Camera()->StartGrab(
        static_cast<RODIDEZORI::GRAB_STRATEGY>(m_grabStrategy.load()), std::numeric_limits<std::uint64_t>::max());
    if (started != 0) {
        return ErrorCodeValue::StartGrabFailedCodeToNormal(started);
    }
    m_stopping = false;
    m_frameArrived = false;
    m_running = true;
    // The mode of this acquisition is fixed here: callback changes are refused while it runs.
    const LyxCamPayloadCallback callback = m_payloadCallback;
    if (callback != nullptr) {
        const Delivery delivery { callback, m_payloadUser, m_autoRelease };
        m_grabThread = std::jthread([this, delivery](std::stop_token stop) { GrabbingThread(stop, delivery); });
    }
    return kSuccess;
}

unsigned int CDevice::GrabAction(RODIDEZORI::IImage** payload)
{
    *payload = nullptr;
    if (m_stopping) {
        return kNotGrabbing;
    }
    RODIDEZORI::ICamera* camera = Camera();
    int result = 0;
    {
        std::lock_guard<std::mutex> lock(m_grabLock);
        // A stop takes this lock: past the check no stop, and so no close, can overlap the grab.
        if (m_stopping || !camera->IsGrabbing()) {
            return kNotGrabbing;
        }
        RODIDEZORI::IImage* image = nullptr;
        result = camera->GrabImage(&image, m_grabTimeout);
        m_frameArrived = image != nullptr;
        if (image != nullptr) {
            if (camera->IsGrabbing()) {
                image->SetTag(this);
                *payload = image;
            } else {
                // Arrived while another handle stopped: nobody will ask for it, so it goes back at once.
                image->Release();
                return kNotGrabbing;
            }
        }
    }
    const unsigned int code = ErrorCodeValue::GrabFailedCodeToNormal(result);
    // Success only with a payload: a caller that trusts the code dereferences it.
    if (code == kSuccess && *payload == nullptr) {
        return kGrabFailed;
    }
    return code;
}

unsigned int CDevice::Grab(void** payload)
{
    if (payload == nullptr) {
        return kInvalidParameter;
    }
    // The online probe is a register read: a camera with its ports open and grabbing is taken at its word
    // until a grab brings no frame, and only then asked whether it still answers.
    RODIDEZORI::ICamera* camera = Camera();
    const bool running = m_info.tlType != LyxCamTL_CL_CAM_ONLY && camera != nullptr && camera->IsOpen()
        && camera->IsGrabbing() && m_payloadCallback == nullptr;
    if (!running) {
        if (!IsOpen()) {
            return kNotOpen;
        }
        return IsGrabbing() ? kGrabFailed : kNotGrabbing;
    }
    RODIDEZORI::IImage* image = nullptr;
    const unsigned int code = GrabAction(&image);
    if (image == nullptr) {
        *payload = nullptr;
        if (!IsOpen()) {
            return kNotOpen;
        }
        return code;
    }
    {
        const PayloadLayout layout = CurrentLayout();
        std::lock_guard<std::mutex> lock(m_outstandingLock);
        m_outstanding.insert(image);
        m_layouts[image] = layout;
    }
    *payload = image;
    return code;
}

void CDevice::GrabbingThread(std::stop_token stop, Delivery delivery)
{
    RetryBackoff backoff(m_services.clock);
    // A frame just delivered shows the camera answering: the online probe (a register read) is made only
    // after a pass without one.
    bool delivered = false;
    while (!stop.stop_requested() && m_running && (delivered || IsOpen()) && IsGrabbing()) {
        RODIDEZORI::IImage* image = nullptr;
        const unsigned int code = GrabAction(&image);
        delivered = image != nullptr;
        if (image != nullptr) {
            backoff.Succeeded();
            NotifyPayload(image, delivery);
        } else if (code != kGrabTimeout && code != kSuccess) {
            // A failure that returns at once would otherwise spin this thread.
            if (!backoff.Failed(stop)) {
                break;
            }
        }
    }
}

void CDevice::NotifyPayload(RODIDEZORI::IImage* payload, const Delivery& delivery)
{
    {
        const PayloadLayout layout = CurrentLayout();
        std::lock_guard<std::mutex> lock(m_outstandingLock);
        if (!delivery.autoRelease) {
            m_outstanding.insert(payload);
        }
        m_layouts[payload] = layout;
    }
    t_delivering = this;
    delivery.callback(payload, delivery.user);
    t_delivering = nullptr;
    if (delivery.autoRelease) {
        {
            std::lock_guard<std::mutex> lock(m_outstandingLock);
            m_layouts.erase(payload);
        }
        payload->Release();
    }
}

unsigned int CDevice::FreePayload(void* payload)
{
    if (payload == nullptr) {
        return kInvalidParameter;
    }
    // As in Grab, a grabbing camera whose last grab brought a frame is taken at its word: the online probe is a
    // register read, which once per frame would cost more than the frame itself.
    RODIDEZORI::ICamera* camera = Camera();
    const bool answering = m_frameArrived && m_info.tlType != LyxCamTL_CL_CAM_ONLY && camera != nullptr
        && camera->IsOpen() && camera->IsGrabbing();
    auto* image = static_cast<RODIDEZORI::IImage*>(payload);
    if (!answering && !IsOpen()) {
        // Closed through any handle, or gone: kept, the payload would hold that connection's buffers, and with
        // them its device, from every handle of the camera until this one is deleted.
        return ReleaseOutstanding(image) ? kSuccess : kNotOpen;
    }
    if (!answering && !IsGrabbing() && t_delivering != this) {
        // Kept for a later acquisition's FreePayload, a close, or the handle's deletion, which releases it.
        return kNotGrabbing;
    }
    if (m_payloadCallback != nullptr && m_autoRelease) {
        return kCallConflict;
    }
    // Not one of ours, or given back already: releasing it would free what we do not own.
    return ReleaseOutstanding(image) ? kSuccess : kInvalidParameter;
}

bool CDevice::ReleaseOutstanding(RODIDEZORI::IImage* payload)
{
    std::lock_guard<std::mutex> lock(m_outstandingLock);
    if (m_outstanding.erase(payload) != 1) {
        return false;
    }
    m_layouts.erase(payload);
    payload->Release();
    return true;
}

CDevice::PayloadLayout CDevice::CurrentLayout() const
{
    return PayloadLayout { GetPayloadMode(), m_depthDataType, m_scaler };
}

CDevice::PayloadLayout CDevice::LayoutOf(RODIDEZORI::IImage* payload) const
{
    {
        std::lock_guard<std::mutex> lock(m_outstandingLock);
        if (const auto it = m_layouts.find(payload); it != m_layouts.end()) {
            return it->second;
        }
    }
    return CurrentLayout();
}

unsigned int CDevice::ClearPayloadBuffer()
{
    if (!IsOpen()) {
        return kNotOpen;
    }
    if (!IsGrabbing()) {
        return kNotGrabbing;
    }
    Camera()->ClearImageBuffer();
    return kSuccess;
}

void CDevice::StopGrabAction()
{
    // Grabs that have not begun stay out, so pulling threads cannot keep the lock from this stop.
    m_stopping = true;
    std::lock_guard<std::mutex> lock(m_grabLock);
    Camera()->StopGrab();
    // Only while the stop waits: left set, it would refuse the grabs of an acquisition another handle starts.
    m_stopping = false;
}

unsigned int CDevice::StopGrabbing()
{
    if (InOwnCallback()) {
        return kCallConflict;
    }
    std::lock_guard<std::mutex> state(m_stateLock);
    return StopGrabbingLocked();
}

unsigned int CDevice::StopGrabbingLocked()
{
    if (!IsOpen()) {
        return kNotOpen;
    }
    if (!IsGrabbing()) {
        return kNotGrabbing;
    }
    StopLocked();
    return kSuccess;
}

void CDevice::StopForUnload()
{
    std::lock_guard<std::mutex> state(m_stateLock);
    StopLocked();
}

void CDevice::StopLocked()
{
    m_grabThread.request_stop();
    RODIDEZORI::ICamera* camera = Camera();
    if (camera != nullptr && camera->IsGrabbing()) {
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
        m_layouts.erase(image);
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
    RODIDEZORI::ICamera* camera = Camera();
    if (camera == nullptr) {
        return nullptr;
    }
    switch (xmlType) {
    case LyxCamDeviceXml_RemoteDevice:
        return camera->GetRMXml();
    case LyxCamDeviceXml_LocalDevice:
        return camera->GetDEVXml();
    case LyxCamDeviceXml_System:
        return camera->GetTLXml();
    case LyxCamDeviceXml_Interface:
        return camera->GetIFXml();
    case LyxCamDeviceXml_DataStream:
        return camera->GetDSXml();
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
