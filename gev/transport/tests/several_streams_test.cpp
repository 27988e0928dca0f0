// Two cameras streaming in one process while one is cycled, a third discovered and a forger floods: work goes on.
#include "gev/address.h"
#include "gev/discovery.h"
#include "gev/udp.h"
#include "gevsim/gev_simulator.h"
#include "gevsim/netns.h"
#include "gvsp.h"
#include "sim_fixture.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace gev::several_test {
namespace {

using Clock = std::chrono::steady_clock;

// A frame is 64 x 64 = 4096 bytes, so at 576 bytes a packet its payload takes at least eight
// packets and losing one of them leaves a hole in the frame.
constexpr uint32_t kSide = 64;
constexpr size_t kFrameBytes = size_t { kSide } * kSide;
constexpr unsigned kPacketSize = 576;
constexpr auto kRun = std::chrono::milliseconds(3000);
// A run of 3000 ms holds 12 of these windows, and a camera sending every 2 ms has over a hundred
// chances to deliver in each.
constexpr auto kWindow = std::chrono::milliseconds(250);

// When each whole frame of one camera came, and what was wrong with any.
class Tally {
public:
    void whole(Clock::time_point at)
    {
        std::lock_guard guard(mutex_);
        times_.push_back(at);
    }
    void corrupt(uint64_t block)
    {
        std::lock_guard guard(mutex_);
        corrupt_.push_back(block);
    }
    // Windows of `window` from `start` to `end` in which no whole frame came.
    std::vector<int> empty_windows(Clock::time_point start, Clock::time_point end, Clock::duration window) const
    {
        std::lock_guard guard(mutex_);
        std::vector<int> empty;
        int index = 0;
        // Only windows that fit wholly before `end` count: a run of 3010 ms gives indices 0 to 11
        // and its last 10 ms are not judged. A window includes its start but not its end, so a
        // frame on the border belongs to the later one alone.
        for (auto from = start; from + window <= end; from += window, ++index) {
            bool any = false;
            for (const auto& t : times_) {
                any = any || (t >= from && t < from + window);
            }
            if (!any) {
                empty.push_back(index);
            }
        }
        return empty;
    }
    // Returns a copy made under the lock, so the caller may read it while frames still come in.
    std::vector<uint64_t> corrupt() const
    {
        std::lock_guard guard(mutex_);
        return corrupt_;
    }
    size_t count() const
    {
        std::lock_guard guard(mutex_);
        return times_.size();
    }

private:
    mutable std::mutex mutex_;
    std::vector<Clock::time_point> times_;
    std::vector<uint64_t> corrupt_;
};

// Checks a delivered buffer against the simulator's pattern and gives it back.
void take(IDevice* device, PayloadBuffer* b, Tally& tally)
{
    // An incomplete buffer is neither whole nor corrupt: packet loss may cause it, so it just goes
    // back to the queue.
    if (b->complete) {
        std::vector<uint8_t> expected(kFrameBytes);
        sim::GevSimulator::fill_pattern(b->block_id, 0, expected.data(), expected.size());
        // A buffer marked complete must also carry the OK result; right bytes with another code
        // still count as corrupt.
        if (std::memcmp(b->buffer, expected.data(), expected.size()) != 0 || b->result != kResultOk) {
            tally.corrupt(b->block_id);
        } else {
            tally.whole(Clock::now());
        }
    }
    // This has to come last: once queued, the buffer may be filled with the next frame, and a
    // comparison after that would read changing bytes.
    device->QueueFreeBuffer(b);
}

// One simulated camera on the loopback, opened, with its frames sent by a thread of its own every 2 ms.
struct Camera {
    explicit Camera(double loss)
    {
        sim::StreamConfig stream;
        stream.width = kSide;
        stream.height = kSide;
        stream.loss = loss;
        // The seed is fixed for each loss rate, so runs repeat: a loss of 0.01 gives 10 + 3 = 13,
        // a loss of 0 gives 3.
        stream.seed = static_cast<uint32_t>(loss * 1000) + 3;
        sim.set_stream(stream);
        sim.set_reg(reg::Scps, kPacketSize);
        device = std::make_unique<test::Device>(sim);
    }
    void send_until(const std::atomic<bool>& stop)
    {
        // Block ids run from 1 to 65535 and then return to 1, skipping 0: 65535 % 65535 + 1 = 1.
        // Sending goes on whether or not the receiving side has its stream started.
        for (uint64_t block = 1; !stop; block = block % 0xFFFF + 1) {
            sim.send_frame(block);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // Opens the stream and gives memory to those buffers that have none; queueing them is left to
    // the caller.
    bool open_stream(std::vector<PayloadBuffer>& buffers)
    {
        if ((*device)->OpenStream() != 0) {
            return false;
        }
        for (auto& b : buffers) {
            // After a plain close the buffers keep their memory, and AllocateBuffer refuses one
            // that has some. After ReleaseBuffer the pointer is null and the buffer is allocated
            // anew.
            if (b.buffer == nullptr) {
                b.size = kFrameBytes;
                if (!(*device)->AllocateBuffer(&b)) {
                    return false;
                }
            }
        }
        return true;
    }
    // Declared before `device`, so it is destroyed after it: the device is released while its
    // simulator still exists.
    sim::GevSimulator sim;
    std::unique_ptr<test::Device> device;
};

// The main thread sets up the steady stream, starts the workers and sleeps; the workers poll
// `stop`, and their tallies are judged after all have been joined.
TEST(SeveralStreams, TwoCamerasStreamWhileOneStartsAndStopsAndAThirdIsDiscovered)
{
    // Only the steady camera loses packets, so a cycled round without a whole frame cannot be put
    // down to simulated loss.
    Camera steady(0.01), cycled(0.0);
    ASSERT_EQ((*steady.device)->Open(kAccessExclusive), 0);
    ASSERT_EQ((*cycled.device)->Open(kAccessExclusive), 0);
    std::vector<PayloadBuffer> steady_buffers(4), cycled_buffers(4);
    ASSERT_TRUE(steady.open_stream(steady_buffers));
    for (auto& b : steady_buffers) {
        ASSERT_TRUE((*steady.device)->QueueFreeBuffer(&b));
    }
    ASSERT_EQ((*steady.device)->StartStream(), 0);

    // The third camera answers discoveries on the far side of a namespace pair, where one can be made.
    test::NetnsPair ns;
    std::unique_ptr<sim::GevSimulator> far;
    if (ns.ok()) {
        sim::SimConfig config;
        config.bind_ip = 0;
        config.port = kGvcpPort;
        config.ip = stoi4("10.213.0.2");
        config.mask = stoi4("255.255.255.0");
        config.serial = "FAR-0001";
        // Built inside the device namespace, because a socket belongs to the network namespace of
        // the thread that creates it.
        ASSERT_TRUE(ns.run_in(ns.device_ns(), [&] { far = std::make_unique<sim::GevSimulator>(config); }));
    }

    std::atomic<bool> stop { false };
    Tally steady_tally, cycled_tally;
    std::mutex notes_mutex;
    std::vector<std::string> notes; // failures seen on the worker threads
    const auto note = [&](std::string what) {
        std::lock_guard guard(notes_mutex);
        notes.push_back(std::move(what));
    };
    std::vector<std::thread> threads;
    threads.emplace_back([&] { steady.send_until(stop); });
    // Another host floods the steady camera's stream port with packets of made-up blocks.
    CUdp flooder;
    // The port is read from the register that OpenStream fills in, so the steady stream must be
    // open by now. It stays open for the whole run, and one reading is enough.
    ASSERT_TRUE(flooder.Open(
        stoi4("127.0.0.2"), 0, stoi4("127.0.0.1"), port_word(static_cast<uint16_t>(steady.sim.reg(reg::Scp)))));
    std::atomic<long> flooded { 0 };
    threads.emplace_back([&] {
        std::vector<std::vector<uint8_t>> junk(32, std::vector<uint8_t>(kGvspStandardHeader + 100, 0x33));
        std::vector<const uint8_t*> data(junk.size());
        std::vector<unsigned> lengths(junk.size(), static_cast<unsigned>(junk[0].size()));
        uint32_t n = 0;
        while (!stop) {
            for (size_t i = 0; i < junk.size(); ++i, ++n) {
                // Leader wins over trailer: n = 0, 7 and 77 are leaders, 11 and 22 trailers, and
                // the rest payload.
                const uint8_t format = n % 7 == 0 ? kGvspLeader : n % 11 == 0 ? kGvspTrailer : kGvspPayload;
                // The product wraps at 32 bits and scatters the ids over 1 to 65535, the range the
                // real frames use: n = 0, 1, 2 give 1, 6122, 12242.
                put_gvsp(junk[i].data(), 0, n * 2654435761u % 0xFFFF + 1, format, n % 16, false);
                data[i] = junk[i].data();
            }
            const int sent = flooder.SendBatch(data.data(), lengths.data(), static_cast<unsigned>(junk.size()));
            flooded += sent > 0 ? sent : 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    threads.emplace_back([&] { cycled.send_until(stop); });
    threads.emplace_back([&] {
        while (!stop) {
            PayloadBuffer* b = nullptr;
            // The wait is short so that `stop` is noticed within about 100 ms even when no frame
            // comes.
            if ((*steady.device)->GetFilledBuffer(&b, 100)) {
                take(steady.device->handle, b, steady_tally);
            }
        }
    });
    // Streams for 100 ms, stops; every third round it closes the stream, every fifth the device, and opens
    // them again. Each round must see frames.
    std::vector<size_t> rounds;
    threads.emplace_back([&] {
        IDevice* d = cycled.device->handle;
        bool stream_open = false;
        // `stop` is looked at only between rounds, while the camera's sender quits at once; a
        // round in progress then runs its full time but may get few frames or none.
        for (int round = 0; !stop; ++round) {
            if (!stream_open) {
                if (!cycled.open_stream(cycled_buffers)) {
                    note("round " + std::to_string(round) + ": the stream did not open");
                    return;
                }
                stream_open = true;
            }
            // StopStream empties the rings, so every round has to queue all its buffers again.
            for (auto& b : cycled_buffers) {
                d->QueueFreeBuffer(&b);
            }
            if (d->StartStream() != 0) {
                note("round " + std::to_string(round) + ": the stream did not start");
                return;
            }
            const size_t before = cycled_tally.count();
            const auto until = Clock::now() + std::chrono::milliseconds(100);
            while (Clock::now() < until) {
                PayloadBuffer* b = nullptr;
                if (d->GetFilledBuffer(&b, 20)) {
                    take(d, b, cycled_tally);
                }
            }
            // Only this thread adds to the cycled tally, so the difference is exactly this round's
            // frames.
            rounds.push_back(cycled_tally.count() - before);
            if (d->StopStream() != 0) {
                note("round " + std::to_string(round) + ": the stream did not stop");
            }
            // True in rounds 2, 5, 8; the device is cycled in rounds 4, 9, 14. In round 14 both
            // apply, and the second CloseStream finds the stream closed already, which is harmless
            // as its result is not used.
            if (round % 3 == 2) {
                d->CloseStream();
                stream_open = false;
            }
            if (round % 5 == 4) {
                // Release is refused while grabbing, so it follows StopStream. It also clears the
                // pointers, which makes the next open_stream allocate again.
                for (auto& b : cycled_buffers) {
                    d->ReleaseBuffer(&b);
                }
                d->CloseStream();
                stream_open = false;
                if (d->Close() != 0 || d->Open(kAccessExclusive) != 0) {
                    note("round " + std::to_string(round) + ": the device did not open again");
                    return;
                }
            }
        }
        for (auto& b : cycled_buffers) {
            d->ReleaseBuffer(&b);
        }
    });
    std::atomic<int> discoveries { 0 }, found_far { 0 };
    if (far) {
        threads.emplace_back([&] {
            while (!stop) {
                ns.run_in(ns.host_ns(), [&] {
                    std::list<DeviceParam> found;
                    discovery(&found, 50, true);
                    ++discoveries;
                    for (const DeviceParam& p : found) {
                        // Adds 1 for each record with that serial, so a run that lists the camera
                        // twice adds 2.
                        found_far += std::strcmp(p.serial, "FAR-0001") == 0;
                    }
                });
            }
        });
    }
    // Taken once all workers are launched, and `end` before `stop` is set, so the windows cover
    // only time in which everything was running.
    const auto start = Clock::now();
    std::this_thread::sleep_for(kRun);
    const auto end = Clock::now();
    stop = true;
    for (auto& t : threads) {
        t.join();
    }
    // The thread that takes filled buffers has been joined, so nobody uses the stream or its
    // buffers while they are taken down.
    EXPECT_EQ((*steady.device)->StopStream(), 0);
    (*steady.device)->CloseStream();
    for (auto& b : steady_buffers) {
        (*steady.device)->ReleaseBuffer(&b);
    }

    std::printf("steady camera %zu whole frames beside %ld forged datagrams, cycled camera %zu in %zu rounds, %d "
                "discoveries\n",
        steady_tally.count(), flooded.load(), cycled_tally.count(), rounds.size(), discoveries.load());
    // At 32 datagrams a batch this needs at least 313 batches, so the steady camera's result
    // really was obtained under load.
    EXPECT_GT(flooded.load(), 10000);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // vector; the same holds for the checks below.
    EXPECT_TRUE(notes.empty()) << notes.front();
    EXPECT_TRUE(steady_tally.corrupt().empty()) << "block " << steady_tally.corrupt().front();
    EXPECT_TRUE(cycled_tally.corrupt().empty()) << "block " << cycled_tally.corrupt().front();
    const auto gaps = steady_tally.empty_windows(start, end, kWindow);
    EXPECT_TRUE(gaps.empty()) << "the steady camera delivered nothing in window " << gaps.front() << " of "
                              << kWindow.count() << " ms; " << steady_tally.count() << " frames in all";
    // Five rounds mean that rounds 0 to 4 ran, so both the stream and the device were closed and
    // opened again at least once.
    ASSERT_GE(rounds.size(), 5u);
    for (size_t r = 0; r < rounds.size(); ++r) {
        // The last round may have been cut short by the end of the run.
        if (r + 1 < rounds.size()) {
            EXPECT_GT(rounds[r], 0u) << "round " << r << " of the cycled camera saw no whole frame";
        }
    }
    if (far) {
        // Without a minimum, the equality below would also hold at 0 == 0.
        EXPECT_GE(discoveries.load(), 5);
        EXPECT_EQ(found_far.load(), discoveries.load()) << "runs that missed the third camera";
    } else {
        std::printf("discovery part skipped: %s\n", ns.error().c_str());
    }
    EXPECT_TRUE((*steady.device)->IsOpen());
    EXPECT_TRUE((*cycled.device)->IsOpen());
}

} // namespace
} // namespace gev::several_test
