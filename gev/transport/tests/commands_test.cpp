// GVCP command engine against the simulator: batches, statuses, retries, PENDING_ACK and stray answers.
#include "device.h"
#include "gev/byte_order.h"
#include "sim_fixture.h"

#include <chrono>
#include <gtest/gtest.h>
#include <numeric>
#include <vector>

namespace gev {
namespace {

using namespace std::chrono;

// Each test gets its own simulator and a device that holds the privilege and nothing more. The
// privilege-only open keeps the heartbeat off the wire, so the command log holds just what the
// test sends and exact counts and indices can be checked.
class CommandEngine : public ::testing::Test {
protected:
    void SetUp() override { open(test::fast_options(sim)); }
    // Also used for a second open with other options. An ASSERT in here leaves only this helper,
    // so a test that calls it through reopen_timed wraps the call in ASSERT_NO_FATAL_FAILURE to
    // stop as well.
    void open(DeviceOptions options)
    {
        const DeviceParam p = test::record_for(sim);
        device = std::make_unique<CDevice>(p.adapter_ip, p.device_ip, "lo", options);
        ASSERT_EQ(device->OpenDevice(kAccessExclusive | kAccessStopAfterPrivilege), 0);
        // Drops the privilege write from the log, so that entry 0 is the first command of the test
        // itself.
        sim.clear_log();
    }
    // For the tests that wait the 100 ms time-outs out.
    void reopen_timed(int timeout_ms = 100)
    {
        // The old device goes before its successor is built. Assigning the new one in open() would
        // construct it while the old one still exists.
        device.reset();
        DeviceOptions options = test::timed_options(sim);
        options.command.timeout_ms = timeout_ms;
        open(options);
    }

    // Declared before the device and so destroyed after it: whatever the device still sends while
    // it goes finds a live simulator.
    sim::GevSimulator sim;
    std::unique_ptr<CDevice> device;
};

TEST_F(CommandEngine, ThreeHundredRegistersGoOutInBatchesWithConsecutiveIds)
{
    // The start values 0xDEAD and 99 differ from the expected results, so an entry the batch never
    // filled shows up in the checks.
    std::vector<unsigned> addresses(300), values(300, 0xDEAD);
    std::vector<int> status(300, 99);
    for (unsigned i = 0; i < 300; ++i) {
        // Even indices read 0xA000 and odd ones 0xA004. Entry 0 must therefore be 640 and entry
        // 299, the last of the third batch, 480, which shows that results land at the right offset
        // across batches.
        addresses[i] = 0xA000 + 4 * (i % 2);
    }
    sim.set_reg(0xA000, 640);
    sim.set_reg(0xA004, 480);
    EXPECT_EQ(device->ReadRegisterBatch(addresses.data(), values.data(), status.data(), 300), 300);
    const auto log = sim.commands();
    ASSERT_EQ(log.size(), 3u);
    // A read request carries four bytes per address: 135 registers make 540 bytes, and 300
    // registers split into 540, 540 and 120 bytes.
    const unsigned sizes[] = { 135, 135, 30 };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(log[i].command, 0x0080);
        EXPECT_EQ(log[i].length, 4 * sizes[i]);
        EXPECT_EQ(log[i].id, log[0].id + i);
    }
    EXPECT_EQ(values[0], 640u);
    EXPECT_EQ(values[299], 480u);
    EXPECT_TRUE(std::all_of(status.begin(), status.end(), [](int s) { return s == 0; }));
}

TEST_F(CommandEngine, DeviceStatusAfterFiveRegistersIsPassedOnAndTheRestRetried)
{
    std::vector<unsigned> addresses(10), values(10, 0);
    std::vector<int> status(10, 99);
    for (unsigned i = 0; i < 10; ++i) {
        addresses[i] = 0xA100 + 4 * i;
        sim.set_reg(addresses[i], 100 + i);
    }
    // Index 5 is address 0xA114. The first command asks for all ten registers and yields five
    // values and the status; the second starts at index 6, behind the failing register, and asks
    // for 4 * 4 = 16 bytes.
    sim.faults().fail_address = addresses[5];
    sim.faults().fail_status = 0x8003;
    // The return value counts the registers that succeeded, so a partial failure gives 9 and not
    // an error code. The status array tells which one is missing.
    EXPECT_EQ(device->ReadRegisterBatch(addresses.data(), values.data(), status.data(), 10), 9);
    EXPECT_EQ(status, (std::vector<int> { 0, 0, 0, 0, 0, 0x8003, 0, 0, 0, 0 }));
    EXPECT_EQ(values[4], 104u);
    EXPECT_EQ(values[9], 109u);
    const auto log = sim.commands();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].length, 16); // the four registers after the failing one

    // The same for writes: the failing register is skipped, the ones after it are written.
    std::vector<unsigned> write_values(10, 7);
    sim.clear_log();
    EXPECT_EQ(device->WriteRegisterBatch(addresses.data(), write_values.data(), status.data(), 10), 9);
    EXPECT_EQ(status[5], 0x8003);
    EXPECT_EQ(sim.reg(addresses[9]), 7u);
    EXPECT_EQ(sim.commands().size(), 2u);
}

// Stands outside the fixture because it needs its own time-out and try count from the first open
// on.
TEST(CommandEngineTiming, SilentDeviceCostsThreeTriesOfTheTimeout)
{
    sim::GevSimulator sim;
    DeviceOptions options = test::fast_options(sim);
    options.command = { 200, 3 }; // the protocol's own values
    const DeviceParam p = test::record_for(sim);
    CDevice device(p.adapter_ip, p.device_ip, "lo", options);
    ASSERT_EQ(device.OpenDevice(kAccessExclusive | kAccessStopAfterPrivilege), 0);
    sim.clear_log();
    sim.faults().silent = true;
    unsigned addresses[2] = { 0xA000, 0xA004 }, values[2];
    int status[2] = {};
    const auto start = steady_clock::now();
    // Nothing was read, so the count is 0 and both registers carry the time-out status -4. Three
    // tries of 200 ms make 600 ms: the lower limit leaves 10 ms for timer rounding, the upper one
    // room for a slow machine.
    EXPECT_EQ(device.ReadRegisterBatch(addresses, values, status, 2), 0);
    const auto elapsed = steady_clock::now() - start;
    EXPECT_EQ(status[0], -4);
    EXPECT_EQ(status[1], -4);
    EXPECT_EQ(sim.count(Gvcp::ReadReg), 3);
    EXPECT_GE(elapsed, milliseconds(590));
    EXPECT_LT(elapsed, milliseconds(1500));
    // Ends the silence before the close, whose own command would otherwise run through all its
    // time-outs too.
    sim.faults().silent = false;
    device.Close();
}

TEST_F(CommandEngine, MemoryReadsGoOutInChunksRoundedToWords)
{
    const std::string xml = sim::GevSimulator::default_description();
    std::vector<unsigned char> data(1000, 0);
    // 1000 bytes go out as 536 + 464. Both are multiples of four, so nothing is rounded here; the
    // second request must start 536 bytes further on.
    EXPECT_EQ(device->ReadMemory(sim::GevSimulator::kDescriptionAddress, data.data(), 1000), 0);
    EXPECT_EQ(std::string(data.begin(), data.end()), xml.substr(0, 1000));
    auto log = sim.commands();
    ASSERT_EQ(log.size(), 2u);
    // The read request's payload has the address in bytes 0 to 3 and the byte count in bytes 6 and
    // 7.
    EXPECT_EQ(get_be16(log[0].payload.data() + 6), 536);
    EXPECT_EQ(get_be16(log[1].payload.data() + 6), 464);
    EXPECT_EQ(get_be32(log[1].payload.data()), sim::GevSimulator::kDescriptionAddress + 536);

    sim.clear_log();
    unsigned char ten[12] = {};
    // The buffer is two bytes longer than the read. Ten bytes are asked for as twelve, the next
    // multiple of four, and the filler in ten[10] shows whether the two surplus bytes leak into
    // the caller's memory.
    std::fill(std::begin(ten), std::end(ten), 0xAA);
    EXPECT_EQ(device->ReadMemory(sim::GevSimulator::kDescriptionAddress, ten, 10), 0);
    EXPECT_EQ(get_be16(sim.commands()[0].payload.data() + 6), 12);
    EXPECT_EQ(ten[10], 0xAA); // only the asked bytes are copied

    unsigned char text[6] = { 'h', 'e', 'l', 'l', 'o', '!' };
    EXPECT_EQ(device->WriteMemory(0xB000, text, 6), 0);
    // Compares the first word only, the four characters "hell" in big-endian order.
    EXPECT_EQ(sim.reg(0xB000), get_be32("hell"));
    // Two different failures: a null buffer gives the local error -1, while an address the
    // simulator refuses gives the device's own status 0x8003.
    EXPECT_EQ(device->ReadMemory(0x0, nullptr, 4), -1);
    EXPECT_EQ(device->ReadMemory(0x7FFFFFF0, ten, 4), 0x8003);
}

TEST_F(CommandEngine, PendingAckExtendsTheWaitOfTheRunningAttempt)
{
    // The PENDING_ACK must be in before the attempt's time-out: the protocol's 200 ms leave a loaded machine room.
    ASSERT_NO_FATAL_FAILURE(reopen_timed(200));
    sim.faults().pending_ack_ms = 800;
    // The answer comes after 400 ms, twice the time-out but within the announced 800 ms. A single
    // logged read proves that the first attempt was prolonged and not replaced by a retry.
    sim.faults().answer_delay_ms = 400; // beyond the 200 ms timeout
    unsigned value = 0;
    sim.set_reg(0xA000, 31);
    EXPECT_EQ(device->ReadRegister(0xA000, value), 0);
    EXPECT_EQ(value, 31u);
    EXPECT_EQ(sim.count(Gvcp::ReadReg), 1);
    // The close answers at once.
    sim.faults().pending_ack_ms = 0;
    sim.faults().answer_delay_ms = 0;
}

TEST_F(CommandEngine, PendingAckExtensionsAreCapped)
{
    ASSERT_NO_FATAL_FAILURE(reopen_timed());
    // Each announcement asks for another second; past the cap the attempt ends at once.
    sim.faults().pending_ack_ms = 1000;
    sim.faults().pending_ack_repeats = CCmd::kMaxPendingExtensions + 4;
    sim.faults().withhold_answer = true;
    unsigned value = 0;
    const auto start = steady_clock::now();
    EXPECT_EQ(device->ReadRegister(0xA000, value), -4);
    // Three attempts together must take less than a single announced second, so an attempt that
    // honoured even one full extension after the cap would fail here.
    EXPECT_LT(steady_clock::now() - start, milliseconds(500));
    EXPECT_EQ(sim.count(Gvcp::ReadReg), 3);
}

TEST_F(CommandEngine, StrayAnswersDoNotRestartTheWait)
{
    ASSERT_NO_FATAL_FAILURE(reopen_timed());
    sim.faults().stray_flood = true;
    // The answer is later than all three attempts together, 3 * 100 = 300 ms. If each stray
    // datagram restarted the wait, the first attempt would live until 600 ms and succeed, so -4
    // shows that the deadline is fixed.
    sim.faults().answer_delay_ms = 600;
    unsigned value = 0;
    const auto start = steady_clock::now();
    EXPECT_EQ(device->ReadRegister(0xA000, value), -4);
    EXPECT_LT(steady_clock::now() - start, milliseconds(1000)); // three attempts of 100 ms, not longer
}

TEST_F(CommandEngine, WrongIdBeforeTheAnswerIsIgnored)
{
    // The receiver has to drop the foreign id and go on waiting within the same attempt. Treating
    // it as a failure would show as a second read in the log.
    sim.faults().wrong_id_first = true;
    sim.set_reg(0xA000, 5);
    unsigned value = 0;
    EXPECT_EQ(device->ReadRegister(0xA000, value), 0);
    EXPECT_EQ(value, 5u);
    EXPECT_EQ(sim.count(Gvcp::ReadReg), 1);
}

// Another sender on this host, answering before the device with the request's id (a stream packet of a
// stale peer on a reused port, a forged answer), is not taken: every command gets the device's own answer.
TEST_F(CommandEngine, DatagramsFromOtherPortsAreNotTakenAsAnswers)
{
    sim.faults().interloper = true;
    sim.set_reg(0xA000, 0x12345678);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        unsigned value = 0;
        EXPECT_EQ(device->ReadRegister(0xA000, value), 0);
        EXPECT_EQ(value, 0x12345678u);
        // The written value changes with the round (100, 101, ...), so an answer left over from an
        // earlier round cannot pass for the current one.
        EXPECT_EQ(device->WriteRegister(0xA010, 100u + round), 0);
        EXPECT_EQ(sim.reg(0xA010), 100u + round);
        unsigned addresses[2] = { 0xA000, 0xA010 }, values[2] = {};
        int status[2] = { 9, 9 };
        EXPECT_EQ(device->ReadRegisterBatch(addresses, values, status, 2), 2);
        EXPECT_EQ(values[1], 100u + round);
        std::vector<unsigned char> data(20, 0), direct(20, 0);
        EXPECT_EQ(device->ReadMemory(sim::GevSimulator::kDescriptionAddress, data.data(), 20), 0);
        // The second read runs without the interloper and gives the reference bytes for the first.
        sim.faults().interloper = false;
        EXPECT_EQ(device->ReadMemory(sim::GevSimulator::kDescriptionAddress, direct.data(), 20), 0);
        sim.faults().interloper = true;
        EXPECT_EQ(data, direct);
    }
    // One command each: nothing was refused and sent again.
    EXPECT_EQ(sim.count(Gvcp::ReadReg), 40);
    EXPECT_EQ(sim.count(Gvcp::WriteReg), 20);
}

TEST_F(CommandEngine, OverstatedLengthIsBoundedByTheBytesReceived)
{
    // The answer's header claims more payload than the datagram holds. Copying by the header would
    // run past the received bytes, so the size of the datagram has to limit it.
    sim.faults().overstate_length = true;
    unsigned addresses[3] = { 0xA000, 0xA004, 0xA008 }, values[3] = { 1, 1, 1 };
    sim.set_reg(0xA000, 9);
    int status[3];
    EXPECT_EQ(device->ReadRegisterBatch(addresses, values, status, 3), 3);
    EXPECT_EQ(values[0], 9u);
    // Much longer than the 20 bytes asked for, so that a copy that is too long lands in the filler
    // and is seen at data[20].
    std::vector<unsigned char> data(600, 0x55);
    EXPECT_EQ(device->ReadMemory(sim::GevSimulator::kDescriptionAddress, data.data(), 20), 0);
    EXPECT_EQ(data[20], 0x55);
}

// An answer is taken only when it fits its question; otherwise the exchange fails and the caller's bytes stay.
TEST_F(CommandEngine, AnswersThatDoNotFitTheirRequestAreRefused)
{
    struct Case {
        const char* what;
        // -1 leaves the memory answer as it is; 0 cannot mean that, because an empty answer is a
        // case of its own.
        int memory_bytes;
        uint32_t shift;
        int extra_values;
    };
    const Case cases[] = {
        { "half the bytes", 10, 0, 0 },
        { "no bytes", 0, 0, 0 },
        { "another address", -1, 0x100, 0 },
        { "more register values than asked", -1, 0, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim.faults().memory_answer_bytes = c.memory_bytes;
        sim.faults().memory_answer_shift = c.shift;
        sim.faults().extra_register_values = c.extra_values;
        std::vector<unsigned char> data(20, 0xAB);
        unsigned values[2] = { 7, 7 };
        unsigned addresses[2] = { 0xA000, 0xA004 };
        int status[2] = {};
        // extra_values alone decides which command is tried: the first three cases bend the memory
        // answer, the last one the register answer.
        if (c.extra_values == 0) {
            EXPECT_EQ(device->ReadMemory(sim::GevSimulator::kDescriptionAddress, data.data(), 20), kStatusBadAck);
            EXPECT_EQ(data, std::vector<unsigned char>(20, 0xAB));
        } else {
            EXPECT_EQ(device->ReadRegisterBatch(addresses, values, status, 2), 0);
            EXPECT_EQ(status[0], kStatusBadAck);
            EXPECT_EQ(values[0], 7u);
        }
    }
    // With the faults taken back, an ordinary read must work again: refused answers leave the
    // control channel usable.
    sim.faults().memory_answer_bytes = -1;
    sim.faults().memory_answer_shift = 0;
    sim.faults().extra_register_values = 0;
    std::vector<unsigned char> data(20, 0);
    EXPECT_EQ(device->ReadMemory(sim::GevSimulator::kDescriptionAddress, data.data(), 20), 0);
}

// A device that pends for ever, or keeps announcing more time, holds one exchange no longer than ten of its
// timeouts, and the heartbeat goes out meanwhile: the privilege outlives the wait.
TEST(CommandEngineBound, PendingForEverOrReannouncedEndsInTimeAndTheHeartbeatGoesOn)
{
    struct Case {
        const char* what;
        int reannounce_ms;
        int delay_ms; // how long the device keeps busy with the exchange
    };
    const Case cases[] = {
        { "pends once, then silence", 0, 0 },
        { "announces again and again", 150, 1500 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim::GevSimulator sim;
        DeviceOptions options = test::timed_options(sim); // 100 ms timeout, heartbeat every 50 ms
        // Shorter than the wait of about a second that follows, so the privilege survives only if
        // heartbeats get through while the exchange is still pending.
        options.heartbeat_timeout_ms = 300;
        test::Device device(sim, options);
        ASSERT_EQ(device->Open(kAccessExclusive), 0);
        sim.faults().delay_only = static_cast<uint16_t>(Gvcp::ReadMem); // the heartbeat's reads are answered
        // The largest value 16 bits can hold. Taken at its word it would keep the exchange waiting
        // for more than a minute.
        sim.faults().pending_ack_ms = 65535;
        sim.faults().reannounce_ms = c.reannounce_ms;
        sim.faults().answer_delay_ms = c.delay_ms;
        sim.faults().withhold_answer = true;
        sim.clear_log();
        std::vector<unsigned char> data(64, 0xAB);
        const auto start = steady_clock::now();
        EXPECT_EQ(device->ReadMemory(sim::GevSimulator::kDescriptionAddress, data.data(), 64), kTimedOut);
        const auto elapsed = steady_clock::now() - start;
        // Ten time-outs of 100 ms make about 1000 ms. The lower limit shows that the pending
        // answer did extend the wait, the upper one that the extension is bounded.
        EXPECT_GE(elapsed, milliseconds(900));
        EXPECT_LT(elapsed, milliseconds(2500));
        EXPECT_EQ(data, std::vector<unsigned char>(64, 0xAB));
        if (c.delay_ms == 0) {
            EXPECT_EQ(sim.reg(reg::Ccp), 1u); // the device's 300 ms heartbeat time-out never ran out
        }
        sim.faults().withhold_answer = false;
        sim.faults().pending_ack_ms = 0;
        sim.faults().reannounce_ms = 0;
        sim.faults().answer_delay_ms = 0;
        // Counts the register reads whose first address is CCP, which are the heartbeat's. The
        // size check comes first because get_be32 reads four bytes.
        const auto ccp_reads = [&] {
            int n = 0;
            for (const auto& command : sim.commands()) {
                n += command.command == static_cast<uint16_t>(Gvcp::ReadReg) && command.payload.size() >= 4
                    && get_be32(command.payload.data()) == reg::Ccp;
            }
            return n;
        };
        EXPECT_TRUE(test::eventually([&] { return ccp_reads() >= 5; })) << ccp_reads();
        // The bound covers the whole exchange. Were it counted per attempt, a second memory read
        // would be in the log.
        EXPECT_EQ(sim.count(Gvcp::ReadMem), 1); // no attempt after the bound
    }
}

TEST(RequestIds, WrapSkipsZero)
{
    // The first next() gives 65535. Adding one in 16 bits would then give 0, which GVCP does not
    // allow as a request id, so the counter goes on to 1.
    RequestIdCounter ids(65534);
    EXPECT_EQ(ids.next(), 65535);
    EXPECT_EQ(ids.next(), 1);
}

} // namespace
} // namespace gev
