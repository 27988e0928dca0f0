// Register descriptions and register contents that the tests give the mock producer's modules.
#pragma once

#include "mock_control.h"

#include <cstdint>
#include <string>

namespace layertest {

// Wraps node elements into a description with one port named "Device".
std::string Describe(const std::string& nodes);
// The description zipped as one file "<name>.xml".
std::string Zip(const std::string& xml, const std::string& name = "device");
// Serves `bytes` as the module's description at `address` under the URL "Local:<file>;<address>;<length>".
void Serve(
    mockcti::Module& module, const std::string& file, const std::string& bytes, std::uint64_t address = 0x100000);

// Where the remote device of the tests keeps its features.
namespace reg {
inline constexpr std::uint64_t kWidth = 0x00030204; // accepted family addresses
inline constexpr std::uint64_t kHeight = 0x00030224;
inline constexpr std::uint64_t kPixelFormat = 0x00030024;
inline constexpr std::uint64_t kPayloadSize = 0x40000;
inline constexpr std::uint64_t kAcquisitionStart = 0x40010;
inline constexpr std::uint64_t kAcquisitionStop = 0x40014;
inline constexpr std::uint64_t kTLParamsLocked = 0x40018;
inline constexpr std::uint64_t kPacketSize = 0x40020;
inline constexpr std::uint64_t kPixelBigEndian = 0x40030;
inline constexpr std::uint64_t kGain = 0x40040;
inline constexpr std::uint64_t kDeviceUserId = 0x40100; // 16 bytes
// Data-stream module.
inline constexpr std::uint64_t kPacketResend = 0x100;
inline constexpr std::uint64_t kFilterDriver = 0x104;
inline constexpr std::uint64_t kImageTimeout = 0x108;
inline constexpr std::uint64_t kStreamPayloadSize = 0x10C;
} // namespace reg

struct RemoteSpec {
    std::uint64_t width = 640;
    std::uint64_t height = 480;
    std::uint64_t pixelFormat = 0x01080001; // Mono8
    std::uint64_t payloadSize = 640 * 480;
    std::uint64_t widthAddress = reg::kWidth;
    bool widthFixed = false; // Width as a plain value, not backed by a register
    bool pixelFormat_ = true; // offer PixelFormat at all
    bool packetSize = false; // GevSCPSPacketSize with the limits below
    std::int64_t packetMin = 576;
    std::int64_t packetMax = 9000;
    std::int64_t packetInc = 1;
    bool pixelBigEndian = false; // the outside vendor's byte-order feature
    bool tuning = false; // Gain (an integer 0 to 255) and DeviceUserID (a string of 16 bytes)
};

// The remote device's description and registers.
void InstallRemote(mockcti::Device& device, const RemoteSpec& spec = {});
// The data-stream module's description with the features the GigE Vision camera sets.
void InstallStream(mockcti::Device& device, bool packetResend = true);
// A frame grabber's own device module with Width, Height and optionally PixelFormat.
void InstallGrabber(mockcti::Device& device, std::uint64_t width, std::uint64_t height, bool withHeight = true,
    bool withPixelFormat = false);

} // namespace layertest
