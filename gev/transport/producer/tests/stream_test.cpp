// Data stream: packet-size hints, buffers and their ids, acquisition, new-buffer events and closing.
#include "gevsim/fake_gev_service.h"
#include "info_types.h"
#include "producer_fixture.h"
#include "sim_fixture.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <future>
#include <optional>
#include <thread>

namespace GenTL::test {
namespace {

using Stream = ProducerTest;
using namespace std::chrono_literals;

// The port takes the size by pointer, so it needs a local that can be written to. The port's
// result code comes back unchanged, which lets the caller assert on success and refusal alike.
GC_ERROR Write16(DS_HANDLE ds, uint64_t address, uint16_t value)
{
    size_t size = sizeof value;
    return GCWritePort(ds, address, &value, &size);
}

// A search depends on all three hint registers: 552 supplies its lower bound, 556 its upper bound
// and 560 its step. The test counts the searches recorded by the fake to show when one starts and
// when it does not.
TEST_F(Stream, PacketSizeHintsStartOneSearch)
{
    OpenStream();
    // The increment is zeroed first so that neither bound can start a search when it is written.
    // Only the later write of 4 to 560 completes the set, and one search with 1500, 9000 and 4 is
    // recorded.
    EXPECT_EQ(Write16(ds, 560, 0), GC_ERR_SUCCESS);
    EXPECT_EQ(Write16(ds, 552, 1500), GC_ERR_SUCCESS);
    EXPECT_EQ(Write16(ds, 556, 9000), GC_ERR_SUCCESS);
    EXPECT_TRUE(fake->searches.empty()); // the increment is still 0
    EXPECT_EQ(Write16(ds, 560, 4), GC_ERR_SUCCESS);
    ASSERT_EQ(fake->searches.size(), 1u);
    EXPECT_EQ(fake->searches[0].lower, 1500u);
    EXPECT_EQ(fake->searches[0].upper, 9000u);
    EXPECT_EQ(fake->searches[0].step, 4u);
    EXPECT_EQ(fake->searches[0].timeout_ms, 50u);
    // Writing the same three values again must leave the count at 1. The increment is nonzero
    // throughout this round, so a producer that searched on any write would show up here.
    EXPECT_EQ(Write16(ds, 552, 1500), GC_ERR_SUCCESS);
    EXPECT_EQ(Write16(ds, 556, 9000), GC_ERR_SUCCESS);
    EXPECT_EQ(Write16(ds, 560, 4), GC_ERR_SUCCESS);
    EXPECT_EQ(fake->searches.size(), 1u);

    uint8_t one = 1;
    size_t size = 1;
    // One byte is too short for a hint. The two-byte writes above are accepted, and a four-byte
    // write is accepted in PortWritesWithoutDataAreRefusedAtEveryAddress.
    EXPECT_EQ(GCWritePort(ds, 552, &one, &size), GC_ERR_INVALID_PARAMETER);
    uint16_t value = 0;
    size = 2;
    // The hints can be written but not read back, so a consumer has to remember what it wrote.
    EXPECT_EQ(GCReadPort(ds, 552, &value, &size), GC_ERR_ACCESS_DENIED);

    // 36 takes any write and keeps its value.
    uint32_t config = 1072;
    size = 4;
    EXPECT_EQ(GCWritePort(ds, 36, &config, &size), GC_ERR_SUCCESS);
    // The read goes into the variable that held 1072, so finding 4 there shows both that the read
    // filled it and that the write before it changed nothing.
    EXPECT_EQ(GCReadPort(ds, 36, &config, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(config, 4u);
}

// Live handles of other kinds get different codes from the two calls: queueing answers
// GC_ERR_INVALID_HANDLE, revoking answers GC_ERR_ERROR. A buffer that was already revoked gets
// GC_ERR_INVALID_HANDLE from DSRevokeBuffer instead, as BufferIdsStayUniqueAcrossRevokes shows.
TEST_F(Stream, ModulesThatAreNoBufferAreNeitherQueuedNorRevoked)
{
    OpenStream();
    PORT_HANDLE remote = nullptr;
    ASSERT_EQ(DevGetPort(dev, &remote), GC_ERR_SUCCESS);
    for (void* module : { tl, iface, dev, ds, remote }) {
        EXPECT_EQ(DSQueueBuffer(ds, module), GC_ERR_INVALID_HANDLE) << module;
        EXPECT_EQ(DSRevokeBuffer(ds, module, nullptr, nullptr), GC_ERR_ERROR) << module;
    }
    // The modules are untouched.
    size_t announced = 7, size = sizeof announced;
    INFO_DATATYPE type = 0;
    // The count starts at 7, so a 0 afterwards must have been written by the call and cannot be a
    // leftover initial value.
    EXPECT_EQ(DSGetInfo(ds, STREAM_INFO_NUM_ANNOUNCED, &type, &announced, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(announced, 0u);
    // A successful close shows that the device handle survived being passed as a buffer.
    EXPECT_EQ(DevClose(dev), GC_ERR_SUCCESS);
}

TEST_F(Stream, PortWritesWithoutDataAreRefusedAtEveryAddress)
{
    OpenStream();
    // The ignored register, the packet-size hints and a plain register alike.
    const uint32_t value = 1500;
    for (uint64_t address : { 36u, 552u, 556u, 560u, 400u }) {
        // The size is set again for each address, because the loop body changes it to 0 and the
        // port receives it by pointer.
        size_t size = 4;
        EXPECT_EQ(GCWritePort(ds, address, nullptr, &size), GC_ERR_INVALID_PARAMETER) << address;
        EXPECT_EQ(GCWritePort(ds, address, &value, nullptr), GC_ERR_INVALID_PARAMETER) << address;
        size = 0;
        EXPECT_EQ(GCWritePort(ds, address, &value, &size), GC_ERR_INVALID_PARAMETER) << address;
        size = 4;
        // The complete write succeeds at the same address, so the three refusals before it come
        // from the missing data or size and not from the register.
        EXPECT_EQ(GCWritePort(ds, address, &value, &size), GC_ERR_SUCCESS) << address;
    }
}

TEST_F(Stream, StreamSettingsAreStoredInWritableRegisters)
{
    OpenStream();
    char url[64] = {};
    size_t size = sizeof url;
    ASSERT_EQ(GCGetPortURL(ds, url, &size), GC_ERR_SUCCESS);
    const std::string text(url);
    ASSERT_EQ(text.rfind("Local:TRGLDS.xml;300;", 0), 0u);
    // The checked prefix is 21 characters long, so substr(21) starts at the length field, which is
    // parsed as hexadecimal: a field of 400 would give 1024 bytes. The string is created at full
    // length because GCReadPort writes straight into its storage.
    std::string xml(std::stoul(text.substr(21), nullptr, 16), '\0');
    size = xml.size();
    // The 300 in the URL is hexadecimal as well, hence the address 0x300.
    ASSERT_EQ(GCReadPort(ds, 0x300, xml.data(), &size), GC_ERR_SUCCESS);
    for (const char* feature : { "EnablePacketResend", "EnableFilterDriver", "ImageTimeout" }) {
        EXPECT_NE(xml.find(std::string("Name=\"") + feature + "\""), std::string::npos) << feature;
    }
    for (uint64_t address : { 400u, 404u, 408u }) {
        uint32_t value = 77;
        size = 4;
        ASSERT_EQ(GCWritePort(ds, address, &value, &size), GC_ERR_SUCCESS) << address;
        // Clearing the variable makes sure that the 77 checked below comes from the register and
        // not from the value just written.
        value = 0;
        ASSERT_EQ(GCReadPort(ds, address, &value, &size), GC_ERR_SUCCESS) << address;
        EXPECT_EQ(value, 77u);
    }
}

TEST_F(Stream, BufferIdsStayUniqueAcrossRevokes)
{
    OpenStream();
    std::vector<uint8_t> memory(3 * 64);
    BUFFER_HANDLE b[4] = {};
    for (int i = 0; i < 3; ++i) {
        // Each buffer gets its own 64-byte slice: offsets 0, 64 and 128 of the 192 bytes. The user
        // pointers are three neighbouring addresses that serve only as distinct marks to compare;
        // the test does not read through them.
        ASSERT_EQ(DSAnnounceBuffer(ds, memory.data() + 64 * i, 64, &memory[0] + i, &b[i]), GC_ERR_SUCCESS);
    }
    void* base = nullptr;
    void* user = nullptr;
    ASSERT_EQ(DSRevokeBuffer(ds, b[1], &base, &user), GC_ERR_SUCCESS);
    EXPECT_EQ(base, memory.data() + 64);
    EXPECT_EQ(user, &memory[0] + 1);
    // This announcement comes after the revoke on purpose. An id derived from the number of
    // announced buffers would now be 3 again and collide with that of b[2].
    ASSERT_EQ(DSAllocAndAnnounceBuffer(ds, 64, nullptr, &b[3]), GC_ERR_SUCCESS);

    // Buffers by index follow the announcement order of the buffers still announced.
    BUFFER_HANDLE at[3] = {};
    for (uint32_t i = 0; i < 3; ++i) {
        ASSERT_EQ(DSGetBufferID(ds, i, &at[i]), GC_ERR_SUCCESS);
    }
    EXPECT_EQ(at[0], b[0]);
    EXPECT_EQ(at[1], b[2]);
    EXPECT_EQ(at[2], b[3]);
    // Indexes stay dense after a revoke: three buffers occupy 0 to 2, so 3 is already out of range
    // although four buffers were announced in total.
    EXPECT_EQ(DSGetBufferID(ds, 3, &at[0]), GC_ERR_INVALID_INDEX);
    EXPECT_EQ(DSGetBufferID(ds, 0, nullptr), GC_ERR_INVALID_PARAMETER);
    // Ids count announcements, starting at 1. The revoked b[1] had the second one, b[2] keeps 3
    // and the late b[3] gets 4, so no id is handed out twice.
    EXPECT_EQ(InfoString([&](auto t, auto v, auto s) { return GCGetPortInfo(b[3], PORT_INFO_ID, t, v, s); }), "4");
    EXPECT_EQ(InfoString([&](auto t, auto v, auto s) { return GCGetPortInfo(b[2], PORT_INFO_ID, t, v, s); }), "3");
    EXPECT_EQ(
        (InfoValue<uint64_t>([&](auto t, auto v, auto s) { return DSGetInfo(ds, STREAM_INFO_NUM_ANNOUNCED, t, v, s); },
            INFO_DATATYPE_SIZET)),
        3u);

    // The variable still holds the base address from the first revoke, so the null expected next
    // must be written by this call. The user pointer argument may be null when the caller does not
    // want it.
    ASSERT_EQ(DSRevokeBuffer(ds, b[3], &base, nullptr), GC_ERR_SUCCESS);
    EXPECT_EQ(base, nullptr); // the core's own memory
    EXPECT_EQ(DSRevokeBuffer(ds, b[3], &base, nullptr), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(DSAnnounceBuffer(ds, nullptr, 64, nullptr, &b[3]), GC_ERR_INVALID_PARAMETER);
    fake->refuse_allocate = true;
    EXPECT_EQ(DSAllocAndAnnounceBuffer(ds, 64, nullptr, &b[3]), GC_ERR_RESOURCE_EXHAUSTED);
    // After a refused allocation the handle has to be null. Otherwise the caller could go on using
    // the value of the buffer revoked above.
    EXPECT_EQ(b[3], nullptr);
}

TEST_F(Stream, QueueingPassesTheCoresAnswerOn)
{
    OpenStream();
    BUFFER_HANDLE buffer = nullptr;
    ASSERT_EQ(DSAllocAndAnnounceBuffer(ds, 64, nullptr, &buffer), GC_ERR_SUCCESS);
    EXPECT_EQ(DSQueueBuffer(ds, buffer), GC_ERR_SUCCESS);
    // While the stream runs the core takes a queued buffer at once; its refusal is the caller's to know.
    BUFFER_HANDLE second = nullptr;
    ASSERT_EQ(DSAllocAndAnnounceBuffer(ds, 64, nullptr, &second), GC_ERR_SUCCESS);
    ASSERT_EQ(DSStartAcquisition(ds, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
    // The refusal is switched on only after the start, because the test is about a running stream,
    // where the core is asked during the call itself.
    fake->refuse_queue = true;
    EXPECT_EQ(DSQueueBuffer(ds, second), GC_ERR_ERROR);
    fake->refuse_queue = false;
    // The same buffer is accepted on the second try, so the refused call must not have left it
    // marked as queued.
    EXPECT_EQ(DSQueueBuffer(ds, second), GC_ERR_SUCCESS);
    EXPECT_EQ(DSStopAcquisition(ds, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);

    // A buffer of another stream is not this stream's to queue.
    DS_HANDLE other = nullptr;
    ASSERT_EQ(DevOpenDataStream(dev, "DS2", &other), GC_ERR_SUCCESS);
    EXPECT_EQ(DevOpenDataStream(dev, "DS2", &other), GC_ERR_RESOURCE_IN_USE);
    EXPECT_EQ(DSQueueBuffer(other, buffer), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(DSQueueBuffer(ds, ds), GC_ERR_INVALID_HANDLE);
    // The buffer functions look at the buffer handle alone.
    EXPECT_EQ(
        InfoString([&](auto t, auto v, auto s) { return DSGetBufferInfo(other, buffer, BUFFER_INFO_TLTYPE, t, v, s); }),
        "GEV");
    uint32_t parts = 0;
    // The stream argument plays no part in the answer: a null stream with a valid buffer gets
    // GC_ERR_NOT_IMPLEMENTED. Only the null buffer handle below is refused before that answer is
    // reached.
    EXPECT_EQ(DSGetNumBufferParts(nullptr, buffer, &parts), GC_ERR_NOT_IMPLEMENTED);
    EXPECT_EQ(DSGetNumBufferParts(ds, ds, &parts), GC_ERR_NOT_IMPLEMENTED);
    EXPECT_EQ(DSGetNumBufferParts(ds, nullptr, &parts), GC_ERR_INVALID_HANDLE);

    // An operation value that the flush does not know is reported as a bad parameter and not
    // treated as a flush that had nothing to do.
    EXPECT_EQ(DSFlushQueue(ds, 5), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(DSFlushQueue(ds, ACQ_QUEUE_ALL_DISCARD), GC_ERR_SUCCESS);
}

TEST_F(Stream, AcquisitionDeliversFilledBuffersThroughTheNewBufferEvent)
{
    OpenStream();
    EVENT_HANDLE event = nullptr;
    ASSERT_EQ(GCRegisterEvent(ds, EVENT_NEW_BUFFER, &event), GC_ERR_SUCCESS);
    std::vector<uint8_t> memory(256);
    int user = 0;
    BUFFER_HANDLE buffer = nullptr;
    ASSERT_EQ(DSAnnounceBuffer(ds, memory.data(), memory.size(), &user, &buffer), GC_ERR_SUCCESS);
    ASSERT_EQ(DSQueueBuffer(ds, buffer), GC_ERR_SUCCESS);
    ASSERT_EQ(DSStartAcquisition(ds, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
    // A second start is refused while the first one is still active; the running acquisition goes
    // on undisturbed, as the rest of the test relies on.
    EXPECT_EQ(DSStartAcquisition(ds, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_RESOURCE_IN_USE);
    EXPECT_TRUE((InfoValue<uint8_t>(
        [&](auto t, auto v, auto s) { return DSGetInfo(ds, STREAM_INFO_IS_GRABBING, t, v, s); }, INFO_DATATYPE_BOOL8)));

    // Both fields start with a non-null address. After the timed-out call below they must be null,
    // which proves that EventGetData clears the data even when it has no buffer to report.
    EVENT_NEW_BUFFER_DATA data { &data, &data };
    size_t size = 0;
    // With no destination the call reports only the size it needs, here two 8-byte pointers, so
    // 16. The 8 bytes offered next hold just one of them and are refused.
    EXPECT_EQ(EventGetData(event, nullptr, &size, 0), GC_ERR_SUCCESS);
    EXPECT_EQ(size, 16u);
    size = 8;
    EXPECT_EQ(EventGetData(event, &data, &size, 0), GC_ERR_BUFFER_TOO_SMALL);
    size = sizeof data;
    // A time-out of 0 makes this a poll: nothing has been delivered yet, so it returns at once
    // with GC_ERR_TIMEOUT.
    EXPECT_EQ(EventGetData(event, &data, &size, 0), GC_ERR_TIMEOUT);
    EXPECT_EQ(data.BufferHandle, nullptr);
    EXPECT_EQ(data.pUserPointer, nullptr);

    // The fake hands over the buffer queued above. The numbers agree with each other, 16 by 4 at
    // one byte per pixel being 64 bytes, and they reappear in the buffer information checked
    // below.
    ASSERT_TRUE(fake->Deliver([](gev::PayloadBuffer& b) {
        b.block_id = 17;
        b.size_x = 16;
        b.size_y = 4;
        b.pixel_format = 0x01080001;
        b.payload_type = 1;
        b.bytes_copied = 64;
        b.payload_bytes_received = 64;
        b.complete = true;
    }));
    size = sizeof data;
    ASSERT_EQ(EventGetData(event, &data, &size, 1000), GC_ERR_SUCCESS);
    EXPECT_EQ(data.BufferHandle, buffer);
    EXPECT_EQ(data.pUserPointer, &user);
    // The data type for each command comes from kBufferInfoTypes, so one helper serves commands
    // whose values have different types.
    auto info = [&](BUFFER_INFO_CMD c) {
        return InfoValue<uint64_t>([&](auto t, auto v, auto s) { return DSGetBufferInfo(ds, buffer, c, t, v, s); },
            StandardType(kBufferInfoTypes, c));
    };
    EXPECT_EQ(info(BUFFER_INFO_FRAMEID), 17u);
    EXPECT_EQ(info(BUFFER_INFO_WIDTH), 16u);
    EXPECT_EQ(info(BUFFER_INFO_HEIGHT), 4u);
    EXPECT_EQ(info(BUFFER_INFO_SIZE_FILLED), 64u);
    EXPECT_EQ(info(BUFFER_INFO_PAYLOADTYPE), uint64_t { PAYLOAD_TYPE_IMAGE });

    // Revoking is refused while the core still fills the buffer.
    void* base = nullptr;
    EXPECT_EQ(DSRevokeBuffer(ds, buffer, &base, nullptr), GC_ERR_RESOURCE_IN_USE);
    EXPECT_EQ(DSStopAcquisition(ds, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
    // The same call that was refused while the stream ran succeeds once it has stopped. It returns
    // the caller's own address, and from then on the memory is the consumer's alone again.
    EXPECT_EQ(DSRevokeBuffer(ds, buffer, &base, nullptr), GC_ERR_SUCCESS);
    EXPECT_EQ(base, memory.data());
    EXPECT_EQ(EventFlush(event), GC_ERR_SUCCESS);
}

TEST_F(Stream, EventKillEndsAWaitingEventGetData)
{
    OpenStream();
    EVENT_HANDLE event = nullptr;
    ASSERT_EQ(GCRegisterEvent(ds, EVENT_NEW_BUFFER, &event), GC_ERR_SUCCESS);
    // A kill with nobody waiting ends the next wait, and only that one.
    EXPECT_EQ(EventKill(event), GC_ERR_SUCCESS);
    EVENT_NEW_BUFFER_DATA data {};
    size_t size = sizeof data;
    // The stored kill is what ends this call, since no frame can arrive and the time-out is a
    // minute. The poll after it reports GC_ERR_TIMEOUT, so the kill was used up.
    EXPECT_EQ(EventGetData(event, &data, &size, 60'000), GC_ERR_ABORT);
    EXPECT_EQ(EventGetData(event, &data, &size, 0), GC_ERR_TIMEOUT);

    const auto start = std::chrono::steady_clock::now();
    auto waiting = std::async(std::launch::async, [&] {
        EVENT_NEW_BUFFER_DATA d {};
        size_t s = sizeof d;
        return EventGetData(event, &d, &s, 60'000);
    });
    // A kill may land before the thread has begun to wait or while it waits. Repeating it until
    // the thread has returned spares the test from having to know which.
    while (waiting.wait_for(5ms) != std::future_status::ready) {
        EventKill(event);
    }
    EXPECT_EQ(waiting.get(), GC_ERR_ABORT);
    // Ten seconds is far below the 60-second time-out, so passing this check means that a kill
    // ended the wait and not the clock.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

// A registration of a kind no module ever signals is refused, with the reason for the consumer to show.
TEST_F(Stream, EventKindsNeverSignalledAreRefusedWithAReason)
{
    OpenStream();
    // Each pair joins a live module with an event kind it does not signal. The kind alone does not
    // decide: EVENT_NEW_BUFFER is refused on the device here but accepted on the stream further
    // down.
    const struct {
        void* module;
        EVENT_TYPE type;
    } cases[] = { { ds, EVENT_ERROR }, { ds, EVENT_MODULE }, { dev, EVENT_MODULE }, { dev, EVENT_REMOTE_DEVICE },
        { tl, EVENT_ERROR }, { iface, EVENT_FEATURE_CHANGE }, { dev, EVENT_NEW_BUFFER } };
    for (const auto& c : cases) {
        // The handle starts out as its own address, merely to be non-null, so that the null
        // expected after the refusal has to come from the call.
        EVENT_HANDLE event = &event;
        EXPECT_EQ(GCRegisterEvent(c.module, c.type, &event), GC_ERR_NOT_IMPLEMENTED) << c.type;
        EXPECT_EQ(event, nullptr);
        GC_ERROR code = GC_ERR_SUCCESS;
        char text[256] = {};
        size_t size = sizeof text;
        // The last error is read straight after the refused call, before another failure can
        // replace it. Its text has to contain the number of the event type, which tells the
        // consumer which registration was at fault.
        ASSERT_EQ(GCGetLastError(&code, text, &size), GC_ERR_SUCCESS);
        EXPECT_EQ(code, GC_ERR_NOT_IMPLEMENTED);
        EXPECT_NE(std::string(text).find("never signals events of type " + std::to_string(c.type)), std::string::npos)
            << text;
    }
    EVENT_HANDLE event = nullptr;
    ASSERT_EQ(GCRegisterEvent(ds, EVENT_NEW_BUFFER, &event), GC_ERR_SUCCESS);
    INFO_DATATYPE type = 0;
    size_t max = 0, size = sizeof max;
    // The reported maximum equals the size of EVENT_NEW_BUFFER_DATA, so a consumer can allocate
    // its buffer from this value before it waits.
    ASSERT_EQ(EventGetInfo(event, EVENT_SIZE_MAX, &type, &max, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(type, INFO_DATATYPE_SIZET);
    EXPECT_EQ(max, sizeof(EVENT_NEW_BUFFER_DATA));
    int32_t kind = -1;
    size = sizeof kind;
    ASSERT_EQ(EventGetInfo(event, EVENT_EVENT_TYPE, &type, &kind, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(kind, EVENT_NEW_BUFFER);
    // The count starts at 1 for the same reason that kind starts at -1: the expected result must
    // differ from the initial value.
    uint64_t in_queue = 1;
    size = sizeof in_queue;
    ASSERT_EQ(EventGetInfo(event, EVENT_NUM_IN_QUEUE, &type, &in_queue, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(in_queue, 0u);
    EXPECT_EQ(EventFlush(event), GC_ERR_SUCCESS);
}

// The new-buffer wait of a consumer on a running stream, in the background; its result and buffer.
struct BackgroundWait {
    // The event and the time-out are captured by value, so the thread does not depend on the
    // constructor's arguments. The result pairs the return code with the handle, which stays null
    // unless EventGetData fills it.
    BackgroundWait(EVENT_HANDLE event, uint64_t timeout_ms)
        : result(std::async(std::launch::async, [event, timeout_ms] {
            EVENT_NEW_BUFFER_DATA d {};
            size_t s = sizeof d;
            const GC_ERROR r = EventGetData(event, &d, &s, timeout_ms);
            return std::pair { r, d.BufferHandle };
        }))
    {
    }
    // A future from std::async blocks in its destructor until its thread is done. A wait created
    // with a long time-out must therefore be ended before this object leaves scope, or the test
    // sits there for the rest of that time. The result can be taken with get() once only.
    std::future<std::pair<GC_ERROR, BUFFER_HANDLE>> result;
};

// A stream over the fake, its new-buffer event and one announced buffer of our own memory.
class EventWait : public ProducerTest {
protected:
    // The base fixture is set up first because OpenStream and the calls after it build on it. The
    // event is registered but the buffer is left unqueued, so each test chooses when to queue it
    // and when to start.
    void SetUp() override
    {
        ProducerTest::SetUp();
        OpenStream();
        ASSERT_EQ(GCRegisterEvent(ds, EVENT_NEW_BUFFER, &event), GC_ERR_SUCCESS);
        ASSERT_EQ(DSAnnounceBuffer(ds, memory.data(), memory.size(), nullptr, &buffer), GC_ERR_SUCCESS);
    }
    // The stream writes to this memory without owning it, so it has to outlive the announced
    // buffer; as a member it lasts until after TearDown. The parentheses matter: with braces, 64
    // would be the value of a single element.
    std::vector<uint8_t> memory = std::vector<uint8_t>(64);
    EVENT_HANDLE event = nullptr;
    BUFFER_HANDLE buffer = nullptr;
};

// The core is asked once for the whole hour, and what ends the wait ends it at once.
TEST_F(EventWait, IsOneWaitInTheCoreThatAKillAFrameOrAStopEnds)
{
    constexpr uint64_t kHour = 3'600'000;
    enum class End { Kill, Frame, Stop };
    // A stop ends the wait with GC_ERR_TIMEOUT although the hour has not passed, so that code does
    // not prove that the time ran out. Only the frame brings a buffer handle with it.
    const struct {
        End end;
        GC_ERROR result;
    } cases[] = { { End::Kill, GC_ERR_ABORT }, { End::Frame, GC_ERR_SUCCESS }, { End::Stop, GC_ERR_TIMEOUT } };
    for (const auto& c : cases) {
        const int end = static_cast<int>(c.end);
        // The rounds share one buffer, and the previous round may have left it queued or
        // delivered. Discarding everything first lets each round queue it afresh.
        ASSERT_EQ(DSFlushQueue(ds, ACQ_QUEUE_ALL_DISCARD), GC_ERR_SUCCESS);
        ASSERT_EQ(DSQueueBuffer(ds, buffer), GC_ERR_SUCCESS);
        ASSERT_EQ(DSStartAcquisition(ds, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
        // The counter is read before the thread starts, so its rise shows that this wait has
        // reached the core. Acting earlier would test something else: a kill, for instance, would
        // be stored and could end the call before the core was asked.
        const int before = fake->filled_waits;
        BackgroundWait wait(event, kHour);
        ASSERT_TRUE(gev::test::eventually([&] { return fake->filled_waits > before; }, 60s)) << end;
        if (c.end == End::Kill) {
            EXPECT_EQ(EventKill(event), GC_ERR_SUCCESS);
        } else if (c.end == End::Frame) {
            ASSERT_TRUE(fake->Deliver([](gev::PayloadBuffer& b) { b.complete = true; }));
        } else {
            EXPECT_EQ(DSStopAcquisition(ds, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
        }
        // Bounds only a failure: the wait itself is an hour.
        ASSERT_EQ(wait.result.wait_for(60s), std::future_status::ready) << end;
        const auto [result, handle] = wait.result.get();
        EXPECT_EQ(result, c.result) << end;
        EXPECT_EQ(handle, c.end == End::Frame ? buffer : nullptr) << end;
        // Exactly one more wait means that the producer did not cut the hour into short slices and
        // poll.
        EXPECT_EQ(fake->filled_waits, before + 1) << end;
        {
            // The lock is held only inside these braces, so it is released before the acquisition
            // is stopped below.
            std::lock_guard lock(fake->mutex);
            EXPECT_EQ(fake->last_wait_ms, kHour) << end;
        }
        // The Stop round has already stopped the stream. A further stop with nothing running is
        // refused, as KernelStream shows with GC_ERR_RESOURCE_IN_USE.
        if (c.end != End::Stop) {
            EXPECT_EQ(DSStopAcquisition(ds, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
        }
    }
}

TEST_F(EventWait, OneKillEndsOneOfTwoAndATimeOutStillEndsOne)
{
    ASSERT_EQ(DSQueueBuffer(ds, buffer), GC_ERR_SUCCESS);
    // A wait that begins before the start waits on the stream once it runs.
    BackgroundWait first(event, 3'600'000);
    ASSERT_EQ(DSStartAcquisition(ds, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
    ASSERT_TRUE(gev::test::eventually([&] { return fake->filled_waits >= 1; }, 60s));
    BackgroundWait second(event, 3'600'000);
    // Two waits counted in the core mean that both threads are in place before the single kill, so
    // it has two candidates to choose from.
    ASSERT_TRUE(gev::test::eventually([&] { return fake->filled_waits >= 2; }, 60s));
    EXPECT_EQ(EventKill(event), GC_ERR_SUCCESS);
    // Which of the two waits the kill ends is not fixed. The pointers begin with a guess and are
    // exchanged below if the second one has returned.
    auto* ended = &first;
    auto* waiting = &second;
    ASSERT_TRUE(gev::test::eventually(
        [&] {
            // The exchange is followed at once by returning true, which ends the polling, so the
            // pointers cannot be swapped back by another round.
            if (second.result.wait_for(0s) == std::future_status::ready) {
                std::swap(ended, waiting);
                return true;
            }
            return first.result.wait_for(0s) == std::future_status::ready;
        },
        60s));
    EXPECT_EQ(ended->result.get().first, GC_ERR_ABORT);
    // The other still waits, and takes the next frame.
    EXPECT_EQ(waiting->result.wait_for(0s), std::future_status::timeout);
    ASSERT_TRUE(fake->Deliver([](gev::PayloadBuffer& b) { b.complete = true; }));
    ASSERT_EQ(waiting->result.wait_for(60s), std::future_status::ready);
    EXPECT_EQ(waiting->result.get(), std::pair(static_cast<GC_ERROR>(GC_ERR_SUCCESS), buffer));

    // The only buffer was delivered and not queued again, so this wait must run its full 50 ms. It
    // also shows that no part of the kill was left over, since that would end it early with
    // GC_ERR_ABORT.
    const auto start = std::chrono::steady_clock::now();
    EVENT_NEW_BUFFER_DATA data {};
    size_t size = sizeof data;
    EXPECT_EQ(EventGetData(event, &data, &size, 50), GC_ERR_TIMEOUT);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
    std::lock_guard lock(fake->mutex);
    EXPECT_EQ(fake->last_wait_ms, 50u); // one wait for all of it
}

TEST_F(Stream, ClosingTheDeviceInvalidatesItsWholeSubtree)
{
    OpenStream();
    EVENT_HANDLE event = nullptr;
    ASSERT_EQ(GCRegisterEvent(ds, EVENT_NEW_BUFFER, &event), GC_ERR_SUCCESS);
    BUFFER_HANDLE buffer = nullptr;
    ASSERT_EQ(DSAllocAndAnnounceBuffer(ds, 64, nullptr, &buffer), GC_ERR_SUCCESS);
    ASSERT_EQ(DSQueueBuffer(ds, buffer), GC_ERR_SUCCESS);
    ASSERT_EQ(DSStartAcquisition(ds, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
    PORT_HANDLE port = nullptr;
    ASSERT_EQ(DevGetPort(dev, &port), GC_ERR_SUCCESS);

    // A wait in progress ends with the close instead of holding it up.
    auto waiting = std::async(std::launch::async, [&] {
        EVENT_NEW_BUFFER_DATA d {};
        size_t s = sizeof d;
        return EventGetData(event, &d, &s, 60'000);
    });
    // The close has to meet a wait that is already in the core; without this check it could run
    // before the thread had called EventGetData, which would then find a dead handle.
    ASSERT_TRUE(gev::test::eventually([&] { return fake->filled_waits > 0; }, 60s));
    EXPECT_EQ(DevClose(dev), GC_ERR_SUCCESS);
    // Closing ends the wait with GC_ERR_ABORT, unlike a plain stop, which ends it with
    // GC_ERR_TIMEOUT.
    EXPECT_EQ(waiting.get(), GC_ERR_ABORT);

    EVENT_NEW_BUFFER_DATA data {};
    size_t size = sizeof data;
    INFO_DATATYPE type = 0;
    // One handle of each kind below the device is tried: event, buffer and remote port, then the
    // device itself. They must be recognised as dead and refused, although the consumer closed
    // only the device.
    EXPECT_EQ(EventGetData(event, &data, &size, 0), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(DSQueueBuffer(ds, buffer), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(DSGetBufferInfo(ds, buffer, BUFFER_INFO_SIZE, &type, nullptr, &size), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(GCReadPort(port, 0, &data, &size), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(DevGetInfo(dev, DEVICE_INFO_ID, &type, nullptr, &size), GC_ERR_INVALID_HANDLE);
    // The interface stays and opens the camera again.
    EXPECT_EQ(IFOpenDevice(iface, kM20Id, DEVICE_ACCESS_EXCLUSIVE, &dev), GC_ERR_SUCCESS);
}

TEST_F(Stream, ClosingTheLibraryEndsAWaitPromptly)
{
    OpenStream();
    EVENT_HANDLE event = nullptr;
    ASSERT_EQ(GCRegisterEvent(ds, EVENT_NEW_BUFFER, &event), GC_ERR_SUCCESS);
    ASSERT_EQ(DSStartAcquisition(ds, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
    auto waiting = std::async(std::launch::async, [&] {
        EVENT_NEW_BUFFER_DATA d {};
        size_t s = sizeof d;
        return EventGetData(event, &d, &s, 60'000);
    });
    ASSERT_TRUE(gev::test::eventually([&] { return fake->filled_waits > 0; }, 60s));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(GCCloseLib(), GC_ERR_SUCCESS);
    // The wait had up to a minute to run. Returning within five seconds shows that closing the
    // library wakes the waiter and does not sit out its time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(waiting.get(), GC_ERR_ABORT);
    // After the close the library has to be initialised again before even the first module can be
    // opened.
    EXPECT_EQ(TLOpen(&tl), GC_ERR_NOT_INITIALIZED);
}

TEST_F(Stream, StreamInformation)
{
    OpenStream();
    auto number = [&](STREAM_INFO_CMD c) {
        return InfoValue<uint64_t>(
            [&](auto t, auto v, auto s) { return DSGetInfo(ds, c, t, v, s); }, StandardType(kStreamInfoTypes, c));
    };
    EXPECT_EQ(number(STREAM_INFO_BUF_ANNOUNCE_MIN), 4u);
    EXPECT_EQ(number(STREAM_INFO_BUF_ALIGNMENT), 1u);
    EXPECT_EQ(number(STREAM_INFO_NUM_QUEUED), 0u);
    EXPECT_EQ(InfoString([&](auto t, auto v, auto s) { return DSGetInfo(ds, STREAM_INFO_ID, t, v, s); }), "DS");
    EXPECT_EQ(InfoString([&](auto t, auto v, auto s) { return DSGetInfo(ds, STREAM_INFO_TLTYPE, t, v, s); }), "GEV");
    INFO_DATATYPE type = 0;
    size_t size = 0;
    EXPECT_EQ(DSGetInfo(ds, 14, &type, nullptr, &size), GC_ERR_NOT_IMPLEMENTED);
    DEV_HANDLE parent = nullptr;
    EXPECT_EQ(DSGetParentDev(ds, &parent), GC_ERR_SUCCESS);
    EXPECT_EQ(parent, dev);
    // A live handle of the wrong kind is answered with GC_ERR_NOT_IMPLEMENTED here, not with the
    // GC_ERR_INVALID_HANDLE that closed modules get.
    EXPECT_EQ(DSStartAcquisition(dev, 0, 1), GC_ERR_NOT_IMPLEMENTED);
}

// The real device object over the simulator on 127.0.0.1, with four announced and queued buffers.
class SimulatedStream : public ProducerTest {
protected:
    // The simulator is configured and the device record and factory are in place before the
    // interface opens. The event is registered and the buffers are queued before the start, so the
    // first frame already has somewhere to land and a way to be reported.
    void Start(const gev::sim::StreamConfig& config, size_t buffer_size)
    {
        sim.set_stream(config);
        gev::DeviceParam record = gev::test::record_for(sim);
        // These six bytes reappear as 00-0C-4C-10-20-30 in the device ID opened below, so the two
        // have to be changed together.
        std::memcpy(record.mac, std::array<uint8_t, 6> { 0x00, 0x0c, 0x4c, 0x10, 0x20, 0x30 }.data(), 6);
        found = { record };
        // The factory builds the real device with options taken from the simulator. It reaches the
        // simulator through the fixture, whose member it is, so it must not be used after the
        // fixture is gone.
        make_device = [&](gev::DeviceParam* r) { return gev::createDevice(r, gev::test::fast_options(sim)); };
        OpenInterface();
        ASSERT_EQ(IFOpenDevice(iface, "SimCam@00-0C-4C-10-20-30", DEVICE_ACCESS_EXCLUSIVE, &dev), GC_ERR_SUCCESS);
        ASSERT_EQ(DevOpenDataStream(dev, "DS", &ds), GC_ERR_SUCCESS);
        ASSERT_EQ(GCRegisterEvent(ds, EVENT_NEW_BUFFER, &event), GC_ERR_SUCCESS);
        // Four matches the STREAM_INFO_BUF_ANNOUNCE_MIN expected in StreamInformation.
        for (int i = 0; i < 4; ++i) {
            BUFFER_HANDLE buffer = nullptr;
            ASSERT_EQ(DSAllocAndAnnounceBuffer(ds, buffer_size, nullptr, &buffer), GC_ERR_SUCCESS);
            ASSERT_EQ(DSQueueBuffer(ds, buffer), GC_ERR_SUCCESS);
        }
        ASSERT_EQ(DSStartAcquisition(ds, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
    }
    void Stop()
    {
        EXPECT_EQ(DSStopAcquisition(ds, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
        EXPECT_EQ(DevClose(dev), GC_ERR_SUCCESS);
    }
    // The first frames may go out before the receiver is ready: frames go out until one arrives.
    GC_ERROR FirstFrame(uint64_t block, EVENT_NEW_BUFFER_DATA& data)
    {
        GC_ERROR result = GC_ERR_TIMEOUT;
        // Up to 20 attempts of 200 ms bound the wait to about four seconds. A frame ends the loop,
        // and so does an error other than a time-out, which is then returned.
        for (int attempt = 0; attempt < 20 && result == GC_ERR_TIMEOUT; ++attempt) {
            // Each attempt sends a new block id, so FirstFrame(100, data) may send 100 to 119. The
            // frame that arrives need not carry the id asked for, and callers leave room between
            // their starting ids.
            sim.send_frame(block + static_cast<uint64_t>(attempt));
            size_t size = sizeof data;
            result = EventGetData(event, &data, &size, 200);
        }
        return result;
    }
    uint64_t Info(BUFFER_HANDLE buffer, BUFFER_INFO_CMD c)
    {
        const INFO_DATATYPE type = StandardType(kBufferInfoTypes, c);
        const auto query = [&](auto t, auto v, auto s) { return DSGetBufferInfo(ds, buffer, c, t, v, s); };
        // Flags are fetched as bool8_t to match their own data type and then widened, so callers
        // can compare flags and numbers through the same function.
        return type == INFO_DATATYPE_BOOL8 ? InfoValue<bool8_t>(query, type) : InfoValue<uint64_t>(query, type);
    }
    std::vector<SINGLE_CHUNK_DATA> Chunks(BUFFER_HANDLE buffer)
    {
        size_t count = 0;
        // The first call has no destination and only yields the number of chunks; the second fills
        // an array of that length. A count of 0 gives an empty vector.
        EXPECT_EQ(DSGetBufferChunkData(ds, buffer, nullptr, &count), GC_ERR_SUCCESS);
        std::vector<SINGLE_CHUNK_DATA> chunks(count);
        EXPECT_EQ(DSGetBufferChunkData(ds, buffer, chunks.data(), &count), GC_ERR_SUCCESS);
        return chunks;
    }

    gev::sim::GevSimulator sim;
    EVENT_HANDLE event = nullptr;
};

TEST_F(SimulatedStream, FramesLandInAnnouncedBuffers)
{
    gev::sim::StreamConfig config;
    config.width = 64;
    config.height = 32;
    Start(config, 64 * 32);
    // The starting ids are 100, 200 and 300, far enough apart that the 20 attempts of one round
    // cannot reach the ids of the next.
    for (uint64_t block = 1; block <= 3; ++block) {
        EVENT_NEW_BUFFER_DATA data {};
        ASSERT_EQ(FirstFrame(block * 100, data), GC_ERR_SUCCESS) << block;
        EXPECT_EQ(Info(data.BufferHandle, BUFFER_INFO_WIDTH), 64u);
        EXPECT_EQ(Info(data.BufferHandle, BUFFER_INFO_HEIGHT), 32u);
        EXPECT_EQ(Info(data.BufferHandle, BUFFER_INFO_SIZE_FILLED), 64u * 32u);
        EXPECT_EQ(Info(data.BufferHandle, BUFFER_INFO_PAYLOADTYPE), uint64_t { PAYLOAD_TYPE_IMAGE });
        EXPECT_EQ(DSQueueBuffer(ds, data.BufferHandle), GC_ERR_SUCCESS);
    }
    Stop();
}

// A device that lies about its frames: each one reaches the consumer as incomplete, none as whole with a short
// filled size. A true frame afterwards is whole again.
TEST_F(SimulatedStream, FramesOfALyingDeviceAreIncomplete)
{
    constexpr uint32_t kWidth = 64, kHeight = 32, kSize = kWidth * kHeight;
    gev::sim::StreamConfig honest;
    honest.width = kWidth;
    honest.height = kHeight;
    Start(honest, kSize);
    EVENT_NEW_BUFFER_DATA data {};
    // One true frame comes first. It shows that the receiver is ready, so each case below can send
    // its frame just once.
    ASSERT_EQ(FirstFrame(1, data), GC_ERR_SUCCESS);
    EXPECT_FALSE(Info(data.BufferHandle, BUFFER_INFO_IS_INCOMPLETE));
    ASSERT_EQ(DSQueueBuffer(ds, data.BufferHandle), GC_ERR_SUCCESS);

    struct Case {
        const char* what;
        // The function alters a copy of the honest configuration, so a case states only what
        // differs from a true frame.
        std::function<void(gev::sim::StreamConfig&)> lie;
        bool incomplete;
        uint64_t filled;
        bool larger;
    };
    // That is 1464 bytes. A frame has 2048, so it needs two packets, and a frame cut off after the
    // first can report only 1464 as filled.
    const uint64_t one_packet = 1500 - 36; // the negotiated packet's data
    // The first two cases end with one packet's worth of data. In the two leader cases the full
    // 2048 bytes are counted, but the leader declares more than the buffer holds, so the frame is
    // incomplete and flagged as larger. The last case shows that nothing of the earlier lies
    // sticks.
    const Case cases[] = {
        { "trailer after the first packet", [](auto& c) { c.payload_packets = 1; }, true, one_packet, false },
        { "packets longer than negotiated", [](auto& c) { c.sent_packet_size = 8000; }, true, one_packet, false },
        { "leader beyond the buffer",
            [](auto& c) {
                c.leader_width = 65535;
                c.leader_height = 65535;
            },
            true, kSize, true },
        { "absurd leader", [](auto& c) { c.leader_width = c.leader_height = c.leader_format = 0xFFFFFFFF; }, true,
            kSize, true },
        { "honest again", [](auto&) {}, false, kSize, false },
    };
    uint64_t block = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from the honest configuration each time keeps one case's lie from carrying over
        // into the next.
        gev::sim::StreamConfig config = honest;
        c.lie(config);
        sim.set_stream(config);
        sim.send_frame(++block);
        size_t size = sizeof data;
        ASSERT_EQ(EventGetData(event, &data, &size, 3000), GC_ERR_SUCCESS);
        const BUFFER_HANDLE b = data.BufferHandle;
        // The id is checked first so that the values below are known to belong to the frame of
        // this case, the first of which is block 11.
        EXPECT_EQ(Info(b, BUFFER_INFO_FRAMEID), block);
        EXPECT_EQ(Info(b, BUFFER_INFO_IS_INCOMPLETE) != 0, c.incomplete);
        EXPECT_EQ(Info(b, BUFFER_INFO_SIZE_FILLED), c.filled);
        EXPECT_EQ(Info(b, BUFFER_INFO_DATA_LARGER_THAN_BUFFER) != 0, c.larger);
        ASSERT_EQ(DSQueueBuffer(ds, b), GC_ERR_SUCCESS);
    }
    Stop();
}

// A chunk frame that lost a packet in its middle reaches the consumer with its declared chunk length,
// which the bytes received cannot hold: no chunk is walked out of the gap.
TEST_F(SimulatedStream, ChunkFrameWithALostPacketGivesNoChunks)
{
    constexpr uint32_t kWidth = 256, kHeight = 64, kSize = kWidth * kHeight;
    gev::sim::StreamConfig config;
    config.width = kWidth;
    config.height = kHeight;
    config.chunk_frames = true;
    Start(config, kSize);
    // The frame is a single chunk. Of its 16384 bytes the last 8 hold the chunk's own id and
    // length, which leaves 16376 as its data length.
    const std::vector<std::pair<uint64_t, uint64_t>> whole_frame = { { gev::sim::GevSimulator::kChunkId, kSize - 8 } };
    const auto chunk_list = [&](BUFFER_HANDLE buffer) {
        std::vector<std::pair<uint64_t, uint64_t>> list;
        for (const SINGLE_CHUNK_DATA& c : Chunks(buffer)) {
            EXPECT_EQ(c.ChunkOffset, 0);
            list.emplace_back(c.ChunkID, c.ChunkLength);
        }
        return list;
    };

    EVENT_NEW_BUFFER_DATA data {};
    ASSERT_EQ(FirstFrame(1, data), GC_ERR_SUCCESS);
    EXPECT_EQ(Info(data.BufferHandle, BUFFER_INFO_PAYLOADTYPE), uint64_t { PAYLOAD_TYPE_CHUNK_DATA });
    EXPECT_EQ(Info(data.BufferHandle, BUFFER_INFO_CHUNKLAYOUTID), gev::sim::GevSimulator::kChunkLayoutId);
    EXPECT_EQ(chunk_list(data.BufferHandle), whole_frame);
    ASSERT_EQ(DSQueueBuffer(ds, data.BufferHandle), GC_ERR_SUCCESS);

    // Packet 3 of block 100 is held back while block 101 is sent whole. The loss lies inside the
    // payload, so the frame's leader and trailer still arrive and declare the full length.
    config.withheld_block = 100;
    config.withheld_packet = 3;
    sim.set_stream(config);
    sim.send_frame(100);
    sim.send_frame(101); // completing it delivers the damaged frame before it
    testing::internal::CaptureStdout();
    std::vector<uint64_t> frames;
    // Frames left from the attempts of FirstFrame may come out first, so the loop takes whatever
    // arrives until it sees 101. Eight rounds keep it from running on if 101 does not come.
    for (int i = 0; i < 8 && (frames.empty() || frames.back() != 101); ++i) {
        size_t size = sizeof data;
        if (EventGetData(event, &data, &size, 3000) != GC_ERR_SUCCESS) {
            // Leaving the loop instead of the test lets the code below end the capture of standard
            // output and report what was missing.
            break;
        }
        const BUFFER_HANDLE b = data.BufferHandle;
        frames.push_back(Info(b, BUFFER_INFO_FRAMEID));
        if (frames.back() == 100) {
            EXPECT_TRUE(Info(b, BUFFER_INFO_IS_INCOMPLETE));
            EXPECT_TRUE(Info(b, BUFFER_INFO_CONTAINS_CHUNKDATA));
            EXPECT_LT(Info(b, BUFFER_INFO_SIZE_FILLED), kSize);
            // The frame is still marked as containing chunk data, but its list is empty: with a
            // gap in the bytes, the end of what was received cannot be taken for a chunk's id and
            // length.
            EXPECT_TRUE(Chunks(b).empty());
        } else if (frames.back() == 101) {
            EXPECT_FALSE(Info(b, BUFFER_INFO_IS_INCOMPLETE));
            EXPECT_EQ(chunk_list(b), whole_frame);
        }
        ASSERT_EQ(DSQueueBuffer(ds, b), GC_ERR_SUCCESS);
    }
    // Text still held in the stdio buffer has to reach the capture before it is read.
    std::fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.back(), 101u);
    EXPECT_NE(std::find(frames.begin(), frames.end(), 100u), frames.end());
    EXPECT_NE(
        out.find("ChunkDataPayloadLength Overflow!  FrameId: 100,ChunkDataPayloadLength: 16384"), std::string::npos)
        << out;
    Stop();
}

// The same stream on the kernel path, over the in-process stand-in of the packet-filter service.
class KernelStream : public SimulatedStream, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        // The service must exist before the base fixture is set up, so that whatever opens
        // afterwards can find it. TearDown goes the other way and removes it last.
        fake.emplace();
        SimulatedStream::SetUp();
    }
    void TearDown() override
    {
        SimulatedStream::TearDown();
        fake.reset();
    }
    // Indexes are dense, so the first one that fails marks the end. Callers that revoke should
    // work from this copy, since each revoke shifts the indexes of the buffers behind it.
    std::vector<BUFFER_HANDLE> Buffers()
    {
        std::vector<BUFFER_HANDLE> all;
        BUFFER_HANDLE b = nullptr;
        for (uint32_t i = 0; DSGetBufferID(ds, i, &b) == GC_ERR_SUCCESS; ++i) {
            all.push_back(b);
        }
        return all;
    }
    GC_ERROR Wait(uint64_t timeout, EVENT_NEW_BUFFER_DATA& data)
    {
        size_t size = sizeof data;
        return EventGetData(event, &data, &size, timeout);
    }
    gev::sim::FakeFrame Frame(uint64_t block)
    {
        gev::sim::FakeFrame frame;
        frame.block_id = block;
        frame.size_x = 64;
        frame.size_y = 32;
        // The 2048 bytes match the buffer size the tests pass to Start. Each byte is the low eight
        // bits of the block id, so block 5 is filled with 5 and block 256 would be filled with 0.
        frame.payload.assign(64 * 32, static_cast<uint8_t>(block));
        return frame;
    }
    // The service ends (killed) while two threads wait for a buffer, one of them without end.
    void EndServiceUnderAWait()
    {
        std::vector<std::future<std::pair<GC_ERROR, std::chrono::microseconds>>> waiters;
        for (const uint64_t timeout : std::array<uint64_t, 2> { GENTL_INFINITE, 60000 }) {
            waiters.push_back(std::async(std::launch::async, [this, timeout] {
                EVENT_NEW_BUFFER_DATA data {};
                // The CPU time is read at both ends inside the waiting thread, so it covers the
                // wait alone and not the work of the main thread.
                const auto cpu = gev::test::thread_cpu();
                const GC_ERROR result = Wait(timeout, data);
                EXPECT_EQ(data.BufferHandle, nullptr);
                return std::make_pair(result, gev::test::thread_cpu() - cpu);
            }));
        }
        // Waiting on a live service costs next to no CPU.
        ASSERT_EQ(waiters[0].wait_for(300ms), std::future_status::timeout);
        // The service is ended under the waiting threads first, and then its registration is
        // dropped. That leaves the optional empty, so a test can emplace a new service later.
        fake->service().end();
        fake.reset();
        for (auto& waiter : waiters) {
            ASSERT_EQ(waiter.wait_for(2s), std::future_status::ready);
            const auto [result, cpu] = waiter.get();
            EXPECT_EQ(result, GC_ERR_NOT_AVAILABLE);
            // The limit is 30 ms in microseconds. A thread that spun through the 300 ms above
            // would use around 300000 and fail clearly.
            EXPECT_LT(cpu.count(), 30000);
        }
    }

    // This hides the fixture's own fake that the Stream tests use, so in this class the name means
    // the service and not the fake device.
    std::optional<gev::sim::FakeGevServiceRegistration> fake;
};

TEST_P(KernelStream, AServiceEndedMidStreamEndsEveryWaitWithAnErrorAndANewGrabWorks)
{
    const bool service_back = GetParam();
    Start(gev::sim::StreamConfig {}, 64 * 32);
    EVENT_NEW_BUFFER_DATA data {};
    // The frame comes from the service and not from the simulator, so receiving it shows that the
    // stream runs on the kernel path before the service is taken away.
    ASSERT_TRUE(fake->service().fill(Frame(5)));
    ASSERT_EQ(Wait(1000, data), GC_ERR_SUCCESS);
    EXPECT_EQ(Info(data.BufferHandle, BUFFER_INFO_FRAMEID), 5u);
    ASSERT_EQ(DSQueueBuffer(ds, data.BufferHandle), GC_ERR_SUCCESS);

    EndServiceUnderAWait();
    // Every later wait ends at once, whatever its time-out.
    for (const uint64_t timeout : std::array<uint64_t, 4> { 0, 1000, 60000, GENTL_INFINITE }) {
        GC_ERROR result = GC_ERR_SUCCESS;
        const auto waited = gev::test::elapsed([&] { result = Wait(timeout, data); });
        EXPECT_EQ(result, GC_ERR_NOT_AVAILABLE) << timeout;
        EXPECT_LT(waited.count(), 200) << timeout;
        EXPECT_EQ(data.BufferHandle, nullptr);
    }
    const std::vector<BUFFER_HANDLE> old = Buffers();
    ASSERT_EQ(old.size(), 4u);
    // The old handles are still valid, hence GC_ERR_NOT_AVAILABLE and not GC_ERR_INVALID_HANDLE:
    // it is the path behind them that has gone.
    EXPECT_EQ(DSQueueBuffer(ds, old[0]), GC_ERR_NOT_AVAILABLE);
    EXPECT_EQ(DSStopAcquisition(ds, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_SUCCESS);
    EXPECT_EQ(DSStartAcquisition(ds, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_ERROR); // its buffers are gone
    EXPECT_EQ(DSStopAcquisition(ds, ACQ_STOP_FLAGS_DEFAULT), GC_ERR_RESOURCE_IN_USE); // nothing started
    for (BUFFER_HANDLE b : old) {
        // Revoking still works without the service, so the consumer can get rid of the old buffers
        // before it announces new ones.
        EXPECT_EQ(DSRevokeBuffer(ds, b, nullptr, nullptr), GC_ERR_SUCCESS);
    }

    // The grab as a consumer starts it again: new buffers, then the start.
    if (service_back) {
        fake.emplace();
    }
    for (int i = 0; i < 4; ++i) {
        BUFFER_HANDLE buffer = nullptr;
        ASSERT_EQ(DSAllocAndAnnounceBuffer(ds, 64 * 32, nullptr, &buffer), GC_ERR_SUCCESS);
        ASSERT_EQ(DSQueueBuffer(ds, buffer), GC_ERR_SUCCESS);
    }
    ASSERT_EQ(DSStartAcquisition(ds, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
    if (service_back) {
        ASSERT_TRUE(fake->service().fill(Frame(6)));
        ASSERT_EQ(Wait(1000, data), GC_ERR_SUCCESS);
        EXPECT_EQ(Info(data.BufferHandle, BUFFER_INFO_FRAMEID), 6u);
    } else {
        gev::sim::StreamConfig config;
        config.width = 64;
        config.height = 32;
        // The frame size has to be 64 by 32 to fit the 2048-byte buffers announced above. The
        // stream was started with a default configuration, which is replaced here before the first
        // frame is sent.
        sim.set_stream(config);
        ASSERT_EQ(FirstFrame(100, data), GC_ERR_SUCCESS); // on the socket path
        EXPECT_EQ(Info(data.BufferHandle, BUFFER_INFO_WIDTH), 64u);
    }
    Stop();
}

// Both values of the parameter run the whole test, and the function turns them into readable test
// names. Such names must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Restart, KernelStream, ::testing::Bool(),
    [](const auto& info) { return info.param ? "ServiceBack" : "ServiceStillGone"; });

using KernelStreamClose = KernelStream;

// The alias gives these tests a suite name of their own, so the parameter can mean something else
// here: whether the stream is closed before the device. When it is false, closing the device alone
// has to take the broken stream with it.
TEST_P(KernelStreamClose, AfterTheLossClosingTheStreamOrTheDeviceReleasesEverything)
{
    Start(gev::sim::StreamConfig {}, 64 * 32);
    EndServiceUnderAWait();
    if (GetParam()) {
        EXPECT_EQ(DSClose(ds), GC_ERR_SUCCESS);
    }
    EXPECT_EQ(DevClose(dev), GC_ERR_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(Restart, KernelStreamClose, ::testing::Bool(),
    [](const auto& info) { return info.param ? "StreamThenDevice" : "DeviceOnly"; });

} // namespace
} // namespace GenTL::test
