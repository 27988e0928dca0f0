// Discovery into the C API's fixed device records, and the GigE IP change by serial number.
#pragma once

#include "device_access.h"

#include <LYXSDK/LyxCamApi.h>

namespace LYXSDK::capi {

unsigned int DiscoverDevices(DeviceAccess& access, _LYX_DEVICE_INFO_LIST_* list, unsigned int mask);
// Device kind from the model name's prefix: 3 line profile, 4 structured light, 2 area scan.
std::uint32_t DeviceKindOf(const char* model);
void FillDeviceRecord(RODIDEZORI::ICameraInfo& camera, _LYX_DEVICE_INFO_& record);

unsigned int ModifyCamIp(
    DeviceAccess& access, const char* serial, const char* ip, const char* mask, const char* gateway);

} // namespace LYXSDK::capi
