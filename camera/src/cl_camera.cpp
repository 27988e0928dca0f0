// Camera Link cameras: open through the grabber's first interface, buffers sized from the grabber's own
// features and allocated by the camera.
#include "cl_camera.h"

#include "camera_info.h"
#include "cti.h"
#include "cti_port.h"
#include "payload_bound.h"
#include "result_codes.h"

#include <RODIDEZORI/simple_log.h>
#include <iostream>
#include <new>

namespace RODIDEZORI {

namespace {
// Pixel format assumed for the buffer size when the device has no PixelFormat node.
constexpr std::uint64_t kMono8 = 0x01080001;
} // namespace

// Both arguments are ignored; SetCLParam passes this refusal to its caller and then leaves
// m_remote empty.
int CCLRemote::SetParam(const char*, const char*)
{
    return result::kCLParamRefused;
}

// NA without an inner port tells GenApi that nothing behind this port can be accessed.
GenApi::EAccessMode CCLRemote::GetAccessMode() const
{
    return m_inner ? m_inner->GetAccessMode() : GenApi::NA;
}

void CCLRemote::Read(void* buffer, int64_t address, int64_t length)
{
    if (m_inner) {
        m_inner->Read(buffer, address, length);
    }
}

void CCLRemote::Write(const void* buffer, int64_t address, int64_t length)
{
    if (m_inner) {
        m_inner->Write(buffer, address, length);
    }
}

// The map is withheld until there is description text behind it, so callers must test for null
// before they look up a node.
GenApi::INodeMap* CCLRemote::GetNodeMap()
{
    return m_fileContent.empty() ? nullptr : static_cast<GenApi::INodeMap*>(m_nodeMap);
}

void CCLRemote::ExecuteIfPresent(const char* command)
{
    GenApi::INodeMap* map = GetNodeMap();
    // A null map and a map without this command both end as an invalid pointer, so either case is
    // skipped silently.
    GenApi::CCommandPtr node = map ? map->GetNode(command) : nullptr;
    if (node.IsValid()) {
        node->Execute(true);
    }
}

void CCLRemote::StartGrab(std::uint64_t)
{
    ExecuteIfPresent("AcquisitionStart");
}

void CCLRemote::StopGrab()
{
    ExecuteIfPresent("AcquisitionStop");
}

CCLCamera::~CCLCamera()
{
    // Stop with this class's own actions while they still dispatch here: the base destructor's stop cannot
    // halt a grabber stream (it needs a remote device) and would free buffers the grabber still fills.
    Close();
    m_remote.reset();
}

bool CCLCamera::IsOnline()
{
    // A missing remote, map or Width node each leaves the pointer invalid and reports the camera
    // offline without any read.
    GenApi::INodeMap* map = m_remote ? m_remote->GetNodeMap() : nullptr;
    GenApi::CIntegerPtr width = map ? map->GetNode("Width") : nullptr;
    if (!width.IsValid()) {
        return false;
    }
    // The second argument of GetValue bypasses the node cache, so a success proves that the device
    // answered just now. One success is enough; only three failed reads in a row report it
    // offline.
    for (int attempt = 0; attempt < 3; ++attempt) {
        try {
            width->GetValue(true, true);
            return true;
        } catch (const GenICam::GenericException&) {
            std::cout << "IsOnline(): GetValue Exception" << std::endl;
        }
    }
    return false;
}

IXml* CCLCamera::GetRMXml()
{
    return m_remote.get();
}

// With a remote present, a null protocol removes it and any other protocol is refused, so it must
// be removed before another is set. Without one, a new remote is kept only if it accepts the
// parameters.
int CCLCamera::SetCLParam(const char* protocol, const char* serialPort)
{
    std::lock_guard lock(m_mutex);
    if (m_remote) {
        if (protocol == nullptr) {
            m_remote.reset();
            return 0;
        }
        return result::kCLParamRefused;
    }
    auto remote = std::make_unique<CCLRemote>();
    const int result = remote->SetParam(protocol, serialPort);
    if (result == 0) {
        m_remote = std::move(remote);
    }
    return result;
}

int CCLCamera::OpenAction(DEVICE_OPEN_MODE mode)
{
    SimpleLog("CCLCamera::OpenAction start");
    CCti* cti = ProducerForOpen();
    if (cti == nullptr) {
        return result::kOpenNoProducer;
    }
    const int access = AccessFlagOf(mode);
    CCtiPort* iface = cti->GetPortIF();
    DEV_HANDLE dev = nullptr;
    if (iface == nullptr || cti->IFOpenDevice(iface->GetPort(), m_info->GetID(), access, &dev) != GC_ERR_SUCCESS) {
        return result::kOpenDeviceFailed;
    }
    // The opened handle goes into m_devPort before the stream step, so the camera holds the device
    // even when OpenFirstStream fails.
    m_devPort = Reconnect(m_closedPorts.dev, cti, dev);
    const int result = OpenFirstStream(cti, dev);
    if (result == 0) {
        SimpleLog("CCLCamera::OpenAction Finish");
    }
    return result;
}

void CCLCamera::CloseAction()
{
    // The base closes first; the remote is dropped only afterwards.
    CCamera::CloseAction();
    m_remote.reset();
}

// Sizes the buffers from the device's features, announces and queues them, starts the stream and
// only then locks the parameters and starts the remote. Steps up to the stream start return an
// error code; the later ones cannot fail the start.
int CCLCamera::StartGrabAction(std::uint64_t imageCount)
{
    if (!m_devPort || !m_streamPort) {
        return result::kStartNotOpen;
    }
    CCti* cti = nullptr;
    void* stream = nullptr;
    if (const int missing = OpenedStream(cti, stream); missing != 0) {
        return missing;
    }
    GenApi::INodeMap* device = m_devPort->GetNodeMap();
    if (device == nullptr) {
        return result::kStartNoNodeMap;
    }
    // Zero means no usable size. Missing Width or Height nodes leave it so and an exception resets
    // it, so both end at the check below.
    std::uint64_t raw = 0;
    try {
        GenApi::CIntegerPtr width = device->GetNode("Width");
        GenApi::CIntegerPtr height = device->GetNode("Height");
        if (width.IsValid() && height.IsValid()) {
            GenApi::CEnumerationPtr format = device->GetNode("PixelFormat");
            const std::uint64_t pixelFormat
                = format.IsValid() ? static_cast<std::uint64_t>(format->GetIntValue()) : kMono8;
            std::uint64_t depth = 0;
            std::uint64_t channels = 0;
            m_imgTool.PayloadCalc(static_cast<std::uint64_t>(width->GetValue()),
                static_cast<std::uint64_t>(height->GetValue()), pixelFormat, depth, channels, raw);
        }
    } catch (const GenICam::GenericException&) {
        raw = 0;
    }
    // The geometry is the device's answer: no image of ours needs more than the ceiling, and memory that
    // cannot be had is a failed start, not an exception out of it.
    if (raw == 0 || raw > std::uint64_t(kPayloadCeiling) - kBufferSlack) {
        return result::kStartNoBuffers;
    }
    // The check above subtracts the slack from the ceiling instead of adding it to raw, so a huge
    // raw cannot wrap around and this sum stays within the ceiling. For example, raw 2073600 gives
    // 2073600 + 1048576 = 3122176 bytes.
    const std::size_t bufferSize = static_cast<std::size_t>(raw + kBufferSlack);
    const std::uint64_t count = AnnounceCountFor(bufferSize);
    for (std::uint64_t i = 0; i < count; ++i) {
        // The nothrow form gives null instead of throwing, and the trailing parentheses zero the
        // memory.
        std::unique_ptr<std::uint8_t[]> memory(new (std::nothrow) std::uint8_t[bufferSize]());
        if (!memory) {
            return result::kStartNoBuffers;
        }
        BUFFER_HANDLE buffer = nullptr;
        if (cti->DSAnnounceBuffer(
                stream, memory.get(), bufferSize, reinterpret_cast<void*>(static_cast<std::uintptr_t>(i)), &buffer)
            != GC_ERR_SUCCESS) {
            return result::kStartNoBuffers;
        }
        cti->DSQueueBuffer(stream, buffer);
        // The record takes over the memory. Moving the unique_ptr does not move the block, so the
        // address announced to the producer stays valid for as long as the record keeps it.
        BUFFER& record = m_buffers[buffer];
        record.handle = buffer;
        record.base = memory.get();
        record.memory = std::move(memory);
        record.size = bufferSize;
    }
    // Unlike a bare start, a refused one gives its event back, or every later start would fail to register it.
    if (const int started = RegisterAndStart(cti, stream, imageCount); started != 0) {
        return started;
    }
    // The stream already runs here, so an exception from a node must not report a failed start.
    try {
        GenApi::CIntegerPtr locked = device->GetNode("TLParamsLocked");
        if (locked.IsValid()) {
            locked->SetValue(1, true);
        }
        // The remote is told to acquire last, when the stream is ready to take its images.
        if (m_remote) {
            m_remote->StartGrab(imageCount);
        }
    } catch (const GenICam::GenericException&) {
        // Started all the same.
    }
    return 0;
}

void CCLCamera::StopGrabAction()
{
    CCti* cti = m_streamPort ? Producer() : nullptr;
    void* stream = StreamHandle();
    GenApi::INodeMap* device = m_devPort ? m_devPort->GetNodeMap() : nullptr;
    if (cti == nullptr || stream == nullptr || device == nullptr) {
        return;
    }
    // Killing the event first ends a wait in progress on it, so a thread blocked there does not
    // sleep through the stop.
    if (m_event != nullptr) {
        cti->EventKill(m_event);
    }
    // The kill flag stops acquisition at once instead of letting the current buffer fill.
    cti->DSStopAcquisition(stream, ACQ_STOP_FLAGS_KILL);
    try {
        // Undoes the lock set by StartGrabAction, after the stream was told to stop.
        GenApi::CIntegerPtr locked = device->GetNode("TLParamsLocked");
        if (locked.IsValid()) {
            locked->SetValue(0, true);
        }
        if (m_remote) {
            m_remote->StopGrab();
        }
    } catch (const GenICam::GenericException&) {
        // Stopped all the same.
    }
}

} // namespace RODIDEZORI
