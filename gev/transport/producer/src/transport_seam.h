// The transport-core calls the producer makes to find and create devices, replaceable by tests.
#pragma once

#include "gev/device.h"
#include "gev/device_param.h"

#include <functional>
#include <list>

namespace GenTL {

struct Transport {
    std::function<int(std::list<gev::DeviceParam>*, unsigned int timeout_ms, bool allow_broadcast_ack)> discovery;
    std::function<bool(gev::DeviceParam* pattern, int mode, unsigned int timeout_ms)> pattern_discovery;
    std::function<gev::IDevice*(gev::DeviceParam* record)> create_device;
};

// The core's own functions.
Transport DefaultTransport();
// The transport in use; a copy is taken per call so a replacement never races a running call.
Transport CurrentTransport();
// Replaces the transport (tests); DefaultTransport() restores it.
void SetTransport(Transport transport);

} // namespace GenTL
