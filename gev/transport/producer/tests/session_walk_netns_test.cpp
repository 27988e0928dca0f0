// A whole consumer session through the loaded producer against the simulator, on the socket path and beside the
// packet-filter service.
#include "gevsim/namespace_camera.h"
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
TEST_F(SimulatorWalk, BesideThePacketFilterService)
{
    ASSERT_TRUE(ns.run_in(ns.host_ns(), [&] {
        ASSERT_EQ(::unshare(CLONE_NEWNS), 0) << std::strerror(errno);
        ASSERT_EQ(::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0) << std::strerror(errno);
        const fs::path dir = lyx::iokit::kServiceSocketDir;
        const fs::path above = dir.parent_path();
        ASSERT_EQ(::mount("tmpfs", above.c_str(), "tmpfs", 0, "mode=0755"), 0) << std::strerror(errno);
        fs::create_directories(dir);
        gevfilter::LyxGevService service;
        gevfilter::ServerOptions options;
        options.socket_path = (dir / "LyxGevService.sock").string();
        std::string error;
        ASSERT_TRUE(service.start(options, &error)) << error;
        // Both kinds of buffer: the stream takes the socket path beside the service.
        WalkWholeSession(source);
        // The producer's buffers alone: the service holds them and fills them.
        bool held = false;
        source.started
            = [&](GenTLSession&) { held = service.server() != nullptr && service.server()->bytes_held() > 0; };
        WalkWholeSession(source, 8, 8);
        EXPECT_TRUE(held) << "the service did not hold the producer's buffers";
        service.stop();
    }));
}

} // namespace
} // namespace GenTL::consumer::test
