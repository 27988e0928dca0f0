// Device control: open modes, privilege, heartbeat loss detection, message channel and URL.
#include "device.h"
#include "gev/byte_order.h"
#include "gev/gvcp.h"
#include "log_limit.h"
#include "message_channel.h"
#include "result_codes.h"
#include "sim_fixture.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace gev {
namespace {

using namespace std::chrono;

using test::Device;
using test::eventually;

TEST(DeviceControl, InvalidAccessModesSendNothing)
{
    sim::GevSimulator sim;
    Device device(sim);
    for (unsigned mode : { 0u, 3u, 0x10000000u, 0x10000003u }) {
        EXPECT_EQ(device->Open(mode), -1) << mode;
    }
    EXPECT_FALSE(device->IsOpen());
    EXPECT_TRUE(sim.commands().empty());
    EXPECT_EQ(createDevice(nullptr), nullptr);
}

TEST(DeviceControl, StopAfterPrivilegeWritesOnlyCcp)
{
    sim::GevSimulator sim;
    Device device(sim);
    ASSERT_EQ(device->Open(kAccessExclusive | kAccessStopAfterPrivilege), 0);
    EXPECT_EQ(sim.reg(reg::Ccp), 1u);
    std::this_thread::sleep_for(milliseconds(150)); // three heartbeat periods: nothing may follow
    const auto log = sim.commands();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].command, 0x0082);
    EXPECT_EQ(device->Close(), 0);
    EXPECT_EQ(sim.reg(reg::Ccp), 0u);
    EXPECT_EQ(device->Close(), -1);
}

TEST(DeviceControl, FullOpenWritesHeartbeatTimeoutAndChecksVersion)
{
    for (const auto& [version, type] :
        { std::pair { "V1.000.00.01", 2u }, std::pair { "V1.000.00", 0u }, std::pair { "V2.1.0", 0u } }) {
        sim::SimConfig config;
        config.version = version;
        sim::GevSimulator sim(config);
        Device device(sim);
        ASSERT_EQ(device->Open(kAccessControl), 0);
        EXPECT_EQ(sim.reg(reg::Ccp), 2u);
        const auto log = sim.commands();
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(log[1].command, 0x0082);
        EXPECT_EQ(log[1].payload, (std::vector<uint8_t> { 0, 0, 0x09, 0x38, 0, 0, 0x0B, 0xB8 }));
        EXPECT_EQ(device->GetManufactureType(), type) << version;
        EXPECT_EQ(device->Close(), 0);
    }
}

TEST(DeviceControl, OpenFailsWhenAnotherHostHoldsThePrivilege)
{
    sim::GevSimulator sim;
    Device first(sim);
    ASSERT_EQ(first->Open(kAccessExclusive), 0);
    Device second(sim);
    EXPECT_EQ(second->Open(kAccessExclusive), -3);
    EXPECT_FALSE(second->IsOpen());
    EXPECT_EQ(sim.reg(reg::Ccp), 1u);
}

TEST(DeviceControl, FourHeartbeatFailuresCloseTheDevice)
{
    // A retry sends its request again under the same id: the heartbeat's exchanges, in order, with their tries.
    const auto exchanges = [](const sim::GevSimulator& sim) {
        std::vector<int> tries;
        int last_id = -1;
        for (const auto& c : sim.commands()) {
            if (c.command == static_cast<uint16_t>(Gvcp::ReadReg)) {
                if (c.id != last_id) {
                    tries.push_back(0);
                    last_id = c.id;
                }
                ++tries.back();
            }
        }
        return tries;
    };
    // After the silence: 4 counted failures of 3 tries each, after at most one exchange that was answered before it
    // (fewer tries). A loaded machine can cut a live device's exchange short or run its time-outs out; such a round
    // cannot be judged and is run again, while a device that counts failures or tries wrongly fails every round.
    std::vector<std::string> rounds;
    for (int round = 0; round < 3; ++round) {
        sim::GevSimulator sim;
        DeviceOptions options = test::fast_options(sim);
        options.command = { 10, 3 };
        Device device(sim, options);
        if (device->Open(kAccessExclusive) != 0) {
            rounds.push_back("open failed");
            continue;
        }
        sim.clear_log();
        ASSERT_TRUE(eventually([&] { return sim.count(Gvcp::ReadReg) >= 2; })); // two answered heartbeats
        if (!device->IsOpen()) {
            rounds.push_back("closed while live");
            continue;
        }
        // Clear first: a busy host may run all four failures before this thread gets the core back.
        sim.clear_log();
        sim.faults().silent = true;
        ASSERT_TRUE(eventually([&] { return !device->IsOpen(); }));
        const std::vector<int> tries = exchanges(sim);
        const bool failures
            = tries.size() >= 4 && std::all_of(tries.end() - 4, tries.end(), [](int n) { return n == 3; });
        if (failures && (tries.size() == 4 || (tries.size() == 5 && tries[0] < 3))) {
            return;
        }
        std::string shape;
        for (int n : tries) {
            shape += std::to_string(n) + " ";
        }
        rounds.push_back("tries " + shape);
    }
    ADD_FAILURE() << "no round showed four failures of three tries: " << rounds[0] << "; " << rounds[1] << "; "
                  << rounds[2];
}

// A device the heartbeat closed (lost, or its privilege taken) is closed again by its user, as a process
// does with its devices at exit: that close answers that it was not open and joins the heartbeat thread,
// which would otherwise stay behind until the next open or the object's end.
TEST(DeviceControl, CloseAfterTheHeartbeatClosedJoinsItsThread)
{
    sim::GevSimulator sim;
    const DeviceParam p = test::record_for(sim);
    CDevice device(p.adapter_ip, p.device_ip, "lo", test::fast_options(sim));
    {
        std::lock_guard guard(device.lock());
        ASSERT_EQ(device.OpenDevice(kAccessExclusive), 0);
    }
    EXPECT_TRUE(device.HeartbeatHeld());
    sim.set_reg(reg::Ccp, 2); // another application took control
    ASSERT_TRUE(eventually([&] { return !device.IsOpen(); }));
    std::lock_guard guard(device.lock());
    EXPECT_EQ(device.Close(), result::kCloseNotOpen);
    EXPECT_FALSE(device.HeartbeatHeld());
}

TEST(DeviceControl, BusyControlChannelReadsCcpOncePerPeriod)
{
    sim::GevSimulator sim;
    DeviceOptions options = test::fast_options(sim);
    options.heartbeat_period_us = 100'000;
    Device device(sim, options);
    ASSERT_EQ(device->Open(kAccessExclusive), 0);
    sim.clear_log();
    const auto start = steady_clock::now();
    unsigned value = 0;
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(device->ReadRegister(0xA000, value), 0);
        std::this_thread::sleep_for(milliseconds(10));
    }
    const auto periods = duration_cast<milliseconds>(steady_clock::now() - start).count() / 100;
    int ccp_reads = 0;
    for (const auto& c : sim.commands()) {
        ccp_reads += c.command == 0x0080 && c.payload.size() == 4 && c.payload[2] == 0x0A && c.payload[3] == 0;
    }
    // Other traffic adds no heartbeat, yet CCP is still read every period.
    EXPECT_GE(ccp_reads, 1);
    EXPECT_LE(ccp_reads, periods + 1);
}

TEST(DeviceControl, DeviceThatCountsOnlyCcpReadsKeepsTheBusyHostInControl)
{
    sim::SimConfig config;
    config.heartbeat_by_ccp_read = true;
    sim::GevSimulator sim(config);
    DeviceOptions options = test::fast_options(sim);
    options.heartbeat_timeout_ms = 400; // the device drops control after this without a CCP read
    Device device(sim, options);
    ASSERT_EQ(device->Open(kAccessExclusive), 0);
    unsigned value = 0;
    const auto until = steady_clock::now() + milliseconds(1200);
    while (steady_clock::now() < until) {
        ASSERT_EQ(device->ReadRegister(0xA000, value), 0);
        std::this_thread::sleep_for(milliseconds(5));
    }
    EXPECT_EQ(sim.reg(reg::Ccp), 1u);
    EXPECT_TRUE(device->IsOpen());
}

TEST(DeviceControl, ChangedPrivilegeClosesTheDevice)
{
    sim::GevSimulator sim;
    Device device(sim);
    ASSERT_EQ(device->Open(kAccessExclusive), 0);
    sim.set_reg(reg::Ccp, 2); // another application took control
    ASSERT_TRUE(eventually([&] { return !device->IsOpen(); }));
}

TEST(DeviceControl, EventDatagramsAreAcknowledgedOnce)
{
    sim::GevSimulator sim;
    Device device(sim);
    ASSERT_EQ(device->Open(kAccessExclusive), 0);
    EXPECT_NE(sim.reg(reg::Mcp), 0u);
    EXPECT_EQ(sim.reg(reg::Mcda), 0x7F000001u);
    ASSERT_TRUE(sim.send_event(2));
    ASSERT_TRUE(eventually([&] { return sim.event_acks() == 1; }));
    EXPECT_EQ(sim.last_event_id(), 1);
    ASSERT_TRUE(sim.send_event(3, true, true));
    // Acknowledgements come back in order: once the second event's is in, a repeat of the first would be too.
    ASSERT_TRUE(eventually([&] { return sim.last_event_id() == 2 && sim.event_acks() >= 2; }));
    EXPECT_EQ(sim.event_acks(), 2);
    EXPECT_EQ(device->Close(), 0);
    EXPECT_EQ(sim.reg(reg::Mcp), 0u);
}

// A device without a message source port sends from a port nobody knows, so the channel cannot be connected: an
// event from another address is neither taken nor answered, the device's own still are.
TEST(DeviceControl, EventsFromAnotherAddressAreNotAcknowledged)
{
    sim::GevSimulator sim;
    sim.set_reg(reg::MessageChannelCaps, 0);
    Device device(sim);
    ASSERT_EQ(device->Open(kAccessExclusive), 0);
    const uint16_t channel = port_word(static_cast<uint16_t>(sim.reg(reg::Mcp)));
    ASSERT_NE(channel, 0);
    CUdp forger;
    ASSERT_TRUE(forger.Open(stoi4("127.0.0.2"), 0, 0, 0));
    uint8_t event[kGvcpHeaderSize + 16] = {};
    event[0] = 0x42;
    event[1] = kFlagAckRequired;
    put_be16(event + 2, static_cast<uint16_t>(Gvcp::Event));
    put_be16(event + 4, 16);
    put_be16(event + 6, 77);
    ASSERT_EQ(forger.Send(event, sizeof event, stoi4("127.0.0.1"), channel), static_cast<int>(sizeof event));
    EXPECT_EQ(forger.Wait(300), 0);
    ASSERT_TRUE(sim.send_event(2));
    EXPECT_TRUE(eventually([&] { return sim.event_acks() == 1; }));
}

TEST(DeviceControl, RegisterDescriptionIsReadWhereTheUrlPoints)
{
    sim::GevSimulator sim;
    Device device(sim);
    ASSERT_EQ(device->Open(kAccessExclusive | kAccessStopAfterPrivilege), 0);
    char url[513] = {};
    ASSERT_GT(device->GetURL(url, 512), 0);
    unsigned address = 0, length = 0;
    char name[64] = {};
    ASSERT_EQ(std::sscanf(url, "Local:%63[^;];%x;%x", name, &address, &length), 3) << url;
    EXPECT_EQ(address, sim::GevSimulator::kDescriptionAddress);
    std::string xml(length, '\0');
    ASSERT_EQ(device->ReadMemory(address, reinterpret_cast<unsigned char*>(xml.data()), length), 0);
    EXPECT_EQ(xml, sim::GevSimulator::default_description());
    EXPECT_NE(xml.find("<RegisterDescription"), std::string::npos);
}

TEST(DeviceControl, UrlIsCopiedOnlyWhenItFits)
{
    sim::GevSimulator sim;
    Device device(sim);
    ASSERT_EQ(device->Open(kAccessExclusive | kAccessStopAfterPrivilege), 0);
    char url[600] = {};
    const int length = device->GetURL(url, sizeof url);
    ASSERT_GT(length, 0);
    EXPECT_EQ(std::string(url, 6), "Local:");
    char exact[600];
    std::fill(std::begin(exact), std::end(exact), '#');
    EXPECT_EQ(device->GetURL(exact, static_cast<unsigned>(length)), length);
    EXPECT_EQ(exact[length], '#'); // no terminator added
    EXPECT_EQ(device->GetURL(exact, static_cast<unsigned>(length - 1)), 0);
    EXPECT_EQ(device->GetURL(nullptr, 10), 0);
}

TEST(EventLog, LinesAreLimitedPerPeriodAndTheRestCounted)
{
    CLogLimit limit(3, 1'000'000);
    unsigned held = 0;
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(limit.Allow(10 + i, held));
        EXPECT_EQ(held, 0u);
    }
    EXPECT_FALSE(limit.Allow(20, held));
    EXPECT_FALSE(limit.Allow(30, held));
    EXPECT_EQ(limit.TakeHeld(999'999), 0u); // the period is not over yet
    EXPECT_TRUE(limit.Allow(1'000'020, held)); // a new period: the two held back are told first
    EXPECT_EQ(held, 2u);
    EXPECT_TRUE(limit.Allow(1'000'030, held));
    EXPECT_TRUE(limit.Allow(1'000'040, held));
    EXPECT_FALSE(limit.Allow(1'000'050, held));
    EXPECT_EQ(limit.TakeHeld(2'100'000), 1u); // told once in a quiet moment
    EXPECT_EQ(limit.TakeHeld(2'100'001), 0u);
}

TEST(EventLog, FloodOfEventsWritesAFewLinesAndStillAnswersEvery)
{
    sim::GevSimulator sim;
    const DeviceParam p = test::record_for(sim);
    CDevice device(p.adapter_ip, p.device_ip, "lo", test::fast_options(sim));
    CMessageChannel channel(device, p.adapter_ip, p.device_ip);
    constexpr int kEntries = 30;
    std::vector<uint8_t> datagram(kGvcpHeaderSize + 16 * kEntries, 0);
    put_command_header(datagram.data(), 0, static_cast<uint16_t>(Gvcp::Event), 16 * kEntries, 1);
    testing::internal::CaptureStdout();
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(
            channel.OnRcv(reinterpret_cast<const char*>(datagram.data()), static_cast<int>(datagram.size()), 0, 0),
            kEntries);
    }
    std::fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    const auto lines = std::count(out.begin(), out.end(), '\n');
    EXPECT_GE(lines, 20);
    EXPECT_LE(lines, 60) << "6000 events, at most a few seconds' worth of lines";
}

} // namespace
} // namespace gev
