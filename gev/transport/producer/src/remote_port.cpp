// Remote device port: 4-byte accesses as registers (most significant byte first), others as memory.
#include "remote_port.h"

#include <array>

namespace GenTL {

GC_ERROR CRemote::GCReadPort(uint64_t address, void* buffer, size_t* size)
{
    if (buffer == nullptr || size == nullptr) {
        return GC_ERR_INVALID_PARAMETER;
    }
    auto* out = static_cast<uint8_t*>(buffer);
    const auto at = static_cast<unsigned int>(address);
    int result = 0;
    if (*size == 4) {
        unsigned int value = 0;
        result = device_->ReadRegister(at, value);
        if (result == 0) {
            for (int i = 0; i < 4; ++i) {
                out[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
            }
        }
    } else {
        result = device_->ReadMemory(at, out, static_cast<unsigned int>(*size));
    }
    return result == 0 ? GC_ERR_SUCCESS : GC_ERR_ERROR;
}

GC_ERROR CRemote::GCWritePort(uint64_t address, const void* buffer, size_t* size)
{
    if (buffer == nullptr || size == nullptr) {
        return GC_ERR_INVALID_PARAMETER;
    }
    const auto* in = static_cast<const uint8_t*>(buffer);
    const auto at = static_cast<unsigned int>(address);
    int result = 0;
    if (*size == 4) {
        const unsigned int value
            = (unsigned { in[0] } << 24) | (unsigned { in[1] } << 16) | (unsigned { in[2] } << 8) | in[3];
        result = device_->WriteRegister(at, value);
    } else {
        // The core takes a mutable pointer but only reads from it.
        result = device_->WriteMemory(at, const_cast<uint8_t*>(in), static_cast<unsigned int>(*size));
    }
    return result == 0 ? GC_ERR_SUCCESS : GC_ERR_ERROR;
}

GC_ERROR CRemote::GCGetPortURL(char* url, size_t* size)
{
    if (size == nullptr) {
        return GC_ERR_ERROR;
    }
    std::array<char, 512> scratch {};
    char* target = url != nullptr ? url : scratch.data();
    const auto capacity = static_cast<unsigned int>(url != nullptr ? *size : scratch.size());
    const int length = device_->GetURL(target, capacity);
    if (length <= 0) {
        return GC_ERR_ERROR;
    }
    *size = static_cast<size_t>(length);
    return GC_ERR_SUCCESS;
}

GC_ERROR CRemote::GCGetPortURLInfo(
    uint32_t index, URL_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size)
{
    if (command != URL_INFO_URL) {
        return CPortBase::GCGetPortURLInfo(index, command, type, buffer, size);
    }
    if (type == nullptr) {
        return GC_ERR_INVALID_PARAMETER;
    }
    *type = INFO_DATATYPE_STRING;
    return GCGetPortURL(static_cast<char*>(buffer), size);
}

} // namespace GenTL
