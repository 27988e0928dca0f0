// Order of the three samples of a colour pixel written by the kernels.
#pragma once

#include <cstdint>

namespace lyx::imgtool {

// Bgr: blue, green, red (camera layer, SDK, OpenCV); Rgb: red, green, blue (viewer image window).
enum class Order : std::uint8_t { Bgr, Rgb };

} // namespace lyx::imgtool
