// Stream queues as a GenTL consumer sees them: queue, flush, revoke and restart orders, frame counts, the
// counters against a count kept here, and stops the way other consumers' threads stop.
#include "info_types.h"
#include "producer_fixture.h"
#include "sim_fixture.h"

#include <chrono>
#include <thread>

namespace GenTL::test {
namespace {

using namespace std::chrono_literals;

// For steps of another thread that take microseconds: no sleep between the looks.
template <typename Pred> bool SpinUntil(Pred pred)
{
    // The limit turns a hang into a false answer, which the caller has to check.
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

// A stream over the fake with four announced buffers A..D and the new-buffer event.
class Queues : public ProducerTest {
protected:
    // The buffers are announced but not queued, so each test starts with an empty input pool.
    void SetUp() override
    {
        ProducerTest::SetUp();
        OpenStream();
        ASSERT_EQ(GCRegisterEvent(ds, EVENT_NEW_BUFFER, &event), GC_ERR_SUCCESS);
        for (auto& b : buffers) {
            ASSERT_EQ(DSAllocAndAnnounceBuffer(ds, 64, nullptr, &b), GC_ERR_SUCCESS);
        }
    }
    // The buffer the next wait gets (-1 for none) after the fake filled one, if `fill`.
    int Next(bool fill)
    {
        // Without `fill` the fake is not asked at all. Deliver answers false when it has no buffer
        // to fill, and the wait below then only polls.
        const bool filled = fill && fake->Deliver([](gev::PayloadBuffer& b) { b.complete = true; });
        EVENT_NEW_BUFFER_DATA data {};
        size_t size = sizeof data;
        // A delivered frame gets up to 10 s to come through; with none expected the time-out is 0,
        // so a None step costs no time. A buffer already in the output queue is found either way.
        if (EventGetData(event, &data, &size, filled ? 10'000 : 0) != GC_ERR_SUCCESS) {
            return -1;
        }
        for (int i = 0; i < 4; ++i) {
            if (buffers[i] == data.BufferHandle) {
                return i;
            }
        }
        // Matches no expected index, so an unknown handle fails the test instead of passing for
        // None.
        return -2;
    }
    bool Queued(int i)
    {
        return InfoValue<uint8_t>(
            [&](auto t, auto v, auto s) { return DSGetBufferInfo(ds, buffers[i], BUFFER_INFO_IS_QUEUED, t, v, s); },
            INFO_DATATYPE_BOOL8);
    }

    EVENT_HANDLE event = nullptr;
    // The index is the buffer's name in the steps: 0 is A, 3 is D.
    BUFFER_HANDLE buffers[4] = {};
};

enum Op { Queue, Start, Stop, Arrive, Fill, Take, Flush, Revoke };
struct Step {
    Op op;
    int arg; // buffer index, flush kind, or the buffer expected (-1 none) for Fill and Take
    // Compared for the calls that return a GC_ERROR; Arrive, Fill and Take do not read it.
    GC_ERROR result = GC_ERR_SUCCESS;
};
constexpr int A = 0, B = 1, C = 2, None = -1;

TEST_F(Queues, QueueFlushRevokeAndRestartOrders)
{
    // Each row starts from a new stream with nothing queued. The order of the Fill steps also
    // checks that buffers are used first in, first out: in the first row B is queued before A and
    // comes back before A, and the third Fill finds nothing, so the refused second queue of A left
    // no extra entry.
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        { "a second queue is refused and changes nothing",
            { { Queue, B }, { Queue, A }, { Queue, A, GC_ERR_RESOURCE_IN_USE }, { Start, 0 }, { Fill, B }, { Fill, A },
                { Fill, None } } },
        { "queued while running, twice",
            { { Start, 0 }, { Queue, A }, { Queue, A, GC_ERR_RESOURCE_IN_USE }, { Fill, A }, { Fill, None } } },
        { "handed back once taken",
            { { Queue, A }, { Start, 0 }, { Fill, A }, { Queue, A }, { Queue, A, GC_ERR_RESOURCE_IN_USE }, { Fill, A },
                { Fill, None } } },
        { "a stop keeps the input pool for the next start",
            { { Queue, A }, { Queue, B }, { Start, 0 }, { Stop, 0 }, { Start, 0 }, { Fill, A }, { Fill, B } } },
        { "a filled buffer nobody took is in the input pool after the stop",
            { { Queue, A }, { Start, 0 }, { Arrive, 0 }, { Stop, 0 }, { Queue, A, GC_ERR_RESOURCE_IN_USE },
                { Start, 0 }, { Fill, A } } },
        { "flushed to the output queue: delivered without a frame, not queued twice",
            { { Queue, A }, { Queue, B }, { Flush, ACQ_QUEUE_INPUT_TO_OUTPUT }, { Queue, A, GC_ERR_RESOURCE_IN_USE },
                { Take, A }, { Take, B }, { Take, None } } },
        { "output discarded, then queued again",
            { { Queue, A }, { Flush, ACQ_QUEUE_INPUT_TO_OUTPUT }, { Flush, ACQ_QUEUE_OUTPUT_DISCARD }, { Take, None },
                { Queue, A }, { Start, 0 }, { Fill, A } } },
        { "output back to input, then started",
            { { Queue, A }, { Flush, ACQ_QUEUE_INPUT_TO_OUTPUT }, { Flush, ACQ_QUEUE_ALL_TO_INPUT },
                { Queue, A, GC_ERR_RESOURCE_IN_USE }, { Start, 0 }, { Fill, A } } },
        { "all discarded after a stop",
            { { Queue, A }, { Queue, B }, { Start, 0 }, { Stop, 0 }, { Flush, ACQ_QUEUE_ALL_DISCARD }, { Start, 0 },
                { Fill, None }, { Queue, B }, { Fill, B } } },
        { "unqueued ones to the input pool, the held one too",
            { { Queue, A }, { Start, 0 }, { Fill, A }, { Stop, 0 }, { Flush, ACQ_QUEUE_UNQUEUED_TO_INPUT },
                { Queue, C, GC_ERR_RESOURCE_IN_USE }, { Start, 0 }, { Fill, A }, { Fill, B }, { Fill, C } } },
        { "a revoked buffer is gone from the input pool",
            { { Queue, A }, { Queue, B }, { Revoke, A }, { Start, 0 }, { Fill, B }, { Fill, None } } },
        { "revoke refused while the core holds it",
            { { Queue, A }, { Start, 0 }, { Revoke, A, GC_ERR_RESOURCE_IN_USE }, { Stop, 0 }, { Revoke, A } } },
        { "start twice, stop twice",
            { { Start, 0 }, { Start, 0, GC_ERR_RESOURCE_IN_USE }, { Stop, 0 }, { Stop, 0, GC_ERR_RESOURCE_IN_USE } } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp once and will run TearDown once more at the end, so
        // this order keeps the two paired while giving each row a new library, stream and fake.
        TearDown();
        SetUp();
        for (size_t n = 0; n < c.steps.size(); ++n) {
            const Step& s = c.steps[n];
            SCOPED_TRACE(n);
            switch (s.op) {
            case Queue:
                EXPECT_EQ(DSQueueBuffer(ds, buffers[s.arg]), s.result);
                // Holds for a refused call too: the rows expect refusal just where the buffer is
                // queued already, and the refusal must not take it out.
                EXPECT_TRUE(Queued(s.arg));
                break;
            case Start:
                EXPECT_EQ(DSStartAcquisition(ds, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), s.result);
                break;
            case Stop:
                EXPECT_EQ(DSStopAcquisition(ds, ACQ_STOP_FLAGS_DEFAULT), s.result);
                break;
            case Arrive:
                // The frame is delivered but not fetched, so the buffer stays in the output queue
                // for the steps that follow.
                EXPECT_TRUE(fake->Deliver([](gev::PayloadBuffer& b) { b.complete = true; }));
                break;
            case Fill:
            case Take: {
                const int got = Next(s.op == Fill);
                EXPECT_EQ(got, s.arg);
                // A buffer handed to the consumer belongs to no queue until it is queued or
                // flushed back. Negative answers are no index and are left out.
                if (got >= 0) {
                    EXPECT_FALSE(Queued(got));
                }
                break;
            }
            case Flush:
                EXPECT_EQ(DSFlushQueue(ds, s.arg), s.result);
                break;
            case Revoke:
                EXPECT_EQ(DSRevokeBuffer(ds, buffers[s.arg], nullptr, nullptr), s.result);
                break;
            }
        }
        // The answer is ignored because some rows have already stopped, or never started, and a
        // stop without an acquisition is refused.
        DSStopAcquisition(ds, ACQ_STOP_FLAGS_DEFAULT);
    }
}

TEST_F(Queues, AStartWithAFrameCountDeliversThatMany)
{
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(DSQueueBuffer(ds, buffers[i]), GC_ERR_SUCCESS);
    }
    // Two frames with four buffers queued, so the end comes from the count and not from a lack of
    // buffers.
    ASSERT_EQ(DSStartAcquisition(ds, ACQ_START_FLAGS_DEFAULT, 2), GC_ERR_SUCCESS);
    EXPECT_EQ(Next(true), A);
    EXPECT_EQ(Next(true), B);
    EXPECT_EQ(Next(true), None); // the acquisition ended with the second
    EXPECT_EQ(DSStopAcquisition(ds, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
    // The buffers it did not fill are still queued for the next start.
    ASSERT_EQ(DSStartAcquisition(ds, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
    // The pool kept its order over the stop: A and B were used up by the first start, so C is
    // next.
    EXPECT_EQ(Next(true), C);
    EXPECT_EQ(Next(true), 3);
    EXPECT_EQ(DSStopAcquisition(ds, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
}

// A consumer's stream thread waits without end; its stop is DSStopAcquisition, a flag, EventKill and a join.
// The kill may come before the thread's wait begins, during it, or after a wait that took a frame.
TEST_F(Queues, ThousandsOfStopsWithAKillBeforeDuringOrAfterAWaitNeverHang)
{
    // Dealt out by the remainder of 3, this gives 3334 kills before a wait and 3333 each for
    // during and after.
    constexpr int kCycles = 10'000;
    // The consumer's stream thread, made once: each round it waits without end until the stop's flag, as the
    // thread a consumer starts with each acquisition would; the round's end stands for the join.
    std::atomic<int> round { 0 }, ended { 0 }, frames { 0 };
    std::atomic<bool> cancel { false }, quit { false };
    std::thread stream_thread([&] {
        // The round is taken when it is seen: read again after the round ended, a round the test began meanwhile
        // would be skipped.
        for (int seen = 0;;) {
            // Quit is looked at again after the spin because either condition may have ended it. A
            // spin that times out also ends the thread.
            if (!SpinUntil([&] { return round != seen || quit; }) || quit) {
                return;
            }
            seen = round;
            // A wait that fails, by a kill for instance, only leads back to this flag. If the flag
            // is not set yet the thread waits again, which is why a kill left over from an earlier
            // round does no harm.
            while (!cancel) {
                EVENT_NEW_BUFFER_DATA data {};
                size_t size = sizeof data;
                if (EventGetData(event, &data, &size, GENTL_INFINITE) == GC_ERR_SUCCESS) {
                    ++frames;
                }
            }
            // Tells the test which round is over; the test compares it with `round` before it
            // begins another.
            ended = seen;
        }
    });
    int cycles = 0;
    for (; cycles < kCycles; ++cycles) {
        const int when = cycles % 3; // 0 before, 1 during, 2 after a wait
        // Brings back the buffer taken in an "after" cycle, so each start finds all four buffers
        // queued. In the first cycle it is what queues them at all.
        DSFlushQueue(ds, ACQ_QUEUE_UNQUEUED_TO_INPUT);
        ASSERT_EQ(DSStartAcquisition(ds, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
        // Read while the stream thread is between rounds, so a higher count later can only come
        // from this round's wait.
        const int waits = fake->filled_waits;
        // The flag and the frame count are reset before `round` goes up, because that step
        // releases the thread. With the flag still set from the last cycle, the thread would leave
        // its round without waiting.
        cancel = false;
        frames = 0;
        ++round;
        // Case 0 has no branch: stop and kill follow at once and race with the thread's way into
        // its wait.
        if (when == 1) {
            ASSERT_TRUE(SpinUntil([&] { return fake->filled_waits > waits; }));
        } else if (when == 2) {
            const bool delivered = fake->Deliver([](gev::PayloadBuffer& b) { b.complete = true; });
            ASSERT_TRUE(delivered) << "cycle " << cycles << ": no buffer queued on the device";
            // Seeing the frame counted means that one wait has returned; the thread may already be
            // in the next one when the kill comes.
            ASSERT_TRUE(SpinUntil([&] { return frames > 0; })) << "cycle " << cycles;
        }
        ASSERT_EQ(DSStopAcquisition(ds, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
        // The flag has to be set before the kill. A thread woken first would find it false and
        // begin another endless wait, with no second kill to end it.
        cancel = true;
        ASSERT_EQ(EventKill(event), GC_ERR_SUCCESS);
        if (!SpinUntil([&] { return ended == round; })) {
            // Leaves the loop instead of the function, so the code below still releases and joins
            // the thread; destroying a joinable std::thread would end the program.
            ADD_FAILURE() << "cycle " << cycles << " kill " << when << ": the wait never ended";
            break;
        }
    }
    quit = true;
    // Needed after a break, when the thread may still sit in its wait. Cancel is already true by
    // then, so waking it leads out of the inner loop and `quit` out of the outer one.
    EventKill(event);
    stream_thread.join();
    EXPECT_EQ(cycles, kCycles);
}

// The real socket path over the simulator: after each step every counter as the test counts it, with the
// standard's type and size, and the frames' time stamps in nanoseconds.
class Counters : public ProducerTest {
protected:
    static constexpr uint32_t kWidth = 64, kHeight = 16;
    static constexpr uint64_t kTicksPerSecond = 125'000'000; // 8 ns a tick

    void SetUp() override
    {
        ProducerTest::SetUp();
        gev::sim::StreamConfig config;
        config.width = kWidth;
        config.height = kHeight;
        sim.set_stream(config);
        // The tick frequency takes two 32-bit registers, high word first; 125,000,000 fits in the
        // low one. Both are set before the device is opened.
        sim.set_reg(0x093C, 0);
        sim.set_reg(0x0940, kTicksPerSecond);
        gev::DeviceParam record = gev::test::record_for(sim);
        // Gives the record the MAC that the id in IFOpenDevice below spells out; the two must
        // agree.
        std::memcpy(record.mac, std::array<uint8_t, 6> { 0x00, 0x0c, 0x4c, 0x10, 0x20, 0x31 }.data(), 6);
        found = { record };
        // Puts a real device over the simulator in place of the fake, so `fake` stays null here
        // and frames come from sim.send_frame.
        make_device = [&](gev::DeviceParam* r) { return gev::createDevice(r, gev::test::fast_options(sim)); };
        OpenInterface();
        ASSERT_EQ(IFOpenDevice(iface, "SimCam@00-0C-4C-10-20-31", DEVICE_ACCESS_EXCLUSIVE, &dev), GC_ERR_SUCCESS);
        ASSERT_EQ(DevOpenDataStream(dev, "DS", &ds), GC_ERR_SUCCESS);
        ASSERT_EQ(GCRegisterEvent(ds, EVENT_NEW_BUFFER, &event), GC_ERR_SUCCESS);
    }
    uint64_t Stream(STREAM_INFO_CMD c)
    {
        const INFO_DATATYPE want = StandardType(kStreamInfoTypes, c);
        INFO_DATATYPE type = 0;
        // Starts at zero and takes answers of up to 8 bytes. A shorter one fills the low bytes on
        // a little-endian host, so one type serves every counter.
        uint64_t value = 0;
        size_t size = sizeof value;
        EXPECT_EQ(DSGetInfo(ds, c, &type, &value, &size), GC_ERR_SUCCESS) << c;
        EXPECT_EQ(type, want) << c;
        EXPECT_EQ(size, StandardSize(want)) << c;
        // The call has set `size` to the answer's width; for one byte only that byte counts.
        return size == 1 ? value & 0xFF : value;
    }
    uint64_t Buffer(BUFFER_HANDLE b, BUFFER_INFO_CMD c)
    {
        const INFO_DATATYPE want = StandardType(kBufferInfoTypes, c);
        INFO_DATATYPE type = 0;
        uint64_t value = 0;
        size_t size = sizeof value;
        EXPECT_EQ(DSGetBufferInfo(ds, b, c, &type, &value, &size), GC_ERR_SUCCESS) << c;
        EXPECT_EQ(type, want) << c;
        EXPECT_EQ(size, StandardSize(want)) << c;
        // As in Stream, with a case for 4-byte answers, which buffer commands also have.
        return size == 1 ? value & 0xFF : size == 4 ? value & 0xFFFFFFFF : value;
    }

    // TearDown runs before the members are destroyed, so the library closes its device while the
    // simulator is still there.
    gev::sim::GevSimulator sim;
    EVENT_HANDLE event = nullptr;
};

TEST_F(Counters, EveryCounterAfterEachStepAsTheTestCountsIt)
{
    constexpr size_t kSize = kWidth * kHeight;
    // Six are announced and only four queued, so the announced count can't pass for the queued
    // one. `held` keeps the taken buffers, oldest first.
    std::vector<BUFFER_HANDLE> all(6), held;
    for (auto& b : all) {
        ASSERT_EQ(DSAllocAndAnnounceBuffer(ds, kSize, nullptr, &b), GC_ERR_SUCCESS);
    }
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(DSQueueBuffer(ds, all[i]), GC_ERR_SUCCESS);
    }
    // The test's own model of the stream, changed with each action and compared after each step.
    // It starts at the four buffers just queued.
    struct Count {
        uint64_t queued = 4, awaiting = 0, started = 0, underruns = 0, delivered = 0;
    } want;
    uint64_t block = 0;
    enum Kind { Send, Take, Requeue, Restart };
    // Queued, awaiting, started and underruns go 4/0/0/0, then 1/3/3/0 after the first Send,
    // 1/1/3/0, 0/2/4/2 as only one buffer is left for three frames, 0/0/4/2, 3/0/4/2, 1/2/6/2,
    // 3/0/6/2 after the restart, 2/1/7/2 and 2/0/7/2.
    const std::pair<Kind, int> steps[] = { { Send, 3 }, { Take, 2 }, { Send, 3 }, { Take, 2 }, { Requeue, 3 },
        { Send, 2 }, { Restart, 0 }, { Send, 1 }, { Take, 1 } };
    ASSERT_EQ(DSStartAcquisition(ds, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
    {
        INFO_DATATYPE type = 0;
        size_t size = 0;
        // No frame has arrived yet, so there is no payload size to report; the Take steps below
        // expect one.
        EXPECT_EQ(DSGetInfo(ds, STREAM_INFO_PAYLOAD_SIZE, &type, nullptr, &size), GC_ERR_NOT_AVAILABLE);
    }
    for (const auto& [kind, n] : steps) {
        SCOPED_TRACE(testing::Message() << "step " << kind << " " << n);
        // Restart has a count of 0, so this loop passes it by and it is handled once, below.
        for (int i = 0; i < n; ++i) {
            if (kind == Send) {
                sim.send_frame(++block);
                // Has to look at the pool before the lines below take a buffer from it, or the
                // last free buffer would count as an underrun.
                ++(want.queued > 0 ? want.started : want.underruns);
                if (want.queued > 0) {
                    --want.queued;
                    ++want.awaiting;
                }
            } else if (kind == Take) {
                EVENT_NEW_BUFFER_DATA data {};
                size_t size = sizeof data;
                ASSERT_EQ(EventGetData(event, &data, &size, 3000), GC_ERR_SUCCESS);
                held.push_back(data.BufferHandle);
                --want.awaiting;
                ++want.delivered;
                EXPECT_EQ(Buffer(data.BufferHandle, BUFFER_INFO_SIZE_FILLED), kSize);
                EXPECT_EQ(Buffer(data.BufferHandle, BUFFER_INFO_DATA_SIZE), kSize);
                EXPECT_EQ(Buffer(data.BufferHandle, BUFFER_INFO_PIXELFORMAT_NAMESPACE),
                    uint64_t { PIXELFORMAT_NAMESPACE_PFNC_32BIT });
                const uint64_t ticks = Buffer(data.BufferHandle, BUFFER_INFO_TIMESTAMP);
                EXPECT_EQ(ticks, Buffer(data.BufferHandle, BUFFER_INFO_FRAMEID) * 1000); // the simulator's stamp
                // At 8 ns a tick, frame 3 carries 3000 ticks and must read 24,000 ns.
                EXPECT_EQ(Buffer(data.BufferHandle, BUFFER_INFO_TIMESTAMP_NS), ticks * 8);
                EXPECT_EQ(Buffer(data.BufferHandle, BUFFER_INFO_IS_QUEUED), 0u);
            } else if (kind == Requeue) {
                // Hands back the buffer held longest. Three are returned when four are held, so
                // `held` doesn't run empty.
                ASSERT_EQ(DSQueueBuffer(ds, held.front()), GC_ERR_SUCCESS);
                EXPECT_EQ(Buffer(held.front(), BUFFER_INFO_IS_QUEUED), 1u);
                held.erase(held.begin());
                ++want.queued;
            }
        }
        if (kind == Restart) {
            ASSERT_EQ(DSStopAcquisition(ds, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
            EXPECT_EQ(Stream(STREAM_INFO_IS_GRABBING), 0u);
            ASSERT_EQ(DSStartAcquisition(ds, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
            // Filled buffers nobody took went back to the input pool; the count of deliveries starts again.
            want.queued += want.awaiting;
            // Started and underruns are left alone: they run on over a restart, and only
            // deliveries begin at zero.
            want.awaiting = 0;
            want.delivered = 0;
        }
        // The receive thread takes the frames in its own time.
        ASSERT_TRUE(gev::test::eventually([&] {
            return Stream(STREAM_INFO_NUM_STARTED) + Stream(STREAM_INFO_NUM_UNDERRUN) == want.started + want.underruns
                && Stream(STREAM_INFO_NUM_AWAIT_DELIVERY) == want.awaiting;
        }));
        EXPECT_EQ(Stream(STREAM_INFO_NUM_QUEUED), want.queued);
        EXPECT_EQ(Stream(STREAM_INFO_NUM_AWAIT_DELIVERY), want.awaiting);
        EXPECT_EQ(Stream(STREAM_INFO_NUM_STARTED), want.started);
        EXPECT_EQ(Stream(STREAM_INFO_NUM_UNDERRUN), want.underruns);
        EXPECT_EQ(Stream(STREAM_INFO_NUM_DELIVERED), want.delivered);
        EXPECT_EQ(Stream(STREAM_INFO_NUM_ANNOUNCED), all.size());
        EXPECT_EQ(Stream(STREAM_INFO_IS_GRABBING), 1u);
        if (block > 0 && kind == Take) {
            EXPECT_EQ(Stream(STREAM_INFO_PAYLOAD_SIZE), kSize);
        }
    }
    // Every other command answers with its type and size, or says it has no value.
    for (const auto& [command, type] : kStreamInfoTypes) {
        INFO_DATATYPE got = 0;
        size_t size = 0;
        // A null buffer asks for type and size alone, so commands of any width can share the loop.
        const GC_ERROR r = DSGetInfo(ds, command, &got, nullptr, &size);
        EXPECT_TRUE(r == GC_ERR_SUCCESS || (r == GC_ERR_NOT_AVAILABLE && command == STREAM_INFO_NUM_CHUNKS_MAX))
            << command;
        if (r == GC_ERR_SUCCESS) {
            EXPECT_EQ(got, type) << command;
            // A string's size depends on its text, so only the fixed-size types are compared.
            if (type != INFO_DATATYPE_STRING) {
                EXPECT_EQ(size, StandardSize(type)) << command;
            }
        }
    }
    for (const auto& [command, type] : kBufferInfoTypes) {
        INFO_DATATYPE got = 0;
        size_t size = 0;
        // The buffer taken last still holds its frame and was not queued again, so each buffer
        // command is expected to have an answer.
        ASSERT_EQ(DSGetBufferInfo(ds, held.back(), command, &got, nullptr, &size), GC_ERR_SUCCESS) << command;
        EXPECT_EQ(got, type) << command;
        if (type != INFO_DATATYPE_STRING) {
            EXPECT_EQ(size, StandardSize(type)) << command;
        }
    }
    EXPECT_EQ(DSStopAcquisition(ds, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
    // The stream is still open here, and closing its device must succeed all the same.
    EXPECT_EQ(DevClose(dev), GC_ERR_SUCCESS);
}

} // namespace
} // namespace GenTL::test
