// Scripted sessions of gevipconfig and gevgrabtest on the host side of a veth pair.
#include "console_process.h"
#include "netns_session.h"

#include <filesystem>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace gevutil::test {
namespace {

// Plays a user's dialogue with the console programs: start one on the host side, send a line, wait
// for the text that proves it was handled, then send the next. The fixture supplies the simulated
// camera and a private working folder, and ConsoleProcess collects the output. Because that output
// only grows, a prompt that appears more than once has to be searched for from a later position,
// or an old copy would satisfy the wait at once. The simulator's registers and counters confirm
// what the printed text claims.
size_t count_of(const std::string& text, const std::string& piece)
{
    size_t n = 0;
    // Moves on by one character after a hit, so overlapping matches count too: "aa" occurs twice
    // in "aaa".
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
        ++n;
    }
    return n;
}

class Consoles : public NetnsSession {
protected:
    void SetUp() override
    {
        NetnsSession::SetUp();
        // No gevfilter.tar here: the install attempt of gevipconfig starts no program.
        fs::create_directories(cwd);
    }
    void TearDown() override
    {
        // The base class is taken down before the folder is removed, the reverse of the order in
        // SetUp.
        NetnsSession::TearDown();
        fs::remove_all(cwd);
    }
    std::unique_ptr<ConsoleProcess> start(const std::string& program)
    {
        // on_host_argv turns the program path into the command line that runs it on the host side;
        // the folder becomes the child's working folder.
        return std::make_unique<ConsoleProcess>(on_host_argv(bin_path(program)), cwd.string());
    }
    // The process id in the name keeps test binaries that run at the same time out of each other's
    // folder.
    fs::path cwd = fs::temp_directory_path() / ("gevconsole_" + std::to_string(::getpid()));
};

TEST_F(Consoles, IpConfigWithoutCamerasSaysSo)
{
    auto p = start("gevipconfig");
    ASSERT_TRUE(p->wait_for("Please input 'd' to discovery, 'q' to quit: "));
    p->send("d\n");
    ASSERT_TRUE(p->wait_for("no cameras!\n"));
    p->send("q\n");
    EXPECT_EQ(p->wait_exit(), 0);
    const std::string out = p->output();
    // The installer is tried because the service is absent, and it fails because the working
    // folder holds no archive.
    EXPECT_NE(out.find("IsDriverInstalled: 0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("gevfilter installed error.\n"), std::string::npos) << out;
}

TEST_F(Consoles, IpConfigRefusesBadAddressesAndReportsAVanishedCamera)
{
    start_camera();
    auto p = start("gevipconfig");
    const std::string select = "Please select index to mod ip: ";
    const std::string ask = std::string("Please input ip of cam[") + kSimSerial + "]: ";
    p->send("d\n");
    ASSERT_TRUE(p->wait_for(select));
    EXPECT_NE(p->output().find("id:1; ip:10.213.0.2; model: SimCam; vendor: Lyx; version: V2.1.0; sn: UTIL-SN-1; "
                               "mac: 0:12:76:16:32:48; subnet:255.255.255.0; gateway:0.0.0.0; adapterName:"
                  + ns.host_if() + "; adapterIp:10.213.0.1; adapterMask:255.255.255.0\n\n"),
        std::string::npos)
        << p->output();

    // Not an address, or one the camera could not be reached at in the adapter's subnet.
    for (const char* bad : { "abc", "999.1.1.1", "10.213.0.255", "0.0.0.0", "239.1.2.3" }) {
        // The refused address sends the program back to its first prompt, so each round has to
        // select the camera again after the new search at its end.
        p->send("1\n");
        ASSERT_TRUE(p->wait_for(ask));
        p->send(std::string(bad) + "\n");
        ASSERT_TRUE(p->wait_for(std::string("input Err:") + bad + "\n")) << p->output();
        // The selection prompt is already in the output from earlier rounds. Searching from this
        // mark accepts only the one printed by the search that follows.
        const size_t mark = p->output().size();
        p->send("d\n");
        ASSERT_TRUE(p->wait_for(select, std::chrono::seconds(10), mark));
    }
    // The bad addresses must be refused before anything is sent to the camera.
    EXPECT_EQ(sim->count(gev::Gvcp::ForceIp), 0);

    // The camera stops answering between the list and the change.
    sim->faults().silent = true;
    // The index still refers to the list printed earlier, so the silent camera can be chosen and
    // the failure appears only at the change itself.
    p->send("1\n");
    ASSERT_TRUE(p->wait_for(ask));
    p->send("10.213.0.9\n");
    ASSERT_TRUE(p->wait_for("<-- modify error: -1\n")) << p->output();
    EXPECT_NE(p->output().find("--> modify UTIL-SN-1 ip to 10.213.0.9 ... \n"), std::string::npos);
    p->send("q\n");
    EXPECT_EQ(p->wait_exit(), 0);
}

TEST_F(Consoles, GrabTestStreamsFramesFromTheCamera)
{
    start_camera();
    gev::sim::StreamConfig stream;
    stream.width = 64;
    stream.height = 64;
    sim->set_stream(stream);
    // The program reads its payload size from this register. A 64 by 64 frame at one byte per
    // pixel gives 64 * 64 = 4096, the value expected in the output below.
    sim->set_reg(0x31900, static_cast<uint32_t>(sim->payload_size()));

    auto p = start("gevgrabtest");
    p->send("d\n");
    ASSERT_TRUE(p->wait_for("Select Device: ")) << p->output();
    p->send("1\n");
    ASSERT_TRUE(p->wait_for("allocate bufs:8\n")) << p->output();
    // Frames sent before the stream is open are lost; keep sending until three were printed.
    uint64_t block = 1;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Counts printed frames, not sent ones, and the deadline ends the loop when none arrive; the
    // later check on the OK count then fails instead of the test hanging.
    while (count_of(p->output(), "; bId:") < 3 && std::chrono::steady_clock::now() < until) {
        sim->send_frame(block++);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(sim->reg(0x30804), 1u);
    p->send("q\n");
    // The first q ends the grab. Waiting for this line makes sure it was handled before the second
    // q is sent to leave the program.
    ASSERT_TRUE(p->wait_for("*** WriteRegisterSafety:")) << p->output();
    p->send("q\n");
    EXPECT_EQ(p->wait_exit(), 0);

    const std::string out = p->output();
    EXPECT_NE(out.find("IsDriverInstalled: 0\n"), std::string::npos);
    EXPECT_NE(out.find("id:1; ip:10.213.0.2; adapterIp:10.213.0.1; model:SimCam;"), std::string::npos) << out;
    EXPECT_NE(out.find("FindMaxPacketSizeSafety: 0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("payload size: 4096\n"), std::string::npos) << out;
    EXPECT_NE(out.find("; w: 64; h: 64; "), std::string::npos) << out;
    EXPECT_NE(out.find("; err: ok["), std::string::npos) << out;
    // The totals are parsed from the first "Grab:" onwards, and sscanf must return 3, one for each
    // number, before they are used.
    const size_t grab = out.find("Grab:");
    ASSERT_NE(grab, std::string::npos);
    unsigned grabs = 0, good = 0, bad = 0;
    ASSERT_EQ(std::sscanf(out.c_str() + grab, "Grab:%u; OK:%u; ERR:%u", &grabs, &good, &bad), 3) << out;
    // A lower bound, since further frames may arrive between the third printed one and the end of
    // the grab.
    EXPECT_GE(good, 3u);
    EXPECT_EQ(sim->reg(0x30808), 0u);
}

TEST_F(Consoles, GrabTestReportsAnUnreadablePayloadSize)
{
    start_camera();
    // Makes the very register fail from which the program takes its payload size.
    sim->faults().fail_address = 0x31900;
    auto p = start("gevgrabtest");
    p->send("d\n");
    ASSERT_TRUE(p->wait_for("Select Device: ")) << p->output();
    p->send("1\n");
    ASSERT_TRUE(p->wait_for("read payload error!!!\n")) << p->output();
    // The same prompt was already printed at the start, so the search begins at the error message
    // to prove that the program returned to it.
    ASSERT_TRUE(p->wait_for("Please input 'd' to discovery, 'q' to quit: ", std::chrono::seconds(10),
        p->output().find("read payload error!!!")));
    p->send("q\n");
    EXPECT_EQ(p->wait_exit(), 0);
    // No buffers may be allocated once the size is unknown.
    EXPECT_EQ(p->output().find("allocate bufs:"), std::string::npos);
}

TEST_F(Consoles, GrabTestWithoutCamerasReturnsToThePrompt)
{
    auto p = start("gevgrabtest");
    p->send("d\n");
    ASSERT_TRUE(p->wait_for("No Device!\n"));
    ASSERT_TRUE(p->wait_for(
        "\nPlease input 'd' to discovery, 'q' to quit: ", std::chrono::seconds(10), p->output().find("No Device!")));
    p->send("q\n");
    EXPECT_EQ(p->wait_exit(), 0);
}

} // namespace
} // namespace gevutil::test
