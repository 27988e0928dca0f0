// Information results: size queries, too-small buffers and the data type of each value.
#include "info_result.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace GenTL {
namespace {

// Writes answers into caller buffers under one protocol, which copy_out carries out and the three
// Fill functions share. The needed length goes back through `size` before the buffer is looked at,
// so a null buffer is a successful size query, and a short one fails with the right size reported
// and no bytes written. The Fill functions choose the bytes and the type code, and must reject a
// null `size` first, since copy_out dereferences it unchecked.
GC_ERROR copy_out(const void* data, size_t need, void* buffer, size_t* size)
{
    // The capacity must be saved before the next line overwrites it with the needed length.
    const size_t given = *size;
    *size = need;
    if (buffer == nullptr) {
        return GC_ERR_SUCCESS;
    }
    if (given < need) {
        return GC_ERR_BUFFER_TOO_SMALL;
    }
    std::memcpy(buffer, data, need);
    return GC_ERR_SUCCESS;
}

// Has no general definition, so a new InfoValue alternative does not build until it gets a
// specialisation here or a branch in FillResult.
template <typename T> constexpr INFO_DATATYPE type_of();
template <> constexpr INFO_DATATYPE type_of<int16_t>()
{
    return INFO_DATATYPE_INT16;
}
template <> constexpr INFO_DATATYPE type_of<uint16_t>()
{
    return INFO_DATATYPE_UINT16;
}
template <> constexpr INFO_DATATYPE type_of<int32_t>()
{
    return INFO_DATATYPE_INT32;
}
template <> constexpr INFO_DATATYPE type_of<uint32_t>()
{
    return INFO_DATATYPE_UINT32;
}
template <> constexpr INFO_DATATYPE type_of<int64_t>()
{
    return INFO_DATATYPE_INT64;
}
template <> constexpr INFO_DATATYPE type_of<uint64_t>()
{
    return INFO_DATATYPE_UINT64;
}
template <> constexpr INFO_DATATYPE type_of<double>()
{
    return INFO_DATATYPE_FLOAT64;
}
template <> constexpr INFO_DATATYPE type_of<void*>()
{
    return INFO_DATATYPE_PTR;
}

} // namespace

GC_ERROR FillResult(const InfoValue& value, INFO_DATATYPE* type, void* buffer, size_t* size)
{
    if (type == nullptr || size == nullptr) {
        return GC_ERR_INVALID_PARAMETER;
    }
    return std::visit(
        [&](const auto& v) -> GC_ERROR {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>) {
                *type = INFO_DATATYPE_STRING;
                // The terminating null counts: "abc" needs 4 bytes and an empty string needs 1.
                return copy_out(v.c_str(), v.size() + 1, buffer, size);
            } else if constexpr (std::is_same_v<T, SizeT>) {
                *type = INFO_DATATYPE_SIZET;
                // Converted to a real size_t so that the bytes written match the platform's width,
                // whatever the width of the wrapper's field.
                const size_t n = v.value;
                return copy_out(&n, sizeof n, buffer, size);
            } else if constexpr (std::is_same_v<T, bool>) {
                *type = INFO_DATATYPE_BOOL8;
                // Written as exactly one byte holding 0 or 1, independent of how the compiler
                // stores bool.
                const uint8_t b = v ? 1 : 0;
                return copy_out(&b, 1, buffer, size);
            } else {
                *type = type_of<T>();
                return copy_out(&v, sizeof v, buffer, size);
            }
        },
        value);
}

GC_ERROR FillBytes(
    const void* data, size_t length, INFO_DATATYPE given, INFO_DATATYPE* type, void* buffer, size_t* size)
{
    // Null data is refused even when `length` is 0.
    if (type == nullptr || size == nullptr || data == nullptr) {
        return GC_ERR_INVALID_PARAMETER;
    }
    *type = given;
    return copy_out(data, length, buffer, size);
}

GC_ERROR FillString(const std::string& text, char* buffer, size_t* size)
{
    if (size == nullptr) {
        return GC_ERR_INVALID_PARAMETER;
    }
    return copy_out(text.c_str(), text.size() + 1, buffer, size);
}

std::string Format(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    // Cuts long text and still terminates it: for 2000 characters n is 2000 while `text` holds the
    // first 1023. A negative n means a formatting error and gives an empty string.
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return n < 0 ? std::string() : std::string(text);
}

} // namespace GenTL
