// CIF: the GigE Vision interface module: discovery, the device table and opening devices.
#pragma once

#include "gev/device_param.h"
#include "module.h"

#include <mutex>
#include <unordered_map>

namespace GenTL {

// Specialises the module base for one interface: a listing fills table_, information queries read
// it, and opening creates a CDev.
class CIF : public CPortBase {
public:
    CIF(CPortBase* parent, std::string id)
        : CPortBase(parent, std::move(id))
    {
    }
    GC_ERROR IFOpen();
    GC_ERROR IFOpenDevice(const char* id, DEVICE_ACCESS_FLAGS flags, CPortBase** out) override;
    GC_ERROR IFGetDeviceInfo(
        const char* id, DEVICE_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size) override;

protected:
    GC_ERROR IFGetDeviceIdList(std::vector<std::string>& ids, uint64_t timeout) override;
    GC_ERROR OnInitRegs(CRegMap& map) override;

private:
    // Guards table_; not held while discovery runs.
    std::mutex table_mutex_;
    // Keyed by the text from MakeDeviceId and rebuilt by each listing.
    std::unordered_map<std::string, gev::DeviceParam> table_;
};

} // namespace GenTL
