// The filter-driver client and the kernel path of a device, over the in-process fake of the kernel service.
#include "gev/discovery.h"
#include "gev/filter_drv.h"
#include "gevsim/fake_gev_service.h"
#include "sim_fixture.h"

#include <cstring>
#include <gtest/gtest.h>

namespace gev {
namespace {

TEST(FilterDrv, WithoutTheServiceEverythingFailsCleanly)
{
    EXPECT_FALSE(isDriverInstalled());
    CFilterDrv drv;
    EXPECT_FALSE(drv.IsOpen());
    testing::internal::CaptureStdout();
    EXPECT_EQ(drv.NewBuf(1024), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "allocate kbuf error!\n");
    EXPECT_FALSE(drv.StartGrab());
    EXPECT_FALSE(drv.StopGrab());
    int dummy = 0;
    EXPECT_FALSE(drv.QueueBuf(&dummy));
    EXPECT_EQ(drv.Grab(), nullptr);
    EXPECT_EQ(drv.GetVer(), 0);
    drv.SetGrabTimeout(123);
    drv.SetRrsInterval(7);
    EXPECT_EQ(drv.GetGrabTimeout(), 123u);
    EXPECT_EQ(drv.GrabParam().rrsi, 7u);
    EXPECT_EQ(drv.GrabParam().blf, 0xFFFFFFFFu); // defaults stand
    EXPECT_EQ(drv.GrabParam().ovd, 3000u);
}

TEST(FilterDrv, BuffersLiveInSharedMemoryAndReleaseReportsRefusal)
{
    sim::FakeGevServiceRegistration fake;
    EXPECT_TRUE(isDriverInstalled());
    CFilterDrv drv;
    ASSERT_TRUE(drv.IsOpen());
    EXPECT_EQ(drv.GetVer(), 258);
    auto* data = static_cast<uint8_t*>(drv.NewBuf(65536));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(data - kPayloadHeaderSize) % 4096, 0u);
    EXPECT_EQ(drv.GrabParam().sz, 65536u);
    data[65535] = 1; // the whole payload area is mapped
    ASSERT_NE(drv.GetBufHeader(data), nullptr);

    int foreign = 0;
    EXPECT_FALSE(drv.QueueBuf(&foreign));
    EXPECT_FALSE(drv.ReleaseBuf(&foreign));
    EXPECT_EQ(drv.GetBufHeader(&foreign), nullptr);

    drv.SetPacketSize(1500);
    drv.SetGrabTimeout(0);
    ASSERT_TRUE(drv.StartGrab());
    EXPECT_EQ(drv.Grab(), nullptr); // nothing filled, no wait
    sim::FakeFrame frame;
    frame.block_id = 42;
    frame.payload = { 1, 2, 3 };
    ASSERT_TRUE(fake.service().fill(frame));
    EXPECT_EQ(drv.Grab(), data);
    EXPECT_EQ(drv.GetBufHeader(data)->BlockId(), 42u);
    EXPECT_TRUE(drv.GetBufHeader(data)->IsComplete());
    EXPECT_EQ(data[2], 3);
    EXPECT_TRUE(drv.QueueBuf(data));
    EXPECT_TRUE(drv.StopGrab());
    EXPECT_EQ(drv.Grab(), nullptr);

    fake.service().refuse_release = true;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(drv.ReleaseBuf(data)); // the service refused: no success is reported
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "set iobod error!\n");
    fake.service().refuse_release = false;
    EXPECT_TRUE(drv.ReleaseBuf(data));
    EXPECT_FALSE(drv.ReleaseBuf(data));
}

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
    sim.set_reg(reg::Scps, 1400);
    ASSERT_EQ(device->StartStream(), 0);
    EXPECT_FALSE(device->IsGrabbing());
    const auto param = fake.service().grab_param();
    ASSERT_TRUE(param.has_value());
    EXPECT_EQ(param->pksz, 1400u);
    EXPECT_EQ(param->sz, 4096u);
    EXPECT_EQ(param->hostIp, 0x0100007Fu);
    EXPECT_EQ(param->hostPort, port_word(static_cast<uint16_t>(sim.reg(reg::Scp))));
    EXPECT_EQ(param->camPort, port_word(static_cast<uint16_t>(sim.reg(reg::Scsp))));

    const struct {
        uint32_t kernel_result;
        bool complete;
        uint32_t code;
    } frames[] = { { 0, true, kResultOk }, { 4, false, kResultNext }, { 6, false, kResultOver3 },
        { 3, false, kResultResendOverflow }, { 12, false, kResultUnavailable }, { 99, false, kResultDiscard } };
    uint64_t block = 1;
    for (const auto& f : frames) {
        sim::FakeFrame frame;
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
    EXPECT_EQ(fake.service().grab_param()->grabTimeout, 100u);
    PayloadBuffer* none = nullptr;
    EXPECT_FALSE(device->GetFilledBuffer(&none, 0));
    EXPECT_TRUE(device->DiscardFilledBuffer());
    EXPECT_TRUE(device->ReleaseBuffer(&buffers[0])); // not refused while the kernel grabs
    EXPECT_EQ(buffers[0].buffer, nullptr);
    EXPECT_EQ(device->StopStream(), 0);
    EXPECT_EQ(device->StopStream(), -1);
    EXPECT_EQ(device->CloseStream(), -1);
    EXPECT_EQ(device->Close(), 0);
    EXPECT_EQ(sim.reg(reg::Scp), 0u);
}

TEST(KernelPath, NoServiceMeansTheSocketPath)
{
    sim::GevSimulator sim;
    test::Device device(sim);
    EXPECT_FALSE(device->UsesKernelPath());
}

} // namespace
} // namespace gev
