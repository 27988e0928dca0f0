// Frames from aravis' fake camera in a namespace: our producer under a GenTL consumer against the same
// consumer loop straight over the transport core, at the peer's highest frame rate, in one run.
#include "gentl_session.h"
#include "gev/device.h"
#include "gevsim/independent_peer.h"
#include "gevsim/netns.h"

#include <GenApi/GenApi.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr int kFramesPerRound = 300;
constexpr size_t kBuffers = 8;
constexpr unsigned kWaitMs = 1000;

double process_cpu_seconds()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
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
        process = std::make_unique<gev::test::IndependentPeer>(ns.device_ns(), ns.device_if());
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

// 1024 x 1024 Mono8 at the highest frame rate the peer's description allows.
void configure(GenApi::INodeMap& map)
{
    GenApi::CIntegerPtr(map.GetNode("Width"))->SetValue(1024);
    GenApi::CIntegerPtr(map.GetNode("Height"))->SetValue(1024);
    GenApi::CEnumerationPtr(map.GetNode("PixelFormat"))->FromString("Mono8");
    GenApi::CFloatPtr rate = map.GetNode("AcquisitionFrameRate");
    rate->SetValue(rate->GetMax());
}

struct Outcome {
    int complete = 0, incomplete = 0;
    double wall = 0, cpu = 0;
};

std::map<std::string, Outcome> g_totals;

// Counts frames for one round; `next` waits for one and says whether it was whole, nullopt on a time-out.
template <typename Next> Outcome grab_round(Next next)
{
    Outcome out;
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = process_cpu_seconds();
    int timeouts = 0;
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
    return out;
}

void report(benchmark::State& state, const std::string& name, const Outcome& round)
{
    Outcome& total = g_totals[name];
    total.complete += round.complete;
    total.incomplete += round.incomplete;
    total.wall += round.wall;
    total.cpu += round.cpu;
    const int frames = total.complete + total.incomplete;
    state.counters["fps"] = total.complete / total.wall;
    state.counters["complete_share"] = frames ? static_cast<double>(total.complete) / frames : 0;
    state.counters["cpu_us_per_frame"] = frames ? total.cpu / frames * 1e6 : 0;
}

// Runs `round` on the host side once per iteration; it fills the outcome or returns why it could not.
void run_rounds(benchmark::State& state, const std::string& name, const std::function<std::string(Outcome&)>& round)
{
    if (!peer().error.empty()) {
        state.SkipWithError(peer().error.c_str());
        return;
    }
    for (auto _ : state) {
        Outcome outcome;
        std::string error;
        peer().ns.run_in(peer().ns.host_ns(), [&] { error = round(outcome); });
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(outcome.wall);
        report(state, name, outcome);
    }
}

void BM_PeerThroughProducer(benchmark::State& state)
{
    run_rounds(state, "producer", [](Outcome& outcome) -> std::string {
        GenTL::consumer::GenTLSession session(PRODUCER_LIBRARY);
        if (!session.find(gev::test::IndependentPeer::kSerial, 20) || !session.open()) {
            return session.error();
        }
        configure(session.features());
        if (!session.start(kBuffers)) {
            return session.error();
        }
        outcome = grab_round([&]() -> std::optional<bool> {
            GenTL::consumer::Frame frame;
            if (session.next(frame, kWaitMs) != GC_ERR_SUCCESS) {
                return std::nullopt;
            }
            return !frame.incomplete;
        });
        session.close();
        return {};
    });
}

// The device's description over the core's READMEM and WRITEMEM.
class CorePort final : public GenApi::CPortImpl {
public:
    explicit CorePort(gev::IDevice* device)
        : device_(device)
    {
    }
    GenApi::EAccessMode GetAccessMode() const override { return GenApi::RW; }
    void Read(void* buffer, int64_t address, int64_t length) override
    {
        if (device_->ReadMemory(
                static_cast<unsigned>(address), static_cast<unsigned char*>(buffer), static_cast<unsigned>(length))
            != 0) {
            throw GenICam::GenericException("READMEM failed", __FILE__, __LINE__);
        }
    }
    void Write(const void* buffer, int64_t address, int64_t length) override
    {
        std::vector<unsigned char> bytes(
            static_cast<const unsigned char*>(buffer), static_cast<const unsigned char*>(buffer) + length);
        if (device_->WriteMemory(static_cast<unsigned>(address), bytes.data(), static_cast<unsigned>(length)) != 0) {
            throw GenICam::GenericException("WRITEMEM failed", __FILE__, __LINE__);
        }
    }

private:
    gev::IDevice* device_;
};

// Loads the description the first URL names ("Local:<file>;<hex address>;<hex length>").
bool load_over_core(gev::IDevice* device, CorePort& port, GenApi::CNodeMapRef& map)
{
    char url[512] = {};
    device->GetURL(url, sizeof url - 1);
    const char* fields = std::strchr(url, ';');
    unsigned address = 0, length = 0;
    if (fields == nullptr || std::sscanf(fields, ";%x;%x", &address, &length) != 2 || length == 0
        || length > (1u << 20)) {
        return false;
    }
    std::vector<unsigned char> text(length + 1, 0);
    if (device->ReadMemory(address, text.data(), length) != 0) {
        return false;
    }
    map._LoadXMLFromString(reinterpret_cast<const char*>(text.data()));
    return map._Connect(&port);
}

void BM_PeerThroughTransportCore(benchmark::State& state)
{
    run_rounds(state, "core", [](Outcome& outcome) -> std::string {
        gev::DeviceParam record = peer().record;
        gev::IDevice* device = gev::createDevice(&record);
        CorePort port(device);
        GenApi::CNodeMapRef map;
        std::vector<gev::PayloadBuffer> buffers(kBuffers);
        std::string error;
        if (device->Open(gev::kAccessExclusive) != 0 || !load_over_core(device, port, map)) {
            error = "the core did not open the peer";
        } else {
            configure(*map._Ptr);
            const auto payload = static_cast<uint64_t>(GenApi::CIntegerPtr(map._GetNode("PayloadSize"))->GetValue());
            bool ready = device->OpenStream() == 0;
            for (auto& b : buffers) {
                b.size = payload;
                ready = ready && device->AllocateBuffer(&b) && device->QueueFreeBuffer(&b);
            }
            if (!ready || device->StartStream() != 0) {
                error = "the core did not start the stream";
            } else {
                GenApi::CCommandPtr(map._GetNode("AcquisitionStart"))->Execute();
                outcome = grab_round([&]() -> std::optional<bool> {
                    gev::PayloadBuffer* b = nullptr;
                    if (!device->GetFilledBuffer(&b, kWaitMs)) {
                        return std::nullopt;
                    }
                    const bool whole = b->complete;
                    device->QueueFreeBuffer(b);
                    return whole;
                });
                GenApi::CCommandPtr(map._GetNode("AcquisitionStop"))->Execute();
                device->StopStream();
            }
            device->CloseStream();
            for (auto& b : buffers) {
                device->ReleaseBuffer(&b);
            }
        }
        device->Close();
        device->Release();
        return error;
    });
}

BENCHMARK(BM_PeerThroughTransportCore)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerThroughProducer)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const Outcome core = g_totals["core"], producer = g_totals["producer"];
    const auto fps = [](const Outcome& o) { return o.wall > 0 ? o.complete / o.wall : 0.0; };
    const auto cpu = [](const Outcome& o) {
        const int frames = o.complete + o.incomplete;
        return frames ? o.cpu / frames * 1e6 : 0.0;
    };
    if (fps(core) > 0 && cpu(core) > 0) {
        std::printf("gevtransport peer 1024x1024 Mono8: producer %.1f fps (%d of %d whole), %.0f us CPU/frame; "
                    "core %.1f fps (%d of %d whole), %.0f us CPU/frame; fps ratio %.2f, CPU ratio %.2f\n",
            fps(producer), producer.complete, producer.complete + producer.incomplete, cpu(producer), fps(core),
            core.complete, core.complete + core.incomplete, cpu(core), fps(producer) / fps(core),
            cpu(producer) / cpu(core));
    }
    benchmark::Shutdown();
    return 0;
}
