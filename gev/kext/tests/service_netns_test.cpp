// End to end in test namespaces: the producer's stream through the running service, and without it.
#include "engine.h"
#include "gev/address.h"
#include "gev/device.h"
#include "gev/discovery.h"
#include "gevsim/gev_simulator.h"
#include "gevsim/netns.h"
#include "service.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <lyx/iokit.h>
#include <lyx/unique_fd.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace gevfilter {
namespace {

namespace fs = std::filesystem;

// The simulated camera stands for a device of its own, which a busy host never pauses: were its threads ordinary
// jobs, a loaded test host would stop it in the middle of a frame or leave resend requests unanswered for longer
// than the producer waits, and frames would be lost with or without the service. It runs at a real-time priority
// where the test may set one (else at a raised nice level); the service and the producer keep their own.
void run_as_camera()
{
    sched_param realtime {};
    realtime.sched_priority = 1;
    if (::pthread_setschedparam(::pthread_self(), SCHED_RR, &realtime) != 0) {
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), -10);
    }
}

class ServiceNetns : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!ns.ok()) {
            GTEST_SKIP() << "network namespace test skipped: " << ns.error();
        }
        fs::create_directories(dir);
        lyx::iokit::set_service_socket_dir(dir.string());
        gev::sim::SimConfig config;
        config.bind_ip = 0;
        config.port = gev::kGvcpPort;
        config.ip = gev::stoi4("10.213.0.2");
        config.mask = gev::stoi4("255.255.255.0");
        // Its thread, which answers resend requests, inherits the camera's scheduling.
        ASSERT_TRUE(ns.run_in(ns.device_ns(), [&] {
            run_as_camera();
            sim = std::make_unique<gev::sim::GevSimulator>(config);
        }));
        gev::sim::StreamConfig stream;
        stream.width = 512;
        stream.height = 512;
        stream.loss = 0.01;
        stream.seed = 7;
        sim->set_stream(stream);
    }
    void TearDown() override
    {
        stop_service();
        sim.reset();
        lyx::iokit::set_service_socket_dir("");
        fs::remove_all(dir);
    }

    // The service watches the host namespace's interfaces only.
    void start_service(ServerOptions options = {})
    {
        options.socket_path = lyx::iokit::service_socket_path("LyxGevService");
        bool started = false;
        std::string error;
        ASSERT_TRUE(ns.run_in(ns.host_ns(), [&] { started = service.start(options, &error); }));
        ASSERT_TRUE(started) << error;
    }
    void stop_service() { service.stop(); }

    struct Outcome {
        bool kernel_path = false;
        int complete = 0, incomplete = 0, mismatched = 0, larger = 0;
    };

    // Opens the camera from the host namespace and streams `frames` frames, each sent once the one before it
    // is delivered, as a link slower than a resend round trip would pace them.
    Outcome stream(int frames, const std::function<void()>& started = {}, unsigned wait_ms = 2000)
    {
        Outcome out;
        ns.run_in(ns.host_ns(), [&] {
            gev::DeviceParam param {};
            param.device_ip = gev::stoi4("10.213.0.2");
            param.adapter_ip = gev::stoi4("10.213.0.1");
            std::strncpy(param.adapter_name, ns.host_if().c_str(), sizeof param.adapter_name - 1);
            gev::DeviceOptions options;
            options.command = { 200, 3 };
            gev::IDevice* device = gev::createDevice(&param, options);
            out.kernel_path = device->UsesKernelPath();
            std::vector<gev::PayloadBuffer> buffers(8);
            const size_t size = sim->payload_size();
            bool ready = device->Open(gev::kAccessExclusive) == 0 && device->OpenStream() == 0;
            for (auto& b : buffers) {
                b.size = size;
                ready = ready && device->AllocateBuffer(&b) && device->QueueFreeBuffer(&b);
            }
            ready = ready && device->StartStream() == 0;
            EXPECT_TRUE(ready);
            if (ready && started) {
                started();
            }
            std::vector<uint8_t> expected(size);
            int delivered = 0;
            const auto take = [&](unsigned timeout_ms) {
                gev::PayloadBuffer* b = nullptr;
                if (!device->GetFilledBuffer(&b, timeout_ms)) {
                    return false;
                }
                ++delivered;
                if (b->complete) {
                    ++out.complete;
                    gev::sim::GevSimulator::fill_pattern(b->block_id, 0, expected.data(), size);
                    out.mismatched += std::memcmp(b->buffer, expected.data(), size) != 0;
                } else {
                    ++out.incomplete;
                }
                out.larger += b->larger_than_buffer;
                device->QueueFreeBuffer(b);
                return true;
            };
            // The producer's threads are made by now, at their own priority; this one sends as the camera.
            run_as_camera();
            for (int i = 0; ready && i < frames; ++i) {
                // Whole, as a camera sends it: a leader followed by a pause longer than the trailer's resend interval
                // would rightly be asked for again from its first packet.
                while (delivered < i && take(wait_ms)) { }
                sim->send_frame(static_cast<uint64_t>(i + 1));
            }
            while (ready && delivered < frames && take(wait_ms)) { }
            device->StopStream();
            for (auto& b : buffers) {
                device->ReleaseBuffer(&b);
            }
            device->CloseStream();
            device->Close();
            device->Release();
        });
        return out;
    }

    gev::test::NetnsPair ns;
    fs::path dir = fs::temp_directory_path() / ("gevfilter_ns_" + std::to_string(::getpid()));
    std::unique_ptr<gev::sim::GevSimulator> sim;
    LyxGevService service;
};

TEST_F(ServiceNetns, TheProducerStreamsThroughTheServiceWithLossRepaired)
{
    start_service();
    const Outcome out = stream(1000);
    EXPECT_TRUE(out.kernel_path);
    EXPECT_EQ(out.complete, 1000);
    EXPECT_EQ(out.incomplete, 0);
    EXPECT_EQ(out.mismatched, 0);
    EXPECT_GT(sim->resend_requests(), 0);
}

// Jumbo packets take the engine's other copy: every byte lands, at every alignment their sizes give, resends too.
TEST_F(ServiceNetns, JumboPacketsStreamWholeThroughTheService)
{
    ASSERT_TRUE(gev::test::NetnsPair::ip({ "-n", ns.host_ns(), "link", "set", ns.host_if(), "mtu", "9000" }));
    ASSERT_TRUE(gev::test::NetnsPair::ip({ "-n", ns.device_ns(), "link", "set", ns.device_if(), "mtu", "9000" }));
    start_service();
    // Data of 8156 and 5965 bytes a packet: their places in the frame start at every 4-byte offset of a cache line.
    for (const uint32_t packet : { 8192u, 6001u }) {
        sim->set_reg(gev::reg::Scps, packet);
        const int resends = sim->resend_requests();
        const Outcome out = stream(200);
        EXPECT_TRUE(out.kernel_path);
        EXPECT_EQ(out.complete, 200) << packet;
        EXPECT_EQ(out.mismatched, 0) << packet;
        EXPECT_GT(sim->resend_requests(), resends) << packet;
    }
}

// A device that lies about its frames: none of them comes out whole through the service.
TEST_F(ServiceNetns, FramesShortOfTheirLeaderAreIncompleteThroughTheService)
{
    struct Case {
        const char* what;
        uint32_t payload_packets, leader_width, leader_height;
        unsigned sent_packet_size;
        bool larger;
    };
    const Case cases[] = {
        { "trailer after 39 packets", 39, 0, 0, 0, false },
        { "trailer after the first packet", 1, 0, 0, 0, false },
        { "leader beyond the buffer", 0, 65535, 65535, 0, true },
        // Dropped as too long: the frame ends when it is overdue (3 s), so once only.
        { "packets built for a larger size", 0, 0, 0, 8000, false },
    };
    start_service();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gev::sim::StreamConfig lying;
        lying.width = 512;
        lying.height = 512;
        lying.payload_packets = c.payload_packets;
        lying.leader_width = c.leader_width;
        lying.leader_height = c.leader_height;
        lying.sent_packet_size = c.sent_packet_size;
        sim->set_stream(lying);
        const int frames = c.sent_packet_size != 0 ? 1 : 3;
        const Outcome out = stream(frames, {}, 6000);
        EXPECT_TRUE(out.kernel_path);
        EXPECT_EQ(out.complete, 0);
        EXPECT_EQ(out.incomplete, frames);
        EXPECT_EQ(out.larger, c.larger ? frames : 0);
    }
}

TEST_F(ServiceNetns, WithTheServiceStoppedTheSocketPathTakesOver)
{
    start_service();
    stop_service();
    const Outcome out = stream(50);
    EXPECT_FALSE(out.kernel_path);
    EXPECT_EQ(out.complete, 50);
    EXPECT_EQ(out.mismatched, 0);
}

// What this process holds open, one line each.
std::vector<std::string> open_descriptors()
{
    std::vector<std::string> all;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ignored;
        all.push_back(entry.path().filename().string() + " " + fs::read_symlink(entry.path(), ignored).string());
    }
    std::sort(all.begin(), all.end());
    return all;
}

// Runs the misbehaving client in the host namespace as user and group 65534; its exit status.
// `input`: the read end of a pipe for its standard input (its end ends a storm), -1 for none. `output`: the write end
// of a pipe for its standard output, handed over (closed here once the client has it), -1 for none.
int run_hostile_client(const gev::test::NetnsPair& ns, const std::string& socket,
    const std::vector<std::string>& more = {}, int input = -1, int output = -1)
{
    // A storm's own sending is its process's CPU, not the service's: on a busy test host it must not take the
    // simulated camera's and the producer's time, so that what is measured is what the service does with it.
    std::vector<std::string> words { "ip", "netns", "exec", ns.host_ns(), "nice", "-n", input >= 0 ? "19" : "0",
        "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", GEVFILTER_HOSTILE_CLIENT, socket, "10.213.0.1",
        "10.213.0.2" };
    words.insert(words.end(), more.begin(), more.end());
    std::vector<char*> argv;
    for (auto& w : words) {
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input >= 0) {
        posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    }
    if (output >= 0) {
        posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    }
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (output >= 0) {
        ::close(output); // the client's end: should it die, the reader sees the pipe end
    }
    if (spawned != 0) {
        return -1;
    }
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// While the producer streams through the service, an unprivileged client of another user shrinks and grows its
// memory file, claims the producer's port, names handles that are not its own, sends cut and oversized requests,
// hoards memory and leaves in the middle of its work: it loses only its own connections.
TEST_F(ServiceNetns, AHostileClientOfAnotherUserHarmsNoOneElse)
{
    fs::permissions(dir, fs::perms(0755));
    ServerOptions options;
    options.group = 65534;
    options.limits.max_bytes = 64u << 20;
    options.max_total_bytes = 128u << 20;
    start_service(options);
    const std::string socket = lyx::iokit::service_socket_path("LyxGevService");
    const std::vector<std::string> descriptors = open_descriptors();
    const uint32_t level = zub_get_print_level();
    int hostile = -1;
    std::thread attacker;
    const Outcome out = stream(300, [&] { attacker = std::thread([&] { hostile = run_hostile_client(ns, socket); }); });
    if (attacker.joinable()) {
        attacker.join();
    }
    EXPECT_EQ(hostile, 0) << "see the hostile client's lines above";
    EXPECT_TRUE(out.kernel_path);
    EXPECT_EQ(out.complete, 300);
    EXPECT_EQ(out.mismatched, 0);
    FilterServer* server = service.server();
    ASSERT_NE(server, nullptr);
    for (int i = 0; i < 5000 && (server->connections() != 0 || server->bytes_held() != 0); ++i) {
        ::usleep(1000);
    }
    EXPECT_EQ(server->connections(), 0);
    EXPECT_EQ(server->bytes_held(), 0u); // every client's memory came back
    // Every descriptor it was handed, once the ended connections are gone too.
    for (int i = 0; i < 5000 && open_descriptors() != descriptors; ++i) {
        ::usleep(1000);
    }
    EXPECT_EQ(open_descriptors(), descriptors);
    EXPECT_EQ(zub_get_print_level(), level); // its log level was its own
    EXPECT_GT(server->refused_calls(), 0);
    EXPECT_TRUE(gev::isDriverInstalled()); // and the service still serves
}

// Run time of the service's packet engine thread so far, in seconds.
double engine_cpu()
{
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm"), stat(task.path() / "schedstat");
        std::string name;
        unsigned long long ns = 0;
        if (std::getline(comm, name) && name == "gevfilter-eng" && stat >> ns) {
            return static_cast<double>(ns) * 1e-9;
        }
    }
    return 0;
}

// A member asks 16 grabs for unlimited resends of frames that never expire and feeds them frames with a gap at
// every other packet, its own loopback traffic as fast as it can send; root's 2448 x 2048 stream with loss to repair
// stays whole, and the member's packets beyond its share are dropped.
TEST_F(ServiceNetns, AStormingMemberLeavesARootStreamWhole)
{
    fs::permissions(dir, fs::perms(0755));
    ServerOptions options;
    options.group = 65534;
    start_service(options);
    gev::sim::StreamConfig big;
#if defined(__SANITIZE_THREAD__)
    // At the thread checker's pace a 5 MB frame does not arrive in real time; the races are what it looks for.
    big.width = 512;
    big.height = 512;
#else
    big.width = 2448;
    big.height = 2048;
#endif
    big.loss = 0.01;
    big.seed = 11;
    sim->set_stream(big);
    const std::string socket = lyx::iokit::service_socket_path("LyxGevService");
    // The least pool, each of the 16 grabs its smallest share (6,400 packets a second in all): even a storm starved
    // by a loaded host sends beyond it (70,000 packets a second at load 25, 13,000 at load 40 beside compilers).
    gevfilter::biz_set_pooled_packets(1);
    constexpr int kStormMs = 60000, kFrames = 60; // the storm ends with the stream, or at the latest then
    int pipe_ends[2] = { -1, -1 }, report_ends[2] = { -1, -1 };
    ASSERT_EQ(::pipe2(pipe_ends, O_CLOEXEC), 0);
    lyx::UniqueFd storm_input(pipe_ends[0]), end_storm(pipe_ends[1]);
    ASSERT_EQ(::pipe2(report_ends, O_CLOEXEC), 0);
    lyx::UniqueFd storming(report_ends[0]);
    int hostile = -1;
    std::thread attacker([&, report = report_ends[1]] {
        hostile = run_hostile_client(ns, socket, { "storm", std::to_string(kStormMs) }, storm_input.get(), report);
    });
    FilterServer* server = service.server();
    // On a loaded host the storm's sixteen connections and their buffers take seconds (tens of them at its low
    // priority): the stream starts once the client says every grab runs, not after a guess of that time. Its storm
    // lasts from then on.
    pollfd report { storming.get(), POLLIN, 0 };
    char word[16] = {};
    const bool storm_on = server != nullptr && ::poll(&report, 1, kStormMs) == 1
        && ::read(storming.get(), word, sizeof word - 1) > 0 && std::strncmp(word, "storming", 8) == 0;
    if (!storm_on) {
        end_storm.reset();
        attacker.join();
        FAIL() << "the storm did not start; see the hostile client's lines above";
    }
    ::usleep(200000); // its first frames are out
    const double cpu0 = engine_cpu();
    const uint64_t dropped0 = gevfilter::biz_pooled_packets_dropped();
    const auto t0 = std::chrono::steady_clock::now();
    const Outcome out = stream(kFrames);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double cpu = engine_cpu() - cpu0;
    const bool stormed = server->connections() >= 16; // still on when the stream ended
    const uint64_t dropped = gevfilter::biz_pooled_packets_dropped() - dropped0;
    end_storm.reset();
    attacker.join();
    std::printf("root stream %d of %d frames whole in %.1f s beside the storm; engine thread %.2f CPU-s a second; "
                "%.0f member packets a second dropped beyond its share\n",
        out.complete, kFrames, seconds, cpu / seconds, static_cast<double>(dropped) / seconds);
    EXPECT_EQ(hostile, 0) << "see the hostile client's lines above";
    EXPECT_TRUE(stormed) << "the storm ended before the stream: make it longer";
    EXPECT_TRUE(out.kernel_path);
    EXPECT_EQ(out.complete, kFrames);
    EXPECT_EQ(out.incomplete, 0);
    EXPECT_EQ(out.mismatched, 0);
    EXPECT_GT(dropped, 0u) << "the member's own traffic stayed within its share: nothing was bounded";
    gevfilter::biz_set_pooled_packets(0);
}

// The installed program: --daemon returns once clients can connect, and the producer then finds the service.
TEST_F(ServiceNetns, TheServiceProgramStartsInTheBackground)
{
    const std::string socket = lyx::iokit::service_socket_path("LyxGevService");
    ASSERT_TRUE(gev::test::NetnsPair::ip(
        { "netns", "exec", ns.host_ns(), GEVFILTER_PROGRAM, "--socket", socket, "--group", "root", "--daemon" }));
    lyx::UniqueFd probe(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
    sockaddr_un where {};
    where.sun_family = AF_UNIX;
    std::strncpy(where.sun_path, socket.c_str(), sizeof where.sun_path - 1);
    ASSERT_EQ(::connect(probe.get(), reinterpret_cast<sockaddr*>(&where), sizeof where), 0);
    ucred server {};
    socklen_t size = sizeof server;
    ASSERT_EQ(::getsockopt(probe.get(), SOL_SOCKET, SO_PEERCRED, &server, &size), 0);
    ASSERT_GT(server.pid, 0);
    probe.reset();
    EXPECT_TRUE(gev::isDriverInstalled());
    ::kill(server.pid, SIGTERM); // the process this test started, by its id
    for (int i = 0; i < 5000 && ::kill(server.pid, 0) == 0; ++i) {
        ::usleep(1000);
    }
    EXPECT_FALSE(gev::isDriverInstalled());
    EXPECT_FALSE(fs::exists(socket));
}

} // namespace
} // namespace gevfilter
