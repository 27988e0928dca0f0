// Discovery on every adapter, search by MAC or serial number, and IP configuration.
#pragma once

#include "gev/device_param.h"

#include <list>

namespace gev {

constexpr int kMatchMac = 0x1;
constexpr int kMatchSerial = 0x2;

struct DiscoveryOptions {
    // false in the IP libraries: the device seen first is always kept.
    bool prefer_device_subnet = true;
};

// Number of records in the list after the run, or -1 (no list), -2 (no adapter), -3 (nothing sent).
int discovery(std::list<DeviceParam>* devices, unsigned int timeout_ms, bool allow_broadcast_ack,
    const DiscoveryOptions& options = {});
bool patternDiscovery(DeviceParam* pattern, int mode, unsigned int timeout_ms);

struct IpConfigTiming {
    int force_ip_wait_ms = 2000;
    int force_ip_attempts = 3;
    int register_timeout_ms = 3000;
    unsigned search_ms = 1000;
};
int setDeviceIp(DeviceParam* device, unsigned int ip, unsigned int mask, unsigned int gateway, bool persistent,
    bool dhcp, const IpConfigTiming& timing = {});

bool isDriverInstalled();

} // namespace gev
