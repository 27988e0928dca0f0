// Every entry point over a device whose every call throws: error codes only, and the handles still close.
#include "producer_fixture.h"

#include <future>
#include <new>
#include <stdexcept>
#include <type_traits>

namespace GenTL::test {
namespace {

// A fake device that throws from every operation while armed: a port that fails mid-call, an allocator
// that is out of memory.
class ThrowingDevice final : public FakeDevice {
public:
    // The two throwing kinds are separate because the tests expect separate codes: BadAlloc has to
    // come back as GC_ERR_RESOURCE_EXHAUSTED and Error as GC_ERR_ERROR.
    enum class Throw { Nothing, BadAlloc, Error };
    // Starts as Nothing so that SetUp can open the stream and announce a buffer before a test arms
    // the device.
    std::atomic<Throw> armed { Throw::Nothing };

// Each override calls fail() before it forwards, so an armed call leaves the base fake's state
// unchanged. The parameter and argument lists are passed in parentheses so that their commas do
// not split the macro's arguments.
#define THROWING(ret, name, params, args)                                                                              \
    ret name params override                                                                                           \
    {                                                                                                                  \
        fail();                                                                                                        \
        return FakeDevice::name args;                                                                                  \
    }
    THROWING(int, Open, (unsigned int mode), (mode))
    THROWING(bool, IsOpen, (), ())
    THROWING(bool, IsGrabbing, (), ())
    THROWING(int, ReadRegister, (unsigned int a, unsigned int& v), (a, v))
    THROWING(int, WriteRegister, (unsigned int a, unsigned int v), (a, v))
    THROWING(int, ReadMemory, (unsigned int a, unsigned char* d, unsigned int n), (a, d, n))
    THROWING(int, WriteMemory, (unsigned int a, unsigned char* d, unsigned int n), (a, d, n))
    THROWING(int, GetURL, (char* t, unsigned int n), (t, n))
    THROWING(
        int, FindAndSetMaxPacketSize, (unsigned int l, unsigned int u, unsigned int s, unsigned int t), (l, u, s, t))
    THROWING(int, OpenStream, (), ())
    THROWING(int, StartStream, (), ())
    THROWING(bool, AllocateBuffer, (gev::PayloadBuffer * b), (b))
    THROWING(bool, QueueFreeBuffer, (gev::PayloadBuffer * b), (b))
    THROWING(bool, GetFilledBuffer, (gev::PayloadBuffer * *b, unsigned int t), (b, t))
#undef THROWING

    void fail() const
    {
        // Nothing falls out of the switch and returns normally, which lets the calling override go
        // on to FakeDevice.
        switch (armed.load()) {
        case Throw::BadAlloc:
            throw std::bad_alloc();
        case Throw::Error:
            throw std::runtime_error("port fault");
        case Throw::Nothing:
            break;
        }
    }
};

// Stands for one argument of the entry-point table by its name there: converts to the pointer or number
// the function takes.
struct Arg {
    void* pointer = nullptr;
    // Second member, so a number is written as { nullptr, 16 } while a pointer needs only { &x }.
    uint64_t number = 0;
    // Implicit on purpose: T is deduced from the parameter the argument is passed to, so one Arg
    // fits pointers, integers of any width and enums.
    template <typename T> operator T() const
    {
        // The branch has to be chosen at compile time, because a static_cast from void* to an
        // integer, or from a number to a pointer, does not compile.
        if constexpr (std::is_pointer_v<T>) {
            return static_cast<T>(pointer);
        } else {
            return static_cast<T>(number);
        }
    }
};

// Opens every module while the device is still disarmed, so each test starts with valid handles
// for the system, interface, device, stream, remote port, one buffer and one event.
class HostileDevice : public ProducerTest {
protected:
    void SetUp() override
    {
        ProducerTest::SetUp();
        // Must be replaced before OpenStream, which is when the device gets created. `device` and
        // the fixture's `fake` then point to the same object.
        make_device = [this](gev::DeviceParam*) -> gev::IDevice* {
            device = new ThrowingDevice();
            fake = device;
            return device;
        };
        // Discovery fails the same way as the device.
        Transport t = CurrentTransport();
        // The init-capture copies the previous discovery function before the assignment replaces
        // it; calling t.discovery from inside would refer to this lambda instead.
        t.discovery = [this, discover = t.discovery](std::list<gev::DeviceParam>* list, unsigned ms, bool any) {
            // Discovery can run before a device exists, and then there is nothing armed to throw.
            if (device != nullptr) {
                device->fail();
            }
            return discover(list, ms, any);
        };
        SetTransport(t);
        OpenStream();
        ASSERT_EQ(DevGetPort(dev, &remote), GC_ERR_SUCCESS);
        ASSERT_EQ(DSAllocAndAnnounceBuffer(ds, 64, nullptr, &buffer), GC_ERR_SUCCESS);
        ASSERT_EQ(GCRegisterEvent(ds, EVENT_NEW_BUFFER, &event), GC_ERR_SUCCESS);
    }

    // Calls every entry point of the table except those that end handles, for each port handle and a few
    // information commands; fails on any exception that leaves one. Returns the number of calls made.
    int CallEverything()
    {
        int calls = 0;
        // Only hPort takes each of the six handles in turn; the other handle arguments keep the
        // handle of their own module. Port functions therefore run against every module and
        // against the buffer.
        for (void* port : { tl, iface, dev, ds, remote, buffer }) {
            for (uint64_t command : { 0, 1, 2, 5, 10, 1000 }) {
                // Earlier calls may have written here, so each round starts from the same zeroed
                // memory.
                std::fill(scratch.begin(), scratch.end(), 0);
                std::fill(out.begin(), out.end(), 0);
                // Serves both as the input id and as the output text of 256 bytes, so it is set
                // again for each round.
                char text[256] = "DS";
                size_t size = 256, out_size = 256, count = 1;
                uint32_t number = 0;
                INFO_DATATYPE type = 0;
                GC_ERROR code = 0;
                bool8_t changed = 0;
                // Shared by all the handle outputs: a handle that a call gives out is overwritten
                // by the next one and is not closed here.
                void* handle_out = nullptr;
                PORT_REGISTER_STACK_ENTRY entries[1] = { { 0, scratch.data(), 4 } };
                SINGLE_CHUNK_DATA chunks[1] = {};
                // These names have to match the parameter names in the function table, since the
                // macro below pastes the table's argument list as it stands. A table entry with a
                // new parameter name needs an Arg here before this compiles.
                const Arg hTL { tl }, hIface { iface }, hDevice { dev }, hDataStream { ds }, hBuffer { buffer },
                    hEvent { event }, hEventSrc { ds }, hPort { port };
                const Arg phTL { &handle_out }, phSystem { &handle_out }, phIface { &handle_out },
                    phDevice { &handle_out }, phDataStream { &handle_out }, phBuffer { &handle_out },
                    phEvent { &handle_out }, phRemoteDevice { &handle_out };
                // iInfoCmd alone follows `command`. iTimeout is 0 so that a call which waits is
                // given no time to do so.
                const Arg iInfoCmd { nullptr, command }, piType { &type }, pBuffer { scratch.data() }, piSize { &size },
                    pInBuffer { scratch.data() }, iInSize { nullptr, 16 }, pOutBuffer { out.data() },
                    piOutSize { &out_size }, piErrorCode { &code }, sErrText { text }, sID { text },
                    sIDeviceID { text }, sURL { text }, sDataStreamID { text }, sDeviceID { const_cast<char*>(kM20Id) },
                    sIfaceID { const_cast<char*>("VAZIZI") }, pbChanged { &changed }, iTimeout { nullptr, 0 },
                    iAddress { nullptr, 0 }, iSize { nullptr, 64 }, iIndex {}, iPartIndex {}, iURLIndex {},
                    iEventID { nullptr, EVENT_NEW_BUFFER }, iNumToAcquire { nullptr, 1 },
                    iOpenFlags { nullptr, DEVICE_ACCESS_EXCLUSIVE }, iStartFlags {}, iStopFlags {}, iOperation {},
                    pPrivate { scratch.data() }, pEntries { entries }, piNumEntries { &count }, pChunkData { chunks },
                    piNumChunks { &count }, piNumIfaces { &number }, piNumDevices { &number },
                    piNumDataStreams { &number }, piNumURLs { &number }, piNumParts { &number };
                // Counts before calling, so a call that throws is counted too. The failure is not
                // fatal, so one run names every function that leaks an exception; the returned
                // codes are not looked at.
                const auto call = [&](const char* name, auto&& f) {
                    ++calls;
                    try {
                        f();
                    } catch (...) {
                        ADD_FAILURE() << name << " let an exception out";
                    }
                };
// Turns each table entry into one call. Skipping is decided at run time by name, so the skipped
// calls still have to compile.
#define GENTL_FUNCTION(name, required, params, args)                                                                   \
    if (!skipped(#name)) {                                                                                             \
        call(#name, [&] { return name args; });                                                                        \
    }
#include <GenTL/gentl_functions.def>
#undef GENTL_FUNCTION
            }
        }
        return calls;
    }
    // These calls would invalidate handles that later rounds and the tests still use. Names are
    // compared whole, not by their last letters.
    static bool skipped(std::string_view name)
    {
        for (std::string_view ending : { "GCInitLib", "GCCloseLib", "TLClose", "IFClose", "DevClose", "DSClose",
                 "DSRevokeBuffer", "GCUnregisterEvent" }) {
            if (name == ending) {
                return true;
            }
        }
        return false;
    }

    // Memory announced by the calls stays valid until the stream closes.
    std::vector<uint8_t> scratch = std::vector<uint8_t>(4096, 0);
    std::vector<uint8_t> out = std::vector<uint8_t>(4096, 0);
    // The same object as `fake`, with the type that gives access to `armed`; null until
    // make_device has run.
    ThrowingDevice* device = nullptr;
    PORT_HANDLE remote = nullptr;
    BUFFER_HANDLE buffer = nullptr;
    EVENT_HANDLE event = nullptr;
};

TEST_F(HostileDevice, NoExceptionLeavesAnEntryPointAndEveryHandleStillCloses)
{
    for (auto kind : { ThrowingDevice::Throw::BadAlloc, ThrowingDevice::Throw::Error }) {
        device->armed = kind;
        // Six handles times six commands make 36 rounds, so more than 1440 calls means at least 41
        // functions a round. A table that expanded to little or nothing would fail here instead of
        // passing unnoticed.
        EXPECT_GT(CallEverything(), 6 * 6 * 40);
        // A refused allocation is the standard's resource code, whatever the device threw.
        BUFFER_HANDLE more = nullptr;
        EXPECT_EQ(DSAllocAndAnnounceBuffer(ds, 64, nullptr, &more),
            kind == ThrowingDevice::Throw::BadAlloc ? GC_ERR_RESOURCE_EXHAUSTED : GC_ERR_ERROR);
        EXPECT_EQ(more, nullptr);
        uint32_t value = 0;
        size_t size = 4;
        // The same mapping for a register read: the code follows the kind of exception, not the
        // function called.
        EXPECT_EQ(GCReadPort(remote, 0, &value, &size),
            kind == ThrowingDevice::Throw::BadAlloc ? GC_ERR_RESOURCE_EXHAUSTED : GC_ERR_ERROR);
        // Only failure is required here, since the start may fail at any of several device calls.
        EXPECT_NE(DSStartAcquisition(ds, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
    }
    device->armed = ThrowingDevice::Throw::Nothing;
    // No reference was left behind: the handles answer, and closing them (and the library) returns.
    uint32_t value = 0;
    size_t size = 4;
    device->registers[0] = 7;
    EXPECT_EQ(GCReadPort(remote, 0, &value, &size), GC_ERR_SUCCESS);
    // A braced list is evaluated from left to right, so children close before their parents:
    // stream, device, interface, system, library. The closes run on another thread so that the
    // wait can be timed.
    auto closed = std::async(std::launch::async, [&] {
        return std::vector<GC_ERROR> { DSClose(ds), DevClose(dev), IFClose(iface), TLClose(tl), GCCloseLib() };
    });
    ASSERT_EQ(closed.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "a close never returned";
    EXPECT_EQ(closed.get(), std::vector<GC_ERROR>(5, GC_ERR_SUCCESS));
}

TEST_F(HostileDevice, RefusedAllocationLeavesNoHandleAndAFailedStartStillCloses)
{
    // Nothing is armed here, so this refusal reaches the producer without an exception from
    // fail().
    device->refuse_allocate = true;
    BUFFER_HANDLE more = nullptr;
    // Asks for 2^40 bytes; the size_t operand keeps the shift from overflowing an int.
    EXPECT_EQ(DSAllocAndAnnounceBuffer(ds, size_t { 1 } << 40, nullptr, &more), GC_ERR_RESOURCE_EXHAUSTED);
    EXPECT_EQ(more, nullptr);
    device->armed = ThrowingDevice::Throw::BadAlloc;
    EXPECT_NE(DSStartAcquisition(ds, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
    // Disarmed before closing, so the test looks at what the failed start left behind and not at
    // new throws.
    device->armed = ThrowingDevice::Throw::Nothing;
    auto closed = std::async(std::launch::async, [&] { return std::vector<GC_ERROR> { DSClose(ds), DevClose(dev) }; });
    ASSERT_EQ(closed.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "a close never returned";
    EXPECT_EQ(closed.get(), std::vector<GC_ERROR>(2, GC_ERR_SUCCESS));
}

} // namespace
} // namespace GenTL::test
