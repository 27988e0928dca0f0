// The device module: opening the camera, its register map, information, port and data stream.
#include "device_module.h"

#include "data_stream.h"
#include "device_info.h"
#include "producer_info.h"
#include "reg_table.h"
#include "remote_port.h"
#include "transport_seam.h"

#include <cstdio>

namespace GenTL {

// Opens a camera from its discovery record and answers for it as a GenTL module. DevOpen creates
// and opens the core device, then builds the remote port and the register map on it; later calls
// hand out that port or open a stream on the same device. Both work on the shared device pointer,
// so the remote port is destroyed before the device is closed and released.
CDev::~CDev()
{
    if (remote_ != nullptr) {
        remote_->Destroy();
    }
    if (device_ != nullptr) {
        device_->Close();
        device_->Release();
    }
}

// Runs once per object: device_ stays set until the destructor, even when the open below fails,
// and a set device_ refuses the call.
GC_ERROR CDev::DevOpen(const gev::DeviceParam& record)
{
    if (device_ != nullptr) {
        return GC_ERR_RESOURCE_IN_USE;
    }
    // create_device takes a pointer to a writable record, so it gets a copy and record_ is filled
    // from the caller's own.
    gev::DeviceParam copy = record;
    device_ = CurrentTransport().create_device(&copy);
    if (device_ == nullptr) {
        return GC_ERR_INVALID_PARAMETER;
    }
    std::puts("CreateSuccess!");
    record_ = record;
    if (device_->Open(gev::kAccessExclusive) != 0) {
        return GC_ERR_ACCESS_DENIED;
    }
    std::puts("OpenSuccess!");
    remote_ = new CRemote(this, GetId(), device_);
    return InitXml(XML_DEVICE, 0x500, "TRGLDEV", "DevicePort");
}

GC_ERROR CDev::DevGetPort(CPortBase** out)
{
    if (out == nullptr || remote_ == nullptr) {
        return GC_ERR_INVALID_PARAMETER;
    }
    *out = remote_;
    return GC_ERR_SUCCESS;
}

GC_ERROR CDev::DevGetDataStreamIdList(std::vector<std::string>& ids)
{
    ids.emplace_back("DS");
    return GC_ERR_SUCCESS;
}

GC_ERROR CDev::DevOpenDataStream(const char* id, CPortBase** out)
{
    if (id == nullptr || out == nullptr || device_ == nullptr) {
        return GC_ERR_INVALID_PARAMETER;
    }
    auto* stream = new CDS(this, id, device_);
    // A stream that fails to open is released here, because the caller never receives it.
    if (const GC_ERROR result = stream->DSOpen(); result != GC_ERR_SUCCESS) {
        stream->Release();
        return result;
    }
    *out = stream;
    return GC_ERR_SUCCESS;
}

GC_ERROR CDev::DevGetInfo(DEVICE_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size)
{
    const uint64_t open = device_ != nullptr && device_->IsOpen() ? 1 : 0;
    // Opened here with exclusive access, the only kind this producer takes.
    return DeviceInfo(record_, GetId(), command, open, type, buffer, size,
        open != 0 ? DEVICE_ACCESS_STATUS_OPEN_READWRITE : DEVICE_ACCESS_STATUS_UNKNOWN);
}

GC_ERROR CDev::OnInitRegs(CRegMap& map)
{
    // Each entry gives address, length, access and value. The 64 bytes at 512 end where the entry
    // at 576 begins.
    AddRegs(map,
        {
            { 4, 4, RA_READ, 1u },
            { 8, 4, RA_RW, 0u },
            { 128, 128, RA_READ, std::string("DS") },
            { 256, 256, RA_READ, GetId() },
            { 512, 64, RA_READ, UGCGetVendorName() },
            { 576, 64, RA_READ, std::string(kModelName) },
            { 640, 4, RA_READ, 2u },
            { 644, 4, RA_RW, 0u },
            { 648, 12, RA_RW, std::string("Full Speed") },
            { 768, 256, RA_READ, UGCGetModuleName() },
            { 1024, 256, RA_READ, std::string("DS") },
        });
    return GC_ERR_SUCCESS;
}

} // namespace GenTL
