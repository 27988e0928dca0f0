// The `make run` camera: a simulated area-scan camera of the served family with the features of a real one,
// its power-up registers, the test picture it streams, and the thread that plays its free run.
#pragma once

#include "gevsim/gev_simulator.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <thread>

namespace GenTL::test {

// Registers of the demo camera (big-endian words; the image size and format sit where the family keeps them).
namespace demo {
inline constexpr std::uint32_t kWidth = 0xA004;
inline constexpr std::uint32_t kHeight = 0xA008;
inline constexpr std::uint32_t kPixelFormat = 0xA00C;
inline constexpr std::uint32_t kOffsetX = 0xA010;
inline constexpr std::uint32_t kOffsetY = 0xA014;
inline constexpr std::uint32_t kReverseX = 0xA018;
inline constexpr std::uint32_t kReverseY = 0xA01C;
inline constexpr std::uint32_t kExposureTime = 0xA020; // float, microseconds
inline constexpr std::uint32_t kExposureAuto = 0xA024;
inline constexpr std::uint32_t kGain = 0xA028; // float, dB
inline constexpr std::uint32_t kGainAuto = 0xA02C;
inline constexpr std::uint32_t kAcquisitionMode = 0xA030;
inline constexpr std::uint32_t kAcquisitionStart = 0xA034;
inline constexpr std::uint32_t kAcquisitionStop = 0xA038;
inline constexpr std::uint32_t kFrameRate = 0xA040; // float, frames per second
inline constexpr std::uint32_t kFrameRateEnable = 0xA044;
inline constexpr std::uint32_t kResultingFrameRate = 0xA048; // float
inline constexpr std::uint32_t kTriggerSelector = 0xA050;
inline constexpr std::uint32_t kTriggerMode = 0xA054;
inline constexpr std::uint32_t kTriggerSource = 0xA058;
inline constexpr std::uint32_t kTriggerActivation = 0xA05C;
inline constexpr std::uint32_t kTriggerDelay = 0xA060; // float, microseconds
inline constexpr std::uint32_t kTriggerSoftware = 0xA064;
inline constexpr std::uint32_t kGammaEnable = 0xA070;
inline constexpr std::uint32_t kGamma = 0xA074; // float
inline constexpr std::uint32_t kBrightness = 0xA078;
inline constexpr std::uint32_t kContrast = 0xA07C;
inline constexpr std::uint32_t kBlackLevel = 0xA080; // float
inline constexpr std::uint32_t kLineSelector = 0xA090;
inline constexpr std::uint32_t kLineMode = 0xA094;
inline constexpr std::uint32_t kLineSource = 0xA098;
inline constexpr std::uint32_t kLineDebouncerTime = 0xA09C; // float, microseconds
inline constexpr std::uint32_t kLineInverter = 0xA0A0;
inline constexpr std::uint32_t kUserSetSelector = 0xA0B0;
inline constexpr std::uint32_t kUserSetLoad = 0xA0B4;
inline constexpr std::uint32_t kUserSetSave = 0xA0B8;
inline constexpr std::uint32_t kUserSetDefault = 0xA0BC;
inline constexpr std::uint32_t kDeviceTemperature = 0xA0C0; // float, degrees Celsius
inline constexpr std::uint32_t kTestPattern = 0xA0D0;
inline constexpr std::uint32_t kSensorWidth = 1280;
inline constexpr std::uint32_t kSensorHeight = 1024;
} // namespace demo

// The register description the demo camera serves.
const char* DemoDescription();

// The demo camera's name and versions as its bootstrap registers report them.
void DemoIdentity(gev::sim::SimConfig& config);

// Writes the power-up contents of every register of the description and streams full-sensor Mono8 frames.
void LoadDemoDefaults(gev::sim::GevSimulator& sim);

// What the camera sees for one frame: brightness follows exposure and gain, the picture may be mirrored.
struct DemoExposure {
    double exposureUs = 10000;
    double gainDb = 0;
    bool reverseX = false;
    bool reverseY = false;
    int pattern = 0; // 0 moving ramp with grey bars, 1 vertical colour bars in grey, 2 flat grey
};
// One 8-bit pixel of frame `block` of a `width` x `height` picture: a moving ramp over grey level bars,
// with the frame counter written in large digits at the top left (drawn at full contrast).
std::uint8_t DemoPixel(std::uint64_t block, std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height,
    const DemoExposure& exposure);

// Plays the camera's free run (or its software trigger) while it lives: reads the registers before each
// frame, follows size changes, paces frames by the frame rate and the exposure, and reports the rate it
// reached. `runIn` runs the sending loop where the stream must come from (the device's namespace side).
class DemoCameraPump {
public:
    using Runner = std::function<void(const std::function<void()>&)>;
    DemoCameraPump(gev::sim::GevSimulator& sim, Runner runIn);
    ~DemoCameraPump();
    DemoCameraPump(const DemoCameraPump&) = delete;
    DemoCameraPump& operator=(const DemoCameraPump&) = delete;
    std::uint64_t sent() const { return sent_; }

private:
    void loop();
    void run_user_sets();
    gev::sim::GevSimulator& sim_;
    std::map<std::uint32_t, std::map<std::uint32_t, std::uint32_t>> userSets_; // set -> address -> word
    std::atomic<bool> running_ { true };
    std::atomic<std::uint64_t> sent_ { 0 };
    std::thread thread_;
};

} // namespace GenTL::test
