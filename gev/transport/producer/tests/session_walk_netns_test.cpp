// A whole consumer session through the loaded producer against the simulator, on the socket path and beside the
// packet-filter service.
#include "gevsim/namespace_camera.h"
#include "peer_consumer_fixture.h"
#include "service.h"
#include "session_walk.h"

#include <cstring>
#include <filesystem>
#include <sched.h>
#include <sys/mount.h>
#include <vector>

namespace GenTL::consumer::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSerial = "WALK-SERIAL";
constexpr size_t kWidth = 640, kHeight = 480;

class SimulatorWalk : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!ns.ok()) {
            GTEST_SKIP() << "network namespace test skipped: " << ns.error();
        }
        sim = GenTL::test::StartCameraIn(ns, kSerial);
        ASSERT_NE(sim, nullptr);
        gev::sim::StreamConfig stream;
        stream.width = kWidth;
        stream.height = kHeight;
        sim->set_stream(stream);
        // The simulator stamps frame n with n * 1000 ticks; a microsecond tick, as cameras have.
        sim->set_reg(0x093C, 0);
        sim->set_reg(0x0940, 1'000'000);
        source.tick_frequency = 1'000'000;
        source.serial = kSerial;
        source.width = kWidth;
        source.height = kHeight;
        source.pixel_format = 0x01080001;
        source.send = [this](uint64_t n) { sim->send_frame(n); };
        source.pixels = [this](const Frame& frame) {
            std::vector<uint8_t> sent(frame.filled);
            gev::sim::GevSimulator::fill_pattern(frame.frame_id, 0, sent.data(), sent.size());
            if (std::memcmp(frame.data, sent.data(), sent.size()) != 0) {
                return ::testing::AssertionFailure() << "frame " << frame.frame_id << " differs from what was sent";
            }
            return ::testing::AssertionSuccess();
        };
    }
    void TearDown() override { sim.reset(); }

    gev::test::NetnsPair ns;
    std::unique_ptr<gev::sim::GevSimulator> sim;
    WalkSource source;
};

TEST_F(SimulatorWalk, OnTheSocketPath)
{
    ASSERT_TRUE(ns.run_in(ns.host_ns(), [&] { WalkWholeSession(source); }));
}

// The loaded producer looks for the service at its fixed place; this thread and those it starts see a mount
// namespace of their own with an empty folder there, so no service of the machine's takes part.
void StartServiceOfOurOwn(gevfilter::LyxGevService& service)
{
    ASSERT_EQ(::unshare(CLONE_NEWNS), 0) << std::strerror(errno);
    ASSERT_EQ(::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0) << std::strerror(errno);
    const fs::path dir = lyx::iokit::kServiceSocketDir;
    const fs::path above = dir.parent_path();
    ASSERT_EQ(::mount("tmpfs", above.c_str(), "tmpfs", 0, "mode=0755"), 0) << std::strerror(errno);
    fs::create_directories(dir);
    gevfilter::ServerOptions options;
    options.socket_path = (dir / "LyxGevService.sock").string();
    std::string error;
    ASSERT_TRUE(service.start(options, &error)) << error;
}

// Walks `source` beside a service of our own: first with both kinds of buffer, which take the socket path
// beside it (unless `producer_buffers_only`), then with the producer's buffers alone, which the service holds and
// fills.
void WalkBesideTheService(WalkSource source, bool producer_buffers_only)
{
    gevfilter::LyxGevService service;
    StartServiceOfOurOwn(service);
    if (::testing::Test::HasFatalFailure()) {
        return;
    }
    if (!producer_buffers_only) {
        WalkWholeSession(source);
    }
    bool held = false;
    source.started = [&](GenTLSession&) { held = service.server() != nullptr && service.server()->bytes_held() > 0; };
    WalkWholeSession(source, 8, 8);
    EXPECT_TRUE(held) << "the service did not hold the producer's buffers";
    service.stop();
}

TEST_F(SimulatorWalk, BesideThePacketFilterService)
{
    ASSERT_TRUE(ns.run_in(ns.host_ns(), [&] { WalkBesideTheService(source, false); }));
}

constexpr uint64_t kPacketSizeRegister = 0x0D04;

// aravis' fake camera sending jumbo packets, its frames filled by the service: every byte the peer's.
TEST_F(PeerConsumer, JumboPacketsOfThePeerThroughThePacketFilterService)
{
    start_peer();
    if (!peer) {
        return;
    }
    ASSERT_TRUE(gev::test::NetnsPair::ip({ "-n", ns.host_ns(), "link", "set", ns.host_if(), "mtu", "9000" }));
    ASSERT_TRUE(gev::test::NetnsPair::ip({ "-n", ns.device_ns(), "link", "set", ns.device_if(), "mtu", "9000" }));
    WalkSource source;
    source.serial = kPeerSerial;
    source.width = source.height = 512;
    source.pixel_format = kMono8;
    source.pixels = ShowsPeerPattern;
    source.opened = [](GenTLSession& session) {
        feature<GenApi::CFloatPtr>(session, "AcquisitionFrameRate")->SetValue(100.0);
        // Its description names no packet size: the standard's stream channel register, big-endian.
        uint8_t word[4] = { 0, 0, 0x20, 0 };
        size_t size = sizeof word;
        ASSERT_EQ(session.cti().GCWritePort(session.port(), kPacketSizeRegister, word, &size), GC_ERR_SUCCESS);
        uint8_t back[4] = {};
        size = sizeof back;
        ASSERT_EQ(session.cti().GCReadPort(session.port(), kPacketSizeRegister, back, &size), GC_ERR_SUCCESS);
        EXPECT_EQ((back[2] << 8) | back[3], 8192);
    };
    ASSERT_TRUE(ns.run_in(ns.host_ns(), [&] { WalkBesideTheService(source, true); }));
}

} // namespace
} // namespace GenTL::consumer::test
