// GigE Vision stream tuning: the producer's packet-size registers and stream features, and the byte order
// of 16-bit mono pixels.
#include "gev_camera.h"

#include "cti.h"
#include "cti_port.h"

namespace RODIDEZORI {

namespace {

// Extends the base camera's open and start with GigE Vision steps whose GenICam errors leave the
// base result as it is. After a successful open, InitRegAction copies the remote device's
// packet-size range into stream registers, then sets features in the stream's node map. After a
// successful start in Mono16, StartGrabAction asks the device for little-endian pixels and keeps
// the node in m_pixelBigEndian, which IsPixelBigEndian reads later. A start in another format
// leaves that node empty.
constexpr std::uint64_t kMono16 = 0x01100007;

// Data-stream registers of our GigE Vision producer.
constexpr std::uint64_t kRegPacketSizeMin = 552;
constexpr std::uint64_t kRegPacketSizeMax = 556;
constexpr std::uint64_t kRegPacketSizeInc = 560;
constexpr std::uint64_t kRegStreamConfig = 36;
constexpr std::uint32_t kStreamConfigValue = 1072;
constexpr std::int64_t kImageTimeoutMs = 2000;

} // namespace

int CGevCamera::OpenAction(DEVICE_OPEN_MODE mode)
{
    const int result = CCamera::OpenAction(mode);
    if (result == 0) {
        InitRegAction();
    }
    return result;
}

void CGevCamera::InitRegAction()
{
    if (!m_devPort || !m_remotePort || !m_streamPort) {
        return;
    }
    CCti* cti = Producer();
    void* stream = m_streamPort->GetPort();
    GenApi::INodeMap* remote = m_remotePort->GetNodeMap();
    GenApi::INodeMap* streamMap = m_streamPort->GetNodeMap();
    if (cti == nullptr || stream == nullptr || remote == nullptr || streamMap == nullptr) {
        return;
    }
    try {
        GenApi::CIntegerPtr packetSize = remote->GetNode("GevSCPSPacketSize");
        if (packetSize.IsValid()) {
            const std::int64_t min = packetSize->GetMin();
            const std::int64_t max = packetSize->GetMax();
            const std::int64_t inc = packetSize->GetInc();
            // The registers are written as two-byte values: a limit of -1 goes out as 0 and an
            // increment of 1 as 4. A range of 576 to 9000 in steps of 1 is thus written as 576,
            // 9000 and 4.
            const std::uint16_t values[] = {
                static_cast<std::uint16_t>(min == -1 ? 0 : min),
                static_cast<std::uint16_t>(max == -1 ? 0 : max),
                static_cast<std::uint16_t>(inc == 1 ? 4 : inc),
            };
            const std::uint64_t addresses[] = { kRegPacketSizeMin, kRegPacketSizeMax, kRegPacketSizeInc };
            for (int i = 0; i < 3; ++i) {
                // GCWritePort takes the size as an in/out argument, so each write starts from a
                // fresh 2.
                std::size_t size = sizeof values[i];
                cti->GCWritePort(stream, addresses[i], &values[i], &size);
            }
            std::size_t size = sizeof kStreamConfigValue;
            cti->GCWritePort(stream, kRegStreamConfig, &kStreamConfigValue, &size);
        }
    } catch (const GenICam::GenericException&) {
        // The stream features below are still set.
    }
    try {
        GenApi::CBooleanPtr resend = streamMap->GetNode("EnablePacketResend");
        if (resend.IsValid()) {
            resend->SetValue(true, true);
        }
        GenApi::CBooleanPtr filter = streamMap->GetNode("EnableFilterDriver");
        if (filter.IsValid()) {
            filter->SetValue(true, true);
            // Reads past the node cache; the value itself is dropped. If this throws, the timeout
            // below is not set.
            filter->GetValue(true, true);
        }
        GenApi::CIntegerPtr timeout = streamMap->GetNode("ImageTimeout");
        if (timeout.IsValid()) {
            timeout->SetValue(kImageTimeoutMs, true);
        }
    } catch (const GenICam::GenericException&) {
        // Tuning never makes an open fail.
    }
}

int CGevCamera::StartGrabAction(std::uint64_t imageCount)
{
    const int result = CCamera::StartGrabAction(imageCount);
    if (result != 0) {
        return result;
    }
    // Must come before the early returns below, or a run in another format would still answer from
    // the last run's node.
    m_pixelBigEndian.Release();
    try {
        GenApi::INodeMap* remote = m_remotePort ? m_remotePort->GetNodeMap() : nullptr;
        if (remote == nullptr) {
            return result;
        }
        GenApi::CBooleanPtr bigEndian = remote->GetNode("pgrPixelBigEndian");
        GenApi::CEnumerationPtr format = remote->GetNode("PixelFormat");
        if (!bigEndian.IsValid() || !format.IsValid() || static_cast<std::uint64_t>(format->GetIntValue()) != kMono16) {
            return result;
        }
        // Kept before the write, so that IsPixelBigEndian still asks the node when SetValue
        // throws.
        m_pixelBigEndian = bigEndian;
        bigEndian->SetValue(false, true);
    } catch (const GenICam::GenericException&) {
        // The base start stands.
    }
    return result;
}

bool CGevCamera::IsPixelBigEndian()
{
    if (!m_pixelBigEndian.IsValid()) {
        // No node was kept: no Mono16 run yet, or the device lacks the feature.
        return true;
    }
    try {
        return m_pixelBigEndian->GetValue(false, false);
    } catch (const GenICam::GenericException&) {
        return true;
    }
}

} // namespace RODIDEZORI
