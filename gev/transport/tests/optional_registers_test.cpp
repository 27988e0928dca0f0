// The optional registers the core reads, against the simulator behaving as each kind of device does.
#include "gev/gvcp.h"
#include "gevsim/namespace_camera.h"
#include "sim_fixture.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace gev {
namespace {

using test::Device;

// One row of the table: a change to the default simulator and the answers that change must lead
// to. `set` is a plain function pointer, so its lambdas can't capture.
struct Behaviour {
    const char* name;
    void (*set)(sim::SimConfig&, sim::StreamConfig&);
    bool message_channel; // opened at Open
    int packet_search; // FindAndSetMaxPacketSize's answer
};

// Without event capability or without message channels, Open is expected to leave the message
// channel closed and still succeed. A device that sends no test packets fails only the packet size
// search, with -4; streaming must work all the same.
constexpr Behaviour kBehaviours[] = {
    { "every optional register", [](sim::SimConfig&, sim::StreamConfig&) {}, true, 0 },
    { "no stream source port", [](sim::SimConfig& c, sim::StreamConfig&) { c.no_source_port = true; }, true, 0 },
    { "one register per WRITEREG ack", [](sim::SimConfig& c, sim::StreamConfig&) { c.one_register_per_write = true; },
        true, 0 },
    { "no test packets", [](sim::SimConfig& c, sim::StreamConfig&) { c.no_test_packets = true; }, true, -4 },
    { "heartbeat reset by CCP reads only",
        [](sim::SimConfig& c, sim::StreamConfig&) { c.heartbeat_by_ccp_read = true; }, true, 0 },
    { "no event capability", [](sim::SimConfig& c, sim::StreamConfig&) { c.gvcp_capability = 0; }, false, 0 },
    { "no message channel", [](sim::SimConfig& c, sim::StreamConfig&) { c.message_channels = 0; }, false, 0 },
    { "extended ids", [](sim::SimConfig&, sim::StreamConfig& s) { s.extended_ids = true; }, true, 0 },
    { "like aravis' fake camera", [](sim::SimConfig& c, sim::StreamConfig&) { GenTL::test::BehaveLikeThePeer(c); },
        true, -4 },
};

TEST(OptionalRegisters, EachKindOfDeviceOpensStreamsAndKeepsControl)
{
    constexpr unsigned kScpsBefore = 1500;
    for (const Behaviour& b : kBehaviours) {
        SCOPED_TRACE(b.name);
        sim::SimConfig config;
        sim::StreamConfig stream;
        stream.width = 320;
        stream.height = 240;
        // Has to run before the simulator is built, as the simulator is constructed from this
        // configuration.
        b.set(config, stream);
        sim::GevSimulator sim(config);
        sim.set_stream(stream);
        // Gives the register a known value before the search, so that a failed search can be
        // checked to have left it alone.
        sim.set_reg(reg::Scps, kScpsBefore);
        DeviceOptions options = test::with_mtu(sim, 1500);
        // Short, so that the register reads at the end can outlast it twice in 600 ms.
        options.heartbeat_timeout_ms = 300;
        Device device(sim, options);
        ASSERT_EQ(device->Open(kAccessExclusive), 0);
        EXPECT_EQ(sim.reg(reg::Mcp) != 0, b.message_channel);

        EXPECT_EQ(device->FindAndSetMaxPacketSize(1000, 1500, 4, 50), b.packet_search);
        if (b.packet_search != 0) {
            EXPECT_EQ(sim.reg(reg::Scps), kScpsBefore) << "a failed search keeps the size the device had";
        } else {
            // After a successful search the bit that requests a test packet must not be left set
            // in the packet size register.
            EXPECT_EQ(sim.reg(reg::Scps) & kScpsFireTestPacket, 0u);
        }

        ASSERT_EQ(device->OpenStream(), 0);
        EXPECT_NE(sim.reg(reg::Scp), 0u);
        std::vector<PayloadBuffer> buffers(4);
        for (auto& buffer : buffers) {
            buffer.size = 320 * 240;
            ASSERT_TRUE(device->AllocateBuffer(&buffer));
            ASSERT_TRUE(device->QueueFreeBuffer(&buffer));
        }
        ASSERT_EQ(device->StartStream(), 0);
        std::vector<uint8_t> expected(320 * 240);
        // Five frames go through four buffers, so the last one depends on a buffer given back by
        // QueueFreeBuffer below.
        for (uint64_t block = 1; block <= 5; ++block) {
            sim.send_frame(block);
            PayloadBuffer* got = nullptr;
            ASSERT_TRUE(device->GetFilledBuffer(&got, 1000)) << block;
            EXPECT_TRUE(got->complete) << block;
            sim::GevSimulator::fill_pattern(block, 0, expected.data(), expected.size());
            EXPECT_EQ(std::memcmp(got->buffer, expected.data(), expected.size()), 0) << block;
            device->QueueFreeBuffer(got);
        }
        EXPECT_EQ(device->StopStream(), 0);

        // Reads other than CCP for twice the device's time-out.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
        unsigned value = 0;
        while (std::chrono::steady_clock::now() < until) {
            ASSERT_EQ(device->ReadRegister(reg::DeviceVersion, value), 0);
        }
        // Checked before Close, while control should still be held: of the two lowest bits only
        // the lowest may be set after opening with exclusive access.
        EXPECT_EQ(sim.reg(reg::Ccp) & 3u, 1u) << "the device dropped the control";
        EXPECT_EQ(device->CloseStream(), 0);
        EXPECT_EQ(device->Close(), 0);
    }
}

} // namespace
} // namespace gev
