// DeviceParam: the 420-byte record of one device found by discovery.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gev {

// Fixes the memory layout of a device record and the codes for a device's access state. The enum
// is one byte wide like the record's status field, and the assertions stop the build if a field
// moves.
enum DeviceStatus : uint8_t {
    kDeviceFree = 0,
    kDeviceExclusiveElsewhere = 1,
    kDeviceBroadcastOnly = 2,
    kDeviceControlElsewhere = 3,
    kDeviceNotQueried = 5,
};

// The reserved bytes make the padding explicit: mac ends at 138, so two bytes bring device_mask to
// 140, and three after status round 417 up to 420.
struct DeviceParam {
    char manufacturer[32];
    char model[32];
    char version[32];
    char user_name[16];
    char serial[16];
    uint32_t device_ip;
    uint8_t mac[6];
    uint8_t reserved1[2];
    uint32_t device_mask;
    uint32_t device_gateway;
    char adapter_name[260];
    uint32_t adapter_ip;
    uint32_t adapter_mask;
    uint8_t status;
    uint8_t reserved2[3];
};

// A changed array size shows up here before it can shift later fields.
static_assert(sizeof(DeviceParam) == 420);
static_assert(offsetof(DeviceParam, model) == 32);
static_assert(offsetof(DeviceParam, version) == 64);
static_assert(offsetof(DeviceParam, user_name) == 96);
static_assert(offsetof(DeviceParam, serial) == 112);
static_assert(offsetof(DeviceParam, device_ip) == 128);
static_assert(offsetof(DeviceParam, mac) == 132);
static_assert(offsetof(DeviceParam, device_mask) == 140);
static_assert(offsetof(DeviceParam, device_gateway) == 144);
static_assert(offsetof(DeviceParam, adapter_name) == 148);
static_assert(offsetof(DeviceParam, adapter_ip) == 408);
static_assert(offsetof(DeviceParam, adapter_mask) == 412);
static_assert(offsetof(DeviceParam, status) == 416);

} // namespace gev
