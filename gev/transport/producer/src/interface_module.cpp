// The interface module: device list from discovery, device information, and finding a device again to open it.
#include "interface_module.h"

#include "device_info.h"
#include "device_module.h"
#include "producer_info.h"
#include "reg_table.h"
#include "transport_seam.h"

#include <list>

namespace GenTL {

// Lists, describes and opens the devices found on the network, and sets up the interface's own
// registers. A listing runs discovery and rebuilds the id table, which information queries then
// read. Opening does not use that table: it parses the id and searches for the device anew, so a
// device can be opened without being listed first. IFOpen builds the register map by way of
// InitXml, which calls back into OnInitRegs.
GC_ERROR CIF::IFOpen()
{
    // The description is placed at 0x700 (1792), above the last register of OnInitRegs, which ends
    // at 1676.
    return InitXml(XML_INTERFACE, 0x700, "SITLI", "InterfacePort");
}

GC_ERROR CIF::IFGetDeviceIdList(std::vector<std::string>& ids, uint64_t timeout)
{
    {
        // The lock is released again before discovery, so queries need not wait out the timeout;
        // until the table is refilled they get GC_ERR_INVALID_ID.
        std::lock_guard lock(table_mutex_);
        table_.clear();
    }
    std::list<gev::DeviceParam> found;
    CurrentTransport().discovery(&found, static_cast<unsigned int>(timeout), true);
    std::lock_guard lock(table_mutex_);
    for (const gev::DeviceParam& record : found) {
        std::string id = MakeDeviceId(record);
        // The id must serve as the key before it is moved into `ids`. Records with equal ids share
        // one entry, which keeps the later record.
        table_[id] = record;
        ids.push_back(std::move(id));
    }
    return GC_ERR_SUCCESS;
}

GC_ERROR CIF::IFGetDeviceInfo(const char* id, DEVICE_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size)
{
    if (id == nullptr) {
        return GC_ERR_INVALID_PARAMETER;
    }
    // Held until DeviceInfo returns, because `it` points into the table and a new listing would
    // clear it.
    std::lock_guard lock(table_mutex_);
    const auto it = table_.find(id);
    if (it == table_.end()) {
        return GC_ERR_INVALID_ID;
    }
    return DeviceInfo(it->second, it->first, command, 0, type, buffer, size);
}

GC_ERROR CIF::IFOpenDevice(const char* id, DEVICE_ACCESS_FLAGS, CPortBase** out)
{
    if (id == nullptr || out == nullptr) {
        return GC_ERR_INVALID_PARAMETER;
    }
    gev::DeviceParam record {};
    int mode = 0;
    // The parsed id fills `record` and `mode`, which direct the search; an id that does not parse
    // causes no search.
    if (!ParseDeviceId(id, record, mode) || !CurrentTransport().pattern_discovery(&record, mode, 1000)) {
        return GC_ERR_INVALID_ID; // no camera answers to it
    }
    auto* device = new CDev(this, id);
    if (const GC_ERROR result = device->DevOpen(record); result != GC_ERR_SUCCESS) {
        // Release rather than delete, since the base destructor is protected; `*out` stays
        // untouched on failure.
        device->Release();
        return result;
    }
    *out = device;
    return GC_ERR_SUCCESS;
}

GC_ERROR CIF::OnInitRegs(CRegMap& map)
{
    const std::string empty;
    // Each entry gives address, length, access and initial value. The ranges do not overlap: the
    // 64 bytes at 1204 end where 1268 begins.
    AddRegs(map,
        {
            { 0, 256, RA_READ, GetId() },
            { 256, 256, RA_READ, UGCGetModuleName() },
            { 512, 32, RA_READ, std::string("Gev Vision") },
            { 640, 4, RA_WRITE, 0u },
            { 896, 256, RA_READ, std::string("123") },
            { 1152, 4, RA_READ, 0u },
            { 1156, 4, RA_RW, 0u },
            { 1160, 12, RA_READ, empty },
            { 1172, 12, RA_READ, empty },
            { 1184, 20, RA_READ, empty },
            { 1204, 64, RA_READ, UGCGetVendorName() },
            { 1268, 64, RA_READ, empty },
            { 1332, 64, RA_READ, empty },
            { 1396, 64, RA_READ, empty },
            { 1460, 64, RA_READ, empty },
            { 1524, 64, RA_READ, empty },
            { 1588, 64, RA_READ, empty },
            { 1652, 4, RA_READ, 0u },
            { 1656, 4, RA_READ, 0u },
            { 1660, 4, RA_READ, 0u },
            { 1664, 4, RA_READ, 0u },
            { 1672, 4, RA_READ, 2u },
        });
    return GC_ERR_SUCCESS;
}

} // namespace GenTL
