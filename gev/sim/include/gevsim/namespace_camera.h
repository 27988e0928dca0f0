// A simulated camera at 10.213.0.2 in the device side of a namespace pair, for the tests that need discovery.
#pragma once

#include "gev/address.h"
#include "gev/gvcp.h"
#include "gevsim/gev_simulator.h"
#include "gevsim/netns.h"

#include <memory>
#include <string>

namespace GenTL::test {

// Null when the simulator could not be started in the device namespace.
inline std::unique_ptr<gev::sim::GevSimulator> StartCameraIn(const gev::test::NetnsPair& ns, const std::string& serial,
    const std::string& description = {}, const std::string& description_name = "simcam.xml")
{
    gev::sim::SimConfig config;
    config.bind_ip = 0;
    config.port = gev::kGvcpPort;
    config.ip = gev::stoi4("10.213.0.2");
    config.mask = gev::stoi4("255.255.255.0");
    config.serial = serial;
    config.description = description;
    config.description_name = description_name;
    std::unique_ptr<gev::sim::GevSimulator> sim;
    if (!ns.run_in(ns.device_ns(), [&] { sim = std::make_unique<gev::sim::GevSimulator>(config); })) {
        return nullptr;
    }
    return sim;
}

} // namespace GenTL::test
