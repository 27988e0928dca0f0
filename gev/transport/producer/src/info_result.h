// The shared rules by which every information query hands its value to the caller.
#pragma once

#include <GenTL/GenTL.h>
#include <cstdint>
#include <string>
#include <variant>

namespace GenTL {

// A size_t answer (INFO_DATATYPE_SIZET); a type of its own, since size_t is uint64_t here.
struct SizeT {
    uint64_t value = 0;
};

// One typed answer; the alternative decides the INFO_DATATYPE written.
using InfoValue
    = std::variant<std::string, int16_t, uint16_t, int32_t, uint32_t, int64_t, uint64_t, double, void*, bool, SizeT>;

GC_ERROR FillResult(const InfoValue& value, INFO_DATATYPE* type, void* buffer, size_t* size);
// Raw bytes with a given type (UNKNOWN when none is meant).
GC_ERROR FillBytes(
    const void* data, size_t length, INFO_DATATYPE given, INFO_DATATYPE* type, void* buffer, size_t* size);
// A string without a type: ids by index, URLs, error texts.
GC_ERROR FillString(const std::string& text, char* buffer, size_t* size);

// printf-style text, cut at 1023 characters.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace GenTL
