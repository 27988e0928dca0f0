// A real GigE Vision camera of the family the camera layer serves: its corpus file and its registers.
#pragma once

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

namespace genapi_test::family_camera {

inline constexpr const char* kFile = "Basler-acA640-90gm.xml";

// The corpus file's text, empty where the corpus is absent.
inline std::string description(const std::string& corpusDir)
{
    std::ifstream in(corpusDir + "/" + kFile, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : std::string();
}

// Big-endian registers as the description places them: implemented and available flags, values, minimum,
// maximum and increment of each feature, and every pixel format present.
inline constexpr std::pair<std::uint32_t, std::uint32_t> kRegisters[] = { { 0x30200, 0xC0000000u }, { 0x30204, 640 },
    { 0x30208, 16 }, { 0x3020C, 1280 }, { 0x30210, 16 }, { 0x30220, 0xC0000000u }, { 0x30224, 480 }, { 0x30228, 16 },
    { 0x3022C, 960 }, { 0x30230, 16 }, { 0x30024, 5 }, { 0x3002C, 0xFFFFFFFFu }, { 0x30030, 0xFFFFFFFFu },
    { 0x40460, 0xC0000000u }, { 0x40464, 5000 }, { 0x40468, 100 }, { 0x4046C, 1000000 }, { 0x40470, 1 } };

struct Feature {
    const char* name;
    const char* before; // as the registers above give it
    const char* after; // written by the test
    std::uint32_t address; // where the written value lands
    std::uint32_t raw; // and as what
};

inline constexpr Feature kFeatures[] = {
    { "Width", "640", "320", 0x30204, 320 },
    { "Height", "480", "240", 0x30224, 240 },
    { "PixelFormat", "Mono12", "Mono8", 0x30024, 1 }, // the device's own code for Mono8
    { "ExposureTimeAbs", "5000", "20000", 0x40464, 20000 },
};

// Whether a value's text form is the expected one; numbers compare by value, as readers format floats freely.
inline bool reads(const std::string& text, const std::string& expected)
{
    if (text == expected)
        return true;
    if (text.empty() || expected.empty() || !std::isdigit(static_cast<unsigned char>(expected[0])))
        return false;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    return *end == '\0' && v == std::strtod(expected.c_str(), nullptr);
}

} // namespace genapi_test::family_camera
