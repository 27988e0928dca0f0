// Feature values to and from text: number formatting and the strict parsers for writes.
#pragma once

#include <cstdint>
#include <string>

namespace viewerlogic {

// printf's "%.<decimals>f", however long the result is.
std::string FormatFixed(double value, int decimals);

// A whole decimal integer (blanks around it and one sign allowed) in the 64-bit range.
bool ParseInteger(const std::string& text, std::int64_t& value);

// "True" or "False" as a read gives them (any case), or an integer: non-zero is true.
bool ParseBoolean(const std::string& text, bool& value);

// A whole finite decimal number (blanks around it allowed).
bool ParseFloat(const std::string& text, double& value);

} // namespace viewerlogic
