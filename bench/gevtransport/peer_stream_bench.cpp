// Frames from aravis' fake camera in a namespace, with packet loss: our producer under a GenTL consumer (a
// process of its own, so its resident memory is the consumer's), the transport core's own loop, and aravis'
// own consumer (arv-camera-test) on the same frames, their rounds interleaved in one run.
#include "core_stream.h"
#include "cpu_time.h"
#include "gentl_session.h"
#include "gev/device.h"
#include "gevsim/core_port.h"
#include "gevsim/independent_peer.h"
#include "gevsim/netns.h"
#include "median.h"

#include <GenApi/GenApi.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kFramesPerRound = 300;
// Every consumer streams this long before its CPU and datagrams are counted: the counted part of each is the
// same steady stream, without its start (page faults, first wake-ups) or its end (stop, teardown, exit).
constexpr double kWarmSeconds = 1.0;
constexpr size_t kBuffers = 8;
constexpr unsigned kWaitMs = 1000;
constexpr const char* kRoundFlag = "--producer-round";
constexpr const char* kAravisTool = "arv-camera-test-0.8";
unsigned g_loss = 20; // stream packets per thousand the peer drops; --loss=N
std::string g_baseline; // --baseline=<producer.cti>: an earlier build of ours, measured beside this one

using bench::cpu_seconds;
using bench::median;

double process_cpu_seconds()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return cpu_seconds(usage);
}

// Peak resident memory of this process in kB.
long peak_resident_kb()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    long kb = -1;
    char line[256];
    while (status != nullptr && std::fgets(line, sizeof line, status) != nullptr) {
        if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) {
            break;
        }
    }
    if (status != nullptr) {
        std::fclose(status);
    }
    return kb;
}

// The peer and the namespace pair, made once for every benchmark.
struct Peer {
    gev::test::NetnsPair ns;
    std::unique_ptr<gev::test::IndependentPeer> process;
    gev::DeviceParam record {};
    std::string error;

    Peer()
    {
        if (!gev::test::IndependentPeer::available()) {
            error = std::string(gev::test::IndependentPeer::kProgram) + " is not installed (package aravis-tools)";
            return;
        }
        if (!ns.ok()) {
            error = ns.error();
            return;
        }
        process = std::make_unique<gev::test::IndependentPeer>(ns.device_ns(), ns.device_if(), g_loss);
        const auto found = gev::test::DiscoverPeer(ns);
        if (found.empty()) {
            error = "the peer never answered a discovery";
            return;
        }
        record = found.front();
    }
};

Peer& peer()
{
    static Peer p;
    return p;
}

// Frames per second every consumer asks for: --rate=N, --rate=max for the highest the peer's description
// allows, else the peer's own default; read back by the first round of each size and given to the others.
double g_rate = 0;
std::map<int64_t, double> g_rates;

// width x height Mono8 at the chosen frame rate.
void configure(GenApi::INodeMap& map, int64_t width, int64_t height)
{
    GenApi::CIntegerPtr(map.GetNode("Width"))->SetValue(width);
    GenApi::CIntegerPtr(map.GetNode("Height"))->SetValue(height);
    GenApi::CEnumerationPtr(map.GetNode("PixelFormat"))->FromString("Mono8");
    GenApi::CFloatPtr rate = map.GetNode("AcquisitionFrameRate");
    if (g_rate > 0) {
        rate->SetValue(std::min(g_rate, rate->GetMax()));
    } else if (g_rate < 0) {
        rate->SetValue(rate->GetMax());
    }
    g_rates[width] = rate->GetValue();
}

// The peer's Mono8 pattern at gain 0: pixel (x, y) of frame n is (x + y + n) % 255.
bool shows_peer_pattern(const uint8_t* data, size_t width, size_t height, uint64_t n)
{
    for (size_t y = 0; y < height; ++y) {
        for (size_t x = 0; x < width; ++x) {
            if (data[y * width + x] != static_cast<uint8_t>((x + y + n) % 255)) {
                return false;
            }
        }
    }
    return true;
}

// UDP datagrams this thread's network namespace received, sent and dropped for a full socket buffer. The
// consumers run one at a time on the host side of the pair, where nothing else talks, so a round's
// difference is what its consumer received and sent: the same count for every consumer.
struct UdpCounts {
    long received = 0, sent = 0, overflowed = 0;
};

UdpCounts udp_counts()
{
    UdpCounts counts;
    FILE* snmp = std::fopen("/proc/thread-self/net/snmp", "r");
    char line[512];
    bool names_seen = false;
    while (snmp != nullptr && std::fgets(line, sizeof line, snmp) != nullptr) {
        if (std::strncmp(line, "Udp: ", 5) != 0) {
            continue;
        }
        // The first Udp line names the fields, the second holds them: InDatagrams NoPorts InErrors
        // OutDatagrams RcvbufErrors.
        if (names_seen) {
            std::sscanf(line + 5, "%ld %*s %*s %ld %ld", &counts.received, &counts.sent, &counts.overflowed);
            break;
        }
        names_seen = true;
    }
    if (snmp != nullptr) {
        std::fclose(snmp);
    }
    return counts;
}

struct Outcome {
    int complete = 0, incomplete = 0, damaged = 0;
    double wall = 0, cpu = 0;
    long resident_kb = 0, announced_kb = 0;
    long received = 0, sent = 0, overflowed = 0; // datagrams while streaming
    long requests = -1; // resend requests by aravis' own count
    double counted_frames = -1; // frames of the counted part when that is not all of them
    int frames() const { return complete + incomplete; }
    double cpu_per_round() const
    {
        const double n = counted_frames >= 0 ? counted_frames : frames();
        return n > 0 ? cpu / n * kFramesPerRound : 0;
    }
    // CPU in microseconds per datagram received: the same work for every consumer, whatever it asks for.
    double cpu_per_packet_us() const { return received > 0 ? cpu / static_cast<double>(received) * 1e6 : 0; }
    void count_udp(const UdpCounts& from, const UdpCounts& to)
    {
        received = to.received - from.received;
        sent = to.sent - from.sent;
        overflowed = to.overflowed - from.overflowed;
    }
};

std::map<std::string, Outcome> g_totals;
std::map<std::string, std::vector<double>> g_round_cpu; // CPU per 300 frames of each round
std::map<std::string, std::vector<double>> g_round_packet_cpu; // CPU per datagram of each round, us
int g_rounds = 3; // --rounds=N

// Frames a consumer takes before its counted part, at the rate the peer was given for this size.
int warm_frames(int64_t side)
{
    const double rate = g_rates.count(side) ? g_rates[side] : 25;
    return static_cast<int>(rate * kWarmSeconds + 0.5);
}

// Counts frames for one round after `warm` uncounted ones; `next` waits for one and says whether it was whole,
// nullopt on a time-out. `counting` is called as the counted part begins.
template <typename Next> Outcome grab_round(Next next, int warm, const std::function<void()>& counting = {})
{
    Outcome out;
    int timeouts = 0;
    for (int taken = 0; taken < warm && timeouts < 3;) {
        if (next()) {
            ++taken;
        } else {
            ++timeouts;
        }
    }
    if (counting) {
        counting();
    }
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = process_cpu_seconds();
    const UdpCounts udp_start = udp_counts();
    while (out.complete + out.incomplete < kFramesPerRound && timeouts < 3) {
        const std::optional<bool> whole = next();
        if (!whole) {
            ++timeouts;
            continue;
        }
        (*whole ? out.complete : out.incomplete) += 1;
    }
    out.cpu = process_cpu_seconds() - cpu_start;
    out.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    out.count_udp(udp_start, udp_counts());
    return out;
}

void report(const std::string& name, const Outcome& round)
{
    Outcome& total = g_totals[name];
    total.complete += round.complete;
    total.counted_frames = std::max(total.counted_frames, 0.0)
        + (round.counted_frames >= 0 ? round.counted_frames : static_cast<double>(round.frames()));
    total.incomplete += round.incomplete;
    total.damaged += round.damaged;
    total.wall += round.wall;
    total.cpu += round.cpu;
    total.resident_kb = std::max(total.resident_kb, round.resident_kb);
    total.announced_kb = round.announced_kb;
    total.received += round.received;
    total.sent += round.sent;
    total.overflowed += round.overflowed;
    total.requests = round.requests < 0 ? -1 : std::max(total.requests, 0L) + round.requests;
    g_round_cpu[name].push_back(round.cpu_per_round());
    g_round_packet_cpu[name].push_back(round.cpu_per_packet_us());
}

// One round of a consumer on the host side: it fills the outcome or returns why it could not.
using Round = std::function<std::string(int64_t side, Outcome&)>;

std::string run_round(const Round& round, int64_t side, Outcome& outcome)
{
    std::string error;
    peer().ns.run_in(peer().ns.host_ns(), [&] { error = round(side, outcome); });
    return error;
}

// Starts `words` (found on PATH) with its standard output on a pipe; the child's id, or -1.
pid_t spawn_reading(std::vector<std::string> words, FILE*& out)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return -1;
    }
    const pid_t pid = gev::test::spawn_quiet(std::move(words), fds[1]);
    ::close(fds[1]);
    out = ::fdopen(fds[0], "r");
    return pid;
}

std::string self_path()
{
    char path[PATH_MAX] = {};
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

// One round in a consumer process of its own: our producer under our GenTL consumer; the child prints
// "round: complete incomplete damaged cpu wall resident_kb announced_kb" after whatever the producer logs.
int producer_round(const char* producer, int64_t width, int64_t height)
{
    GenTL::consumer::GenTLSession session(producer);
    if (!session.find(gev::test::IndependentPeer::kSerial, 20) || !session.open()) {
        std::fprintf(stderr, "%s\n", session.error().c_str());
        return 1;
    }
    configure(session.features(), width, height);
    if (!session.start(kBuffers)) {
        std::fprintf(stderr, "%s\n", session.error().c_str());
        return 1;
    }
    int damaged = 0;
    double checking = 0;
    Outcome outcome = grab_round(
        [&]() -> std::optional<bool> {
            GenTL::consumer::Frame frame;
            if (session.next(frame, kWaitMs) != GC_ERR_SUCCESS) {
                return std::nullopt;
            }
            if (!frame.incomplete) {
                // A complete frame must be bit-exact; the check is the consumer's work, not the producer's.
                const double t = cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
                damaged += shows_peer_pattern(frame.data, frame.width, frame.height, frame.frame_id) ? 0 : 1;
                checking += cpu_seconds(CLOCK_THREAD_CPUTIME_ID) - t;
            }
            return !frame.incomplete;
        },
        warm_frames(width), [&] { checking = 0; });
    outcome.cpu -= checking;
    outcome.damaged = damaged;
    session.close();
    const long announced_kb = static_cast<long>(kBuffers * static_cast<size_t>(width * height) / 1024);
    std::printf("round: %d %d %d %.6f %.6f %ld %ld %ld %ld %ld\n", outcome.complete, outcome.incomplete,
        outcome.damaged, outcome.cpu, outcome.wall, peak_resident_kb(), announced_kb, outcome.received, outcome.sent,
        outcome.overflowed);
    return 0;
}

std::string producer_round_host(const std::string& producer, int64_t side, Outcome& outcome)
{
    FILE* out = nullptr;
    const pid_t pid = spawn_reading(
        { self_path(), kRoundFlag, std::to_string(side), std::to_string(side), std::to_string(g_rate), producer }, out);
    if (pid <= 0 || out == nullptr) {
        return "cannot start the consumer process";
    }
    int fields = 0;
    char line[512];
    while (std::fgets(line, sizeof line, out) != nullptr) {
        if (std::strncmp(line, "round: ", 7) == 0) {
            fields = std::sscanf(line + 7, "%d %d %d %lf %lf %ld %ld %ld %ld %ld", &outcome.complete,
                &outcome.incomplete, &outcome.damaged, &outcome.cpu, &outcome.wall, &outcome.resident_kb,
                &outcome.announced_kb, &outcome.received, &outcome.sent, &outcome.overflowed);
        }
    }
    std::fclose(out);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return fields == 10 ? std::string() : "the consumer process failed";
}

using gev::test::CorePort;
using gev::test::load_over_core;

std::string core_round(int64_t side, Outcome& outcome)
{
    {
        gev::DeviceParam record = peer().record;
        gev::IDevice* device = gev::createDevice(&record);
        CorePort port(device);
        GenApi::CNodeMapRef map;
        std::vector<gev::PayloadBuffer> buffers(kBuffers);
        std::string error;
        if (device->Open(gev::kAccessExclusive) != 0 || !load_over_core(device, port, map)) {
            error = "the core did not open the peer";
        } else {
            configure(*map._Ptr, side, side);
            const auto payload = static_cast<uint64_t>(GenApi::CIntegerPtr(map._GetNode("PayloadSize"))->GetValue());
            if (!bench::start_core_stream(*device, buffers, payload)) {
                error = "the core did not start the stream";
            } else {
                GenApi::CCommandPtr(map._GetNode("AcquisitionStart"))->Execute();
                outcome = grab_round(
                    [&]() -> std::optional<bool> {
                        gev::PayloadBuffer* b = nullptr;
                        if (!device->GetFilledBuffer(&b, kWaitMs)) {
                            return std::nullopt;
                        }
                        const bool whole = b->complete;
                        device->QueueFreeBuffer(b);
                        return whole;
                    },
                    warm_frames(side));
                GenApi::CCommandPtr(map._GetNode("AcquisitionStop"))->Execute();
                device->StopStream();
            }
            bench::close_core_stream(*device, buffers);
        }
        device->Close();
        device->Release();
        return error;
    }
}

// CPU time of a running process in seconds, all its threads, to the nanosecond (the scheduler's own sums; the
// clock ticks of /proc/<pid>/stat are 10 ms, a tenth of a small round's CPU).
double process_cpu_of(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = ::opendir(tasks.c_str());
    if (dir == nullptr) {
        return -1;
    }
    long long total = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        FILE* stat = std::fopen((tasks + "/" + entry->d_name + "/schedstat").c_str(), "r");
        long long run_ns = 0;
        if (stat != nullptr && std::fscanf(stat, "%lld", &run_ns) == 1) {
            total += run_ns;
        }
        if (stat != nullptr) {
            std::fclose(stat);
        }
    }
    ::closedir(dir);
    return static_cast<double>(total) * 1e-9;
}

// aravis' own consumer on the same peer, size, rate and loss, over plain sockets as ours. It prints the packet
// size just before it streams (line-buffered through stdbuf); its CPU and datagrams are sampled kWarmSeconds
// after that and once more as many frames later as the other consumers count, both while it streams.
std::string aravis_round(int64_t side_value, Outcome& outcome)
{
    {
        const double rate = g_rates.count(side_value) ? g_rates[side_value] : 25;
        const double counted = kFramesPerRound / rate;
        char rate_text[32], duration_text[32];
        std::snprintf(rate_text, sizeof rate_text, "%.3f", rate);
        // A second past the counted part, so that the second sample is taken while it still streams.
        std::snprintf(duration_text, sizeof duration_text, "%.0f", std::ceil(kWarmSeconds + counted + 1));
        const std::string side = std::to_string(side_value);
        FILE* out = nullptr;
        // -a sizes its socket buffer for the frame, as ours is: with the default it drops packets it was sent.
        const pid_t pid = spawn_reading({ "stdbuf", "-oL", kAravisTool, "-w", side, "-h", side, "-f", rate_text,
                                            "--duration", duration_text, "--no-packet-socket", "-a" },
            out);
        if (pid <= 0 || out == nullptr) {
            return std::string("cannot start ") + kAravisTool + " (package aravis-tools)";
        }
        // The sampler is made here, on the host side, so its datagram counts are the host side's.
        std::mutex lock;
        std::condition_variable streaming;
        std::optional<std::chrono::steady_clock::time_point> began;
        bool ended = false;
        double cpu[2] = { -1, -1 };
        UdpCounts udp[2];
        std::thread sampler([&] {
            std::unique_lock hold(lock);
            streaming.wait(hold, [&] { return began.has_value() || ended; });
            const auto at = [&](double seconds) {
                return *began
                    + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                        std::chrono::duration<double>(seconds));
            };
            for (int k = 0; k < 2 && began; ++k) {
                if (streaming.wait_until(hold, at(kWarmSeconds + k * counted), [&] { return ended; })) {
                    return;
                }
                cpu[k] = process_cpu_of(pid);
                udp[k] = udp_counts();
            }
        });
        char line[256];
        while (std::fgets(line, sizeof line, out) != nullptr) {
            int value = 0;
            long count = 0;
            if (std::strstr(line, "gv packet size") != nullptr) {
                std::lock_guard hold(lock);
                if (!began) {
                    began = std::chrono::steady_clock::now();
                    streaming.notify_all();
                }
            } else if (std::sscanf(line, "n_completed_buffers = %d", &value) == 1) {
                outcome.complete = value;
            } else if (std::sscanf(line, "n_failures = %d", &value) == 1) {
                outcome.incomplete = value;
            } else if (std::sscanf(line, "n_resend_requests = %ld", &count) == 1) {
                outcome.requests = count;
            }
        }
        {
            std::lock_guard hold(lock);
            ended = true;
            streaming.notify_all();
        }
        sampler.join();
        std::fclose(out);
        int status = 0;
        rusage usage {};
        ::wait4(pid, &status, 0, &usage);
        if (!began || outcome.frames() == 0) {
            return std::string(kAravisTool) + " streamed no frame";
        }
        if (cpu[0] < 0 || cpu[1] < 0) {
            return std::string(kAravisTool) + " ended before its counted part did";
        }
        outcome.wall = counted;
        outcome.cpu = cpu[1] - cpu[0];
        outcome.counted_frames = counted * rate;
        outcome.resident_kb = usage.ru_maxrss;
        outcome.announced_kb = 0;
        outcome.count_udp(udp[0], udp[1]);
        return {};
    }
}

constexpr double kGoal = 0.5; // the producer's CPU per datagram received at most half of aravis'

// The consumers of one size, each round of each in turn, the order turning by one every iteration so that
// none always runs first or last on a machine whose load changes; a round of the core before the timed ones
// reads the frame rate the others are given and warms the peer.
void BM_PeerInterleaved(benchmark::State& state)
{
    if (!peer().error.empty()) {
        state.SkipWithError(peer().error.c_str());
        return;
    }
    const int64_t side = state.range(0);
    std::vector<std::pair<std::string, Round>> consumers = {
        { "core", core_round },
        { "producer", [](int64_t s, Outcome& o) { return producer_round_host(PRODUCER_LIBRARY, s, o); } },
        { "aravis", aravis_round },
    };
    if (!g_baseline.empty()) {
        consumers.push_back(
            { "baseline", [](int64_t s, Outcome& o) { return producer_round_host(g_baseline, s, o); } });
    }
    Outcome warm;
    if (const std::string error = run_round(core_round, side, warm); !error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    size_t turn = 0;
    for (auto _ : state) {
        double wall = 0;
        for (size_t k = 0; k < consumers.size(); ++k) {
            const auto& [name, round] = consumers[(turn + k) % consumers.size()];
            Outcome outcome;
            if (const std::string error = run_round(round, side, outcome); !error.empty()) {
                state.SkipWithError((name + ": " + error).c_str());
                return;
            }
            wall += outcome.wall;
            report(name + "/" + std::to_string(side), outcome);
        }
        ++turn;
        state.SetIterationTime(wall);
    }
    for (const auto& [name, round] : consumers) {
        state.counters[name + "_cpu_s_per_300"] = median(g_round_cpu[name + "/" + std::to_string(side)]);
        state.counters[name + "_us_per_datagram"] = median(g_round_packet_cpu[name + "/" + std::to_string(side)]);
    }
}

// Every figure of each consumer, medians over its rounds, and the ratios of those medians. The goal is
// taken on CPU per datagram received: every consumer faces the same peer and the same loss, but only some
// ask for resends (aravis asks none of a device that declares no resend), so per frame would compare
// different work.
void summary(int side)
{
    const std::string s = std::to_string(side);
    const Outcome& producer = g_totals["producer/" + s];
    if (producer.frames() == 0) {
        return;
    }
    const auto per_frame_ms
        = [&](const std::string& who) { return median(g_round_cpu[who + "/" + s]) / kFramesPerRound * 1000; };
    const auto per_packet_us = [&](const std::string& who) { return median(g_round_packet_cpu[who + "/" + s]); };
    std::printf("gevtransport peer %dx%d Mono8 at %.1f fps, %u/1000 packets lost, medians of %d rounds:\n", side, side,
        g_rates[side], g_loss, g_rounds);
    for (const char* who : { "producer", "baseline", "core", "aravis" }) {
        const Outcome& o = g_totals[std::string(who) + "/" + s];
        if (o.frames() == 0) {
            continue;
        }
        const double frames = o.frames();
        const double counted = o.counted_frames > 0 ? o.counted_frames : frames; // those its datagrams were
        std::printf("  %-8s %d of %d frames whole", who, o.complete, o.frames());
        if (std::string(who) == "producer" || std::string(who) == "baseline") {
            std::printf(" (%d damaged)", o.damaged);
        }
        std::printf(", %.1f datagrams received a frame (%ld dropped by a full socket buffer), %.1f sent a frame",
            static_cast<double>(o.received) / counted, o.overflowed, static_cast<double>(o.sent) / counted);
        if (o.requests >= 0) {
            std::printf(" (%.1f resend requests by its own count)", static_cast<double>(o.requests) / frames);
        }
        const std::vector<double>& rounds = g_round_packet_cpu[std::string(who) + "/" + s];
        std::printf(", CPU %.3f ms a frame, %.2f us a datagram (rounds %.2f to %.2f)", per_frame_ms(who),
            per_packet_us(who), *std::min_element(rounds.begin(), rounds.end()),
            *std::max_element(rounds.begin(), rounds.end()));
        if (std::string(who) == "aravis") {
            std::printf(", %.1f MB resident", o.resident_kb / 1024.0);
        } else if (o.announced_kb > 0) {
            std::printf(", %.1f MB resident beyond %.1f MB of buffers", (o.resident_kb - o.announced_kb) / 1024.0,
                o.announced_kb / 1024.0);
        }
        std::printf("\n");
    }
    const auto ratio = [](double ours, double theirs) { return theirs > 0 ? ours / theirs : 0.0; };
    const double goal_ratio = ratio(per_packet_us("producer"), per_packet_us("aravis"));
    std::printf("  CPU ratio producer/aravis per datagram received %.2f (goal <= %.2f, %s), per frame %.2f; "
                "producer/core per datagram %.2f",
        goal_ratio, kGoal, goal_ratio <= kGoal ? "met" : "MISSED",
        ratio(per_frame_ms("producer"), per_frame_ms("aravis")),
        ratio(per_packet_us("producer"), per_packet_us("core")));
    if (g_totals["baseline/" + s].frames() != 0) {
        std::printf(
            ", producer/baseline per datagram %.2f", ratio(per_packet_us("producer"), per_packet_us("baseline")));
    }
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 6 && std::strcmp(argv[1], kRoundFlag) == 0) {
        g_rate = std::atof(argv[4]);
        return producer_round(argv[5], std::atoll(argv[2]), std::atoll(argv[3]));
    }
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--loss=", 7) == 0) {
            g_loss = static_cast<unsigned>(std::atoi(argv[i] + 7));
        } else if (std::strncmp(argv[i], "--baseline=", 11) == 0) {
            g_baseline = argv[i] + 11;
        } else if (std::strncmp(argv[i], "--rounds=", 9) == 0) {
            g_rounds = std::max(1, std::atoi(argv[i] + 9));
        } else if (std::strncmp(argv[i], "--rate=", 7) == 0) {
            g_rate = std::strcmp(argv[i] + 7, "max") == 0 ? -1 : std::atof(argv[i] + 7);
        } else {
            args.push_back(argv[i]);
        }
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RegisterBenchmark("BM_PeerInterleaved", BM_PeerInterleaved)
        ->Arg(256)
        ->Arg(1024)
        ->Iterations(g_rounds)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    summary(256);
    summary(1024);
    benchmark::Shutdown();
    return 0;
}
