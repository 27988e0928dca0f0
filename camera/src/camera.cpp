// CCamera: opening and closing a device with its remote device and first data stream, module descriptions,
// and GenTL event registrations.
#include "camera.h"

#include "camera_info.h"
#include "camera_manager.h"
#include "cti.h"
#include "cti_port.h"
#include "notify.h"

#include <array>

namespace RODIDEZORI {

namespace {
constexpr std::uint64_t kOpenListUpdateTimeoutMs = 500;
constexpr std::size_t kStreamIdSize = 256;

std::uint64_t NotifyKey(NOTIFY_SRC source, NOTIFY_TYPE type)
{
    return (std::uint64_t(std::uint32_t(source)) << 32) | std::uint32_t(type);
}
} // namespace

CCamera::CCamera(CCameraInfo* info, CCameraManager* manager) : m_info(info), m_manager(manager)
{
    m_info->Ref();
    m_manager->Insert(this);
}

CCamera::~CCamera()
{
    // Only the base actions run here: the derived part is already gone.
    CCamera::Close();
    m_info->UnRef();
    m_manager->Remove(this);
}

void CCamera::Release() { delete this; }

CCti* CCamera::Producer() const { return m_info->GetCti(); }

int CCamera::AccessFlagOf(DEVICE_OPEN_MODE mode)
{
    switch (mode) {
    case OPEN_CONTROL:
        return DEVICE_ACCESS_CONTROL;
    case OPEN_READONLY:
        return DEVICE_ACCESS_READONLY;
    default:
        return DEVICE_ACCESS_EXCLUSIVE;
    }
}

int CCamera::Open(DEVICE_OPEN_MODE mode)
{
    std::lock_guard lock(m_mutex);
    const int result = OpenAction(mode);
    if (result != 0) {
        CloseAction();
        return result;
    }
    m_opened = true;
    return 0;
}

int CCamera::OpenAction(DEVICE_OPEN_MODE mode)
{
    CCti* cti = Producer();
    if (cti == nullptr) {
        return -1;
    }
    if (m_devPort) {
        CloseAction();
    }
    const int access = AccessFlagOf(mode);
    CCtiPort* ifPort = m_info->GetIFPort();
    if (ifPort == nullptr) {
        return -2;
    }
    if (cti->IFUpdateDeviceList(ifPort->GetPort(), nullptr, kOpenListUpdateTimeoutMs) != GC_ERR_SUCCESS) {
        return -2;
    }
    DEV_HANDLE dev = nullptr;
    if (cti->IFOpenDevice(ifPort->GetPort(), m_info->GetID(), access, &dev) != GC_ERR_SUCCESS) {
        return -2;
    }
    m_devPort = std::make_unique<CCtiPort>(cti, dev);
    PORT_HANDLE remote = nullptr;
    if (cti->DevGetPort(dev, &remote) != GC_ERR_SUCCESS) {
        return -3;
    }
    m_remotePort = std::make_unique<CCtiPort>(cti, remote);
    std::uint32_t streams = 0;
    if (cti->DevGetNumDataStreams(dev, &streams) != GC_ERR_SUCCESS) {
        return -4;
    }
    if (streams == 0) {
        return -5;
    }
    std::array<char, kStreamIdSize> id{};
    std::size_t size = id.size();
    if (cti->DevGetDataStreamID(dev, 0, id.data(), &size) != GC_ERR_SUCCESS) {
        return -6;
    }
    id.back() = '\0';
    DS_HANDLE stream = nullptr;
    if (cti->DevOpenDataStream(dev, id.data(), &stream) != GC_ERR_SUCCESS) {
        return -7;
    }
    m_streamPort = std::make_unique<CCtiPort>(cti, stream);
    return 0;
}

void CCamera::CloseAction()
{
    CCti* cti = Producer();
    if (cti == nullptr) {
        return;
    }
    auto notifies = std::move(m_notifies);
    m_notifies.clear();
    for (auto& [key, registration] : notifies) {
        UnRegisterNotifyAction(NOTIFY_SRC(key >> 32), NOTIFY_TYPE(key & 0xFFFFFFFFu), std::move(registration));
    }
    if (m_streamPort) {
        cti->DSClose(m_streamPort->GetPort());
        m_streamPort.reset();
    }
    m_remotePort.reset();
    if (m_devPort) {
        cti->DevClose(m_devPort->GetPort());
        m_devPort.reset();
    }
}

void CCamera::Close()
{
    StopGrab();
    std::lock_guard lock(m_mutex);
    CloseAction();
    m_opened = false;
}

bool CCamera::IsOpen()
{
    std::lock_guard lock(m_mutex);
    return m_devPort != nullptr;
}

bool CCamera::IsOnline()
{
    std::lock_guard lock(m_mutex);
    return m_opened && m_devPort && m_remotePort;
}

void CCamera::SetAnnounceBufCount(std::uint64_t count)
{
    if (count >= 3) {
        m_announceCount = count;
    }
}

int CCamera::StartGrab(GRAB_STRATEGY, std::uint64_t) { return -2; }

void CCamera::StopGrab() {}

bool CCamera::IsGrabbing()
{
    std::lock_guard lock(m_mutex);
    return m_grabCount > 0;
}

int CCamera::GrabImage(IImage** image, std::uint64_t)
{
    if (image != nullptr) {
        *image = nullptr;
    }
    return -1;
}

ICameraInfo* CCamera::GetCameraInfo() { return m_info; }

IXml* CCamera::GetTLXml()
{
    CCti* cti = Producer();
    return cti ? cti->GetPortTL() : nullptr;
}

IXml* CCamera::GetIFXml() { return m_info->GetIFPort(); }

IXml* CCamera::GetDEVXml()
{
    std::lock_guard lock(m_mutex);
    return m_devPort.get();
}

IXml* CCamera::GetRMXml()
{
    std::lock_guard lock(m_mutex);
    return m_remotePort.get();
}

IXml* CCamera::GetDSXml()
{
    std::lock_guard lock(m_mutex);
    return m_streamPort.get();
}

int CCamera::RegisterNotify(NOTIFY_SRC source, NOTIFY_TYPE type, INotify* listener)
{
    if (source == NOTIFY_SRC_DATA_STREAM && type == NOTIFY_NEW_BUFFER) {
        return -10; // acquisition owns the stream's new-buffer event
    }
    std::lock_guard lock(m_mutex);
    const auto key = NotifyKey(source, type);
    auto it = m_notifies.find(key);
    if (it == m_notifies.end() && listener != nullptr) {
        std::unique_ptr<CNotify> registration;
        const int result = RegisterNotifyAction(source, type, listener, registration);
        if (result == 0) {
            m_notifies.emplace(key, std::move(registration));
        }
        return result;
    }
    if (it != m_notifies.end() && listener == nullptr) {
        auto registration = std::move(it->second);
        m_notifies.erase(it);
        UnRegisterNotifyAction(source, type, std::move(registration));
    }
    return -1;
}

int CCamera::RegisterNotifyAction(NOTIFY_SRC source, NOTIFY_TYPE type, INotify* listener,
                                  std::unique_ptr<CNotify>& registration)
{
    if (listener == nullptr) {
        return -1;
    }
    CCtiPort* port = nullptr;
    switch (source) {
    case NOTIFY_SRC_DEVICE:
        port = m_devPort.get();
        break;
    case NOTIFY_SRC_REMOTE_DEVICE:
        port = m_remotePort.get();
        break;
    case NOTIFY_SRC_DATA_STREAM:
        port = m_streamPort.get();
        break;
    default:
        return -1;
    }
    if (port == nullptr) {
        return -2;
    }
    auto notify = std::make_unique<CNotify>(Producer(), port->GetPort(), type, listener);
    const int result = notify->Start();
    if (result != 0) {
        return result;
    }
    registration = std::move(notify);
    return 0;
}

void CCamera::UnRegisterNotifyAction(NOTIFY_SRC, NOTIFY_TYPE, std::unique_ptr<CNotify> registration)
{
    if (registration) {
        registration->Stop();
    }
}

} // namespace RODIDEZORI
