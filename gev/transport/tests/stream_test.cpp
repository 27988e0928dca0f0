// Socket-path streaming against the simulator: packet-size search, buffer queue, frames with faults.
#include "gev/byte_order.h"
#include "gev/gvcp.h"
#include "gev/udp.h"
#include "lyx/sanitizer.h"
#include "sim_fixture.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <future>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace gev {
namespace {

using test::Device;
using test::with_mtu;

std::vector<unsigned> scps_sizes_tried(const sim::GevSimulator& sim)
{
    std::vector<unsigned> sizes;
    for (const auto& c : sim.commands()) {
        if (c.command == 0x0082 && c.payload.size() == 8 && get_be32(c.payload.data()) == reg::Scps
            && (get_be32(c.payload.data() + 4) & kScpsFireTestPacket)) {
            sizes.push_back(get_be32(c.payload.data() + 4) & 0xFFFF);
        }
    }
    return sizes;
}

TEST(PacketSizeSearch, FindsTheLargestSizeTheLinkCarries)
{
    const struct {
        unsigned link;
        std::vector<unsigned> tried;
        int result;
    } cases[] = {
        { 9000, { 1480 }, 0 }, { 1300, { 1480, 1420, 1360, 1300 }, 0 },
        { 900, { 1480, 1420, 1360, 1300, 1240, 1180, 1120, 1060, 1000 }, -4 },
        { 0, { 1480, 1420, 1360, 1300, 1240, 1180, 1120, 1060, 1000 }, -4 }, // a device that sends no test packets
    };
    for (const auto& c : cases) {
        sim::SimConfig config;
        config.no_test_packets = c.link == 0;
        sim::GevSimulator sim(config);
        sim::StreamConfig stream;
        stream.max_packet_size = c.link == 0 ? 9000 : c.link;
        sim.set_stream(stream);
        Device device(sim, with_mtu(sim, 1500));
        ASSERT_EQ(device->Open(kAccessExclusive | kAccessStopAfterPrivilege), 0);
        sim.clear_log();
        // A test packet normally arrives at once; the wait only bounds the sizes that never come.
        EXPECT_EQ(device->FindAndSetMaxPacketSize(1000, 1500, 4, 100), c.result) << c.link;
        EXPECT_EQ(scps_sizes_tried(sim), c.tried) << c.link;
        // A failed search gives the device back the size it had.
        EXPECT_EQ(sim.reg(reg::Scps), c.result == 0 ? c.tried.back() | kScpsDontFragment : 1500u) << c.link;
        EXPECT_EQ(sim.reg(reg::Scp), 0u); // the search leaves the stream closed
    }
}

TEST(PacketSizeSearch, RefusedBoundsSendNothing)
{
    sim::GevSimulator sim;
    Device small(sim, with_mtu(sim, 1000));
    ASSERT_EQ(small->Open(kAccessExclusive | kAccessStopAfterPrivilege), 0);
    sim.clear_log();
    EXPECT_EQ(small->FindAndSetMaxPacketSize(1000, 1500, 4, 20), -11);
    EXPECT_EQ(small->FindAndSetMaxPacketSize(1500, 1000, 4, 20), -11);
    EXPECT_TRUE(sim.commands().empty());
    small->Close();

    Device device(sim, with_mtu(sim, 1500));
    ASSERT_EQ(device->Open(kAccessExclusive | kAccessStopAfterPrivilege), 0);
    EXPECT_EQ(device->FindAndSetMaxPacketSize(1400, 1000, 4, 20), -1);
    EXPECT_EQ(device->FindAndSetMaxPacketSize(1000, 1400, 0, 20), -1);
    sim.clear_log();
    EXPECT_EQ(device->FindAndSetMaxPacketSize(1200, 1200, 4, 100), 0);
    EXPECT_EQ(scps_sizes_tried(sim), std::vector<unsigned> { 1200 });
    ASSERT_EQ(device->OpenStream(), 0);
    EXPECT_EQ(device->FindAndSetMaxPacketSize(1000, 1400, 4, 20), -2);
}

// Where the adapter's MTU is unknown, bounds past the 16 bits of the size field are the caller's only bound: the
// search stays within the field, and a lower bound past it is refused.
TEST(PacketSizeSearch, BoundsPastTheSizeFieldAreCutToIt)
{
    sim::GevSimulator sim;
    Device device(sim, with_mtu(sim, 1)); // 1: the MTU is unknown
    ASSERT_EQ(device->Open(kAccessExclusive | kAccessStopAfterPrivilege), 0);
    const auto scps_written = [&] {
        std::vector<uint32_t> values;
        for (const auto& c : sim.commands()) {
            if (c.command == 0x0082 && c.payload.size() == 8 && get_be32(c.payload.data()) == reg::Scps) {
                values.push_back(get_be32(c.payload.data() + 4));
            }
        }
        return values;
    };
    sim.clear_log();
    EXPECT_EQ(device->FindAndSetMaxPacketSize(0x10000, 0xFFFFFFFFu, 4, 10), -1);
    EXPECT_EQ(device->FindAndSetMaxPacketSize(0xFFFFFF00u, 0xFFFFFFFFu, 1, 10), -1);
    EXPECT_TRUE(scps_written().empty());
    for (const unsigned upper : { 0x10000u, 0xFFFFF900u, 0xFFFFFFFFu }) {
        SCOPED_TRACE(upper);
        sim.clear_log();
        EXPECT_EQ(device->FindAndSetMaxPacketSize(1000, upper, 1, 10), 0);
        const std::vector<uint32_t> written = scps_written();
        ASSERT_FALSE(written.empty());
        for (const uint32_t value : written) {
            EXPECT_EQ(value & ~(kScpsFireTestPacket | kScpsDontFragment | 0xFFFFu), 0u) << std::hex << value;
        }
        EXPECT_EQ(sim.reg(reg::Scps) & 0xFFFFu, scps_sizes_tried(sim).back());
        EXPECT_LE(sim.reg(reg::Scps) & 0xFFFFu, 9000u); // the simulated link's largest
    }
}

// A device that sends no test packets and has no source port (the stream socket takes datagrams from anyone),
// while another host keeps sending to the stream port: none of them passes for a test packet, and the search
// fails as it would in silence.
TEST(PacketSizeSearch, DatagramsFromAnotherHostAreNoTestPackets)
{
    sim::SimConfig config;
    config.no_test_packets = true;
    config.no_source_port = true;
    sim::GevSimulator sim(config);
    Device device(sim, with_mtu(sim, 1500));
    ASSERT_EQ(device->Open(kAccessExclusive | kAccessStopAfterPrivilege), 0);
    CUdp forger;
    ASSERT_TRUE(forger.Open(stoi4("127.0.0.2"), 0, 0, 0));
    std::atomic<bool> stop { false };
    std::atomic<int> forged { 0 };
    std::thread send([&] {
        const std::vector<uint8_t> junk(1000, 0x42);
        while (!stop) {
            const uint32_t port = sim.reg(reg::Scp) & 0xFFFFu;
            if (port != 0
                && forger.Send(junk.data(), static_cast<int>(junk.size()), stoi4("127.0.0.1"),
                       port_word(static_cast<uint16_t>(port)))
                    > 0) {
                ++forged;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const int result = device->FindAndSetMaxPacketSize(1000, 1500, 4, 30);
    stop = true;
    send.join();
    EXPECT_EQ(result, -4);
    EXPECT_GT(forged.load(), 0);
    EXPECT_EQ(sim.reg(reg::Scps), 1500u) << "a failed search keeps the size the device had";
}

class Streaming : public ::testing::Test {
protected:
    explicit Streaming(sim::SimConfig config = {})
        : sim(std::move(config))
    {
    }
    void SetUp() override
    {
        DeviceOptions options = test::fast_options(sim);
        options.on_filled = [this] {
            {
                std::lock_guard guard(filled_mutex);
                ++filled_count;
            }
            filled_changed.notify_all();
        };
        device = std::make_unique<Device>(sim, options);
        ASSERT_EQ((*device)->Open(kAccessExclusive), 0);
    }
    // Waits until `count` buffers have joined the filled queue since the start, without taking any.
    bool filled_reached(int count)
    {
        std::unique_lock lock(filled_mutex);
        return filled_changed.wait_for(lock, std::chrono::seconds(10), [&] { return filled_count >= count; });
    }
    void TearDown() override { device.reset(); }
    IDevice* dev() { return device->handle; }

    // Announces `count` buffers of `size` bytes, allocated by the device, and queues them.
    void announce(size_t count, size_t size)
    {
        buffers.resize(count);
        for (auto& b : buffers) {
            b = PayloadBuffer {};
            b.size = size;
            ASSERT_TRUE(dev()->AllocateBuffer(&b));
            ASSERT_TRUE(dev()->QueueFreeBuffer(&b));
        }
    }
    // The simulator's stream as configured, `packet_size` bytes a packet, and `count` buffers of `size` queued
    // for it before the stream starts.
    void start(const sim::StreamConfig& config, unsigned packet_size, size_t count, size_t size)
    {
        sim.set_stream(config);
        sim.set_reg(reg::Scps, packet_size);
        ASSERT_EQ(dev()->OpenStream(), 0);
        announce(count, size);
        ASSERT_EQ(dev()->StartStream(), 0);
    }
    // 100 x 100 frames from the simulator, the stream open and `count` buffers for them queued.
    void open_small_frames(size_t count)
    {
        sim::StreamConfig config;
        config.width = 100;
        config.height = 100;
        sim.set_stream(config);
        ASSERT_EQ(dev()->OpenStream(), 0);
        announce(count, 100 * 100);
    }

    // Streams `frames` frames; each frame's payload waits until the frame before it is delivered, as on a
    // link where a frame takes longer than a resend round trip. Returns the delivered buffers' state.
    struct Outcome {
        int complete = 0, incomplete = 0, mismatched = 0;
        std::vector<uint32_t> codes;
        std::string incomplete_frames; // block:code:copied/expected, for failure messages
    };
    Outcome stream(int frames, size_t frame_size)
    {
        Outcome out;
        std::vector<uint8_t> expected(frame_size);
        int delivered = 0;
        const auto take = [&](unsigned timeout_ms) {
            PayloadBuffer* b = nullptr;
            if (!dev()->GetFilledBuffer(&b, timeout_ms)) {
                return false;
            }
            ++delivered;
            out.codes.push_back(b->result);
            if (b->complete) {
                ++out.complete;
                sim::GevSimulator::fill_pattern(b->block_id, 0, expected.data(), frame_size);
                out.mismatched += std::memcmp(b->buffer, expected.data(), frame_size) != 0;
                out.mismatched += b->result != kResultOk;
            } else {
                ++out.incomplete;
                out.incomplete_frames += std::to_string(b->block_id) + ":" + std::to_string(b->result) + ":"
                    + std::to_string(b->payload_packets_copied) + "/" + std::to_string(b->trailer_packet_id) + " ";
            }
            dev()->QueueFreeBuffer(b);
            return true;
        };
        for (int i = 0; i < frames; ++i) {
            sim.send_frame(static_cast<uint64_t>(i + 1), [&] {
                while (delivered < i && take(1000)) { }
            });
        }
        sim.flush_stream();
        while (delivered < frames && take(300)) { }
        return out;
    }

    std::mutex filled_mutex;
    std::condition_variable filled_changed;
    int filled_count = 0;
    sim::GevSimulator sim;
    std::unique_ptr<Device> device;
    std::vector<PayloadBuffer> buffers;
};

TEST_F(Streaming, LossAndReorderingAreRepairedBitExact)
{
    if (lyx::kThreadSanitizer) {
        GTEST_SKIP() << "a thousand 1 MiB frames in real time are more than a thread-sanitized receiver keeps up with";
    }
    sim::StreamConfig config;
    config.width = 1024;
    config.height = 1024; // 1 MiB frames
    config.loss = 0.01;
    config.reorder = 0.01;
    config.duplicate = 0.002;
    ASSERT_NO_FATAL_FAILURE(start(config, 8192, 8, 1 << 20));
    EXPECT_TRUE(dev()->IsGrabbing());
    const Outcome out = stream(1000, 1 << 20);
    EXPECT_EQ(out.complete, 1000) << out.incomplete_frames;
    EXPECT_EQ(out.mismatched, 0);
    EXPECT_GT(sim.resend_requests(), 0);
    EXPECT_EQ(dev()->StopStream(), 0);
}

TEST_F(Streaming, StandardPacketsExtendedIdsAndLateTrailers)
{
    for (bool extended : { false, true }) {
        sim::StreamConfig config;
        config.width = 640;
        config.height = 480;
        config.extended_ids = extended;
        config.loss = 0.02;
        config.late_trailer = true;
        sim.set_stream(config);
        sim.set_reg(reg::Scps, 1500);
        ASSERT_EQ(dev()->OpenStream(), 0);
        announce(4, 640 * 480);
        ASSERT_EQ(dev()->StartStream(), 0);
        const Outcome out = stream(30, 640 * 480);
        EXPECT_EQ(out.complete, 30) << extended << " " << out.incomplete_frames;
        EXPECT_EQ(out.mismatched, 0);
        EXPECT_EQ(dev()->CloseStream(), 0);
        for (auto& b : buffers) {
            EXPECT_TRUE(dev()->ReleaseBuffer(&b));
        }
    }
}

TEST_F(Streaming, RefusedResendGivesIncompleteFramesAndNoCorruptOnes)
{
    sim::StreamConfig config;
    config.width = 512;
    config.height = 512;
    config.loss = 0.02;
    config.refuse_resend = true;
    ASSERT_NO_FATAL_FAILURE(start(config, 1500, 4, 512 * 512));
    const Outcome out = stream(60, 512 * 512);
    EXPECT_EQ(out.mismatched, 0);
    EXPECT_GT(out.incomplete, 0);
    EXPECT_EQ(out.complete + out.incomplete, 60);
    for (uint32_t code : out.codes) {
        EXPECT_TRUE(code == kResultOk || code == kResultUnavailable || code == kResultNext) << code;
    }
}

// A lossy device that declares resend or not, its frames sent back to back: only the one that declares it is
// asked for packets, and either way every frame is delivered once and in order, whole ones bit-exact and the
// rest incomplete, never as whole.
class ResendCapability : public Streaming, public testing::WithParamInterface<bool> {
protected:
    ResendCapability()
        : Streaming(config(GetParam()))
    {
    }
    static sim::SimConfig config(bool declared)
    {
        sim::SimConfig c;
        if (!declared) {
            c.gvcp_capability &= ~kGvcpCapPacketResend;
        }
        return c;
    }
};

TEST_P(ResendCapability, OnlyADeviceThatDeclaresItIsAskedAndEveryFrameIsDeliveredAsItCame)
{
    const bool declared = GetParam();
    // Fewer blocks than the assembly remembers: a resend answered very late cannot start one of them again.
    constexpr uint64_t kFrames = 14;
    constexpr size_t kBytes = 128 * 128; // 12 payload packets of 1500-byte packets
    sim::StreamConfig config;
    config.width = 128;
    config.height = 128;
    config.loss = 0.05;
    ASSERT_NO_FATAL_FAILURE(start(config, 1500, kFrames + 1, kBytes));
    for (uint64_t block = 1; block <= kFrames; ++block) {
        sim.send_frame(block);
        // Once a block has begun, the one two before it is out, whole or pushed out.
        ASSERT_TRUE(filled_reached(static_cast<int>(block) - 2)) << block;
    }
    config.loss = 0; // a whole last frame ends the blocks still in progress
    sim.set_stream(config);
    sim.send_frame(kFrames + 1);

    std::vector<uint8_t> expected(kBytes);
    uint64_t next = 1;
    int incomplete = 0;
    PayloadBuffer* b = nullptr;
    while (next <= kFrames + 1 && dev()->GetFilledBuffer(&b, 2000)) {
        SCOPED_TRACE(b->block_id);
        EXPECT_EQ(b->block_id, next++);
        if (b->complete) {
            EXPECT_EQ(b->result, kResultOk);
            sim::GevSimulator::fill_pattern(b->block_id, 0, expected.data(), kBytes);
            EXPECT_EQ(std::memcmp(b->buffer, expected.data(), kBytes), 0);
        } else {
            ++incomplete;
            EXPECT_TRUE(b->result == kResultNext || b->result == kResultOver3) << b->result;
        }
        if (!declared) {
            EXPECT_EQ(b->packets_requested, 0u);
        }
    }
    EXPECT_EQ(next, kFrames + 2) << "frames missing";
    // Requests reach the simulator's log on its own thread: the one without resend gets time for any to arrive.
    EXPECT_EQ(
        test::eventually([&] { return sim.count(Gvcp::PacketResend) > 0; }, std::chrono::milliseconds(300)), declared);
    if (!declared) {
        EXPECT_GT(incomplete, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Device, ResendCapability, testing::Bool(),
    [](const testing::TestParamInfo<bool>& info) { return info.param ? "Declares" : "DeclaresNot"; });

TEST_F(Streaming, BufferQueueRules)
{
    ASSERT_EQ(dev()->OpenStream(), 0);
    std::vector<PayloadBuffer> many(2048);
    std::vector<uint8_t> memory(16);
    for (size_t i = 0; i < many.size(); ++i) {
        many[i].buffer = memory.data();
        many[i].size = memory.size();
        EXPECT_EQ(dev()->QueueFreeBuffer(&many[i]), i < 2047) << i;
    }
    PayloadBuffer none {};
    EXPECT_FALSE(dev()->QueueFreeBuffer(&none)); // no buffer memory
    EXPECT_FALSE(dev()->AllocateBuffer(&none)); // size 0
    EXPECT_FALSE(dev()->AllocateBuffer(&many[0])); // has a buffer already

    PayloadBuffer* out = nullptr;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(dev()->GetFilledBuffer(&out, 0));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
    EXPECT_FALSE(dev()->GetFilledBuffer(nullptr, 10));

    PayloadBuffer own {};
    own.size = 4096;
    ASSERT_TRUE(dev()->AllocateBuffer(&own));
    ASSERT_EQ(dev()->StartStream(), 0);
    EXPECT_FALSE(dev()->ReleaseBuffer(&own)); // refused while grabbing
    EXPECT_NE(own.buffer, nullptr);
    EXPECT_EQ(dev()->StopStream(), 0);
    EXPECT_TRUE(dev()->ReleaseBuffer(&own));
    EXPECT_EQ(own.buffer, nullptr);
    // The stop emptied both rings: there is room for 2047 again.
    EXPECT_TRUE(dev()->QueueFreeBuffer(&many[0]));
}

TEST_F(Streaming, StopEmptiesTheRingsAndDiscardReturnsFilledBuffers)
{
    open_small_frames(3);
    ASSERT_EQ(dev()->StartStream(), 0);
    sim.send_frame(1);
    ASSERT_TRUE(filled_reached(1)); // frame 1 lands in the filled ring
    EXPECT_TRUE(dev()->DiscardFilledBuffer());
    // Its buffer is free again: three more frames find three buffers.
    for (uint64_t block = 3; block <= 5; ++block) {
        sim.send_frame(block);
    }
    std::vector<uint64_t> got;
    PayloadBuffer* b = nullptr;
    while (got.size() < 3 && dev()->GetFilledBuffer(&b, 3000)) {
        got.push_back(b->block_id);
    }
    EXPECT_EQ(got, (std::vector<uint64_t> { 3, 4, 5 }));
    EXPECT_EQ(dev()->StopStream(), 0);
    EXPECT_FALSE(dev()->GetFilledBuffer(&b, 0));
    sim.send_frame(6);
    ASSERT_EQ(dev()->StartStream(), 0);
    sim.send_frame(7);
    EXPECT_FALSE(dev()->GetFilledBuffer(&b, 100)); // nothing was queued since the stop
}

TEST_F(Streaming, AQueuedBufferIsInMemoryBeforeFramesArriveAndKeepsItsBytes)
{
    ASSERT_EQ(dev()->OpenStream(), 0);
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    const size_t size = 64 * page + 100; // a partial page at the end
    void* fresh = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(fresh, MAP_FAILED);
    const auto resident_pages = [&] {
        std::vector<unsigned char> in((size + page - 1) / page);
        EXPECT_EQ(::mincore(fresh, size, in.data()), 0);
        return std::count_if(in.begin(), in.end(), [](unsigned char v) { return (v & 1) != 0; });
    };
    ASSERT_EQ(resident_pages(), 0);
    auto* bytes = static_cast<unsigned char*>(fresh);
    bytes[0] = 0x5A; // the caller's own bytes stay as they are
    bytes[size - 1] = 0xA5;
    PayloadBuffer b {};
    b.buffer = fresh;
    b.size = size;
    ASSERT_TRUE(dev()->QueueFreeBuffer(&b));
    EXPECT_EQ(resident_pages(), static_cast<long>((size + page - 1) / page));
    EXPECT_EQ(bytes[0], 0x5A);
    EXPECT_EQ(bytes[size - 1], 0xA5);
    EXPECT_EQ(std::count(bytes + 1, bytes + size - 1, 0), static_cast<long>(size - 2));
    EXPECT_TRUE(dev()->ReleaseBuffer(&b));
    ::munmap(fresh, size);
}

TEST_F(Streaming, AnInterruptEndsTheWaitInProgressOrElseTheNextOne)
{
    open_small_frames(1);
    ASSERT_EQ(dev()->StartStream(), 0);
    const auto hour_wait = [&] {
        return std::async(std::launch::async, [&] {
            PayloadBuffer* out = nullptr;
            return dev()->GetFilledBuffer(&out, 3'600'000);
        });
    };
    dev()->InterruptFilledWait(); // nobody waits yet: the next wait ends at once
    auto first = hour_wait();
    ASSERT_EQ(first.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_FALSE(first.get());
    auto second = hour_wait();
    dev()->InterruptFilledWait(); // in progress or about to begin, it ends
    ASSERT_EQ(second.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_FALSE(second.get());
    // Each interrupt ended one wait; the next waits for its time or a frame.
    PayloadBuffer* b = nullptr;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(dev()->GetFilledBuffer(&b, 50));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    sim.send_frame(1);
    ASSERT_TRUE(dev()->GetFilledBuffer(&b, 3000));
    EXPECT_EQ(b->block_id, 1u);
}

TEST_F(Streaming, StopEndsAnIdleReceiveAtOnceAndTheStreamStartsAgain)
{
    open_small_frames(2);
    for (uint64_t block = 1; block <= 3; ++block) {
        ASSERT_EQ(dev()->StartStream(), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(30)); // the receive thread waits for packets
        const auto before = std::chrono::steady_clock::now();
        EXPECT_EQ(dev()->StopStream(), 0);
        // The receive thread sleeps long while nothing comes: a stop must not wait that out.
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(200)) << block;
    }
    for (auto& b : buffers) {
        ASSERT_TRUE(dev()->QueueFreeBuffer(&b)); // a stop empties the rings
    }
    ASSERT_EQ(dev()->StartStream(), 0);
    sim.send_frame(9);
    PayloadBuffer* b = nullptr;
    ASSERT_TRUE(dev()->GetFilledBuffer(&b, 3000));
    EXPECT_EQ(b->block_id, 9u);
    EXPECT_TRUE(b->complete);
}

// Between the frames of a steady stream the receive thread sleeps until the next is expected whole, not on the
// socket: a stop must end that sleep at once, not wait it out. A loaded machine may stall a stop now and then, so
// one of three tries in time passes.
TEST_F(Streaming, StopEndsAPacedSleepAtOnce)
{
    using namespace std::chrono;
    constexpr auto kPeriod = milliseconds(45); // paced, and a sleep a stop that waited it out would show
    constexpr auto kPrompt = milliseconds(20);
    open_small_frames(4);
    uint64_t block = 0;
    std::vector<long> took;
    for (int attempt = 0; attempt < 3; ++attempt) {
        ASSERT_EQ(dev()->StartStream(), 0);
        auto next = steady_clock::now();
        for (int i = 0; i < 6; ++i) {
            std::this_thread::sleep_until(next += kPeriod);
            sim.send_frame(++block);
            PayloadBuffer* b = nullptr;
            ASSERT_TRUE(dev()->GetFilledBuffer(&b, 2000)) << "block " << block;
            EXPECT_EQ(b->block_id, block);
            EXPECT_TRUE(b->complete);
            dev()->QueueFreeBuffer(b);
        }
        std::this_thread::sleep_for(milliseconds(5)); // the receive thread sleeps towards the next frame
        const auto before = steady_clock::now();
        EXPECT_EQ(dev()->StopStream(), 0);
        const auto stopped = steady_clock::now() - before;
        if (stopped < kPrompt) {
            return;
        }
        took.push_back(duration_cast<milliseconds>(stopped).count());
        for (auto& b : buffers) {
            ASSERT_TRUE(dev()->QueueFreeBuffer(&b)); // a stop empties the rings
        }
    }
    ADD_FAILURE() << "every stop waited: " << took[0] << ", " << took[1] << ", " << took[2] << " ms";
}

// A steady stream is taken a frame at a time when each is expected whole; frames that break the pace (one
// early, one after a pause) must still come within a period, and the steady ones within a fraction of it.
// A receiver that holds frames over is late in every round; a loaded machine makes a frame late now and then, so
// the pace is tried up to three rounds and one round with every frame in time passes.
TEST_F(Streaming, PacedFramesComeWithinTheirPeriod)
{
    using namespace std::chrono;
    open_small_frames(4);
    ASSERT_EQ(dev()->StartStream(), 0);
    constexpr auto kPeriod = milliseconds(30);
    // Generous for a loaded machine, and still short of the period a frame held over would add.
    constexpr auto kPrompt = milliseconds(20);
    struct Step {
        const char* what;
        milliseconds after; // since the frame before
        milliseconds within;
    };
    std::vector<Step> steps;
    for (int i = 0; i < 8; ++i) {
        steps.push_back({ "steady", kPeriod, kPrompt });
    }
    steps.push_back({ "early", milliseconds(5), kPeriod + kPrompt });
    for (int i = 0; i < 6; ++i) {
        steps.push_back({ "steady again", kPeriod, kPrompt });
    }
    steps.push_back({ "after a pause", milliseconds(300), kPrompt });
    uint64_t block = 0;
    const auto take = [&](milliseconds within, std::string& late) {
        sim.send_frame(++block);
        const auto sent = steady_clock::now();
        PayloadBuffer* b = nullptr;
        if (!dev()->GetFilledBuffer(&b, 2000)) {
            return false;
        }
        const auto waited = steady_clock::now() - sent;
        EXPECT_EQ(b->block_id, block);
        EXPECT_TRUE(b->complete);
        if (waited >= within && late.empty()) {
            late = "frame " + std::to_string(block) + " came after "
                + std::to_string(duration_cast<microseconds>(waited).count()) + " us";
        }
        dev()->QueueFreeBuffer(b);
        return true;
    };
    std::string late;
    std::this_thread::sleep_for(kPeriod);
    ASSERT_TRUE(take(seconds(1), late)) << "first, as the stream starts";
    ASSERT_EQ(late, "") << "first, as the stream starts";
    std::vector<std::string> rounds;
    for (int round = 0; round < 3; ++round) {
        std::string lateInRound;
        auto next = steady_clock::now();
        for (const Step& step : steps) {
            next += step.after;
            std::this_thread::sleep_until(next);
            std::string lateStep;
            ASSERT_TRUE(take(step.within, lateStep)) << step.what << " frame " << block;
            if (!lateStep.empty() && lateInRound.empty()) {
                lateInRound = std::string(step.what) + " " + lateStep;
            }
            next = std::max(next, steady_clock::now());
        }
        if (lateInRound.empty()) {
            return;
        }
        rounds.push_back(lateInRound);
    }
    ADD_FAILURE() << "late in every round: " << rounds[0] << "; " << rounds[1] << "; " << rounds[2];
}

TEST(StreamChannel, DeviceWithoutSourcePortStaysUnconnected)
{
    // SCSP refused, or read as 0: either way the device has no source port to connect to.
    for (const bool reads_zero : { false, true }) {
        sim::SimConfig config;
        config.no_source_port = reads_zero;
        sim::GevSimulator sim(config);
        if (!reads_zero) {
            sim.faults().fail_address = reg::Scsp;
        }
        Device device(sim);
        ASSERT_EQ(device->Open(kAccessExclusive | kAccessStopAfterPrivilege), 0);
        testing::internal::CaptureStdout();
        EXPECT_EQ(device->OpenStream(), 0) << reads_zero;
        EXPECT_NE(
            testing::internal::GetCapturedStdout().find("Firewall Traversal not supported! \n"), std::string::npos);
        EXPECT_NE(sim.reg(reg::Scp), 0u);
        EXPECT_EQ(sim.reg(reg::Scda), 0x7F000001u);
        EXPECT_EQ(device->CloseStream(), 0);
        EXPECT_EQ(sim.reg(reg::Scp), 0u);
        EXPECT_EQ(device->CloseStream(), -1);
    }
}

TEST(StreamChannel, HeartbeatLossIsNotCountedWhileFramesArrive)
{
    sim::GevSimulator sim;
    DeviceOptions options = test::fast_options(sim);
    // One try of 100 ms: a heartbeat fails every 150 ms or so once the device is silent, and the set-up's
    // commands still get their answers on a loaded machine (10 ms failed the open there).
    options.command = { 100, 1 };
    Device device(sim, options);
    ASSERT_EQ(device->Open(kAccessExclusive), 0);
    sim::StreamConfig config;
    config.width = 64;
    config.height = 64;
    sim.set_stream(config);
    ASSERT_EQ(device->OpenStream(), 0);
    std::vector<PayloadBuffer> buffers(4);
    for (auto& b : buffers) {
        b.size = 64 * 64;
        ASSERT_TRUE(device->AllocateBuffer(&b));
        ASSERT_TRUE(device->QueueFreeBuffer(&b));
    }
    ASSERT_EQ(device->StartStream(), 0);
    sim.faults().silent = true; // control channel dead, stream alive
    // Frames for over a second: the failures of that time, counted, would have closed the device.
    for (uint64_t block = 1; block <= 50; ++block) {
        sim.send_frame(block);
        PayloadBuffer* b = nullptr;
        if (device->GetFilledBuffer(&b, 20)) {
            device->QueueFreeBuffer(b);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(device->IsOpen());
    // Once the frames stop, it is lost.
    ASSERT_TRUE(test::eventually([&] { return !device->IsOpen(); }, std::chrono::milliseconds(10000)));
    EXPECT_FALSE(device->IsGrabbing());
}

} // namespace
} // namespace gev
