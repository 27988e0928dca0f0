// A device's register description reached over the transport core's READMEM and WRITEMEM (tests and benchmarks
// that drive another's camera through our own control channel).
#pragma once

#include "gev/device.h"

#include <GenApi/GenApi.h>
#include <cstdio>
#include <cstring>
#include <vector>

namespace gev::test {

class CorePort final : public GenApi::CPortImpl {
public:
    explicit CorePort(IDevice* device)
        : device_(device)
    {
    }
    GenApi::EAccessMode GetAccessMode() const override { return GenApi::RW; }
    void Read(void* buffer, int64_t address, int64_t length) override
    {
        if (device_->ReadMemory(
                static_cast<unsigned>(address), static_cast<unsigned char*>(buffer), static_cast<unsigned>(length))
            != 0) {
            throw GenICam::GenericException("READMEM failed", __FILE__, __LINE__);
        }
    }
    void Write(const void* buffer, int64_t address, int64_t length) override
    {
        std::vector<unsigned char> bytes(
            static_cast<const unsigned char*>(buffer), static_cast<const unsigned char*>(buffer) + length);
        if (device_->WriteMemory(static_cast<unsigned>(address), bytes.data(), static_cast<unsigned>(length)) != 0) {
            throw GenICam::GenericException("WRITEMEM failed", __FILE__, __LINE__);
        }
    }

private:
    IDevice* device_;
};

// Loads the description the first URL names ("Local:<file>;<hex address>;<hex length>") and connects it to `port`.
inline bool load_over_core(IDevice* device, CorePort& port, GenApi::CNodeMapRef& map)
{
    char url[512] = {};
    device->GetURL(url, sizeof url - 1);
    const char* fields = std::strchr(url, ';');
    unsigned address = 0, length = 0;
    if (fields == nullptr || std::sscanf(fields, ";%x;%x", &address, &length) != 2 || length == 0
        || length > (1u << 20)) {
        return false;
    }
    std::vector<unsigned char> text(length + 1, 0);
    if (device->ReadMemory(address, text.data(), length) != 0) {
        return false;
    }
    map._LoadXMLFromString(reinterpret_cast<const char*>(text.data()));
    return map._Connect(&port);
}

} // namespace gev::test
