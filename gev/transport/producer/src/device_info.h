// Device ids of the producer and the device information answered from a discovery record.
#pragma once

#include "gev/device_param.h"

#include <GenTL/GenTL.h>
#include <cstdint>
#include <string>

namespace GenTL {

// The producer's custom device information items.
enum DEVICE_INFO_GEV {
    DEVICE_INFO_GEV_MAC = 1100,
    DEVICE_INFO_GEV_IP = 1101,
    DEVICE_INFO_GEV_SUBNET_MASK = 1102,
    DEVICE_INFO_GEV_GATEWAY = 1103,
    DEVICE_INFO_GEV_ADAPTER_NAME = 1104,
    DEVICE_INFO_GEV_ADAPTER_IP = 1105,
    DEVICE_INFO_GEV_ADAPTER_MASK = 1106,
    DEVICE_INFO_GEV_RESERVED = 1107,
};

uint64_t MacToUInt(const uint8_t* mac);
// "model@00-0A-1B-2C-3D-4E[serial]".
std::string MakeDeviceId(const gev::DeviceParam& record);
// Longer ids are malformed: a record's fields make at most 66 characters.
inline constexpr size_t kMaxDeviceIdLength = 256;
// The search pattern of an id and the match mode (MAC, or MAC and serial); false for a malformed id.
bool ParseDeviceId(const std::string& id, gev::DeviceParam& pattern, int& mode);
// The standard access status of a record's device status.
int32_t AccessStatus(uint8_t status);

// `open_access`: the status of a device this process has open; 0 for one it has not.
GC_ERROR DeviceInfo(const gev::DeviceParam& record, const std::string& id, DEVICE_INFO_CMD command, uint64_t reserved,
    INFO_DATATYPE* type, void* buffer, size_t* size, int32_t open_access = 0);

} // namespace GenTL
