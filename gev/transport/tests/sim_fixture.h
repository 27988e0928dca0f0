// A simulator on 127.0.0.1 and a device record and options that reach it.
#pragma once

#include "gev/address.h"
#include "gev/device.h"
#include "gev_simulator.h"

#include <cstring>
#include <memory>

namespace gev::test {

inline DeviceParam record_for(const sim::GevSimulator& sim)
{
    DeviceParam p{};
    p.device_ip = sim.ip();
    p.adapter_ip = stoi4("127.0.0.1");
    std::strcpy(p.adapter_name, "lo");
    return p;
}

// Short periods keep the tests fast; the protocol's own values are the defaults of DeviceOptions.
inline DeviceOptions fast_options(const sim::GevSimulator& sim)
{
    DeviceOptions o;
    o.gvcp_port = sim.port();
    o.command = {100, 3};
    o.heartbeat_period_us = 50'000;
    o.heartbeat_timeout_ms = 3000;
    return o;
}

} // namespace gev::test
