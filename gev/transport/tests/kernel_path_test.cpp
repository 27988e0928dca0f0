// The filter-driver client and the kernel path of a device, over the in-process fake of the kernel service.
#include "gev/discovery.h"
#include "gev/filter_drv.h"
#include "gevsim/fake_gev_service.h"
#include "sim_fixture.h"

#include <chrono>
#include <cstring>
#include <future>
#include <gtest/gtest.h>
#include <optional>

namespace gev {
namespace {

// With no service registered the client object still constructs, but it never opens. Each call
// that needs the service answers with its own failure value: false, nullptr or 0.
TEST(FilterDrv, WithoutTheServiceEverythingFailsCleanly)
{
    EXPECT_FALSE(isDriverInstalled());
    CFilterDrv drv;
    EXPECT_FALSE(drv.IsOpen());
    // NewBuf writes its failure to stdout, so the capture has to be running before the call. The
    // exact text, newline included, is compared.
    testing::internal::CaptureStdout();
    EXPECT_EQ(drv.NewBuf(1024), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "allocate kbuf error!\n");
    EXPECT_FALSE(drv.StartGrab());
    EXPECT_FALSE(drv.StopGrab());
    int dummy = 0;
    EXPECT_FALSE(drv.QueueBuf(&dummy));
    EXPECT_EQ(drv.Grab(), nullptr);
    EXPECT_EQ(drv.GetVer(), 0);
    // The grab settings live in the client itself, so they can be set and read back without a
    // service.
    drv.SetGrabTimeout(123);
    drv.SetRrsInterval(7);
    EXPECT_EQ(drv.GetGrabTimeout(), 123u);
    EXPECT_EQ(drv.GrabParam().rrsi, 7u);
    EXPECT_EQ(drv.GrabParam().blf, 0xFFFFFFFFu); // defaults stand
    EXPECT_EQ(drv.GrabParam().ovd, 3000u);
}

// Follows one buffer through its whole life: allocated, filled by the service, grabbed, queued
// again, and released only once the service agrees.
TEST(FilterDrv, BuffersLiveInSharedMemoryAndReleaseReportsRefusal)
{
    sim::FakeGevServiceRegistration fake;
    EXPECT_TRUE(isDriverInstalled());
    CFilterDrv drv;
    ASSERT_TRUE(drv.IsOpen());
    EXPECT_EQ(drv.GetVer(), 258);
    auto* data = static_cast<uint8_t*>(drv.NewBuf(65536));
    ASSERT_NE(data, nullptr);
    // The pointer handed out is the payload, which lies kPayloadHeaderSize bytes into the mapping.
    // Stepping back over the header must therefore land on a 4096-byte page boundary.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(data - kPayloadHeaderSize) % 4096, 0u);
    EXPECT_EQ(drv.GrabParam().sz, 65536u);
    data[65535] = 1; // the whole payload area is mapped
    ASSERT_NE(drv.GetBufHeader(data), nullptr);

    // An address that NewBuf never returned is turned down by queue, release and header lookup
    // alike.
    int foreign = 0;
    EXPECT_FALSE(drv.QueueBuf(&foreign));
    EXPECT_FALSE(drv.ReleaseBuf(&foreign));
    EXPECT_EQ(drv.GetBufHeader(&foreign), nullptr);

    drv.SetPacketSize(1500);
    // A time-out of 0 turns Grab into a poll: nullptr comes back at once when no buffer is filled.
    drv.SetGrabTimeout(0);
    ASSERT_TRUE(drv.StartGrab());
    EXPECT_EQ(drv.Grab(), nullptr); // nothing filled, no wait
    sim::FakeFrame frame;
    frame.block_id = 42;
    frame.payload = { 1, 2, 3 };
    // The fill finds a buffer although QueueBuf was never called with success: a buffer from
    // NewBuf is available to the service as soon as the grab starts.
    ASSERT_TRUE(fake.service().fill(frame));
    EXPECT_EQ(drv.Grab(), data);
    EXPECT_EQ(drv.GetBufHeader(data)->BlockId(), 42u);
    EXPECT_TRUE(drv.GetBufHeader(data)->IsComplete());
    EXPECT_EQ(data[2], 3);
    EXPECT_TRUE(drv.QueueBuf(data));
    EXPECT_TRUE(drv.StopGrab());
    EXPECT_EQ(drv.Grab(), nullptr);

    // A refused release must leave the buffer known to the client. That is why the same pointer
    // can be released once the service agrees, and why only the attempt after that fails.
    fake.service().refuse_release = true;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(drv.ReleaseBuf(data)); // the service refused: no success is reported
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "set iobod error!\n");
    fake.service().refuse_release = false;
    EXPECT_TRUE(drv.ReleaseBuf(data));
    EXPECT_FALSE(drv.ReleaseBuf(data));
}

// Frames are put straight into the service's buffers with fill(), while the simulator only answers
// register accesses. The fake is registered before the device is created, because the device
// already reports the kernel path right after its creation.
TEST(KernelPath, DeviceStreamsThroughTheKernelService)
{
    sim::FakeGevServiceRegistration fake;
    sim::GevSimulator sim;
    test::Device device(sim);
    ASSERT_TRUE(device->UsesKernelPath());
    ASSERT_EQ(device->Open(kAccessExclusive), 0);
    ASSERT_EQ(device->OpenStream(), 0);
    std::vector<PayloadBuffer> buffers(3);
    for (auto& b : buffers) {
        b.size = 4096;
        ASSERT_TRUE(device->AllocateBuffer(&b));
    }
    // The packet size is set in the device register before the start, since StartStream hands the
    // service its grab parameters, and 1400 must show up there as pksz.
    sim.set_reg(reg::Scps, 1400);
    ASSERT_EQ(device->StartStream(), 0);
    // Stays false even though the stream has started: on this path it is the service that grabs.
    EXPECT_FALSE(device->IsGrabbing());
    const auto param = fake.service().grab_param();
    ASSERT_TRUE(param.has_value());
    EXPECT_EQ(param->pksz, 1400u);
    EXPECT_EQ(param->sz, 4096u);
    // The loopback address in network byte order, read as a little-endian word: the first octet,
    // 127 (0x7F), is in the lowest byte.
    EXPECT_EQ(param->hostIp, 0x0100007Fu);
    EXPECT_EQ(param->hostPort, port_word(static_cast<uint16_t>(sim.reg(reg::Scp))));
    EXPECT_EQ(param->camPort, port_word(static_cast<uint16_t>(sim.reg(reg::Scsp))));

    // The service's result numbers are translated, not passed through: 4 must come out as
    // kResultNext, for example, and 99 as kResultDiscard. Six frames pass through three buffers,
    // so each one has to be queued again at the end of its round.
    const struct {
        uint32_t kernel_result;
        bool complete;
        uint32_t code;
    } frames[] = { { 0, true, kResultOk }, { 4, false, kResultNext }, { 6, false, kResultOver3 },
        { 3, false, kResultResendOverflow }, { 12, false, kResultUnavailable }, { 99, false, kResultDiscard } };
    uint64_t block = 1;
    for (const auto& f : frames) {
        sim::FakeFrame frame;
        // The increment happens here, so the payload below is filled with the next number: block 1
        // carries bytes of 2. The check of the last byte uses the same advanced value.
        frame.block_id = block++;
        frame.result = f.kernel_result;
        frame.trailer = f.complete;
        frame.size_x = 64;
        frame.size_y = 64;
        frame.payload.assign(4096, static_cast<uint8_t>(block));
        ASSERT_TRUE(fake.service().fill(frame));
        PayloadBuffer* out = nullptr;
        ASSERT_TRUE(device->GetFilledBuffer(&out, 100));
        EXPECT_EQ(out->block_id, frame.block_id);
        EXPECT_EQ(out->complete, f.complete);
        EXPECT_EQ(out->result, f.code) << f.kernel_result;
        EXPECT_EQ(out->data_bytes_per_packet, 0u);
        EXPECT_EQ(out->size_x, 64u);
        EXPECT_EQ(out->bytes_copied, 4096u); // as the service counted what it wrote
        EXPECT_EQ(out->payload_bytes_received, 4096u);
        EXPECT_EQ(out->leader_packets, 1u);
        EXPECT_EQ(out->payload_packets_received, f.complete ? 1u : 2u);
        EXPECT_EQ(static_cast<uint8_t*>(out->buffer)[4095], static_cast<uint8_t>(block));
        EXPECT_TRUE(device->QueueFreeBuffer(out));
    }
    // The time-out given to GetFilledBuffer travels on to the service: this is the 100 from the
    // loop above.
    EXPECT_EQ(fake.service().grab_param()->grabTimeout, 100u);
    PayloadBuffer* none = nullptr;
    EXPECT_FALSE(device->GetFilledBuffer(&none, 0));
    EXPECT_TRUE(device->DiscardFilledBuffer());
    EXPECT_TRUE(device->ReleaseBuffer(&buffers[0])); // not refused while the kernel grabs
    EXPECT_EQ(buffers[0].buffer, nullptr);
    EXPECT_EQ(device->StopStream(), 0);
    EXPECT_EQ(device->StopStream(), -1);
    EXPECT_EQ(device->CloseStream(), -1);
    // Close succeeds although CloseStream has just returned -1 and two buffers are still
    // allocated, and it leaves the stream channel's port register at 0.
    EXPECT_EQ(device->Close(), 0);
    EXPECT_EQ(sim.reg(reg::Scp), 0u);
}

TEST(FilterDrv, AServiceThatGoesAwayEndsTheGrabInProgressAndLeavesOnlyOurMappingsToDrop)
{
    // Held in an optional so that the registration can be removed in mid-test while the client
    // lives on.
    std::optional<sim::FakeGevServiceRegistration> fake(std::in_place);
    CFilterDrv drv;
    std::vector<void*> buffers;
    for (int i = 0; i < 3; ++i) {
        buffers.push_back(drv.NewBuf(4096));
        ASSERT_NE(buffers.back(), nullptr);
    }
    drv.SetPacketSize(1500);
    // Ten seconds, so that a Grab returning within one second can only have been ended by the
    // service going away.
    drv.SetGrabTimeout(10000);
    ASSERT_TRUE(drv.StartGrab());
    // This reference is valid only until fake.reset(), so the service is ended through it before
    // that.
    sim::FakeGevService& service = fake->service();
    auto grab = std::async(std::launch::async, [&] { return drv.Grab(); });
    // Still waiting after 50 ms: the Grab is really blocked when the service ends, not finished
    // beforehand.
    ASSERT_EQ(grab.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    const auto waited = test::elapsed([&] {
        service.end();
        EXPECT_EQ(grab.get(), nullptr);
    });
    EXPECT_LT(waited.count(), 1000);
    fake.reset(); // and nothing is found under its name any more
    EXPECT_FALSE(isDriverInstalled());

    EXPECT_FALSE(drv.IsOpen());
    // One capture spans all the calls that follow, so the comparison at the end also proves that
    // the releases print nothing; the single line comes from NewBuf.
    testing::internal::CaptureStdout();
    EXPECT_EQ(drv.Grab(), nullptr);
    EXPECT_FALSE(drv.QueueBuf(buffers[0]));
    EXPECT_FALSE(drv.StopGrab());
    EXPECT_FALSE(drv.StartGrab());
    EXPECT_EQ(drv.NewBuf(4096), nullptr);
    for (void* b : buffers) {
        EXPECT_TRUE(drv.ReleaseBuf(b));
        EXPECT_EQ(drv.GetBufHeader(b), nullptr);
    }
    // The first release made the client forget the buffer, so a second one fails even with no
    // service left to refuse it.
    EXPECT_FALSE(drv.ReleaseBuf(buffers[0]));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "allocate kbuf error!\n"); // no refusal is reported
}

// A device streaming on the kernel path when the service ends mid-stream; it comes back or stays away.
class ServiceLoss : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        // The service must be there before the device is created, or the device would take the
        // socket path and the assertion below would fail.
        fake.emplace();
        device.emplace(sim);
        ASSERT_TRUE(dev().UsesKernelPath());
        ASSERT_EQ(dev().Open(kAccessExclusive), 0);
        ASSERT_EQ(dev().OpenStream(), 0);
        sim.set_reg(reg::Scps, 1400);
        Allocate();
        ASSERT_EQ(dev().StartStream(), 0);
    }
    void Allocate()
    {
        // Replaces the whole vector, so a caller has to release the old buffers or move them out
        // first; their descriptors are gone afterwards.
        buffers = std::vector<PayloadBuffer>(4);
        for (auto& b : buffers) {
            b.size = 4096;
            ASSERT_TRUE(dev().AllocateBuffer(&b));
        }
    }
    IDevice& dev() { return *device->handle; }

    // Members are destroyed in reverse order: the device goes before the simulator it was built
    // on, and the service registration goes last.
    std::optional<sim::FakeGevServiceRegistration> fake;
    sim::GevSimulator sim;
    std::optional<test::Device> device;
    std::vector<PayloadBuffer> buffers;
};

TEST_P(ServiceLoss, WaitsEndWithoutSpinningStopAndReleaseWorkAndTheNextGrabTakesANewPath)
{
    const bool service_back = GetParam();
    sim::FakeFrame frame;
    frame.block_id = 7;
    frame.payload.assign(4096, 7);
    ASSERT_TRUE(fake->service().fill(frame));
    PayloadBuffer* out = nullptr;
    ASSERT_TRUE(dev().GetFilledBuffer(&out, 100));
    EXPECT_TRUE(dev().QueueFreeBuffer(out));
    EXPECT_FALSE(dev().StreamLost());

    // The wait in progress ends as the service goes, long before its time-out.
    auto wait = std::async(std::launch::async, [&] {
        PayloadBuffer* none = nullptr;
        return dev().GetFilledBuffer(&none, 60000);
    });
    ASSERT_EQ(wait.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    fake->service().end();
    fake.reset();
    ASSERT_EQ(wait.wait_for(std::chrono::seconds(2)), std::future_status::ready);
    EXPECT_FALSE(wait.get());
    EXPECT_TRUE(dev().StreamLost());
    // Losing the service does not switch the path by itself. The device stays on the kernel path
    // until the stream is set up anew.
    EXPECT_TRUE(dev().UsesKernelPath());

    // Later waits end at their time-out and burn no CPU in between; a stop ends one early.
    for (const unsigned timeout_ms : { 0u, 50u, 200u }) {
        PayloadBuffer* none = nullptr;
        // CPU time is measured for this thread alone, next to the elapsed time: a wait that polled
        // in a loop would meet the time-out but fail the CPU limit.
        const auto cpu = test::thread_cpu();
        const auto waited = test::elapsed([&] { EXPECT_FALSE(dev().GetFilledBuffer(&none, timeout_ms)); });
        EXPECT_GE(waited.count(), static_cast<long>(timeout_ms) - 1) << timeout_ms;
        EXPECT_LT(waited.count(), static_cast<long>(timeout_ms) + 500) << timeout_ms;
        EXPECT_LT((test::thread_cpu() - cpu).count(), 20000) << timeout_ms;
        EXPECT_EQ(none, nullptr);
    }
    auto long_wait = std::async(std::launch::async, [&] {
        PayloadBuffer* none = nullptr;
        return dev().GetFilledBuffer(&none, 60000);
    });
    ASSERT_EQ(long_wait.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    EXPECT_EQ(dev().StopStream(), 0); // the grab ended with the service
    ASSERT_EQ(long_wait.wait_for(std::chrono::seconds(2)), std::future_status::ready);
    EXPECT_FALSE(long_wait.get());
    EXPECT_FALSE(dev().QueueFreeBuffer(&buffers[0]));
    EXPECT_EQ(dev().StartStream(), -11); // its buffers went with the service
    EXPECT_EQ(dev().CloseStream(), 0);
    for (auto& b : buffers) {
        EXPECT_TRUE(dev().ReleaseBuffer(&b));
        EXPECT_EQ(b.buffer, nullptr);
    }

    // The service returns only after the stream is closed and the old buffers are released, so the
    // reopened stream makes a fresh choice of path.
    if (service_back) {
        fake.emplace();
    }
    ASSERT_EQ(dev().OpenStream(), 0);
    Allocate();
    EXPECT_FALSE(dev().StreamLost());
    EXPECT_EQ(dev().UsesKernelPath(), service_back);
    ASSERT_EQ(dev().StartStream(), 0);
    if (service_back) {
        // Only the block id changes. The payload is still the 4096 bytes of 7 from the start of
        // the test, hence the 7 expected in the last byte.
        frame.block_id = 8;
        ASSERT_TRUE(fake->service().fill(frame));
        ASSERT_TRUE(dev().GetFilledBuffer(&out, 1000));
        EXPECT_EQ(out->block_id, 8u);
        EXPECT_EQ(static_cast<uint8_t*>(out->buffer)[4095], 7);
    } else {
        sim::StreamConfig config;
        config.width = 64;
        config.height = 64;
        sim.set_stream(config);
        // On the socket path the test queues the buffers itself before the first frame, unlike the
        // kernel branch, where the service can fill them straight after allocation.
        for (auto& b : buffers) {
            ASSERT_TRUE(dev().QueueFreeBuffer(&b));
        }
        bool got = false;
        // Sends up to 19 frames and stops at the first one delivered, so a single missed frame
        // does not fail the test.
        for (uint64_t block = 1; block < 20 && !got; ++block) {
            sim.send_frame(block);
            got = dev().GetFilledBuffer(&out, 200);
        }
        ASSERT_TRUE(got);
        EXPECT_EQ(out->size_x, 64u);
    }
    EXPECT_EQ(dev().CloseStream(), 0);
    for (auto& b : buffers) {
        EXPECT_TRUE(dev().ReleaseBuffer(&b));
    }
    EXPECT_EQ(dev().Close(), 0);
}

// A consumer that gives up the lost service's buffers only after it announced new ones, or never.
TEST_P(ServiceLoss, BuffersOfTheLostServiceAreReleasedAfterANewPathWasTaken)
{
    // The service ends while the stream from SetUp is still running; no StopStream comes before
    // CloseStream here.
    fake->service().end();
    fake.reset();
    if (GetParam()) {
        fake.emplace();
    }
    PayloadBuffer* none = nullptr;
    EXPECT_FALSE(dev().GetFilledBuffer(&none, 0));
    EXPECT_EQ(dev().CloseStream(), 0);
    // Moving the vector keeps the lost service's descriptors alive and unchanged while Allocate
    // fills a new set.
    std::vector<PayloadBuffer> old = std::move(buffers);
    Allocate(); // the new path
    EXPECT_EQ(dev().UsesKernelPath(), GetParam());
    // These buffers belong to a path the device has already left, yet each must still be released
    // and its pointer cleared.
    for (auto& b : old) {
        EXPECT_TRUE(dev().ReleaseBuffer(&b));
        EXPECT_EQ(b.buffer, nullptr);
        if (GetParam()) {
            EXPECT_FALSE(dev().ReleaseBuffer(&b)); // known to no path (the socket path takes any)
        }
    }
    for (auto& b : buffers) {
        EXPECT_TRUE(dev().ReleaseBuffer(&b));
    }
}

// Runs both ServiceLoss tests twice, with the service staying away and with it coming back.
INSTANTIATE_TEST_SUITE_P(ServiceBack, ServiceLoss, ::testing::Bool(),
    [](const auto& info) { return info.param ? "ServiceBack" : "ServiceStillGone"; });

TEST(KernelPath, NoServiceMeansTheSocketPath)
{
    sim::GevSimulator sim;
    test::Device device(sim);
    EXPECT_FALSE(device->UsesKernelPath());
}

} // namespace
} // namespace gev
