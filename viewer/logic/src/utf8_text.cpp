// Device texts made valid UTF-8, with the bytes that are none written out.
#include "utf8_text.h"

namespace viewerlogic {

namespace {

// The length of the UTF-8 sequence at `pos`, or 0 where the bytes there are none (overlong forms, surrogates and
// values past U+10FFFF included).
std::size_t Utf8Sequence(const std::string& text, std::size_t pos)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[pos + k]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : low;
        high = lead == 0xED ? 0x9F : high;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : low;
        high = lead == 0xF4 ? 0x8F : high;
    } else {
        return 0;
    }
    if (text.size() - pos < length || byte(1) < low || byte(1) > high) {
        return 0;
    }
    for (std::size_t k = 2; k < length; ++k) {
        if (byte(k) < 0x80 || byte(k) > 0xBF) {
            return 0;
        }
    }
    return length;
}

} // namespace

std::string Utf8Text(const std::string& text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        if (const std::size_t length = Utf8Sequence(text, pos); length != 0) {
            out.append(text, pos, length);
            pos += length;
            continue;
        }
        const auto value = static_cast<unsigned char>(text[pos++]);
        out += "\\x";
        out += kHex[value >> 4];
        out += kHex[value & 0xF];
    }
    return out;
}

} // namespace viewerlogic
