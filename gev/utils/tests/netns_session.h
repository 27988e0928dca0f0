// A simulated camera in its own network namespace, and programs or calls run on the host side of the veth pair.
#pragma once

#include "gev/address.h"
#include "gev/gvcp.h"
#include "gevsim/gev_simulator.h"
#include "gevsim/netns.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace gevutil::test {

constexpr const char* kSimSerial = "UTIL-SN-1";

class NetnsSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!ns.ok()) {
            GTEST_SKIP() << "network namespace test skipped: " << ns.error();
        }
    }
    void TearDown() override { sim.reset(); }

    // Starts the camera at 10.213.0.2; it follows a FORCEIP to its new address as a real one would.
    void start_camera()
    {
        gev::sim::SimConfig config;
        config.bind_ip = 0;
        config.port = gev::kGvcpPort;
        config.ip = gev::stoi4("10.213.0.2");
        config.mask = gev::stoi4("255.255.255.0");
        config.serial = kSimSerial;
        ASSERT_TRUE(ns.run_in(ns.device_ns(), [&] { sim = std::make_unique<gev::sim::GevSimulator>(config); }));
        const std::string device_ns = ns.device_ns(), device_if = ns.device_if();
        sim->on_force_ip([device_ns, device_if](gev::AddressWord ip, gev::AddressWord, gev::AddressWord) {
            gev::test::NetnsPair::ip({ "-n", device_ns, "addr", "flush", "dev", device_if });
            gev::test::NetnsPair::ip({ "-n", device_ns, "addr", "add", gev::i4tos(ip) + "/24", "dev", device_if });
        });
    }

    template <typename Fn> void on_host(Fn fn) { ASSERT_TRUE(ns.run_in(ns.host_ns(), fn)); }

    // The program's argument vector that runs it on the host side.
    std::vector<std::string> on_host_argv(const std::string& program) const
    {
        return { "ip", "netns", "exec", ns.host_ns(), program };
    }

    gev::test::NetnsPair ns;
    std::unique_ptr<gev::sim::GevSimulator> sim;
};

} // namespace gevutil::test
