// Number formatting and strict parsing of feature value texts.
#include "value_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <strings.h>
#include <vector>

namespace viewerlogic {

namespace {

// The text without blanks around it.
std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    // Text of blanks alone has no first character to start from, and substr would throw for npos.
    if (first == std::string::npos) {
        return {};
    }
    // For " -12 " first is 1 and the last non-blank is 3, so 3 characters are taken.
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// from_chars takes no '+'; a '+' is allowed when a digit or point follows.
const char* SkipPlus(const std::string& text)
{
    // In "+-5" the plus stays, so from_chars refuses the text instead of reading -5. The returned
    // pointer points into text, which must outlive it.
    return !text.empty() && text[0] == '+' && text.size() > 1 && text[1] != '-' ? text.data() + 1 : text.data();
}

} // namespace

std::string FormatFixed(double value, int decimals)
{
    // A negative count would put a minus sign into the format, so 2.7 with -1 decimals is written
    // as "3".
    if (decimals < 0) {
        decimals = 0;
    }
    char format[16];
    std::snprintf(format, sizeof format, "%%.%df", decimals);
    // This first pass only measures: 1e300 with 3 decimals needs 305 characters.
    const int length = std::snprintf(nullptr, 0, format, value);
    if (length <= 0) {
        return {};
    }
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
    std::snprintf(buffer.data(), buffer.size(), format, value);
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

bool ParseInteger(const std::string& text, std::int64_t& value)
{
    const std::string t = Trimmed(text);
    const char* begin = SkipPlus(t);
    const char* end = t.data() + t.size();
    std::int64_t result = 0;
    const auto [stop, ec] = std::from_chars(begin, end, result, 10);
    // Trailing characters as in "12x" leave stop before end, and an overflow sets ec; both refuse,
    // and value stays untouched.
    if (t.empty() || ec != std::errc() || stop != end) {
        return false;
    }
    value = result;
    return true;
}

bool ParseBoolean(const std::string& text, bool& value)
{
    const std::string t = Trimmed(text);
    if (::strcasecmp(t.c_str(), "true") == 0) {
        value = true;
        return true;
    }
    if (::strcasecmp(t.c_str(), "false") == 0) {
        value = false;
        return true;
    }
    std::int64_t number = 0;
    if (!ParseInteger(t, number)) {
        return false;
    }
    value = number != 0;
    return true;
}

bool ParseFloat(const std::string& text, double& value)
{
    const std::string t = Trimmed(text);
    const char* begin = SkipPlus(t);
    const char* end = t.data() + t.size();
    double result = 0;
    const auto [stop, ec] = std::from_chars(begin, end, result, std::chars_format::general);
    // from_chars also accepts "inf" and "nan", so finiteness is checked separately.
    if (t.empty() || ec != std::errc() || stop != end || !std::isfinite(result)) {
        return false;
    }
    value = result;
    return true;
}

} // namespace viewerlogic
