// Value texts of the attribute file: hexadecimal integers, round-trip doubles and their parses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace attrfile {

// "0x" and lower-case digits without leading zeros.
std::string hexText(int64_t value);
// The shortest text that reads back as the same double.
std::string floatText(double value);
// The whole text as a base-10 number, or nothing.
std::optional<int64_t> parseInteger(const std::string& text);
std::optional<double> parseFloat(const std::string& text);

} // namespace attrfile
