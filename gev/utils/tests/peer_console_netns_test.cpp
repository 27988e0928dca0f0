// gevipconfig and ctiloadtest on the host side of a veth pair, against aravis' fake camera.
#include "console_process.h"
#include "ctiload_session.h"
#include "gevsim/peer_fixture.h"
#include "netns_session.h"

#include <filesystem>
#include <lyx/paths.h>

namespace gevutil::test {
namespace {

// Runs two console programs as child processes, answers their prompts and matches the text they
// print. The fixture checks the namespaces first, then starts the peer in them, and either step
// may skip the test. Neither test calls start_camera, so the simulator pointer of the base class
// stays null and the peer is the camera that gets listed. Both programs are launched through
// on_host_argv, which puts them in the host namespace.
class PeerConsoles : public NetnsSession {
protected:
    void SetUp() override
    {
        NetnsSession::SetUp();
        // GTEST_SKIP in the base returns from the base's SetUp alone, so without this check the
        // peer would be started in namespaces that do not exist.
        if (IsSkipped()) {
            return;
        }
        gev::test::StartPeerOrSkip(ns, peer);
    }
    void TearDown() override
    {
        // Runs after a skipped SetUp too, when peer may be null and reset does nothing.
        peer.reset();
        NetnsSession::TearDown();
    }
    std::unique_ptr<gev::test::IndependentPeer> peer;
};

TEST_F(PeerConsoles, IpConfigListsThePeerAndRefusesBadAddresses)
{
    const std::filesystem::path cwd
        = std::filesystem::temp_directory_path() / ("gevpeerconsole_" + std::to_string(::getpid()));
    std::filesystem::create_directories(cwd);
    ConsoleProcess p(on_host_argv(bin_path("gevipconfig")), cwd.string());
    const std::string select = "Please select index to mod ip: ";
    p.send("d\n");
    ASSERT_TRUE(p.wait_for(select)) << p.output();
    const std::string listed = "id:1; ip:10.213.0.2; model: Fake; vendor: Aravis; ";
    EXPECT_NE(p.output().find(listed), std::string::npos) << p.output();
    EXPECT_NE(p.output().find("; sn: PEER0001; "), std::string::npos) << p.output();
    for (const char* bad : { "abc", "999.1.1.1", "10.213.0", "" }) {
        p.send("1\n");
        ASSERT_TRUE(p.wait_for("Please input ip of cam[PEER0001]: ")) << p.output();
        p.send(std::string(bad) + "\n");
        ASSERT_TRUE(p.wait_for(std::string("input Err:") + bad + "\n")) << p.output();
        // The peer keeps its address: it is listed where it was.
        const size_t mark = p.output().size();
        p.send("d\n");
        // Searching from mark keeps the prompts of earlier rounds from satisfying the wait.
        ASSERT_TRUE(p.wait_for(select, std::chrono::seconds(10), mark)) << p.output();
        EXPECT_NE(p.output().find(listed, mark), std::string::npos) << p.output();
    }
    p.send("q\n");
    EXPECT_EQ(p.wait_exit(), 0);
    std::filesystem::remove_all(cwd);
}

TEST_F(PeerConsoles, CtiLoadTestWalksTheProducerToThePeerAndGrabs)
{
    if (!std::filesystem::exists(lyx::executable_dir() / "gevproducer.cti")) {
        GTEST_SKIP() << "gevproducer.cti is not part of this build";
    }
    // The peer streams by itself at 25 frames a second once started.
    const std::string out = WalkCtiLoadTest(on_host_argv(bin_path("ctiloadtest")), lyx::executable_dir().string(), {});
    EXPECT_NE(out.find("1. id:Fake@"), std::string::npos) << out;
    // 262144 is 512 * 512, one byte per pixel for the size checked below.
    EXPECT_NE(out.find("payloadSize:262144\n"), std::string::npos) << out;
    EXPECT_NE(out.find("; w: 512; h: 512; "), std::string::npos) << out;
    EXPECT_EQ(out.find("Grab Error"), std::string::npos) << out;
}

} // namespace
} // namespace gevutil::test
