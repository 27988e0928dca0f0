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

// Registers of the demo camera, one row each: name (after `k`) and address of a big-endian word. The image size
// and format sit where the family keeps them.
#define GEVSIM_DEMO_REGISTERS(X)                                                                                       \
    X(Width, 0xA004)                                                                                                   \
    X(Height, 0xA008)                                                                                                  \
    X(PixelFormat, 0xA00C)                                                                                             \
    X(OffsetX, 0xA010)                                                                                                 \
    X(OffsetY, 0xA014)                                                                                                 \
    X(ReverseX, 0xA018)                                                                                                \
    X(ReverseY, 0xA01C)                                                                                                \
    X(ExposureTime, 0xA020) /* float, microseconds */                                                                  \
    X(ExposureAuto, 0xA024)                                                                                            \
    X(Gain, 0xA028) /* float, dB */                                                                                    \
    X(GainAuto, 0xA02C)                                                                                                \
    X(AcquisitionMode, 0xA030)                                                                                         \
    X(AcquisitionStart, 0xA034)                                                                                        \
    X(AcquisitionStop, 0xA038)                                                                                         \
    X(FrameRate, 0xA040) /* float, frames per second */                                                                \
    X(FrameRateEnable, 0xA044)                                                                                         \
    X(ResultingFrameRate, 0xA048) /* float */                                                                          \
    X(TriggerSelector, 0xA050)                                                                                         \
    X(TriggerMode, 0xA054)                                                                                             \
    X(TriggerSource, 0xA058)                                                                                           \
    X(TriggerActivation, 0xA05C)                                                                                       \
    X(TriggerDelay, 0xA060) /* float, microseconds */                                                                  \
    X(TriggerSoftware, 0xA064)                                                                                         \
    X(GammaEnable, 0xA070)                                                                                             \
    X(Gamma, 0xA074) /* float */                                                                                       \
    X(Brightness, 0xA078)                                                                                              \
    X(Contrast, 0xA07C)                                                                                                \
    X(BlackLevel, 0xA080) /* float */                                                                                  \
    X(LineSelector, 0xA090)                                                                                            \
    X(LineMode, 0xA094)                                                                                                \
    X(LineSource, 0xA098)                                                                                              \
    X(LineDebouncerTime, 0xA09C) /* float, microseconds */                                                             \
    X(LineInverter, 0xA0A0)                                                                                            \
    X(UserSetSelector, 0xA0B0)                                                                                         \
    X(UserSetLoad, 0xA0B4)                                                                                             \
    X(UserSetSave, 0xA0B8)                                                                                             \
    X(UserSetDefault, 0xA0BC)                                                                                          \
    X(DeviceTemperature, 0xA0C0) /* float, degrees Celsius */                                                          \
    X(TestPattern, 0xA0D0)

namespace demo {
#define GEVSIM_DEMO_REGISTER(name, address) inline constexpr std::uint32_t k##name = address;
GEVSIM_DEMO_REGISTERS(GEVSIM_DEMO_REGISTER)
#undef GEVSIM_DEMO_REGISTER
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
