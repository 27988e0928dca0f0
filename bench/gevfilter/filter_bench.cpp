// Packets per second and receive-side CPU per packet sent: the filter service path against the socket path,
// interleaved round by round in one run. Both sides are charged per packet offered to them, not per packet they kept:
// a path that drops more frames must not look cheaper for it.
#include "core_stream.h"
#include "gev/address.h"
#include "gev/device.h"
#include "gev/udp.h"
#include "gevsim/gev_simulator.h"
#include "gevsim/netns.h"
#include "gvsp.h"
#include "median.h"
#include "service.h"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <lyx/iokit.h>
#include <lyx/zub.h>
#include <map>
#include <netinet/in.h>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <time.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kFramesPerRound = 200;
constexpr int kBuffers = 32;
constexpr double kGoal = 0.60; // service CPU per packet over the socket path's, at 8192-byte packets
constexpr unsigned kGoalPacket = 8192;
int g_rounds = 5; // measured rounds of each path; --rounds=N (a warm-up round of each comes first)

double process_cpu()
{
    rusage u {};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec)
        + static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

// Run time, user and kernel, of the filter service's own threads (named "gevfilter-..."), in seconds, by name.
std::map<std::string, double> service_threads_cpu()
{
    std::map<std::string, double> total;
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::ifstream stat(task.path() / "schedstat");
        std::string name;
        unsigned long long ns = 0;
        if (std::getline(comm, name) && name.rfind("gevfilter-", 0) == 0 && stat >> ns) {
            total[name] += static_cast<double>(ns) * 1e-9;
        }
    }
    return total;
}

// Context switches, voluntary and not, of the filter service's own threads, by name: how often each sleeps and wakes.
std::map<std::string, double> service_threads_switches()
{
    std::map<std::string, double> total;
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (!std::getline(comm, name) || name.rfind("gevfilter-", 0) != 0) {
            continue;
        }
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
                total[name] += std::strtod(line.c_str() + line.find(':') + 1, nullptr);
            }
        }
    }
    return total;
}

// Run time of the threads in the network namespace whose inode is `ns`, in seconds: the simulated cameras' own
// threads, which answer their control channels on a timer whichever path streams. They are the cameras' work, not the
// receiving host's: charged to the path of a round, they would cost the slower path more per packet.
double namespace_threads_cpu(ino_t ns)
{
    double total = 0;
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        struct stat where { };
        std::ifstream run(task.path() / "schedstat");
        unsigned long long ran = 0;
        if (::stat((task.path() / "ns" / "net").c_str(), &where) == 0 && where.st_ino == ns && run >> ran) {
            total += static_cast<double>(ran) * 1e-9;
        }
    }
    return total;
}

// The process's threads now, by id.
std::set<std::string> thread_ids()
{
    std::set<std::string> ids;
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
        ids.insert(task.path().filename().string());
    }
    return ids;
}

// Run time of the threads with these ids that still run, in seconds.
double threads_cpu(const std::set<std::string>& ids)
{
    double total = 0;
    for (const auto& id : ids) {
        std::ifstream run("/proc/self/task/" + id + "/schedstat");
        unsigned long long ran = 0;
        if (run >> ran) {
            total += static_cast<double>(ran) * 1e-9;
        }
    }
    return total;
}

double thread_cpu()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Sends prepared frames as fast as one thread can, from the port the camera names as its stream source.
class Blaster {
public:
    Blaster(const gev::test::NetnsPair& ns, gev::AddressWord camera, size_t frame_bytes, unsigned packet)
    {
        ns.run_in(ns.device_ns(), [&] { socket_.Open(camera, 0, 0, 0); });
        const size_t d = packet - gev::kIpUdpGvspStandard;
        const uint32_t n = static_cast<uint32_t>((frame_bytes + d - 1) / d);
        std::vector<uint8_t> leader(gev::kGvspStandardHeader + 36, 0);
        gev::put_gvsp(leader.data(), 0, 1, gev::kGvspLeader, 0, false);
        gev::put_be32(leader.data() + 8 + 12, 0x01080001);
        gev::put_be32(leader.data() + 8 + 16, 1024);
        gev::put_be32(leader.data() + 8 + 20, static_cast<uint32_t>(frame_bytes / 1024));
        frame_.push_back(leader);
        for (uint32_t id = 1; id <= n; ++id) {
            const size_t length = std::min(d, frame_bytes - (id - 1) * d);
            std::vector<uint8_t> p(gev::kGvspStandardHeader + length, static_cast<uint8_t>(id));
            gev::put_gvsp(p.data(), 0, 1, gev::kGvspPayload, id, false);
            frame_.push_back(std::move(p));
        }
        std::vector<uint8_t> trailer(gev::kGvspStandardHeader + 8, 0);
        gev::put_gvsp(trailer.data(), 0, 1, gev::kGvspTrailer, n + 1, false);
        frame_.push_back(trailer);
    }
    uint16_t port() const { return gev::host_port(socket_.GetLPort()); }
    size_t packets_per_frame() const { return frame_.size(); }

    // Sends frames first, first + step, ... below first + frames.
    void send(const gev::sim::GevSimulator& sim, uint64_t first, int frames, int step = 1) const
    {
        sockaddr_in to {};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = gev::address_word(sim.reg(gev::reg::Scda));
        to.sin_port = gev::port_word(static_cast<uint16_t>(sim.reg(gev::reg::Scp)));
        std::vector<std::vector<uint8_t>> frame = frame_;
        std::vector<mmsghdr> msgs(frame.size());
        std::vector<iovec> iov(frame.size());
        for (int f = 0; f < frames; f += step) {
            for (size_t i = 0; i < frame.size(); ++i) {
                gev::put_be16(frame[i].data() + 2, static_cast<uint16_t>(first + static_cast<uint64_t>(f)));
                iov[i] = { frame[i].data(), frame[i].size() };
                msgs[i] = {};
                msgs[i].msg_hdr.msg_name = &to;
                msgs[i].msg_hdr.msg_namelen = sizeof to;
                msgs[i].msg_hdr.msg_iov = &iov[i];
                msgs[i].msg_hdr.msg_iovlen = 1;
            }
            for (size_t done = 0; done < frame.size();) {
                const int n = ::sendmmsg(socket_.GetSock(), msgs.data() + done,
                    static_cast<unsigned>(std::min<size_t>(64, frame.size() - done)), 0);
                if (n <= 0) {
                    break;
                }
                done += static_cast<size_t>(n);
            }
        }
    }

private:
    gev::CUdp socket_;
    std::vector<std::vector<uint8_t>> frame_;
};

// What one path did in its measured rounds, summed.
struct Tally {
    double receive_cpu = 0, send_cpu = 0, take_cpu = 0, wall = 0;
    // Packets sent, packets of delivered frames; frames sent, delivered (whole or broken), delivered whole.
    size_t sent = 0, received = 0, frames = 0, delivered = 0, complete = 0;
    std::map<std::string, double> threads; // the service's own threads, by name
    std::map<std::string, double> switches; // their context switches, by name
    std::vector<double> round_cpu; // receive CPU per packet sent, each round

    double per_packet(double v) const { return sent ? v / static_cast<double>(sent) : 0; }
    size_t broken() const { return delivered - complete; }
    size_t missing() const { return frames - std::min(frames, delivered); }
};

// One camera of the run: the simulator that answers its control channel, the sender of its stream, the producer's
// device that receives it.
struct Camera {
    gev::AddressWord ip = 0;
    std::unique_ptr<gev::sim::GevSimulator> sim;
    std::unique_ptr<Blaster> blaster;
    gev::IDevice* device = nullptr;
    std::vector<gev::PayloadBuffer> buffers;
    uint64_t next_block = 1;
};

// The cameras of one path, each with its device open and its stream started for the whole run: both paths keep
// their buffers, warm, from round to round.
struct Path {
    std::vector<Camera> cameras;
    bool ready = true, kernel_path = true;
    Tally tally;
    // The threads its devices started (heartbeat, messages, the socket path's receive and resend threads): while the
    // other path's round runs they idle, and what they do then is not that path's cost.
    std::set<std::string> device_threads;
};

void add_cameras(const gev::test::NetnsPair& ns, Path& path, int first_host, int count, unsigned packet)
{
    for (int k = 0; k < count; ++k) {
        const std::string address = "10.213.0." + std::to_string(first_host + k);
        if (first_host + k != 2) {
            gev::test::NetnsPair::ip({ "-n", ns.device_ns(), "addr", "add", address + "/24", "dev", ns.device_if() });
        }
        gev::sim::SimConfig config;
        config.bind_ip = gev::stoi4(address.c_str());
        config.port = gev::kGvcpPort;
        config.ip = config.bind_ip;
        config.mask = gev::stoi4("255.255.255.0");
        Camera& c = path.cameras.emplace_back();
        c.ip = config.ip;
        ns.run_in(ns.device_ns(), [&] { c.sim = std::make_unique<gev::sim::GevSimulator>(config); });
        c.sim->set_reg(gev::reg::Scps, packet);
        c.blaster = std::make_unique<Blaster>(ns, config.ip, c.sim->payload_size(), packet);
        c.sim->set_reg(gev::reg::Scsp, c.blaster->port());
    }
}

// In the host namespace: the devices take the path the host offers when they are made.
void open_devices(const gev::test::NetnsPair& ns, Path& path)
{
    for (Camera& c : path.cameras) {
        gev::DeviceParam param {};
        param.device_ip = c.ip;
        param.adapter_ip = gev::stoi4("10.213.0.1");
        std::strncpy(param.adapter_name, ns.host_if().c_str(), sizeof param.adapter_name - 1);
        gev::DeviceOptions options;
        options.command = { 200, 3 };
        options.mtu_query = [](gev::AddressWord, const std::string&) { return 9000; };
        c.device = gev::createDevice(&param, options);
        path.kernel_path = path.kernel_path && c.device->UsesKernelPath();
        c.buffers.resize(kBuffers);
        path.ready = path.ready && c.device->Open(gev::kAccessExclusive) == 0
            && bench::start_core_stream(*c.device, c.buffers, c.sim->payload_size());
    }
}

void close_devices(Path& path)
{
    for (Camera& c : path.cameras) {
        if (c.device != nullptr) {
            c.device->StopStream();
            bench::close_core_stream(*c.device, c.buffers);
            c.device->Close();
            c.device->Release();
        }
    }
}

// One round: every camera of the path sends its share of the frames, in order, while its frames are taken on a
// thread of its own; `tally` null for a warm-up round. `cameras_ns`: the inode of the cameras' network namespace;
// `other`: the path that idles meanwhile.
void round(Path& path, const Path& other, Tally* tally, ino_t cameras_ns)
{
    const int cameras = static_cast<int>(path.cameras.size());
    const int per_camera = kFramesPerRound / cameras;
    std::vector<double> sender_cpu(path.cameras.size(), 0.0), taker_cpu(path.cameras.size(), 0.0);
    std::vector<size_t> received(path.cameras.size(), 0), complete(path.cameras.size(), 0),
        delivered(path.cameras.size(), 0);
    // The readings of the threads' run times cost this thread milliseconds: taken outside the process's two readings,
    // they are charged to neither path.
    const double cameras0 = namespace_threads_cpu(cameras_ns);
    const double idle0 = threads_cpu(other.device_threads);
    const auto service0 = service_threads_cpu();
    const auto switches0 = service_threads_switches();
    const double cpu0 = process_cpu();
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<std::thread> senders, receivers;
    for (size_t k = 0; k < path.cameras.size(); ++k) {
        Camera& c = path.cameras[k];
        senders.emplace_back([&, k] {
            const double c0 = thread_cpu();
            c.blaster->send(*c.sim, c.next_block, per_camera);
            sender_cpu[k] = thread_cpu() - c0;
        });
        receivers.emplace_back([&, k] {
            const double c0 = thread_cpu();
            for (gev::PayloadBuffer* b = nullptr;
                 static_cast<int>(delivered[k]) < per_camera && c.device->GetFilledBuffer(&b, 500);) {
                ++delivered[k];
                complete[k] += b->complete ? 1 : 0;
                // Every packet the path took, of whole frames and broken ones alike.
                received[k] += size_t { b->leader_packets } + b->payload_packets_received + b->trailer_packets;
                c.device->QueueFreeBuffer(b);
            }
            taker_cpu[k] = thread_cpu() - c0;
        });
    }
    for (auto& t : senders) {
        t.join();
    }
    for (auto& t : receivers) {
        t.join();
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double cpu1 = process_cpu();
    double receive_cpu
        = cpu1 - cpu0 - (namespace_threads_cpu(cameras_ns) - cameras0) - (threads_cpu(other.device_threads) - idle0),
        send_cpu = 0;
    const auto service1 = service_threads_cpu();
    const auto switches1 = service_threads_switches();
    for (double s : sender_cpu) {
        receive_cpu -= s;
        send_cpu += s;
    }
    for (Camera& c : path.cameras) {
        c.next_block += static_cast<uint64_t>(per_camera);
        // Frames still on their way from a lossy round are let go before the next one.
        for (gev::PayloadBuffer* b = nullptr; c.device->GetFilledBuffer(&b, 50);) {
            c.device->QueueFreeBuffer(b);
        }
    }
    if (tally == nullptr) {
        return;
    }
    size_t round_sent = 0;
    for (size_t k = 0; k < path.cameras.size(); ++k) {
        round_sent += static_cast<size_t>(per_camera) * path.cameras[k].blaster->packets_per_frame();
        tally->frames += static_cast<size_t>(per_camera);
        tally->delivered += delivered[k];
        tally->complete += complete[k];
        tally->received += received[k];
    }
    // The socket path needs no service: what the service's idle threads did meanwhile is not its cost.
    if (!path.kernel_path) {
        for (const auto& [name, cpu] : service1) {
            receive_cpu -= cpu - (service0.count(name) ? service0.at(name) : 0.0);
        }
    }
    tally->sent += round_sent;
    tally->receive_cpu += receive_cpu;
    tally->send_cpu += send_cpu;
    for (double t : taker_cpu) {
        tally->take_cpu += t;
    }
    tally->wall += wall;
    tally->round_cpu.push_back(round_sent ? receive_cpu / static_cast<double>(round_sent) : 0);
    for (const auto& [name, cpu] : service1) {
        tally->threads[name] += cpu - (service0.count(name) ? service0.at(name) : 0.0);
    }
    for (const auto& [name, n] : switches1) {
        tally->switches[name] += n - (switches0.count(name) ? switches0.at(name) : 0.0);
    }
}

struct Figures {
    Tally socket, service;
};
std::map<std::pair<unsigned, int>, Figures> g_figures;

void report(benchmark::State& state, const std::string& prefix, const Tally& t)
{
    state.counters[prefix + "ns_per_pkt"] = t.per_packet(t.receive_cpu) * 1e9;
    state.counters[prefix + "pkt_per_s"] = t.wall > 0 ? static_cast<double>(t.received) / t.wall : 0;
    state.counters[prefix + "broken_frames"] = static_cast<double>(t.broken());
    state.counters[prefix + "missing_frames"] = static_cast<double>(t.missing());
    state.counters[prefix + "lost_pkts"] = static_cast<double>(t.sent - std::min(t.sent, t.received));
    // On veth the receiving kernel work runs in the senders' calls: the capture ring's copy shows up here.
    state.counters[prefix + "send_ns_per_pkt"] = t.per_packet(t.send_cpu) * 1e9;
    // The threads that take the frames and give the buffers back (on the service path: the client's calls).
    state.counters[prefix + "take_ns_per_pkt"] = t.per_packet(t.take_cpu) * 1e9;
    for (const auto& [name, cpu] : t.threads) {
        // Per thread: gevfilter-eng (the packet engine), -grab (waiting grabs), -read (client requests).
        state.counters[prefix + name.substr(10) + "_ns_per_pkt"] = t.per_packet(cpu) * 1e9;
    }
    for (const auto& [name, n] : t.switches) {
        // Sleeps and wake-ups (and preemptions) per frame sent, per thread.
        state.counters[prefix + name.substr(10) + "_switches_per_frame"]
            = t.frames ? n / static_cast<double>(t.frames) : 0;
    }
}

// Both paths in one namespace, each with cameras of its own (an address, a stream, a device), sending their frames
// in order, as cameras do; rounds of the two alternate, a warm-up round of each first. During the socket path's
// rounds the service's capture rings are taken down, so the reference pays nothing for the service, and neither path
// pays for the other's idle devices. On a veth link
// the receive path runs inside the sender's system calls: one sending thread caps the rate.
void BM_Receive(benchmark::State& state)
{
    const unsigned packet = static_cast<unsigned>(state.range(0));
    const int senders = static_cast<int>(state.range(1));
    gev::test::NetnsPair ns;
    if (!ns.ok()) {
        state.SkipWithError(("needs network namespaces: " + ns.error()).c_str());
        return;
    }
    gev::test::NetnsPair::ip({ "-n", ns.host_ns(), "link", "set", ns.host_if(), "mtu", "9000" });
    gev::test::NetnsPair::ip({ "-n", ns.device_ns(), "link", "set", ns.device_if(), "mtu", "9000" });
    const fs::path dir = fs::temp_directory_path() / ("gevfilter_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    lyx::iokit::set_service_socket_dir(dir.string());

    Path socket_path, service_path;
    add_cameras(ns, socket_path, 2, senders, packet);
    add_cameras(ns, service_path, 2 + senders, senders, packet);
    struct stat cameras_ns { };
    if (::stat(("/var/run/netns/" + ns.device_ns()).c_str(), &cameras_ns) != 0) {
        state.SkipWithError("cannot find the cameras' namespace");
        return;
    }
    gevfilter::LyxGevService service;
    ns.run_in(ns.host_ns(), [&] {
        // Threads named for the service are its own, not a device's.
        const auto started_by = [](Path& path, const std::set<std::string>& before) {
            for (const auto& id : thread_ids()) {
                std::ifstream comm("/proc/self/task/" + id + "/comm");
                std::string name;
                if (before.count(id) == 0 && std::getline(comm, name) && name.rfind("gevfilter-", 0) != 0) {
                    path.device_threads.insert(id);
                }
            }
        };
        auto before = thread_ids();
        open_devices(ns, socket_path); // before the service is there: the socket path
        started_by(socket_path, before);
        gevfilter::ServerOptions options;
        options.socket_path = lyx::iokit::service_socket_path("LyxGevService");
        if (!service.start(options)) {
            service_path.ready = false;
            return;
        }
        before = thread_ids();
        open_devices(ns, service_path);
        started_by(service_path, before);
        bool hooked = true;
        const auto run = [&](Path& path, Tally* tally) {
            const bool wanted = &path == &service_path;
            if (hooked != wanted) {
                hooked = wanted;
                wanted ? zub_create_hook() : zub_delete_hook();
            }
            round(path, &path == &service_path ? socket_path : service_path, tally, cameras_ns.st_ino);
        };
        run(socket_path, nullptr);
        run(service_path, nullptr);
        for (auto _ : state) {
            if (!socket_path.ready || !service_path.ready || socket_path.kernel_path || !service_path.kernel_path) {
                state.SkipWithError("the streams did not start on their paths");
                break;
            }
            for (int i = 0; i < g_rounds; ++i) {
                // Each path goes first as often as the other.
                Path& first = i % 2 == 0 ? socket_path : service_path;
                Path& second = i % 2 == 0 ? service_path : socket_path;
                run(first, &first.tally);
                run(second, &second.tally);
            }
        }
        if (!hooked) {
            zub_create_hook(); // as the service left it, for its own stop
        }
        close_devices(service_path);
        close_devices(socket_path);
    });
    service.stop();
    socket_path.cameras.clear();
    service_path.cameras.clear();
    lyx::iokit::set_service_socket_dir("");
    fs::remove_all(dir);

    report(state, "socket_", socket_path.tally);
    report(state, "service_", service_path.tally);
    const double socket = socket_path.tally.per_packet(socket_path.tally.receive_cpu);
    const double ours = service_path.tally.per_packet(service_path.tally.receive_cpu);
    state.counters["ratio"] = socket > 0 ? ours / socket : 0;
    g_figures[{ packet, senders }] = { socket_path.tally, service_path.tally };
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--rounds=", 9) == 0) {
            g_rounds = std::max(1, std::atoi(argv[i] + 9));
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("BM_Receive", BM_Receive)
        ->ArgsProduct({ { 1500, 8192 }, { 1, 4 } })
        ->ArgNames({ "packet", "senders" })
        ->Iterations(1)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    for (const auto& [key, f] : g_figures) {
        const auto [packet, senders] = key;
        const Tally& so = f.socket;
        const Tally& se = f.service;
        const double socket = so.per_packet(so.receive_cpu), service = se.per_packet(se.receive_cpu);
        if (socket <= 0 || service <= 0) {
            continue;
        }
        std::vector<double> ratios;
        for (size_t i = 0; i < std::min(so.round_cpu.size(), se.round_cpu.size()); ++i) {
            ratios.push_back(so.round_cpu[i] > 0 ? se.round_cpu[i] / so.round_cpu[i] : 0);
        }
        // The service path's kernel work beyond the socket path's (the copy into the capture ring) is charged to the
        // senders; with it added, the ratio counts every copy either path makes.
        const double extra = std::max(0.0, se.per_packet(se.send_cpu) - so.per_packet(so.send_cpu));
        // A socket path that lost frames on a busy host was not at its best: its CPU per packet is no fair reference.
        char goal[96] = "no goal named at this size";
        if (packet == kGoalPacket) {
            std::snprintf(goal, sizeof goal, "goal <= %.2f: %s", kGoal,
                so.complete != so.frames        ? "not judged, the socket path lost frames"
                    : service / socket <= kGoal ? "met"
                                                : "MISSED");
        }
        std::printf(
            "gevfilter: %u-byte packets, %d sender(s), %d rounds each, interleaved, CPU per packet sent: service "
            "%.0f ns/packet, %.0f packets/s taken, frames %zu whole, %zu broken, %zu missing of %zu; socket path "
            "%.0f ns/packet, %.0f packets/s taken, frames %zu whole, %zu broken, %zu missing of %zu: CPU ratio %.2f "
            "(rounds %.2f-%.2f, median %.2f; %s); with the service's extra kernel work on the sending side "
            "(%.0f ns/packet) %.2f\n",
            packet, senders, g_rounds, service * 1e9, se.wall > 0 ? static_cast<double>(se.received) / se.wall : 0,
            se.complete, se.broken(), se.missing(), se.frames, socket * 1e9,
            so.wall > 0 ? static_cast<double>(so.received) / so.wall : 0, so.complete, so.broken(), so.missing(),
            so.frames, service / socket, ratios.empty() ? 0 : *std::min_element(ratios.begin(), ratios.end()),
            ratios.empty() ? 0 : *std::max_element(ratios.begin(), ratios.end()), bench::median(ratios), goal,
            extra * 1e9, (service + extra) / socket);
    }
    benchmark::Shutdown();
    return 0;
}
