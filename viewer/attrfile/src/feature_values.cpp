// Value texts of the attribute file and their strict parses.
#include "feature_values.h"

#include <charconv>
#include <cmath>

namespace attrfile {

std::string hexText(int64_t value)
{
    char buffer[24];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, uint64_t(value), 16);
    return "0x" + std::string(buffer, r.ptr);
}

std::string floatText(double value)
{
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, r.ptr);
}

namespace {

// Leading blanks and a "+" are tolerated, as the C parses did; trailing text is not.
const char* numberStart(const std::string& text)
{
    const char* p = text.data();
    const char* end = p + text.size();
    while (p != end && (*p == ' ' || *p == '\t'))
        ++p;
    if (p != end && *p == '+' && p + 1 != end && p[1] != '-')
        ++p;
    return p;
}

} // namespace

std::optional<int64_t> parseInteger(const std::string& text)
{
    const char* end = text.data() + text.size();
    int64_t value = 0;
    const auto r = std::from_chars(numberStart(text), end, value, 10);
    if (r.ec != std::errc() || r.ptr != end)
        return std::nullopt;
    return value;
}

std::optional<double> parseFloat(const std::string& text)
{
    const char* end = text.data() + text.size();
    double value = 0;
    const auto r = std::from_chars(numberStart(text), end, value);
    if (r.ec != std::errc() || r.ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace attrfile
