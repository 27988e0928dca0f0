// Packets per second and receive-side CPU per packet: the filter service path against the socket path.
#include "gev/address.h"
#include "gev/device.h"
#include "gev/udp.h"
#include "gevsim/gev_simulator.h"
#include "gevsim/netns.h"
#include "gvsp.h"
#include "service.h"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <lyx/iokit.h>
#include <map>
#include <netinet/in.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <time.h>
#include <tuple>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kFramesPerRound = 200;
constexpr int kBuffers = 32;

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

struct Result {
    double cpu_per_packet = 0;
    double send_cpu_per_packet = 0;
    double packets_per_second = 0;
};
std::map<std::tuple<unsigned, bool, int>, Result> g_results;

// One camera of the run: the simulator that answers its control channel, the sender of its stream, the producer's
// device that receives it.
struct Camera {
    gev::AddressWord ip = 0;
    std::unique_ptr<gev::sim::GevSimulator> sim;
    std::unique_ptr<Blaster> blaster;
    gev::IDevice* device = nullptr;
    std::vector<gev::PayloadBuffer> buffers;
    bool ready = false;
};

void BM_Receive(benchmark::State& state)
{
    const unsigned packet = static_cast<unsigned>(state.range(0));
    const bool service_path = state.range(1) != 0;
    // Each sender is a camera of its own (an address, a stream, a device), sending its frames in order, as cameras
    // do. On a veth link the receive path runs inside the sender's system calls: one sending thread caps the rate.
    const int kSenders = static_cast<int>(state.range(2));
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

    std::vector<Camera> cameras(static_cast<size_t>(kSenders));
    for (int k = 0; k < kSenders; ++k) {
        const std::string address = "10.213.0." + std::to_string(2 + k);
        if (k > 0) {
            gev::test::NetnsPair::ip({ "-n", ns.device_ns(), "addr", "add", address + "/24", "dev", ns.device_if() });
        }
        gev::sim::SimConfig config;
        config.bind_ip = gev::stoi4(address.c_str());
        config.port = gev::kGvcpPort;
        config.ip = config.bind_ip;
        config.mask = gev::stoi4("255.255.255.0");
        Camera& c = cameras[static_cast<size_t>(k)];
        c.ip = config.ip;
        ns.run_in(ns.device_ns(), [&] { c.sim = std::make_unique<gev::sim::GevSimulator>(config); });
        c.sim->set_reg(gev::reg::Scps, packet);
        c.blaster = std::make_unique<Blaster>(ns, config.ip, c.sim->payload_size(), packet);
        c.sim->set_reg(gev::reg::Scsp, c.blaster->port());
    }

    gevfilter::LyxGevService service;
    if (service_path) {
        gevfilter::ServerOptions options;
        options.socket_path = lyx::iokit::service_socket_path("LyxGevService");
        ns.run_in(ns.host_ns(), [&] { service.start(options); });
    }

    size_t packets = 0, lost_frames = 0;
    double receive_cpu = 0, send_cpu = 0, wall = 0;
    std::map<std::string, double> service_cpu;
    bool kernel_path = true;
    // The round's frames, shared by the cameras: each sends its part in order.
    const int per_camera = kFramesPerRound / kSenders;
    ns.run_in(ns.host_ns(), [&] {
        bool ready = true;
        for (Camera& c : cameras) {
            gev::DeviceParam param {};
            param.device_ip = c.ip;
            param.adapter_ip = gev::stoi4("10.213.0.1");
            std::strncpy(param.adapter_name, ns.host_if().c_str(), sizeof param.adapter_name - 1);
            gev::DeviceOptions options;
            options.command = { 200, 3 };
            options.mtu_query = [](gev::AddressWord, const std::string&) { return 9000; };
            c.device = gev::createDevice(&param, options);
            kernel_path = kernel_path && c.device->UsesKernelPath();
            c.buffers.resize(kBuffers);
            c.ready = c.device->Open(gev::kAccessExclusive) == 0 && c.device->OpenStream() == 0;
            for (auto& b : c.buffers) {
                b.size = c.sim->payload_size();
                c.ready = c.ready && c.device->AllocateBuffer(&b) && c.device->QueueFreeBuffer(&b);
            }
            c.ready = c.ready && c.device->StartStream() == 0;
            ready = ready && c.ready;
        }
        const size_t per_frame = cameras.front().blaster->packets_per_frame();
        uint64_t block = 1; // 200 frames a round, five rounds: block ids stay below the 16-bit wrap
        for (auto _ : state) {
            if (!ready) {
                state.SkipWithError("the stream did not start");
                break;
            }
            std::vector<double> sender_cpu(static_cast<size_t>(kSenders), 0.0);
            std::vector<int> complete(static_cast<size_t>(kSenders), 0);
            const double cpu0 = process_cpu();
            const auto service0 = service_threads_cpu();
            const auto t0 = std::chrono::steady_clock::now();
            std::vector<std::thread> senders, receivers;
            for (int k = 0; k < kSenders; ++k) {
                Camera& c = cameras[static_cast<size_t>(k)];
                senders.emplace_back([&, k, first = block] {
                    const double c0 = thread_cpu();
                    c.blaster->send(*c.sim, first, per_camera);
                    sender_cpu[static_cast<size_t>(k)] = thread_cpu() - c0;
                });
                // The producer's user takes each camera's frames on a thread of its own.
                receivers.emplace_back([&, k] {
                    int delivered = 0;
                    for (gev::PayloadBuffer* b = nullptr;
                         delivered < per_camera && c.device->GetFilledBuffer(&b, 500);) {
                        ++delivered;
                        complete[static_cast<size_t>(k)] += b->complete ? 1 : 0;
                        c.device->QueueFreeBuffer(b);
                    }
                });
            }
            for (auto& t : senders) {
                t.join();
            }
            for (auto& t : receivers) {
                t.join();
            }
            wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            receive_cpu += process_cpu() - cpu0;
            for (const auto& [name, cpu] : service_threads_cpu()) {
                service_cpu[name] += cpu - (service0.count(name) ? service0.at(name) : 0.0);
            }
            for (double c : sender_cpu) {
                receive_cpu -= c;
                send_cpu += c;
            }
            for (int n : complete) {
                packets += static_cast<size_t>(n) * per_frame;
                lost_frames += static_cast<size_t>(per_camera - n);
            }
            block += static_cast<uint64_t>(per_camera);
            // Frames still on their way from a lossy round are let go before the next one.
            for (Camera& c : cameras) {
                for (gev::PayloadBuffer* b = nullptr; c.device->GetFilledBuffer(&b, 50);) {
                    c.device->QueueFreeBuffer(b);
                }
            }
        }
        for (Camera& c : cameras) {
            c.device->StopStream();
            for (auto& b : c.buffers) {
                c.device->ReleaseBuffer(&b);
            }
            c.device->CloseStream();
            c.device->Close();
            c.device->Release();
        }
    });
    service.stop();
    cameras.clear();
    lyx::iokit::set_service_socket_dir("");
    fs::remove_all(dir);

    Result r;
    r.cpu_per_packet = packets ? receive_cpu / static_cast<double>(packets) : 0;
    r.send_cpu_per_packet = packets ? send_cpu / static_cast<double>(packets) : 0;
    r.packets_per_second = wall > 0 ? static_cast<double>(packets) / wall : 0;
    g_results[{ packet, service_path, kSenders }] = r;
    state.counters["pkt_per_s"] = r.packets_per_second;
    state.counters["Gbit_per_s"] = r.packets_per_second * packet * 8 / 1e9;
    state.counters["cpu_ns_per_pkt"] = r.cpu_per_packet * 1e9;
    // On veth the receiving kernel work runs in the senders' calls: the capture ring's copy shows up here.
    state.counters["send_ns_per_pkt"] = r.send_cpu_per_packet * 1e9;
    // Of cpu_ns_per_pkt, the service's own threads (engine and client connection); the rest is client and camera.
    double service_total = 0;
    for (const auto& [name, cpu] : service_cpu) {
        service_total += cpu;
        // Per thread: gevfilter-eng (the packet engine), -grab (waiting grabs), -read (client requests).
        state.counters[name.substr(10) + "_ns_per_pkt"] = packets ? cpu / static_cast<double>(packets) * 1e9 : 0;
    }
    state.counters["service_ns_per_pkt"] = packets ? service_total / static_cast<double>(packets) * 1e9 : 0;
    state.counters["lost_frames"] = static_cast<double>(lost_frames);
    state.counters["kernel_path"] = kernel_path ? 1 : 0;
}

BENCHMARK(BM_Receive)
    ->ArgsProduct({ { 1500, 8192 }, { 0, 1 }, { 1, 4 } })
    ->ArgNames({ "packet", "service", "senders" })
    ->Iterations(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (int senders : { 1, 4 }) {
        for (unsigned packet : { 1500u, 8192u }) {
            const Result socket = g_results[{ packet, false, senders }];
            const Result service = g_results[{ packet, true, senders }];
            if (socket.cpu_per_packet > 0 && service.cpu_per_packet > 0) {
                // The service path's kernel work beyond the socket path's (the copy into the capture ring) is
                // charged to the senders; with it added, the ratio counts every copy either path makes.
                const double extra = std::max(0.0, service.send_cpu_per_packet - socket.send_cpu_per_packet);
                std::printf("gevfilter: %u-byte packets, %d sender(s): service %.0f ns/packet at %.0f packets/s, "
                            "socket path %.0f ns/packet at %.0f packets/s, CPU ratio %.2f (target <= 0.60; line "
                            "rate at 1500 bytes 812000 packets/s); with the service's extra kernel work on the "
                            "sending side (%.0f ns/packet) %.2f\n",
                    packet, senders, service.cpu_per_packet * 1e9, service.packets_per_second,
                    socket.cpu_per_packet * 1e9, socket.packets_per_second,
                    service.cpu_per_packet / socket.cpu_per_packet, extra * 1e9,
                    (service.cpu_per_packet + extra) / socket.cpu_per_packet);
            }
        }
    }
    benchmark::Shutdown();
    return 0;
}
