// A simulated camera at 10.213.0.2 in the device side of a namespace pair, for the tests that need discovery.
#pragma once

#include "gev/address.h"
#include "gev/gvcp.h"
#include "gevsim/gev_simulator.h"
#include "gevsim/netns.h"

#include <functional>
#include <memory>
#include <string>

namespace GenTL::test {

// Null when the simulator could not be started in the device namespace.
// `behave` may switch on behaviours of devices written by others before the simulator starts.
inline std::unique_ptr<gev::sim::GevSimulator> StartCameraIn(const gev::test::NetnsPair& ns, const std::string& serial,
    const std::string& description = {}, const std::string& description_name = "simcam.xml",
    const std::function<void(gev::sim::SimConfig&)>& behave = {})
{
    gev::sim::SimConfig config;
    config.bind_ip = 0;
    config.port = gev::kGvcpPort;
    config.ip = gev::stoi4("10.213.0.2");
    config.mask = gev::stoi4("255.255.255.0");
    config.serial = serial;
    config.description = description;
    config.description_name = description_name;
    if (behave) {
        behave(config);
    }
    std::unique_ptr<gev::sim::GevSimulator> sim;
    if (!ns.run_in(ns.device_ns(), [&] { sim = std::make_unique<gev::sim::GevSimulator>(config); })) {
        return nullptr;
    }
    return sim;
}

// The behaviours of aravis' fake camera: no stream source port, one register per WRITEREG acknowledgement,
// no test packets, a heartbeat that only CCP reads reset, no resend declared. Its unknown registers read 0, as ours do.
inline void BehaveLikeThePeer(gev::sim::SimConfig& config)
{
    config.no_source_port = true;
    config.one_register_per_write = true;
    config.no_test_packets = true;
    config.heartbeat_by_ccp_read = true;
    config.gvcp_capability &= ~gev::kGvcpCapPacketResend;
}

} // namespace GenTL::test
