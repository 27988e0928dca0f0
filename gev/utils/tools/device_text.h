// Texts that a device or producer supplies, made safe to print on a terminal.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

namespace gevutil {

// The field up to its first zero or its size, whichever comes first; control bytes and bytes above ASCII are shown
// as \xNN, so that a device's name can neither drive the terminal nor break the line it is printed in.
inline std::string printable_text(const char* field, size_t size)
{
    std::string out;
    const size_t length = strnlen(field, size);
    for (size_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(field[i]);
        if (c < 0x20 || c >= 0x7f || c == '\\') {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

} // namespace gevutil
