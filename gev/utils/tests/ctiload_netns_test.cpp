// ctiloadtest against the suite's own producer, with a simulated camera behind a veth pair.
#include "console_process.h"
#include "netns_session.h"

#include <filesystem>
#include <lyx/paths.h>
#include <thread>

namespace gevutil::test {
namespace {

using CtiLoad = NetnsSession;

TEST_F(CtiLoad, WalksTheProducerToTheCameraAndGrabs)
{
    if (!std::filesystem::exists(lyx::executable_dir() / "gevproducer.cti")) {
        GTEST_SKIP() << "gevproducer.cti is not part of this build";
    }
    start_camera();
    gev::sim::StreamConfig stream;
    stream.width = 64;
    stream.height = 64;
    sim->set_stream(stream);

    ConsoleProcess p(on_host_argv(bin_path("ctiloadtest")), lyx::executable_dir().string());
    ASSERT_TRUE(p.wait_for("Please input 'd' to search camera, input 'q' to quit: ")) << p.output();
    p.send("d\n");
    ASSERT_TRUE(p.wait_for("-> select the index of the camera: ")) << p.output();
    p.send("1\n");
    ASSERT_TRUE(p.wait_for("DSStartAcquisition:0\n")) << p.output();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (uint64_t block = 1;
         p.output().find("frameID: ") == std::string::npos && std::chrono::steady_clock::now() < until; ++block) {
        sim->send_frame(block);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    p.send("x\n");
    ASSERT_TRUE(p.wait_for(
        "-> select the index of the camera: ", std::chrono::seconds(10), p.output().find("DSStartAcquisition")))
        << p.output();
    p.send("q\nq\n");
    EXPECT_EQ(p.wait_exit(std::chrono::seconds(15)), 0);

    const std::string out = p.output();
    EXPECT_NE(out.find("GCInitLib OK.\n"), std::string::npos) << out;
    EXPECT_NE(out.find("TLOpen Success!\n"), std::string::npos) << out;
    EXPECT_NE(out.find("1. id:"), std::string::npos) << out;
    EXPECT_NE(out.find("  TLTYPE:GEV\n"), std::string::npos) << out;
    EXPECT_NE(out.find("IFOpenDevice Success!\n"), std::string::npos) << out;
    // The size comes from the description's PayloadSize feature, not from register 0.
    EXPECT_NE(out.find("payloadSize:"), std::string::npos) << out;
    EXPECT_EQ(out.find("payloadSize:0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("frameID: "), std::string::npos) << out;
    EXPECT_NE(out.find("; w: 64; h: 64; "), std::string::npos) << out;
}

} // namespace
} // namespace gevutil::test
