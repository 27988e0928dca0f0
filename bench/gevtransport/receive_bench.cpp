// Receive-side cost per packet: the stream channel's own receive thread assembling frames next to the cheaper of two
// bare recvmmsg counting loops (one polling before each call, one blocking in it), their rounds interleaved with the
// same sender. Each side's CPU is the whole process's less the sender's: for the channel that is its receive thread
// and the consumer taking and requeueing its frames. Printed beside: the assembly driven without the channel's
// pauses (a wait, then batches until one comes back short), the assembly copying every payload from plain slots, as
// it did before, and a round that receives straight into frame buffers and assembles nothing.
#include "frame_assembly.h"
#include "gev/address.h"
#include "gev/udp.h"
#include "gevsim/batched_send.h"
#include "gvsp.h"
#include "landing_slots.h"
#include "pooled_stream.h"
#include "quiet_device.h"
#include "stream_channel.h"

#include <array>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <thread>
#include <time.h>
#include <vector>

namespace {

using namespace gev;

constexpr size_t kFrameBytes = 1 << 20;
constexpr int kFramesPerRound = 32; // 32 MiB per round stays inside the receive buffer: nothing is dropped
constexpr unsigned kBatch = 64;

double cpu_seconds(clockid_t clock)
{
    timespec t {};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Every datagram of one frame, ready to send; the block id is patched per frame.
std::vector<std::vector<uint8_t>> build_frame(unsigned packet_size)
{
    const size_t d = packet_size - kIpUdpGvspStandard;
    const uint32_t n = static_cast<uint32_t>((kFrameBytes + d - 1) / d);
    std::vector<std::vector<uint8_t>> out;
    std::vector<uint8_t> leader(kGvspStandardHeader + 36, 0);
    put_gvsp(leader.data(), 0, 1, kGvspLeader, 0, false);
    put_be32(leader.data() + 8 + 12, 0x01080001);
    put_be32(leader.data() + 8 + 16, 1024);
    put_be32(leader.data() + 8 + 20, 1024);
    out.push_back(leader);
    for (uint32_t id = 1; id <= n; ++id) {
        const size_t length = std::min(d, kFrameBytes - (id - 1) * d);
        std::vector<uint8_t> p(kGvspStandardHeader + length, static_cast<uint8_t>(id));
        put_gvsp(p.data(), 0, 1, kGvspPayload, id, false);
        out.push_back(std::move(p));
    }
    std::vector<uint8_t> trailer(kGvspStandardHeader + 8, 0);
    put_gvsp(trailer.data(), 0, 1, kGvspTrailer, n + 1, false);
    out.push_back(trailer);
    return out;
}

class Loopback {
public:
    explicit Loopback(unsigned slot)
        : slot_(slot)
        , storage_(size_t { slot } * kBatch)
        , iov_(kBatch)
        , msgs_(kBatch)
    {
        receiver_ = std::make_unique<CUdp>(false, 0x8000000);
        sender_ = std::make_unique<CUdp>();
        receiver_->Open(stoi4("127.0.0.1"), 0, 0, 0);
        sender_->Open(stoi4("127.0.0.1"), 0, 0, 0);
        // The blocking loop's end: a link quiet this long. The polling loops wait in poll and never block here.
        const timeval quiet { 0, 500000 };
        ::setsockopt(receiver_->GetSock(), SOL_SOCKET, SO_RCVTIMEO, &quiet, sizeof quiet);
        for (unsigned i = 0; i < kBatch; ++i) {
            iov_[i] = { storage_.data() + size_t { i } * slot_, slot_ };
            msgs_[i] = {};
        }
        plain_slots();
    }
    // Sends `frames` frames to `to_socket` (this link's receiver when null) from another thread, block ids counting on
    // from `first_block`; the thread's CPU time goes to `cpu`.
    std::thread send(std::vector<std::vector<uint8_t>>& frame, int frames, uint16_t first_block, double& cpu,
        const CUdp* to_socket = nullptr)
    {
        const CUdp& target = to_socket != nullptr ? *to_socket : *receiver_;
        sockaddr_in to {};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = target.GetLip();
        to.sin_port = target.GetLPort();
        return std::thread([this, &frame, frames, first_block, &cpu, to] {
            const double start = cpu_seconds(CLOCK_THREAD_CPUTIME_ID);
            for (int f = 0; f < frames; ++f) {
                for (auto& datagram : frame) {
                    put_be16(datagram.data() + 2, static_cast<uint16_t>(first_block + f));
                }
                gev::test::send_batched(sender_->GetSock(), to, frame);
            }
            cpu = cpu_seconds(CLOCK_THREAD_CPUTIME_ID) - start;
        });
    }
    // Receives until `expected` datagrams arrived or the link stays quiet for 500 ms; returns the count.
    template <typename Handle> size_t receive(size_t expected, Handle handle)
    {
        size_t got = 0;
        while (got < expected) {
            if (receiver_->Wait(500) != 1) {
                break;
            }
            const int n = ::recvmmsg(receiver_->GetSock(), msgs_.data(), kBatch, MSG_DONTWAIT, nullptr);
            if (n > 0) {
                handle(iov_.data(), msgs_.data(), n);
                got += static_cast<size_t>(n);
            }
        }
        return got;
    }
    // As the stream channel drains, without its pauses: a wait, then batches until one comes back short. `aim` readies
    // the messages before each call (these slots' own, or others it points to) and returns how many to receive into.
    template <typename Aim, typename Handle> size_t receive_draining(size_t expected, Aim aim, Handle handle)
    {
        size_t got = 0;
        while (got < expected) {
            if (receiver_->Wait(500) != 1) {
                break;
            }
            int n = 0;
            unsigned asked = 0;
            do {
                mmsghdr* msgs = msgs_.data();
                asked = aim(msgs);
                n = ::recvmmsg(receiver_->GetSock(), msgs, asked, MSG_DONTWAIT, nullptr);
                if (n > 0) {
                    handle(iov_.data(), msgs, n);
                    got += static_cast<size_t>(n);
                }
            } while (n == static_cast<int>(asked) && got < expected);
        }
        plain_slots(); // whatever `aim` pointed the messages at, the other loops take one slot each
        return got;
    }
    unsigned batch() const { return kBatch; }
    char* slot(unsigned i) { return storage_.data() + size_t { i } * slot_; }
    unsigned slot_size() const { return slot_; }
    // The same with no poll: recvmmsg blocks until a datagram comes and returns what has come by then.
    template <typename Handle> size_t receive_blocking(size_t expected, Handle handle)
    {
        size_t got = 0;
        while (got < expected) {
            const int n = ::recvmmsg(receiver_->GetSock(), msgs_.data(), kBatch, MSG_WAITFORONE, nullptr);
            if (n <= 0) {
                break;
            }
            handle(iov_.data(), msgs_.data(), n);
            got += static_cast<size_t>(n);
        }
        return got;
    }

private:
    void plain_slots()
    {
        for (unsigned i = 0; i < kBatch; ++i) {
            msgs_[i].msg_hdr.msg_iov = &iov_[i];
            msgs_[i].msg_hdr.msg_iovlen = 1;
        }
    }

    unsigned slot_;
    std::vector<char> storage_;
    std::vector<iovec> iov_;
    std::vector<mmsghdr> msgs_;
    std::unique_ptr<CUdp> receiver_;
    std::unique_ptr<CUdp> sender_;
};

constexpr double kGoal = 1.2; // assembly at most 1.2 times the cheaper bare loop's CPU per packet

struct Side {
    size_t packets = 0, received = 0;
    double cpu = 0, wall = 0;
    double per_packet() const { return received ? cpu / static_cast<double>(received) : 0; }
};

enum Way { kPolling, kBlocking, kChannel, kAssembled, kAssembledCopying, kIntoFrames, kWays };
const char* const kWayNames[kWays] = { "bare polling recvmmsg", "bare blocking recvmmsg", "stream channel",
    "assembly without the pauses", "assembly copying from plain slots", "bare recvmmsg into frames" };

// Aims each message at the next payload's place in a ring of frame buffers: the GVSP header into its slot, the
// payload into the frame, anything longer behind the header in the slot.
class FrameAim {
public:
    FrameAim(Loopback& link, size_t data_per_packet, size_t frames)
        : link_(link)
        , d_(data_per_packet)
        , frames_(frames, std::vector<char>(kFrameBytes, 1))
        , iov_(size_t { link.batch() } * 3)
    {
    }
    unsigned operator()(mmsghdr*& msgs)
    {
        size_t offset = offset_, frame = frame_;
        for (unsigned i = 0; i < link_.batch(); ++i) {
            next(offset, frame);
            const size_t length = std::min(d_, kFrameBytes - offset);
            iovec* v = &iov_[size_t { i } * 3];
            v[0] = { link_.slot(i), kGvspStandardHeader };
            v[1] = { frames_[frame].data() + offset, length };
            v[2] = { link_.slot(i) + kGvspStandardHeader, link_.slot_size() - kGvspStandardHeader - length };
            msgs[i].msg_hdr.msg_iov = v;
            msgs[i].msg_hdr.msg_iovlen = 3;
            offset += length;
        }
        return link_.batch();
    }
    // The places of the first `n` messages are taken; the next call aims behind them.
    void took(int n)
    {
        for (int i = 0; i < n; ++i) {
            next(offset_, frame_);
            offset_ += std::min(d_, kFrameBytes - offset_);
        }
    }

private:
    void next(size_t& offset, size_t& frame) const
    {
        if (offset >= kFrameBytes) {
            offset = 0;
            frame = (frame + 1) % frames_.size();
        }
    }

    Loopback& link_;
    size_t d_;
    std::vector<std::vector<char>> frames_;
    std::vector<iovec> iov_;
    size_t offset_ = 0;
    size_t frame_ = 0;
};
std::map<unsigned, std::array<Side, kWays>> g_sides; // by packet size

void BM_Receive(benchmark::State& state)
{
    const unsigned packet_size = static_cast<unsigned>(state.range(0));
    auto frame = build_frame(packet_size);
    Loopback link(packet_size + 2048);
    sim::PooledStream stream(4, kFrameBytes, true);
    FrameAim into_frames(link, packet_size - kIpUdpGvspStandard, 4);
    const auto one_slot_each = [&](mmsghdr*&) { return link.batch(); };
    auto acquisition = std::make_unique<CAcquisition2>(packet_size, &stream, false);
    CLandingSlots landing(link.batch(), link.slot_size());
    test::QuietDevice device(packet_size);
    CStreamChannel channel(device, stoi4("127.0.0.1"), stoi4("127.0.0.1"), 0x8000000);
    // A buffer for every frame of a round: the sender outruns any consumer, and a frame without a buffer is lost.
    std::vector<std::vector<char>> memory(kFramesPerRound, std::vector<char>(kFrameBytes, 1));
    std::vector<PayloadBuffer> buffers(memory.size());
    if (channel.Open(0, false) != 0) {
        state.SkipWithError("the stream channel did not open");
        return;
    }
    for (size_t i = 0; i < buffers.size(); ++i) {
        buffers[i].buffer = memory[i].data();
        buffers[i].size = kFrameBytes;
        channel.QueueFreeBuffer(&buffers[i]);
    }
    if (channel.Start() != 0) {
        state.SkipWithError("the stream channel did not start");
        return;
    }
    uint16_t block = 1;
    uint16_t channel_block = 1; // the channel's frames count on without gaps, as a camera's do
    size_t channel_complete = 0;
    const size_t expected = frame.size() * kFramesPerRound;
    // One round of either side: the same sender, the process's CPU less the sender's.
    const auto round = [&](Way way, Side* side) {
        double sender_cpu = 0;
        auto sender = way == kChannel ? link.send(frame, kFramesPerRound, channel_block, sender_cpu, &channel.socket())
                                      : link.send(frame, kFramesPerRound, block, sender_cpu);
        (way == kChannel ? channel_block : block) += kFramesPerRound;
        const auto start = std::chrono::steady_clock::now();
        const double cpu_start = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID);
        size_t got = 0;
        size_t bytes = 0;
        const auto count = [&](iovec*, mmsghdr* msgs, int n) {
            for (int i = 0; i < n; ++i) {
                bytes += msgs[i].msg_len;
            }
        };
        if (way == kChannel) {
            for (int f = 0; f < kFramesPerRound; ++f) {
                PayloadBuffer* b = nullptr;
                if (!channel.GetFilledBuffer(&b, 500)) {
                    break;
                }
                channel_complete += b->complete;
                got += b->complete ? frame.size()
                                   : b->leader_packets + b->payload_packets_received + b->trailer_packets;
                channel.QueueFreeBuffer(b);
            }
        } else if (way == kAssembled) {
            got = link.receive_draining(
                expected,
                [&](mmsghdr*& msgs) {
                    msgs = landing.msgs();
                    return landing.Aim(*acquisition);
                },
                [&](iovec*, mmsghdr*, int n) { landing.Hand(*acquisition, n); });
        } else if (way == kAssembledCopying) {
            got = link.receive_draining(expected, one_slot_each,
                [&](iovec* iov, mmsghdr* msgs, int n) { acquisition->OnRcvBatch(iov, msgs, n); });
        } else if (way == kIntoFrames) {
            got = link.receive_draining(expected, std::ref(into_frames), [&](iovec* iov, mmsghdr* msgs, int n) {
                count(iov, msgs, n);
                into_frames.took(n);
            });
        } else if (way == kPolling) {
            got = link.receive(expected, count);
        } else {
            got = link.receive_blocking(expected, count);
        }
        benchmark::DoNotOptimize(bytes);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        sender.join();
        const double cpu = cpu_seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu_start - sender_cpu;
        if (side != nullptr) {
            side->cpu += cpu;
            side->wall += wall;
            side->packets += expected;
            side->received += got;
        }
    };
    round(kPolling, nullptr); // warm: the socket, the sender, the pages of the receive buffers
    round(kBlocking, nullptr);
    round(kChannel, nullptr);
    round(kAssembled, nullptr); // and every frame buffer of the pool
    round(kAssembledCopying, nullptr);
    round(kIntoFrames, nullptr);
    auto& sides = g_sides[packet_size];
    int turn = 0;
    for (auto _ : state) {
        // Each way comes first, second and third in turn.
        for (int k = 0; k < kWays; ++k) {
            const Way way = static_cast<Way>((turn + k) % kWays);
            round(way, &sides[way]);
        }
        turn = (turn + 1) % kWays;
    }
    state.counters["polling_ns_per_pkt"] = sides[kPolling].per_packet() * 1e9;
    state.counters["blocking_ns_per_pkt"] = sides[kBlocking].per_packet() * 1e9;
    state.counters["channel_ns_per_pkt"] = sides[kChannel].per_packet() * 1e9;
    state.counters["assembly_ns_per_pkt"] = sides[kAssembled].per_packet() * 1e9;
    state.counters["copying_ns_per_pkt"] = sides[kAssembledCopying].per_packet() * 1e9;
    state.counters["into_frames_ns_per_pkt"] = sides[kIntoFrames].per_packet() * 1e9;
    double lost = 0;
    for (const Side& side : sides) {
        lost += static_cast<double>(side.packets - side.received);
    }
    state.counters["lost"] = lost;
    state.counters["complete_frames"] = static_cast<double>(stream.complete + channel_complete);
    channel.Close();
}

BENCHMARK(BM_Receive)
    ->Arg(1500)
    ->Arg(8192)
    ->ArgName("packet")
    ->Iterations(20)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (const auto& [packet, sides] : g_sides) {
        const double polling = sides[kPolling].per_packet(), blocking = sides[kBlocking].per_packet();
        const Way cheaper = blocking > 0 && blocking < polling ? kBlocking : kPolling;
        const double bare = sides[cheaper].per_packet();
        const double channel = sides[kChannel].per_packet();
        const double assembled = sides[kAssembled].per_packet();
        if (bare > 0) {
            std::printf(
                "gevtransport: %u-byte packets: stream channel %.0f ns/packet, bare polling %.0f, bare blocking "
                "%.0f ns/packet; ratio to the cheaper (%s) %.2f (goal <= %.2f, %s)\n",
                packet, channel * 1e9, polling * 1e9, blocking * 1e9, kWayNames[cheaper], channel / bare, kGoal,
                channel / bare <= kGoal ? "met" : "MISSED");
            const double floor = sides[kIntoFrames].per_packet();
            const double copying = sides[kAssembledCopying].per_packet();
            std::printf(
                "gevtransport: %u-byte packets: the assembly without the channel's pauses %.0f ns/packet (%.2f "
                "of the cheaper bare loop); received into frames, nothing assembled, %.0f ns/packet (%.2f), the "
                "assembly %.2f of it; the assembly copying from plain slots %.0f ns/packet (%.2f)\n",
                packet, assembled * 1e9, assembled / bare, floor * 1e9, floor / bare,
                floor > 0 ? assembled / floor : 0.0, copying * 1e9, copying / bare);
        }
    }
    benchmark::Shutdown();
    return 0;
}
