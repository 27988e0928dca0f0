// Remote device port: 4-byte accesses as registers (most significant byte first), others as memory.
#include "remote_port.h"

#include "info_result.h"

#include <array>

namespace GenTL {
namespace {

constexpr const char* kRemotePortName = "Device";

// The device's addresses are 32 bits wide: an access that does not fit in them is refused, never wrapped or cut.
// Its length is 32 bits wide too: all 4 GiB from 0 would go to the device as 0 bytes and "succeed".
bool FitsAddressSpace(uint64_t address, size_t size)
{
    constexpr uint64_t kEnd = uint64_t { 1 } << 32;
    return address < kEnd && size < kEnd && size <= kEnd - address;
}

// Answers that did not fit their request are an input/output fault; other failures stay plain errors.
GC_ERROR PortResult(int result)
{
    if (result == 0) {
        return GC_ERR_SUCCESS;
    }
    return result == gev::kStatusBadAck || result == gev::kStatusBadHeader ? GC_ERR_IO : GC_ERR_ERROR;
}

} // namespace

GC_ERROR CRemote::GCReadPort(uint64_t address, void* buffer, size_t* size)
{
    if (buffer == nullptr || size == nullptr) {
        return GC_ERR_INVALID_PARAMETER;
    }
    if (!FitsAddressSpace(address, *size)) {
        return GC_ERR_INVALID_ADDRESS;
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
    return PortResult(result);
}

GC_ERROR CRemote::GCWritePort(uint64_t address, const void* buffer, size_t* size)
{
    if (buffer == nullptr || size == nullptr) {
        return GC_ERR_INVALID_PARAMETER;
    }
    if (!FitsAddressSpace(address, *size)) {
        return GC_ERR_INVALID_ADDRESS;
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
    return PortResult(result);
}

std::string CRemote::ReadURL()
{
    std::array<char, 512> text {};
    const int length = device_->GetURL(text.data(), static_cast<unsigned int>(text.size()));
    return length > 0 ? std::string(text.data(), static_cast<size_t>(length)) : std::string();
}

// Consumers take the URL as a C string, as the standard gives it: zero-terminated, its size counting the zero.
GC_ERROR CRemote::GCGetPortURL(char* url, size_t* size)
{
    if (size == nullptr) {
        return GC_ERR_ERROR;
    }
    const std::string text = ReadURL();
    if (text.empty()) {
        return GC_ERR_ERROR;
    }
    return FillString(text, url, size);
}

GC_ERROR CRemote::GCGetPortURLInfo(
    uint32_t index, URL_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size)
{
    if (command != URL_INFO_URL || index != 0) {
        return CPortBase::GCGetPortURLInfo(index, command, type, buffer, size);
    }
    if (type == nullptr || size == nullptr) {
        return GC_ERR_INVALID_PARAMETER;
    }
    const std::string text = ReadURL();
    if (text.empty()) {
        return GC_ERR_ERROR;
    }
    return FillResult(text, type, buffer, size);
}

// The camera's description is the port's one URL; GenApi-based consumers ask for the number first.
GC_ERROR CRemote::GCGetNumPortURLs(uint32_t* number)
{
    if (number == nullptr) {
        return GC_ERR_INVALID_PARAMETER;
    }
    *number = 1;
    return GC_ERR_SUCCESS;
}

// Camera descriptions name their port "Device", and GenApi connects the node map to the port by that name.
GC_ERROR CRemote::GCGetPortInfo(PORT_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size)
{
    if (command == PORT_INFO_PORTNAME) {
        return FillResult(std::string(kRemotePortName), type, buffer, size);
    }
    return CPortBase::GCGetPortInfo(command, type, buffer, size);
}

} // namespace GenTL
