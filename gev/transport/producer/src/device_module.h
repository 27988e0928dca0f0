// CDev: one opened GigE Vision camera, owning the core's device object and the remote device port.
#pragma once

#include "gev/device.h"
#include "gev/device_param.h"
#include "module.h"

namespace GenTL {

class CRemote;

class CDev : public CPortBase {
public:
    CDev(CPortBase* parent, std::string id)
        : CPortBase(parent, std::move(id))
    {
    }
    GC_ERROR DevOpen(const gev::DeviceParam& record);
    GC_ERROR DevGetPort(CPortBase** out) override;
    GC_ERROR DevOpenDataStream(const char* id, CPortBase** out) override;
    GC_ERROR DevGetInfo(DEVICE_INFO_CMD command, INFO_DATATYPE* type, void* buffer, size_t* size) override;

protected:
    ~CDev() override;
    GC_ERROR DevGetDataStreamIdList(std::vector<std::string>& ids) override;
    GC_ERROR OnInitRegs(CRegMap& map) override;

private:
    gev::IDevice* device_ = nullptr;
    CRemote* remote_ = nullptr;
    gev::DeviceParam record_ {};
};

} // namespace GenTL
