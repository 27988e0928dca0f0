// Loading: plain and zipped descriptions, bad input at load or first use, and concurrent use of one map.
#include "memory_port.h"
#include "zipped.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/stat.h>
#include <thread>
#include <zip.h>

using namespace GenApi;
using genapi_test::describe;
using genapi_test::Device;
using genapi_test::zipped;

namespace {

// Checks how descriptions get into a node map and what happens when they are bad, too costly or
// used from several threads. The tests wrap node snippets with describe() and load them from a
// string, a zip buffer or a file. Device adds a connected memory port; the tests that need an
// empty or unconnected map use CNodeMapRef directly. Some faults must stop the load, while others
// are tolerated until the node concerned is used. The threaded tests at the end share one map and
// join their threads before they judge the totals.
const char* const kSmall = R"(<Integer Name="Answer"><Value>42</Value></Integer>)";

TEST(Loading, ZippedDescriptionLoads)
{
    const std::string zip = zipped("Cam.xml", describe(kSmall));
    CNodeMapRef map("Device");
    map._LoadXMLFromZIPData(zip.data(), zip.size());
    EXPECT_EQ(CIntegerPtr(map._GetNode("Answer"))->GetValue(), 42);
    EXPECT_EQ(map._GetDeviceName(), "Device");
    // A map takes one description. Loading a second one into it is refused, even with the same
    // content.
    EXPECT_THROW(map._LoadXMLFromString(describe(kSmall).c_str()), GenICam::RuntimeException);
}

TEST(Loading, FilesLoadAndMissingFilesThrow)
{
    const std::string path = testing::TempDir() + "genapi_test_file.zip";
    {
        // The inner scope closes the stream, which puts the whole archive on disk before the
        // loader opens it.
        std::ofstream out(path, std::ios::binary);
        out << zipped("Device.xml", describe(kSmall));
    }
    CNodeMapRef zip;
    zip._LoadXMLFromZIPFile(path.c_str());
    EXPECT_EQ(CIntegerPtr(zip._GetNode("Answer"))->GetValue(), 42);
    std::remove(path.c_str());
    CNodeMapRef missing;
    EXPECT_THROW(missing._LoadXMLFromFile("/nonexistent/description.xml"), GenICam::RuntimeException);
    // The failed load leaves the map without a description: connecting throws, while a lookup just
    // returns null.
    EXPECT_THROW(missing._Connect(nullptr), GenICam::AccessException);
    EXPECT_EQ(missing._GetNode("Answer"), nullptr);
}

// What is no file is refused at once, by both loaders: a pipe's open would wait for a writer for ever.
TEST(Loading, WhatIsNoFileThrowsWithoutWaiting)
{
    const std::string pipe = testing::TempDir() + "genapi_test_pipe.xml";
    // A pipe left by an interrupted run would make mkfifo fail.
    std::remove(pipe.c_str());
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // A pipe with no writer, a directory, and a device that never reaches an end of file.
    for (const std::string& path : { pipe, testing::TempDir(), std::string("/dev/zero") }) {
        for (const bool zip : { false, true }) {
            SCOPED_TRACE(path + (zip ? " as zip" : ""));
            // The load runs on its own thread so that this one can time it out. Without the async
            // policy it could be deferred, and wait_for would never report it ready.
            auto load = std::async(std::launch::async, [&] {
                CNodeMapRef map;
                zip ? map._LoadXMLFromZIPFile(path.c_str()) : map._LoadXMLFromFile(path.c_str());
            });
            if (load.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
                // The future's destructor waits for its thread, so leaving with FAIL while the
                // open still blocks would hang the test.
                std::ofstream writer(pipe); // lets the blocked open go
                FAIL() << "the load waits on the file";
            }
            // get() rethrows here what the load threw on the other thread.
            EXPECT_THROW(load.get(), GenICam::RuntimeException);
        }
    }
    std::remove(pipe.c_str());
}

TEST(Loading, CopiesShareTheMap)
{
    CNodeMapRef a("Cam");
    a._LoadXMLFromString(describe(kSmall).c_str());
    CNodeMapRef b = a;
    // This gives up only the share held by a. The nodes stay alive as long as b refers to them.
    a._Destroy();
    EXPECT_EQ(a._GetNode("Answer"), nullptr);
    EXPECT_EQ(CIntegerPtr(b._GetNode("Answer"))->GetValue(), 42);
    EXPECT_EQ(b._GetDeviceName(), "Cam");
}

TEST(Loading, BadDescriptionsFailAtLoad)
{
    const std::string good = describe(kSmall);
    // After the broken XML come a reference to no node, a duplicate name, a 9-byte integer
    // register, an address that is no number, a node without a name and one without a value. The
    // masked register asks for bit 9 of a single byte, which ends at bit 7. The categories contain
    // themselves, first directly and then by way of A to B to A.
    const std::string cases[] = {
        "",
        "not xml at all",
        good.substr(0, good.size() / 2),
        "<Other/>",
        describe("<Integer Name=\"A\"><pValue>Nowhere</pValue></Integer>"),
        describe("<Integer Name=\"A\"><Value>1</Value></Integer><Integer Name=\"A\"><Value>2</Value></Integer>"),
        describe("<IntReg Name=\"R\"><Address>0</Address><Length>9</Length><pPort>Device</pPort></IntReg>"),
        describe("<IntReg Name=\"R\"><Address>zz</Address><Length>4</Length><pPort>Device</pPort></IntReg>"),
        describe("<Integer><Value>1</Value></Integer>"),
        describe("<Integer Name=\"A\"></Integer>"),
        describe("<MaskedIntReg Name=\"M\"><Address>0</Address><Length>1</Length><pPort>Device</pPort>"
                 "<LSB>3</LSB><MSB>9</MSB></MaskedIntReg>"),
        describe("<Category Name=\"Root\"><pFeature>Root</pFeature></Category>"),
        describe("<Category Name=\"Root\"><pFeature>A</pFeature></Category><Category Name=\"A\"><pFeature>B</pFeature>"
                 "</Category><Category Name=\"B\"><pFeature>A</pFeature></Category>"),
        describe(std::string(200, '<')),
    };
    for (const auto& xml : cases) {
        CNodeMapRef map;
        EXPECT_THROW(map._LoadXMLFromString(xml.c_str()), GenICam::GenericException) << xml;
    }
    CNodeMapRef map;
    // The buffer starts with the signature of a zip entry, so looking at the first bytes alone
    // would not reject it.
    const char junk[] = "PK\x03\x04 not really a zip";
    EXPECT_THROW(map._LoadXMLFromZIPData(junk, sizeof junk), GenICam::GenericException);
    EXPECT_THROW(map._LoadXMLFromZIPData(nullptr, 0), GenICam::GenericException);
}

// What a description costs to load is bounded, not only its bytes: a few megabytes of tiny nodes or tags are
// refused with a clear error before they take hundreds of megabytes.
TEST(Loading, DescriptionsAreBoundedByWhatTheyCost)
{
    // About 6 MB of text, small for its 250,000 nodes.
    std::string nodes;
    for (int i = 0; i < 250'000; ++i) {
        nodes += "<Integer Name=\"N" + std::to_string(i) + "\"/>";
    }
    std::string tags;
    // Unknown elements are otherwise ignored, yet these 1.1 million must count towards the cost
    // although they create no nodes.
    for (int i = 0; i < 1'100'000; ++i) {
        tags += "<a/>";
    }
    for (const std::string& body : { nodes, tags }) {
        CNodeMapRef map;
        try {
            map._LoadXMLFromString(describe(body).c_str());
            ADD_FAILURE() << "loaded";
        } catch (const GenICam::GenericException& e) {
            // An Integer without a value is refused anyway, as BadDescriptionsFailAtLoad shows.
            // The message is what proves that the size limit stopped the load.
            EXPECT_NE(std::string(e.GetDescription()).find("too large to load"), std::string::npos)
                << e.GetDescription();
        }
    }
}

TEST(Loading, BadValuesFailAtFirstUse)
{
    // These are well-formed and their references resolve, so they load. The lengths and the loops
    // show up only when a node is asked for something.
    Device d(R"(
<Register Name="Huge"><Address>0</Address><Length>0x7fffffffffff</Length><AccessMode>RO</AccessMode>
  <pPort>Device</pPort></Register>
<Register Name="Sized"><Address>0</Address><pLength>Size</pLength><AccessMode>RO</AccessMode><pPort>Device</pPort></Register>
<Integer Name="Size"><Value>-1</Value></Integer>
<Integer Name="A"><pValue>B</pValue></Integer>
<Integer Name="B"><pValue>A</pValue></Integer>
<Integer Name="GateLoop"><Value>1</Value><pIsAvailable>GateLoop2</pIsAvailable></Integer>
<Integer Name="GateLoop2"><pValue>GateLoop</pValue></Integer>)");
    EXPECT_THROW(CRegisterPtr(d.node("Huge"))->GetLength(), GenICam::OutOfRangeException);
    // The length comes from another node, so the -1 is not known before that node is read.
    EXPECT_THROW(CRegisterPtr(d.node("Sized"))->GetLength(), GenICam::OutOfRangeException);
    EXPECT_THROW(CIntegerPtr(d.node("A"))->GetValue(), GenICam::GenericException);
    // GateLoop asks GateLoop2 whether it is available, and GateLoop2 gets its value from GateLoop.
    // Asking for the access mode does not throw here; it answers that the node is not available.
    EXPECT_EQ(d.node("GateLoop")->GetAccessMode(), NA);
    EXPECT_THROW(CIntegerPtr(d.node("GateLoop"))->GetValue(), GenICam::AccessException);
}

TEST(Loading, LongChainsEndInAnExceptionNotAStackOverflow)
{
    std::string chain;
    // N0 forwards to N1 and so on up to N20000, which holds the 5. There is no cycle, only length.
    for (int k = 0; k < 20000; ++k)
        chain
            += "<Integer Name=\"N" + std::to_string(k) + "\"><pValue>N" + std::to_string(k + 1) + "</pValue></Integer>";
    chain += "<Integer Name=\"N20000\"><Value>5</Value></Integer>";
    Device d(chain);
    // The walk is cut off long before the end, and the access mode reports this with the same
    // value as a cycle.
    EXPECT_EQ(d.node("N0")->GetAccessMode(), _CycleDetectAccesMode);
    EXPECT_THROW(CIntegerPtr(d.node("N0"))->GetValue(), GenICam::GenericException);
    // Ten links are harmless: the limit applies to the depth of one walk, not to the length of the
    // chain in the description.
    EXPECT_EQ(CIntegerPtr(d.node("N19990"))->GetValue(), 5);
}

TEST(Loading, VendorElementsAndGroupsAreTransparent)
{
    Device d(R"(
<Group Comment="Image"><Integer Name="InGroup"><Value>3</Value><Extension><Vendor>x</Vendor></Extension></Integer></Group>
<ven:Thing xmlns:ven="urn:vendor" Name="Q"/>)");
    // The node inside the group is found by its plain name, and its vendor extension does not
    // disturb it.
    EXPECT_EQ(CIntegerPtr(d.node("InGroup"))->GetValue(), 3);
    EXPECT_EQ(d.node("Q"), nullptr);
}

// What real devices write differently from our own fixture: unknown elements, free order, nameless
// struct registers, ports named after their registers or not at all.
const char* const kLenient = R"(
<Integer Name="Indexed"><ValueDefault>9</ValueDefault><ValueIndexed Index="3">5</ValueIndexed><pIndex>Index</pIndex>
</Integer>
<IntReg NameSpace="Standard" Name="Index"><pPort>Device</pPort><Length>4</Length><Address>0x10</Address>
  <AccessMode>RW</AccessMode><FutureElement>1</FutureElement></IntReg>
<StructReg Comment="Bits"><Address>0x20</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  <StructEntry Name="Low"><LSB>0</LSB><MSB>3</MSB></StructEntry><StructEntry Name="High"><MSB>7</MSB><LSB>4</LSB>
  </StructEntry></StructReg>
<IntReg Name="Orphan"><Address>0</Address><Length>4</Length><pPort>Answer</pPort></IntReg>
<IntReg Name="Portless"><Address>0</Address><Length>4</Length><pPort>Nowhere</pPort></IntReg>
<Gadget Name="FromALaterSchema"><Value>1</Value></Gadget>
<Integer Name="Answer"><Value>42</Value></Integer>)";

TEST(Loading, LenientWhereRealDevicesDiffer)
{
    Device d(kLenient);
    EXPECT_EQ(d.port.reads + d.port.writes, 0); // neither loading nor connecting touches the device
    EXPECT_EQ(d.node("FromALaterSchema"), nullptr);
    // Index still reads 0, which has no entry, so the default counts. It counts even though
    // ValueDefault stands before pIndex in the text.
    EXPECT_EQ(CIntegerPtr(d.node("Indexed"))->GetValue(), 9);
    CIntegerPtr(d.node("Index"))->SetValue(3);
    EXPECT_EQ(CIntegerPtr(d.node("Indexed"))->GetValue(), 5);
    EXPECT_EQ(d.node("Index")->GetNameSpace(), Standard);
    // Both fields lie in the register at 0x20, High in bits 4 to 7 and Low in bits 0 to 3. Each
    // write must keep the other field's bits: 0xA0 and 0x05 make 0xA5.
    CIntegerPtr(d.node("High"))->SetValue(0xA);
    CIntegerPtr(d.node("Low"))->SetValue(0x5);
    EXPECT_EQ(d.port.peek32le(0x20), 0xA5u);
    // One register names an Integer as its port, the other a node that does not exist. Unlike a
    // pValue that leads nowhere, this does not stop the load; the registers are just not
    // available.
    for (const char* name : { "Orphan", "Portless" }) {
        EXPECT_EQ(d.node(name)->GetAccessMode(), NA) << name;
        EXPECT_THROW(CIntegerPtr(d.node(name))->GetValue(), GenICam::AccessException) << name;
    }
}

TEST(Loading, UnconnectedPortsThrowInsteadOfCrashing)
{
    CNodeMapRef map;
    map._LoadXMLFromString(describe(kLenient).c_str());
    EXPECT_EQ(map._GetNode("Index")->GetAccessMode(), NA);
    // Indexed has a default, but it must read Index before it can choose, and that read fails
    // without a port.
    EXPECT_THROW(CIntegerPtr(map._GetNode("Indexed"))->GetValue(), GenICam::GenericException);
    EXPECT_THROW(CIntegerPtr(map._GetNode("Index"))->GetValue(), GenICam::AccessException);
    uint8_t bytes[4];
    EXPECT_THROW(CRegisterPtr(map._GetNode("Index"))->Get(bytes, 4), GenICam::AccessException);
    // The port node itself must refuse too, since callers can reach it without going through a
    // register.
    CPortPtr port = map._GetNode("Device");
    EXPECT_THROW(port->Read(bytes, 0, 4), GenICam::AccessException);
}

TEST(Loading, ConcurrentUseIsSerialised)
{
    Device d(R"(
<IntReg Name="R0"><Address>0x0</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>
  <Cachable>NoCache</Cachable></IntReg>
<IntReg Name="R1"><Address>0x4</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>
<Integer Name="Sum"><pValue>R0</pValue><pMax>R1</pMax></Integer>)");
    // R1 is the maximum of Sum. The largest value written below is 3 * 10000 + 1999 = 31999, so it
    // stays well within the range.
    CIntegerPtr(d.node("R1"))->SetValue(1 << 30);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop changes it while the threads run. d can be a
        // reference, as it outlives the joins.
        threads.emplace_back([&, t] {
            CIntegerPtr r0 = d.node("R0");
            CIntegerPtr sum = d.node("Sum");
            for (int k = 0; k < 2000; ++k) {
                r0->SetValue(t * 10000 + k);
                const int64_t v = sum->GetValue();
                EXPECT_GE(v, 0);
                EXPECT_LE(sum->GetMax(), 1 << 30);
            }
        });
    }
    for (auto& th : threads)
        th.join();
    // One write for R1 and 2000 from each of the four threads: none was lost, merged or repeated.
    EXPECT_EQ(d.port.writes, 4 * 2000 + 1);
}

// Formulas keep their variables' values between evaluations: several threads writing the variables and
// reading the formula on one map must still see every write.
TEST(Loading, ConcurrentFormulaEvaluationIsSerialised)
{
    // The formula node stays open while the loop adds its variables, and the formula and closing
    // tag follow when the Device is built. Thread t has the register at 4 * t to itself.
    std::string nodes = "<IntSwissKnife Name=\"Sum\">";
    std::string registers;
    for (int t = 0; t < 4; ++t) {
        const std::string n = "V" + std::to_string(t);
        registers += "<IntReg Name=\"" + n + "\"><Address>" + std::to_string(4 * t)
            + "</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></IntReg>";
        nodes += "<pVariable Name=\"" + n + "\">" + n + "</pVariable>";
    }
    Device d(registers + nodes + "<Formula>V0 + V1 + V2 + V3</Formula></IntSwissKnife>");
    constexpr int kWrites = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            CIntegerPtr mine = d.node(("V" + std::to_string(t)).c_str());
            CIntegerPtr sum = d.node("Sum");
            for (int k = 1; k <= kWrites; ++k) {
                mine->SetValue(k);
                // After writing k, this thread's own register alone accounts for k. A smaller sum
                // would mean that the formula used a value from before the write.
                EXPECT_GE(sum->GetValue(), k); // the others only grow from zero
            }
        });
    }
    for (auto& th : threads)
        th.join();
    // With all threads joined, the four registers hold 2000 each, so the sum must be exactly 8000.
    EXPECT_EQ(CIntegerPtr(d.node("Sum"))->GetValue(), 4 * kWrites);
}

// A port that holds the first read on R0 while other threads queue for the map, and reads R1 through the
// map from inside that read.
class HoldingPort : public genapi_test::MemoryPort {
public:
    void Read(void* buffer, int64_t address, int64_t length) override
    {
        // The address is tested first, so reads of R1 do not use up the flag. The exchange lets
        // exactly one read of R0 see false and become the one that holds.
        const bool hold = address == 0 && !held.exchange(true);
        // This calls Read again on the same thread. It comes before inPort is raised, so the
        // nested read counts from 0 to 1 and back and is not mistaken for an overlap.
        if (hold)
            nested = CIntegerPtr(map->_GetNode("R1"))->GetValue(); // the holder enters the map again
        // A count above 1 means that a second thread is inside the port. The flag is never
        // cleared, so one overlap is enough to fail the test.
        if (++inPort > 1)
            overlapped = true;
        MemoryPort::Read(buffer, address, length);
        if (hold) {
            // The value is set before the notification, so a thread that starts waiting late sees
            // true and does not sleep.
            holding = true;
            holding.notify_all();
            // Long enough for the others to be asleep on the lock, not just spinning towards it.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        --inPort;
    }
    // Not owned. It must be set before the first read of R0, which goes through it.
    CNodeMapRef* map = nullptr;
    std::atomic<int> inPort { 0 };
    std::atomic<bool> overlapped { false }, held { false }, holding { false };
    // Needs no atomic: the holding thread writes it, and the test reads it after joining that
    // thread.
    int64_t nested = 0;
};

TEST(Loading, MapHolderReentersAndWakesEveryWaiter)
{
    CNodeMapRef map;
    map._LoadXMLFromString(describe(R"(
<IntReg Name="R0"><Address>0x0</Address><Length>4</Length><AccessMode>RO</AccessMode><pPort>Device</pPort>
  <Cachable>NoCache</Cachable></IntReg>
<IntReg Name="R1"><Address>0x4</Address><Length>4</Length><AccessMode>RO</AccessMode><pPort>Device</pPort>
  <Cachable>NoCache</Cachable></IntReg>)")
                               .c_str());
    HoldingPort port;
    port.map = &map;
    port.poke32le(0, 7);
    port.poke32le(4, 9);
    map._Connect(&port, "Device");
    std::thread holder([&] { EXPECT_EQ(CIntegerPtr(map._GetNode("R0"))->GetValue(), 7); });
    // Returns once the holder is inside the port with the map held, so the waiters start while the
    // map is taken.
    port.holding.wait(false);
    constexpr int kWaiters = 3;
    std::atomic<int> done { 0 };
    std::vector<std::thread> waiters;
    for (int t = 0; t < kWaiters; ++t)
        waiters.emplace_back([&] {
            EXPECT_EQ(CIntegerPtr(map._GetNode("R0"))->GetValue(), 7);
            ++done;
        });
    holder.join();
    for (auto& w : waiters)
        w.join();
    EXPECT_EQ(port.nested, 9);
    // A waiter that was never woken would leave the joins above hanging, so reaching this line
    // already means that all of them returned.
    EXPECT_EQ(done, kWaiters);
    EXPECT_FALSE(port.overlapped) << "a thread reached the port while another held the map";
    // The holder reads R0 and, nested, R1; the three waiters read R0 once each. NoCache sends all
    // five to the port.
    EXPECT_EQ(port.reads, 2 + kWaiters);
}

} // namespace
