// gcstring: the string type of the GenICam interfaces, a std::string with the classic conversions.
#pragma once

#include "Base/GCNamespace.h"

#include <string>
#include <utility>

namespace GenICam_3_4 {

// Adds null-tolerant construction and an implicit conversion to const char* to std::string,
// without any data of its own.
class gcstring : public std::string {
public:
    gcstring() = default;
    gcstring(const char* s)
        : std::string(s ? s : "")
    {
    }
    // A null pointer gives an empty string whatever n is; otherwise exactly n bytes are taken,
    // zero bytes included.
    gcstring(const char* s, size_t n)
        : std::string(s ? s : "", s ? n : 0)
    {
    }
    gcstring(const std::string& s)
        : std::string(s)
    {
    }
    gcstring(std::string&& s)
        : std::string(std::move(s))
    {
    }
    gcstring(size_t n, char c)
        : std::string(n, c)
    {
    }

    // The pointer is valid only until the string is changed or destroyed, and C functions stop at
    // an embedded zero byte.
    operator const char*() const { return c_str(); }
    bool empty() const { return std::string::empty(); }
    size_t length() const { return std::string::length(); }
    size_t size() const { return std::string::size(); }
};

} // namespace GenICam_3_4
