// Several threads on one node map: reads, writes, invalidation, polling and a slow port that fails at random.
#include "memory_port.h"
#include "stress.h"

#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace GenApi;

namespace {

using genapi_test::attempt;
using genapi_test::SharedPort;
using genapi_test::Stress;

// Each written value repeats one byte four times: a value mixed of two writes shows as unequal bytes.
uint32_t pattern(uint32_t b)
{
    // Masking to the low byte first keeps the product within 32 bits: 0xab gives 0xabababab, and
    // the largest, 0xff, gives 0xffffffff.
    return (b & 0xff) * 0x01010101u;
}
bool isPattern(int64_t v)
{
    // The range is checked before the cast, which drops the upper bits: 0x100000000 would become 0
    // and pass for a pattern. Then the low byte is spread again and compared, so 0x11112222 fails
    // against 0x22222222.
    return v >= 0 && v <= 0xffffffff && pattern(static_cast<uint32_t>(v)) == static_cast<uint32_t>(v);
}

// The nodes form chains from a register to the values derived from it, so a write by one thread
// has to reach what another thread reads. LaneValue's address moves with the selector: Lane2 gives
// 0x100 + 2 * 4 = 0x108. Raw feeds RawTwice, Scaled and the maximum of Limit, and also invalidates
// Status. ModeReg decides the access to Gated, which is available only while the mode is 1.
const char* const kFeatures = R"(
<Enumeration Name="LaneSelector"><pSelected>LaneValue</pSelected><pSelected>LaneHalf</pSelected>
  <EnumEntry Name="Lane0"><Value>0</Value></EnumEntry>
  <EnumEntry Name="Lane1"><Value>1</Value></EnumEntry>
  <EnumEntry Name="Lane2"><Value>2</Value></EnumEntry>
  <EnumEntry Name="Lane3"><Value>3</Value></EnumEntry>
  <pValue>LaneSelectorReg</pValue></Enumeration>
<IntReg Name="LaneSelectorReg"><Address>0x00</Address><Length>4</Length><AccessMode>RW</AccessMode>
  <pPort>Device</pPort></IntReg>
<IntReg Name="LaneValue"><Address>0x100</Address><pIndex Offset="4">LaneSelector</pIndex><Length>4</Length>
  <AccessMode>RW</AccessMode><pPort>Device</pPort><Endianess>BigEndian</Endianess></IntReg>
<IntSwissKnife Name="LaneHalf"><pVariable Name="V">LaneValue</pVariable><Formula>V / 2</Formula></IntSwissKnife>

<IntReg Name="Raw"><Address>0x10</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  </IntReg>
<IntReg Name="Status"><Address>0x14</Address><Length>4</Length><AccessMode>RO</AccessMode><pPort>Device</pPort>
  <pInvalidator>Raw</pInvalidator><PollingTime>10</PollingTime></IntReg>
<IntReg Name="Volatile"><Address>0x18</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  <Cachable>NoCache</Cachable></IntReg>
<IntSwissKnife Name="RawTwice"><pVariable Name="R">Raw</pVariable><Formula>R * 2</Formula></IntSwissKnife>
<Converter Name="Scaled"><FormulaTo>FROM * 4</FormulaTo><FormulaFrom>TO / 4</FormulaFrom>
  <pValue>Raw</pValue><Slope>Increasing</Slope></Converter>
<Integer Name="Limit"><Value>0</Value><pMax>Raw</pMax></Integer>

<IntReg Name="ModeReg"><Address>0x20</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  </IntReg>
<IntSwissKnife Name="ModeIsOne"><pVariable Name="M">ModeReg</pVariable><Formula>M = 1</Formula></IntSwissKnife>
<IntSwissKnife Name="ModeIsTwo"><pVariable Name="M">ModeReg</pVariable><Formula>M = 2</Formula></IntSwissKnife>
<IntReg Name="Gated"><pIsAvailable>ModeIsOne</pIsAvailable><pIsLocked>ModeIsTwo</pIsLocked><Address>0x24</Address>
  <Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>

<FloatReg Name="Gain"><Address>0x30</Address><Length>8</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  </FloatReg>
<StringReg Name="Label"><Address>0x40</Address><Length>8</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  </StringReg>
<Command Name="Trigger"><pValue>TriggerReg</pValue><CommandValue>1</CommandValue></Command>
<IntReg Name="TriggerReg"><Address>0x50</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  </IntReg>
)";

// One letter fills each label, so a text mixed of two writes matches none of them. Seven
// characters leave one byte spare in the eight-byte Label register.
const char* const kLabels[] = { "aaaaaaa", "bbbbbbb", "ccccccc" };

struct Features {
    // The description is loaded and the port connected before slowness and failures are switched
    // on, so the setup runs undisturbed. The handler set below captures this, so the object must
    // stay where it was built.
    explicit Features(bool failing)
        : port(0x1000)
    {
        map._LoadXMLFromString(genapi_test::describe(kFeatures).c_str());
        map._Connect(&port, "Device");
        port.slow = true;
        port.reenter = true;
        port.failOneIn = failing ? 20 : 0;
        // The device's handler reads another feature of the map while answering.
        port.onAccess = [this] {
            // The node is looked up anew on each access, so the lookup by name is exercised during
            // a port access as well as the read.
            CValuePtr status = map._GetNode("Status");
            attempt([&] { (void)status->ToString(); });
        };
    }
    // Declared before the map, so it is destroyed after it: the map holds a pointer to this port.
    SharedPort port;
    CNodeMapRef map { "Device" };
};

// Every value read is one some thread wrote (or the device holds); derived values agree with their source.
void featureWorkers(Features& f, Stress& s)
{
    CEnumerationPtr selector = f.map._GetNode("LaneSelector");
    CIntegerPtr lane = f.map._GetNode("LaneValue");
    CIntegerPtr half = f.map._GetNode("LaneHalf");
    CIntegerPtr raw = f.map._GetNode("Raw");
    CIntegerPtr twice = f.map._GetNode("RawTwice");
    CFloatPtr scaled = f.map._GetNode("Scaled");
    CIntegerPtr limit = f.map._GetNode("Limit");
    CIntegerPtr status = f.map._GetNode("Status");
    CIntegerPtr vol = f.map._GetNode("Volatile");
    CIntegerPtr mode = f.map._GetNode("ModeReg");
    CIntegerPtr gated = f.map._GetNode("Gated");
    CFloatPtr gain = f.map._GetNode("Gain");
    CStringPtr label = f.map._GetNode("Label");
    CCommandPtr trigger = f.map._GetNode("Trigger");
    // ASSERT_TRUE returns from this function at once, which is why it must return void. No worker
    // has been added by then, so none can call through a null pointer.
    ASSERT_TRUE(selector && lane && half && raw && twice && scaled && limit && status && vol && mode && gated && gain
        && label && trigger);

    // The workers run only after this function has returned, so the node pointers are captured by
    // copy.
    s.add("selector", [=](std::minstd_rand& rng) {
        attempt([&] { selector->SetIntValue(rng() % 4); });
        attempt([&] { lane->SetValue(pattern(rng())); });
        attempt([&] {
            const int64_t v = lane->GetValue();
            EXPECT_TRUE(isPattern(v)) << std::hex << v;
        });
        attempt([&] { (void)selector->GetCurrentEntry()->GetSymbolic(); });
        // Selecting by name resolves the entry to its value, 2, and so moves LaneValue to another
        // address while other threads read values derived from it.
        attempt([&] { *selector = "Lane2"; });
    });
    s.add("formulas", [=](std::minstd_rand& rng) {
        attempt([&] { raw->SetValue(pattern(rng())); });
        attempt([&] {
            // Doubling can pass 32 bits, as 0xabababab * 2 = 0x157575756 does, hence the 64-bit
            // value. Any result must be even, with a whole pattern as its half.
            const int64_t v = twice->GetValue();
            EXPECT_TRUE(v % 2 == 0 && isPattern(v / 2)) << std::hex << v;
        });
        attempt([&] {
            // The second argument makes about half of the reads ignore the cache, so cached and
            // fresh values are both checked.
            const double v = scaled->GetValue(false, rng() % 2 == 0);
            // Scaled is a quarter of Raw, which a double holds exactly: 0x01010101 is 16843009 and
            // reads as 4210752.25. Multiplying by 4 must give a whole number again; this is tested
            // first because the cast would hide a fraction.
            EXPECT_TRUE(
                v * 4 == static_cast<double>(static_cast<int64_t>(v * 4)) && isPattern(static_cast<int64_t>(v * 4)))
                << v;
        });
        attempt([&] { EXPECT_TRUE(isPattern(limit->GetMax())); });
        attempt([&] {
            // The integer division loses the remainder of odd values. 16843009 / 2 is 8421504,
            // which doubles to 16843008, so the pattern may be one higher than the doubled half.
            const int64_t h = half->GetValue();
            EXPECT_TRUE(isPattern(h * 2) || isPattern(h * 2 + 1)) << std::hex << h;
        });
    });
    s.add("access", [=](std::minstd_rand& rng) {
        attempt([&] { mode->SetValue(rng() % 3); });
        (void)selector->GetNode()->GetVisibility(); // imposed by the invalidating thread meanwhile
        // This call stands outside attempt, unlike the reads and writes around it, so an exception
        // from it would leave the worker's function.
        const EAccessMode m = gated->GetAccessMode();
        EXPECT_TRUE(m == RW || m == RO || m == NA) << m;
        attempt([&] { gated->SetValue(pattern(rng())); });
        attempt([&] { EXPECT_TRUE(isPattern(gated->GetValue(true))); });
        attempt([&] {
            (void)raw->GetMin();
            (void)raw->GetInc();
            (void)scaled->GetMax();
        });
    });
    s.add("values", [=](std::minstd_rand& rng) {
        // Steps of 0.25 from 0 to 249.75 are exact in a double, so the reader can check them
        // without a tolerance.
        attempt([&] { gain->SetValue(static_cast<double>(rng() % 1000) * 0.25); });
        attempt([&] {
            const double g = gain->GetValue(rng() % 2 == 0);
            // Four times a written value is a whole number: 249.75 gives 999. Bytes mixed from two
            // writes would be likely to break the range or this rule.
            EXPECT_TRUE(g >= 0 && g < 250 && g * 4 == static_cast<double>(static_cast<int64_t>(g * 4))) << g;
        });
        attempt([&] { label->SetValue(kLabels[rng() % 3]); });
        attempt([&] {
            const std::string v(label->GetValue(false, rng() % 2 == 0).c_str());
            // An empty label is accepted too, for reads made before a write of this worker has
            // gone through.
            EXPECT_TRUE(v.empty() || v == kLabels[0] || v == kLabels[1] || v == kLabels[2]) << v;
        });
        attempt([&] { trigger->Execute(); });
        attempt([&] { (void)trigger->IsDone(); });
    });
    // The port and the map are used in place, so f is captured by reference and must outlive the
    // run.
    s.add("invalidate", [=, &f](std::minstd_rand& rng) {
        // The device changes registers on its own: the map hears of it by invalidation and polling.
        f.port.poke32(0x14, pattern(rng()), false);
        f.port.poke32(0x18, pattern(rng()), false);
        // Status may still come from the cache, so only the shape of the value is checked, not
        // that it is the one just poked.
        attempt([&] { EXPECT_TRUE(isPattern(status->GetValue())); });
        attempt([&] { EXPECT_TRUE(isPattern(vol->GetValue())); });
        switch (rng() % 4) {
        case 0:
            status->GetNode()->InvalidateNode();
            break;
        case 1:
            f.map._InvalidateNodes();
            break;
        case 2:
            // Status has a polling time of 10, so two such calls add up to one period.
            f.map._Poll(5);
            break;
        default:
            // Changes the visibility that the access worker reads at the same time.
            selector->GetNode()->ImposeVisibility(Expert);
            (void)lane->GetNode()->GetVisibility();
            break;
        }
    });
}

TEST(Threads, FeaturesStayWholeUnderConcurrentUse)
{
    for (const bool failing : { false, true }) {
        SCOPED_TRACE(failing ? "port failing at random" : "port slow");
        // Each pass gets a fresh port and map. They are declared before the workers' Stress object
        // and so are destroyed after it.
        Features f(failing);
        Stress s;
        featureWorkers(f, s);
        s.run();
        // Without this check, a run in which no access failed would pass and prove no more than
        // the slow one.
        if (failing) {
            EXPECT_GT(f.port.failures.load(), 0);
        }
    }
}

// A port whose first read waits for the test, and that notes which thread each read came from.
class GatePort : public genapi_test::MemoryPort {
public:
    void Read(void* buffer, int64_t address, int64_t length) override
    {
        // The reader is noted before it waits, so the test can tell that a thread is inside the
        // port. Once open is set it stays set, and later reads pass straight through. The lock
        // covers only the gate's own fields and is dropped before the memory is read.
        std::unique_lock lk(m);
        readers.push_back(std::this_thread::get_id());
        entered.notify_all();
        opened.wait(lk, [&] { return open; });
        lk.unlock();
        MemoryPort::Read(buffer, address, length);
    }
    std::mutex m;
    std::condition_variable entered, opened;
    bool open = false;
    std::vector<std::thread::id> readers;
};

// A thread that calls the map in a loop must not take it back ahead of one already waiting for it (the waiter is
// given 200 ms to queue for the map).
bool WaiterServedBeforeTheHolderAgain()
{
    GatePort port;
    CNodeMapRef map("Device");
    // NoCache sends each GetValue to the port. With a cached value the holder's second read might
    // never get there, and the order of readers could not be seen.
    map._LoadXMLFromString(genapi_test::describe(R"(
<IntReg Name="R"><Address>0x00</Address><Length>4</Length><AccessMode>RO</AccessMode><pPort>Device</pPort>
  <Cachable>NoCache</Cachable></IntReg>)")
                               .c_str());
    map._Connect(&port, "Device");
    CIntegerPtr r = map._GetNode("R");
    EXPECT_TRUE(r);

    std::thread holder([&] {
        (void)r->GetValue(); // waits inside the port, holding the map
        (void)r->GetValue();
    });
    {
        // The waiter may start only once the holder is inside the port; otherwise it could take
        // the map first and the expected order would not hold.
        std::unique_lock lk(port.m);
        port.entered.wait(lk, [&] { return port.readers.size() == 1; });
    }
    std::thread waiter([&] { (void)r->GetValue(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // until the waiter waits for the map
    {
        // The flag is set under the gate's mutex, so the change cannot fall between the reader's
        // check of it and its going to sleep, where the notification would be lost.
        std::lock_guard lk(port.m);
        port.open = true;
    }
    port.opened.notify_all();
    holder.join();
    waiter.join();
    EXPECT_EQ(port.readers.size(), 3u);
    // The expected order is holder, waiter, holder. The size is tested first so that the indexes
    // exist, and no lock is needed since both threads have been joined.
    return port.readers.size() == 3 && port.readers[1] != port.readers[0] && port.readers[2] == port.readers[0];
}

TEST(Threads, AWaitingThreadGetsTheMapBeforeItsHolderTakesItAgain)
{
    EXPECT_TRUE(WaiterServedBeforeTheHolderAgain()) << "the holder took the map back ahead of the waiting thread";
}

} // namespace
