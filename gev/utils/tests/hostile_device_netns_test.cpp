// The consoles against a device that answers with malformed, hostile or flooding GVCP datagrams.
#include "console_process.h"
#include "hostile_device.h"
#include "netns_session.h"

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace gevutil::test {
namespace {

constexpr uint16_t kDiscoveryCmd = 0x0002, kDiscoveryAck = 0x0003;

// A well-formed discovery answer of a device at 10.213.0.<host> with text fields filled from `text`.
Datagram discovery_ack(uint16_t id, uint8_t host, const std::string& text)
{
    // 8 header bytes and 248 of payload make 256; the offsets below count from the start of the
    // header.
    Datagram d = ack(0, kDiscoveryAck, id, 248);
    put32(d, 8, 0x00020000); // version 2.0
    const uint8_t mac[6] = { 0x00, 0x12, 0x76, 0x00, 0x00, host };
    std::memcpy(d.data() + 18, mac, 6);
    const uint8_t ip[4] = { 10, 213, 0, host }, mask[4] = { 255, 255, 255, 0 };
    std::memcpy(d.data() + 44, ip, 4);
    std::memcpy(d.data() + 60, mask, 4);
    // The fields at 80, 112 and 144 have 32 bytes, the one at 176 has 48, and those at 224 and 240
    // have 16, the last ending exactly at byte 256.
    for (const size_t at : { 80u, 112u, 144u, 176u, 224u, 240u }) {
        const size_t room = at == 176 ? 48 : at >= 224 ? 16 : 32;
        for (size_t i = 0; i < room; ++i) {
            // The text repeats to the last byte of the field, so no terminating zero is left for a
            // reader to rely on. `text` must not be empty, as the remainder would divide by zero.
            d[at + i] = static_cast<uint8_t>(text[i % text.size()]);
        }
    }
    return d;
}

class HostileConsoles : public NetnsSession {
protected:
    void SetUp() override
    {
        NetnsSession::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be asked for here
        // before going on.
        if (IsSkipped()) {
            return;
        }
        fs::create_directories(cwd);
    }
    void TearDown() override
    {
        // Ends the device's thread and closes its socket before the base class tears down the
        // session they belong to.
        device.reset();
        NetnsSession::TearDown();
        fs::remove_all(cwd);
    }
    void answer_with(HostileDevice::Answer answer)
    {
        // The device is made inside the device's namespace because its socket is bound to the
        // namespace of its creation.
        ASSERT_TRUE(ns.run_in(ns.device_ns(), [&] { device = std::make_unique<HostileDevice>(std::move(answer)); }));
        ASSERT_TRUE(device->bound());
    }
    std::unique_ptr<ConsoleProcess> start(const std::string& program)
    {
        return std::make_unique<ConsoleProcess>(on_host_argv(bin_path(program)), cwd.string());
    }
    // One discovery in `program`, the output up to its end.
    std::string discover(const std::string& program, const std::string& until)
    {
        auto p = start(program);
        p->send("d\n");
        // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns
        // a value.
        EXPECT_TRUE(p->wait_for(until, std::chrono::seconds(20))) << p->output();
        // The program still waits in a selection prompt, so one q may not be enough to end it.
        p->send("q\nq\nq\n");
        EXPECT_EQ(p->wait_exit(std::chrono::seconds(20)), 0) << p->output();
        return p->output();
    }

    std::unique_ptr<HostileDevice> device;
    // The process id keeps test processes running side by side out of each other's folder.
    fs::path cwd = fs::temp_directory_path() / ("gevhostile_" + std::to_string(::getpid()));
};

TEST_F(HostileConsoles, DeviceTextsAreShownWithoutTheirControlBytes)
{
    // Terminal sequences that set the window title and clear the screen, then a line break and two
    // bytes that are not valid UTF-8. At 18 bytes, the text fits whole into each field of 32 or
    // more.
    const std::string text = "\x1b]0;owned\x07\x1b[2J\r\n\xff\xfe";
    answer_with([&](const Command& c) -> std::vector<Datagram> {
        if (c.code() == kDiscoveryCmd) {
            return { discovery_ack(c.id(), 2, text) };
        }
        return {};
    });
    for (const auto& [program, until] : { std::pair<std::string, std::string> { "gevipconfig", "Please select index" },
             { "gevgrabtest", "Select Device: " } }) {
        const std::string out = discover(program, until);
        EXPECT_NE(out.find("id:1; ip:10.213.0.2"), std::string::npos) << program << ": " << out;
        // Line feeds are not searched for, as the program's own output has them too.
        EXPECT_EQ(out.find('\x1b'), std::string::npos) << program << ": " << out;
        EXPECT_EQ(out.find('\x07'), std::string::npos) << program << ": " << out;
        EXPECT_EQ(out.find('\r'), std::string::npos) << program << ": " << out;
        EXPECT_EQ(out.find('\xff'), std::string::npos) << program << ": " << out;
    }
}

// Answers the test has spoiled one way each; none of them is a camera, the well-formed one beside them is.
TEST_F(HostileConsoles, MalformedDiscoveryAnswersAreNotListed)
{
    using Spoil = std::function<void(Datagram&)>;
    // Each case changes a valid 256-byte answer and leaves the length field at 248: cut by one
    // byte, 255 bytes arrive under a header that still promises 256.
    const std::pair<const char*, Spoil> cases[] = {
        { "cut by one byte", [](Datagram& d) { d.pop_back(); } },
        { "header only", [](Datagram& d) { d.resize(8); } },
        { "shorter than a header", [](Datagram& d) { d.resize(5); } },
        { "one byte too many", [](Datagram& d) { d.push_back(0); } },
        { "oversized", [](Datagram& d) { d.resize(1400, 0x41); } },
        { "wrong request id", [](Datagram& d) { put16(d, 6, static_cast<uint16_t>(d[6] << 8 | d[7]) + 1); } },
        { "answer to another command", [](Datagram& d) { put16(d, 2, 0x0081); } },
        { "command instead of answer", [](Datagram& d) { put16(d, 2, kDiscoveryCmd); } },
        { "error status", [](Datagram& d) { put16(d, 0, 0x8001); } },
    };
    // Written by the test and read by the device's thread, hence atomic.
    std::atomic<size_t> current { 0 };
    answer_with([&](const Command& c) -> std::vector<Datagram> {
        if (c.code() != kDiscoveryCmd) {
            return {};
        }
        Datagram bad = discovery_ack(c.id(), 7, "BAD");
        cases[current].second(bad);
        // The spoiled answer goes first and twice: if it were accepted, it would be listed ahead
        // of the good one and take id 1.
        return { bad, bad, discovery_ack(c.id(), 2, "GOOD") };
    });
    auto p = start("gevipconfig");
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Set before the command is sent, so the device spoils its answer in the way this round
        // expects.
        current = i;
        // Every round prints the same prompt; without the mark, the second wait would be met at
        // once by the first round's output.
        const size_t mark = p->output().size();
        p->send("d\n");
        ASSERT_TRUE(p->wait_for("Please select index", std::chrono::seconds(10), mark)) << cases[i].first;
        const std::string listed = p->output().substr(mark);
        EXPECT_NE(listed.find("id:1; ip:10.213.0.2; model: GOOD"), std::string::npos) << cases[i].first << listed;
        EXPECT_EQ(listed.find("id:2;"), std::string::npos) << cases[i].first << listed;
        EXPECT_EQ(listed.find("BAD"), std::string::npos) << cases[i].first << listed;
        p->send("0\n"); // no index: back to the prompt
    }
    p->send("q\n");
    EXPECT_EQ(p->wait_exit(), 0);
}

// A camera that refuses the new address (and answers short or foreign acknowledgements around the refusal): the change
// is reported as not taken and no register is written afterwards.
TEST_F(HostileConsoles, ARefusedForceIpIsReportedAndWritesNothing)
{
    answer_with([&](const Command& c) -> std::vector<Datagram> {
        if (c.code() == kDiscoveryCmd) {
            return { discovery_ack(c.id(), 2, "REFUSER") };
        }
        if (c.code() == 0x0004) {
            // `foreign` reports success under the next request id, so a console that ignored the
            // id would take the change as done. The first datagram sent is the refusal cut to 6
            // bytes, too short for a header.
            Datagram refused = ack(0x8006, 0x0005, c.id(), 0), foreign = ack(0, 0x0005, c.id() + 1, 0);
            return { Datagram(refused.begin(), refused.begin() + 6), foreign, refused };
        }
        return {};
    });
    auto p = start("gevipconfig");
    p->send("d\n");
    ASSERT_TRUE(p->wait_for("Please select index")) << p->output();
    p->send("1\n");
    ASSERT_TRUE(p->wait_for("]: ")) << p->output();
    p->send("10.213.0.9\n");
    ASSERT_TRUE(p->wait_for("<-- modify error: -2\n", std::chrono::seconds(20))) << p->output();
    p->send("q\n");
    EXPECT_EQ(p->wait_exit(), 0);
    // Read after the console has exited, so no later command can change the counts. Exactly one
    // means that the refusal was taken as final and not asked again.
    EXPECT_EQ(device->commands(0x0004), 1);
    EXPECT_EQ(device->commands(0x0082), 0);
}

// Each record of a flood: a device of its own (MAC and address) at 10.213.<n / 250>.<n % 250 + 3>.
Datagram flood_ack(uint16_t id, uint32_t n)
{
    Datagram d = discovery_ack(id, static_cast<uint8_t>(n % 250 + 3), "FLOOD");
    d[21] = static_cast<uint8_t>(n >> 16);
    d[22] = static_cast<uint8_t>(n >> 8);
    d[23] = static_cast<uint8_t>(n);
    d[46] = static_cast<uint8_t>(n / 250);
    return d;
}

TEST_F(HostileConsoles, AFloodOfDevicesEndsTheSearchInTime)
{
    answer_with([&](const Command& c) -> std::vector<Datagram> {
        std::vector<Datagram> out;
        if (c.code() == kDiscoveryCmd) {
            // 300000 records of 256 bytes are about 77 MB, all built before the first is sent. UDP
            // may drop many of them, so the test names only the first.
            for (uint32_t n = 0; n < 300000; ++n) {
                out.push_back(flood_ack(c.id(), n));
            }
        }
        return out;
    });
    auto p = start("gevipconfig");
    const auto begin = std::chrono::steady_clock::now();
    p->send("d\n");
    // The search lasts a second; listing what came in may take a few more, but never hangs.
    ASSERT_TRUE(p->wait_for("Please select index", std::chrono::seconds(20))) << p->output().substr(0, 2000);
    // Tighter than the 20 second wait above, so a search that ends but takes too long fails here.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(15));
    EXPECT_NE(p->output().find("id:1; ip:10.213.0.3; model: FLOOD"), std::string::npos) << p->output().substr(0, 2000);
    p->send("q\nq\n");
    EXPECT_EQ(p->wait_exit(std::chrono::seconds(20)), 0);
}

} // namespace
} // namespace gevutil::test
