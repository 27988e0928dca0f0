// One simulated camera streaming square Mono8 frames in the device side of a namespace pair, for the SDK's
// tests that discover and grab through the real camera layer.
#pragma once

#include "gevsim/family_description.h"
#include "gevsim/namespace_camera.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>

namespace sdktest {

// Runs a simulated camera and a thread that feeds it frames for as long as a test lasts. SetUp
// starts the simulator, sets its size and only then starts the thread; TearDown clears the flag
// and joins, so no frame is sent to a simulator being destroyed.
class NetnsCamera : public ::testing::Test {
protected:
    NetnsCamera(std::string serial, int side, std::chrono::milliseconds period)
        : m_serial(std::move(serial))
        , m_side(side)
        , m_period(period)
    {
    }

    void SetUp() override
    {
        if (!ns.ok()) {
            // Returns from SetUp before the simulator and thread exist. TearDown still runs, hence
            // its joinable check.
            GTEST_SKIP() << "network namespace test skipped: " << ns.error();
        }
        sim = GenTL::test::StartCameraIn(ns, m_serial, GenTL::test::kFamilyDescription);
        ASSERT_NE(sim, nullptr);
        // The side goes into the registers and into the stream settings below; change them
        // together.
        sim->set_reg(0xA004, m_side);
        sim->set_reg(0xA008, m_side);
        sim->set_reg(0xA00C, 0x01080001);
        gev::sim::StreamConfig stream;
        stream.width = m_side;
        stream.height = m_side;
        sim->set_stream(stream);
        pump = std::thread([this] {
            for (std::uint64_t block = 1; pumping; ++block) {
                sim->send_frame(block);
                std::this_thread::sleep_for(m_period);
            }
        });
    }
    void TearDown() override
    {
        // Cleared before the join, which may then wait up to about one period.
        pumping = false;
        if (pump.joinable()) {
            pump.join();
        }
    }

    gev::test::NetnsPair ns;
    std::unique_ptr<gev::sim::GevSimulator> sim;
    std::atomic<bool> pumping { true };
    std::thread pump;

private:
    std::string m_serial;
    int m_side;
    std::chrono::milliseconds m_period;
};

} // namespace sdktest
