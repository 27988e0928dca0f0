// CCamera: opening and closing a device with its remote device and first data stream, module descriptions,
// and GenTL event registrations.
#include "camera.h"

#include "buffer_lease.h"
#include "camera_family.h"
#include "camera_info.h"
#include "camera_manager.h"
#include "cti.h"
#include "cti_port.h"
#include "gen_image.h"
#include "grab.h"
#include "notify.h"
#include "payload_bound.h"
#include "result_codes.h"

#include <RODIDEZORI/simple_log.h>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <limits>
#include <unistd.h>

namespace RODIDEZORI {

namespace {
constexpr std::uint64_t kOpenListUpdateTimeoutMs = 500;
constexpr std::size_t kStreamIdSize = 256;
constexpr std::chrono::milliseconds kKillRepeat { 10 };

std::uint64_t NotifyKey(NOTIFY_SRC source, NOTIFY_TYPE type)
{
    return (std::uint64_t(std::uint32_t(source)) << 32) | std::uint32_t(type);
}
} // namespace

CCamera::CCamera(CCameraInfo* info, CCameraManager* manager)
    : m_info(info)
    , m_manager(manager)
    , m_lease(std::make_shared<BufferLease>(this))
{
    m_info->Ref();
    m_manager->Insert(this);
}

CCamera::~CCamera()
{
    // Only the base actions run here: the derived part is already gone.
    CCamera::Close();
    m_lease->Retire();
    // Unlisted while its information still lives: the manager compares it with new devices until then.
    m_manager->Remove(this);
    m_info->UnRef();
}

void CCamera::Release()
{
    if (m_manager->Drop(this)) {
        Destroy();
    }
}

void CCamera::Destroy()
{
    // Closed while the object is whole: a grab thread may still be calling this camera's own actions.
    Close();
    // Images released from now on no longer reach this camera; one reaching it now is waited for.
    m_lease->Retire();
    delete this;
}

CCti* CCamera::Producer() const
{
    return m_info->GetCti();
}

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
    std::lock_guard run(m_runLock);
    // Reopening closes the stream: a grab still running on it is stopped first.
    StopGrabLocked();
    std::lock_guard lock(m_mutex);
    const int result = OpenAction(mode);
    if (result != 0) {
        CloseAction();
        return result;
    }
    m_opened = true;
    // A Camera Link grabber opens no remote device: there is nothing to test, and it must still open.
    if (m_remotePort && !IsServedFamily()) {
        CloseAction();
        m_opened = false;
        return result::kOpenForeignFamily;
    }
    return 0;
}

bool CCamera::IsServedFamily()
{
    for (const auto& feature : kCameraFamily) {
        // The user sees only the code: the log names the feature that told the camera apart.
        std::uint64_t address = 0;
        if (!GetNodeAddress(feature.name, address)) {
            _log_refusal(
                (std::string("Not a camera of the served family: no register behind ") + feature.name).c_str());
            return false;
        }
        const auto accepted = feature.accepted();
        if (std::find(accepted.begin(), accepted.end(), address) == accepted.end()) {
            char text[160];
            std::snprintf(text, sizeof text, "Not a camera of the served family: %s at address 0x%llX", feature.name,
                static_cast<unsigned long long>(address));
            _log_refusal(text);
            return false;
        }
    }
    return true;
}

GenApi::INodeMap* CCamera::RemoteNodeMap() const
{
    return m_remotePort ? m_remotePort->GetNodeMap() : nullptr;
}

void* CCamera::StreamHandle() const
{
    return m_streamPort ? m_streamPort->GetPort() : nullptr;
}

bool CCamera::GetNodeAddress(const char* feature, std::uint64_t& address)
{
    try {
        GenApi::INodeMap* map = RemoteNodeMap();
        GenApi::INode* node = map ? map->GetNode(feature) : nullptr;
        // Real cameras may put a converter between the feature and its register (a pixel format
        // translated to the device's own codes): the pValue links are followed to the register.
        for (int hop = 0; node != nullptr && hop < 4; ++hop) {
            GenICam::gcstring valueNode;
            GenICam::gcstring attribute;
            if (!node->GetProperty("pValue", valueNode, attribute) || valueNode.empty()) {
                return false;
            }
            node = map->GetNode(valueNode);
            if (GenApi::CRegisterPtr reg = node; reg.IsValid()) {
                address = static_cast<std::uint64_t>(reg->GetAddress());
                return true;
            }
        }
        return false;
    } catch (const GenICam::GenericException&) {
        return false;
    }
}

int CCamera::OpenAction(DEVICE_OPEN_MODE mode)
{
    CCti* cti = ProducerForOpen();
    if (cti == nullptr) {
        return result::kOpenNoProducer;
    }
    // The device would refuse a second connection anyway; this says why.
    if (m_lease->HoldsClosedDevice()) {
        return result::kOpenBuffersHeld;
    }
    const int access = AccessFlagOf(mode);
    CCtiPort* ifPort = m_info->GetIFPort();
    if (ifPort == nullptr) {
        return result::kOpenDeviceFailed;
    }
    if (cti->IFUpdateDeviceList(ifPort->GetPort(), nullptr, kOpenListUpdateTimeoutMs) != GC_ERR_SUCCESS) {
        return result::kOpenDeviceFailed;
    }
    DEV_HANDLE dev = nullptr;
    if (cti->IFOpenDevice(ifPort->GetPort(), m_info->GetID(), access, &dev) != GC_ERR_SUCCESS) {
        return result::kOpenDeviceFailed;
    }
    m_devPort = Reconnect(m_closedPorts.dev, cti, dev);
    PORT_HANDLE remote = nullptr;
    if (cti->DevGetPort(dev, &remote) != GC_ERR_SUCCESS) {
        return result::kOpenNoRemotePort;
    }
    m_remotePort = Reconnect(m_closedPorts.remote, cti, remote);
    return OpenFirstStream(cti, dev);
}

CCti* CCamera::ProducerForOpen()
{
    CCti* cti = Producer();
    if (cti != nullptr && m_devPort) {
        CloseAction();
    }
    return cti;
}

int CCamera::OpenedStream(CCti*& cti, void*& stream) const
{
    cti = m_streamPort ? Producer() : nullptr;
    if (cti == nullptr) {
        return result::kStartNoProducer;
    }
    stream = StreamHandle();
    return stream != nullptr ? 0 : static_cast<int>(result::kStartNoStream);
}

int CCamera::OpenFirstStream(CCti* cti, void* dev)
{
    std::uint32_t streams = 0;
    if (cti->DevGetNumDataStreams(dev, &streams) != GC_ERR_SUCCESS) {
        return result::kOpenStreamCountFailed;
    }
    if (streams == 0) {
        return result::kOpenNoStream;
    }
    std::array<char, kStreamIdSize> id {};
    std::size_t size = id.size();
    if (cti->DevGetDataStreamID(dev, 0, id.data(), &size) != GC_ERR_SUCCESS) {
        return result::kOpenStreamIdFailed;
    }
    id.back() = '\0';
    DS_HANDLE stream = nullptr;
    if (cti->DevOpenDataStream(dev, id.data(), &stream) != GC_ERR_SUCCESS) {
        return result::kOpenStreamFailed;
    }
    m_streamPort = Reconnect(m_closedPorts.stream, cti, stream);
    return 0;
}

std::unique_ptr<CCtiPort> CCamera::Reconnect(std::unique_ptr<CCtiPort>& closed, CCti* cti, void* handle)
{
    if (closed && closed->Rebind(cti, handle)) {
        return std::move(closed);
    }
    // Another description now: the old port stays whole for whoever still holds it.
    if (closed) {
        m_stalePorts.push_back(std::move(closed));
    }
    return std::make_unique<CCtiPort>(cti, handle);
}

void CCamera::RetirePorts()
{
    // Users may still hold a port or its node map from GetDEVXml and the like: they stay, refusing every access,
    // until the next connection takes them up again or the camera ends.
    for (auto [open, closed] : { std::pair { &m_devPort, &m_closedPorts.dev },
             std::pair { &m_remotePort, &m_closedPorts.remote }, std::pair { &m_streamPort, &m_closedPorts.stream } }) {
        if (*open) {
            (*open)->Detach();
            if (*closed) {
                m_stalePorts.push_back(std::move(*closed));
            }
            *closed = std::move(*open);
        }
    }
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
    // Buffers that images still hold keep the stream, and the device it belongs to, open until they are back.
    std::vector<BufferLease::Buffer> buffers;
    for (auto& [handle, buffer] : m_buffers) {
        buffers.push_back({ handle, std::move(buffer.memory) });
    }
    m_buffers.clear();
    void* stream = m_streamPort ? m_streamPort->GetPort() : nullptr;
    void* device = m_devPort ? m_devPort->GetPort() : nullptr;
    // Before the device closes: an access under way through a node map ends first, later ones are refused.
    RetirePorts();
    m_lease->CloseStream(cti, stream, device, std::move(buffers));
}

void CCamera::Close()
{
    std::lock_guard run(m_runLock);
    StopGrabLocked();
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
    if (!m_opened) {
        return false;
    }
    std::lock_guard lock(m_mutex);
    GenApi::CIntegerPtr width;
    if (m_devPort && m_remotePort) {
        if (GenApi::INodeMap* map = RemoteNodeMap()) {
            width = map->GetNode("Width");
        }
    }
    if (!width.IsValid()) {
        m_opened = false;
        return false;
    }
    bool online = false;
    for (int attempt = 0; attempt < 3 && !online; ++attempt) {
        try {
            width->GetValue(true, true);
            online = true;
        } catch (const GenICam::GenericException&) {
            std::cerr << "IsOnline(): GetValue Exception" << std::endl;
        }
    }
    m_opened = online;
    return online;
}

namespace {

// More buffers than any stream needs; a caller's count past it is taken as this.
constexpr std::uint64_t kMostAnnounced = 1024;

// Half the machine's memory: buffers past it would only be had until the kernel's out-of-memory killer came.
std::uint64_t BufferMemory()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) {
        return std::numeric_limits<std::uint64_t>::max();
    }
    return static_cast<std::uint64_t>(pages) / 2 * static_cast<std::uint64_t>(pageSize);
}

} // namespace

void CCamera::SetAnnounceBufCount(std::uint64_t count)
{
    if (count >= 3) {
        m_announceCount = std::min(count, kMostAnnounced);
    }
}

std::uint64_t CCamera::AnnounceCountFor(std::uint64_t bufferSize)
{
    const std::uint64_t fit = bufferSize == 0 ? kMostAnnounced : BufferMemory() / bufferSize;
    return std::min(GetAnnounceMinAction(), std::max<std::uint64_t>(fit, 3));
}

int CCamera::StartGrab(GRAB_STRATEGY strategy, std::uint64_t imageCount)
{
    std::lock_guard run(m_runLock);
    std::lock_guard lock(m_mutex);
    if (m_grabCount != 0) {
        return result::kStartRunning;
    }
    const int result = StartGrabAction(imageCount);
    if (result != 0) {
        ClearBufAction();
        return result;
    }
    m_grabCount = 1;
    ++m_run;
    for (auto& [handle, buffer] : m_buffers) {
        if (buffer.run == 0) {
            buffer.run = m_run;
        }
    }
    m_grab = std::make_shared<CGrab>(this, strategy);
    return 0;
}

int CCamera::StartGrabAction(std::uint64_t imageCount)
{
    if (!m_devPort || !m_streamPort || !m_remotePort) {
        return result::kStartNotOpen;
    }
    CCti* cti = nullptr;
    void* stream = nullptr;
    if (const int missing = OpenedStream(cti, stream); missing != 0) {
        return missing;
    }
    GenApi::INodeMap* remote = RemoteNodeMap();
    if (remote == nullptr) {
        return result::kStartNoNodeMap;
    }
    const std::int64_t payload = GetPayloadSizeAction();
    // A size the image cannot need is the device's fault: no buffers of it are asked for.
    if (payload < 1 || payload > PayloadBound(remote)) {
        return result::kStartNoBuffers;
    }
    const std::uint64_t count = AnnounceCountFor(static_cast<std::uint64_t>(payload));
    for (std::uint64_t i = 0; i < count; ++i) {
        BUFFER_HANDLE buffer = nullptr;
        const int err = cti->DSAllocAndAnnounceBuffer(stream, static_cast<std::size_t>(payload),
            reinterpret_cast<void*>(static_cast<std::uintptr_t>(i)), &buffer);
        if (err != GC_ERR_SUCCESS) {
            std::cout << "#### err = " << err << std::endl;
            if (i == 0) {
                return result::kStartNoBuffers;
            }
            break;
        }
        cti->DSQueueBuffer(stream, buffer);
        BUFFER& record = m_buffers[buffer];
        record.handle = buffer;
        record.size = static_cast<std::size_t>(payload);
        // The producer's memory, as it tells it now; a frame said to lie elsewhere later is refused.
        void* base = nullptr;
        std::size_t baseSize = sizeof base;
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        if (cti->DSGetBufferInfo(stream, buffer, BUFFER_INFO_BASE, &type, &base, &baseSize) == GC_ERR_SUCCESS
            && baseSize == sizeof base) {
            record.base = base;
        }
    }
    if (const int started = RegisterAndStart(cti, stream, imageCount); started != 0) {
        return started;
    }
    try {
        GenApi::CIntegerPtr locked = remote->GetNode("TLParamsLocked");
        if (locked.IsValid()) {
            locked->SetValue(1, true);
        }
        GenApi::CCommandPtr start = remote->GetNode("AcquisitionStart");
        if (start.IsValid()) {
            start->Execute(true);
        }
    } catch (const GenICam::GenericException&) {
        // The stream runs; a device that refuses its start features is not reported.
    }
    return 0;
}

int CCamera::RegisterAndStart(CCti* cti, void* stream, std::uint64_t imageCount)
{
    if (cti->GCRegisterEvent(stream, EVENT_NEW_BUFFER, &m_event) != GC_ERR_SUCCESS) {
        m_event = nullptr;
        return result::kStartEventFailed;
    }
    if (cti->DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, imageCount) != GC_ERR_SUCCESS) {
        if (m_event != nullptr) {
            cti->EventKill(m_event);
        }
        cti->GCUnregisterEvent(stream, EVENT_NEW_BUFFER);
        m_event = nullptr;
        return result::kStartRefused;
    }
    return 0;
}

std::int64_t CCamera::GetPayloadSizeAction()
{
    auto readPayload = [](GenApi::INodeMap* map) -> std::int64_t {
        GenApi::CIntegerPtr payload = map ? map->GetNode("PayloadSize") : nullptr;
        return payload.IsValid() ? payload->GetValue(true, true) : 0;
    };
    std::int64_t size = 0;
    try {
        GenApi::INodeMap* remote = RemoteNodeMap();
        size = readPayload(remote);
        if (m_info->GetTLType() != TL_CXP || size != 0) {
            return size;
        }
        size = readPayload(m_streamPort ? m_streamPort->GetNodeMap() : nullptr);
        if (size != 0 || remote == nullptr) {
            return size;
        }
        GenApi::CIntegerPtr width = remote->GetNode("Width");
        GenApi::CIntegerPtr height = remote->GetNode("Height");
        GenApi::CEnumerationPtr format = remote->GetNode("PixelFormat");
        if (width.IsValid() && height.IsValid() && format.IsValid()) {
            std::uint64_t depth = 0;
            std::uint64_t channels = 0;
            std::uint64_t raw = 0;
            m_imgTool.PayloadCalc(static_cast<std::uint64_t>(width->GetValue()),
                static_cast<std::uint64_t>(height->GetValue()), static_cast<std::uint64_t>(format->GetIntValue()),
                depth, channels, raw);
            size = static_cast<std::int64_t>(raw);
        }
    } catch (const GenICam::GenericException&) {
        // The value found so far.
    }
    return size;
}

void CCamera::StopGrab()
{
    std::lock_guard run(m_runLock);
    StopGrabLocked();
}

void CCamera::StopGrabLocked()
{
    std::shared_ptr<CGrab> engine;
    {
        std::lock_guard lock(m_mutex);
        engine = std::move(m_grab);
    }
    // Outside the lock: the engine's thread needs it for its last wait. A GrabImage call still holding the
    // engine finds it stopped.
    if (engine) {
        engine->Stop();
        engine.reset();
    }
    std::unique_lock lock(m_mutex);
    if (m_grabCount > 0) {
        // No new wait begins from here on.
        m_stopping = true;
        StopGrabAction();
        --m_grabCount;
        // One kill ends one wait: a wait that began after it, or a second one, is killed again, so that the
        // stop returns whatever timeouts the waits were given.
        while (!m_grabEnded.wait_for(lock, kKillRepeat, [this] { return m_grabCount == 0; })) {
            if (CCti* cti = m_streamPort ? Producer() : nullptr; cti != nullptr && m_event != nullptr) {
                cti->EventKill(m_event);
            }
        }
        m_stopping = false;
        StopGrabRelease();
    }
}

void CCamera::StopGrabAction()
{
    CCti* cti = m_streamPort ? Producer() : nullptr;
    void* stream = StreamHandle();
    GenApi::INodeMap* remote = RemoteNodeMap();
    if (!m_devPort || !m_remotePort || cti == nullptr || stream == nullptr || remote == nullptr) {
        return;
    }
    if (m_event != nullptr) {
        cti->EventKill(m_event);
    }
    try {
        GenApi::CCommandPtr stop = remote->GetNode("AcquisitionStop");
        const bool canStop = stop.IsValid() && GenApi::IsAvailable(stop);
        if (canStop) {
            stop->Execute(true);
        }
        GenApi::CIntegerPtr locked = remote->GetNode("TLParamsLocked");
        if (locked.IsValid() && GenApi::IsAvailable(locked)) {
            locked->SetValue(0, true);
        }
        if (canStop) {
            stop->Execute(true);
        }
    } catch (const GenICam::GenericException&) {
        // The stream is stopped all the same.
    }
    cti->DSStopAcquisition(stream, ACQ_STOP_FLAGS_DEFAULT);
}

void CCamera::StopGrabRelease()
{
    CCti* cti = m_streamPort ? Producer() : nullptr;
    void* stream = StreamHandle();
    if (cti == nullptr || stream == nullptr) {
        return;
    }
    cti->GCUnregisterEvent(stream, EVENT_NEW_BUFFER);
    m_event = nullptr;
    cti->DSFlushQueue(stream, ACQ_QUEUE_INPUT_TO_OUTPUT);
    cti->DSFlushQueue(stream, ACQ_QUEUE_OUTPUT_DISCARD);
    ClearBufAction();
}

void CCamera::ClearBufAction()
{
    CCti* cti = m_streamPort ? Producer() : nullptr;
    void* stream = StreamHandle();
    // A buffer an image still holds stays announced, with its memory, until the image gives it back.
    for (auto it = m_buffers.begin(); it != m_buffers.end();) {
        if (m_lease->IsLent(it->first)) {
            ++it;
            continue;
        }
        if (cti != nullptr && stream != nullptr) {
            cti->DSRevokeBuffer(stream, it->first, nullptr, nullptr);
        }
        // Memory the camera allocated goes with its record, after the revocation.
        it = m_buffers.erase(it);
    }
}

void CCamera::QueueBuf(void* buffer, std::uint64_t run)
{
    if (buffer == nullptr) {
        return;
    }
    std::lock_guard lock(m_mutex);
    const auto found = m_buffers.find(buffer);
    if (found == m_buffers.end() || !m_streamPort) {
        return;
    }
    if (m_grabCount > 0 && run == m_run) {
        Producer()->DSQueueBuffer(StreamHandle(), buffer);
    } else if (found->second.run == run) {
        // Kept past the stop of its run for the image just released. A producer that refuses the revocation
        // while a new run streams gets it at that run's stop.
        if (Producer()->DSRevokeBuffer(StreamHandle(), buffer, nullptr, nullptr) == GC_ERR_SUCCESS) {
            m_buffers.erase(found);
        }
    }
}

bool CCamera::IsGrabbing()
{
    std::lock_guard lock(m_mutex);
    return m_grabCount > 0;
}

int CCamera::GrabImage(IImage** image, std::uint64_t timeoutMs)
{
    if (image != nullptr) {
        *image = nullptr;
    }
    std::shared_ptr<CGrab> engine;
    {
        std::lock_guard lock(m_mutex);
        engine = m_grab;
    }
    if (!engine) {
        return result::kGrabNoImage;
    }
    return engine->GrabImage(image, timeoutMs);
}

int CCamera::GrabImage2(IImage** image, std::uint64_t timeoutMs)
{
    if (image == nullptr) {
        return result::kGrabNoImage;
    }
    *image = nullptr;
    {
        std::lock_guard lock(m_mutex);
        if (m_grabCount <= 0 || m_stopping) {
            return result::kGrabNotRunning;
        }
        ++m_grabCount;
    }
    const int result = GrabImageAction(image, timeoutMs);
    {
        std::lock_guard lock(m_mutex);
        if (--m_grabCount == 0) {
            m_grabEnded.notify_all();
        }
    }
    return result;
}

int CCamera::GrabImageAction(IImage** image, std::uint64_t timeoutMs)
{
    CCti* cti = nullptr;
    void* stream = nullptr;
    void* event = nullptr;
    std::uint64_t run = 0;
    {
        std::lock_guard lock(m_mutex);
        cti = m_streamPort ? Producer() : nullptr;
        stream = StreamHandle();
        event = m_event;
        run = m_run;
    }
    if (cti == nullptr) {
        return result::kGrabNoProducer;
    }
    if (stream == nullptr) {
        return result::kGrabNoStream;
    }
    if (event == nullptr) {
        return result::kGrabNoEvent;
    }
    EVENT_NEW_BUFFER_DATA data {};
    std::size_t size = sizeof data;
    const int err = cti->EventGetData(event, &data, &size, timeoutMs);
    if (err != GC_ERR_SUCCESS) {
        switch (err) {
        case GC_ERR_TIMEOUT:
            return result::kGrabTimeout;
        case GC_ERR_ABORT:
            return result::kGrabAborted;
        case GC_ERR_BUFFER_TOO_SMALL:
            return result::kGrabBufferTooSmall;
        case GC_ERR_PARSING_CHUNK_DATA:
            return result::kGrabChunkUnparsable;
        case GC_ERR_RESOURCE_EXHAUSTED:
            return result::kGrabResourcesExhausted;
        default:
            return result::kGrabWaitFailed;
        }
    }
    // Only a buffer of this stream that no image holds is described: the producer's handle is outside input.
    CGenImage::Announced announced;
    bool known = data.BufferHandle == nullptr;
    {
        std::lock_guard lock(m_mutex);
        if (const auto found = m_buffers.find(data.BufferHandle); found != m_buffers.end()) {
            known = true;
            announced = { found->second.base, found->second.size };
        }
    }
    auto* acquired = new CGenImage(this, run, m_lease); // destroyed by its Release
    *image = acquired;
    if (!known || (data.BufferHandle != nullptr && !m_lease->Lend(data.BufferHandle))) {
        return result::kGrabBufferUnusable + acquired->Refuse(result::kFillNotAnnounced);
    }
    const int filled = acquired->SetBufAction(cti, stream, data.BufferHandle, announced, IsPixelBigEndian());
    return filled != 0 ? result::kGrabBufferUnusable + filled : 0;
}

ICameraInfo* CCamera::GetCameraInfo()
{
    return m_info;
}

IXml* CCamera::GetTLXml()
{
    CCti* cti = Producer();
    return cti ? cti->GetPortTL() : nullptr;
}

IXml* CCamera::GetIFXml()
{
    return m_info->GetIFPort();
}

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
        return result::kNotifyStreamEventTaken; // acquisition owns the stream's new-buffer event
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
    return result::kNotifyNothingToDo;
}

int CCamera::RegisterNotifyAction(
    NOTIFY_SRC source, NOTIFY_TYPE type, INotify* listener, std::unique_ptr<CNotify>& registration)
{
    if (listener == nullptr) {
        return result::kNotifyNothingToDo;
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
        return result::kNotifyNothingToDo;
    }
    if (port == nullptr) {
        return result::kNotifyNotOpen;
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
