// Five threads run seeded random programs of GenTL calls on the handles of one streaming device: waits, queues,
// flushes, revokes, kills, starts and stops from two threads, information and port reads, forged and stale
// handles, stream closes and event re-registrations, and at the end the closes of the device, the system and the
// library while the others go on calling. Frames must come in every stretch of time that no close interrupts,
// every thread must get answers in every stretch, no buffer may be delivered twice or while a consumer holds it,
// and the counts must agree once the threads are paused.
#include "feeding_device.h"
#include "producer_fixture.h"

#include <GenTL/GenTL.h>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <unordered_set>
#include <vector>

namespace GenTL::test {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kWorkers = 5;
constexpr int kWaiters = 2; // workers 0 and 1
constexpr auto kRun = 3s;
constexpr auto kWindow = 250ms;
constexpr auto kSlot = 250ms;
constexpr auto kRecovery = 50ms;
constexpr size_t kBufferSize = 64;
constexpr size_t kMinBuffers = 6, kMaxBuffers = 12;

enum class Phase { Run, Pause, Close, Done };

// Where the test believes a buffer is: announced only, queued (may be delivered), or held by a consumer thread.
enum class Where { Idle, Queued, Held };

struct Entry {
    uintptr_t serial; // the user pointer it was announced with
    uint8_t* base;
    bool own_memory; // the test's memory (else the producer's)
    Where where = Where::Idle;
    int holder = -1;
};

bool IsGenTLCode(GC_ERROR code)
{
    return code == GC_ERR_SUCCESS || (code <= GC_ERR_ERROR && code >= GC_ERR_BUSY);
}

uint64_t Seed()
{
    const char* text = std::getenv("GENTL_STRESS_SEED");
    return text != nullptr ? std::strtoull(text, nullptr, 0) : 20261221;
}

class SharedHandles : public ProducerTest {
protected:
    void SetUp() override
    {
        make_device = [this](gev::DeviceParam*) -> gev::IDevice* { return &device; };
        ProducerTest::SetUp();
        found = { M20Record() };
        ASSERT_EQ(TLOpen(&tl), GC_ERR_SUCCESS);
        ASSERT_EQ(TLOpenInterface(tl, "VAZIZI", &iface), GC_ERR_SUCCESS);
        ASSERT_EQ(IFOpenDevice(iface, kM20Id, DEVICE_ACCESS_EXCLUSIVE, &dev), GC_ERR_SUCCESS);
        ASSERT_EQ(DevGetPort(dev, &port), GC_ERR_SUCCESS);
        device.registers[0x0A00] = 0x12345678;
        std::lock_guard lock(mutex_);
        OpenStreamLocked();
    }
    void TearDown() override
    {
        ProducerTest::TearDown();
        device.StopFeeding();
    }

    // Registry lock held: a stream with its event and kMinBuffers queued buffers, acquiring.
    void OpenStreamLocked()
    {
        DS_HANDLE stream = nullptr;
        ASSERT_EQ(DevOpenDataStream(dev, "DS", &stream), GC_ERR_SUCCESS);
        EVENT_HANDLE e = nullptr;
        ASSERT_EQ(GCRegisterEvent(stream, EVENT_NEW_BUFFER, &e), GC_ERR_SUCCESS);
        // Started before the other threads know the stream. A start of theirs through the closed stream's handle
        // may reach this one when it took the same address.
        Expect(DSStartAcquisition(stream, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), "start",
            { GC_ERR_SUCCESS, GC_ERR_RESOURCE_IN_USE });
        ds_ = stream;
        event_ = e;
        while (buffers_.size() < kMinBuffers) {
            AnnounceLocked(buffers_.size() % 2 == 0);
        }
        for (auto& [handle, entry] : buffers_) {
            QueueLocked(handle, entry);
        }
    }

    void AnnounceLocked(bool own_memory)
    {
        if (closed_) {
            return;
        }
        const uintptr_t serial = ++serial_;
        BUFFER_HANDLE b = nullptr;
        uint8_t* base = nullptr;
        GC_ERROR r;
        if (own_memory) {
            memory_.emplace_back(kBufferSize, 0);
            base = memory_.back().data();
            r = DSAnnounceBuffer(ds_, base, kBufferSize, reinterpret_cast<void*>(serial), &b);
        } else {
            r = DSAllocAndAnnounceBuffer(ds_, kBufferSize, reinterpret_cast<void*>(serial), &b);
            if (r == GC_ERR_SUCCESS) {
                INFO_DATATYPE type = 0;
                size_t size = sizeof base;
                Expect(
                    DSGetBufferInfo(ds_, b, BUFFER_INFO_BASE, &type, &base, &size), "buffer base", { GC_ERR_SUCCESS });
            }
        }
        Expect(r, "announce", { GC_ERR_SUCCESS });
        if (r == GC_ERR_SUCCESS) {
            buffers_[b] = Entry { serial, base, own_memory };
        }
    }
    void QueueLocked(BUFFER_HANDLE b, Entry& entry)
    {
        const GC_ERROR r = DSQueueBuffer(ds_, b);
        Expect(r, "queue", { GC_ERR_SUCCESS, GC_ERR_RESOURCE_IN_USE });
        entry.where = Where::Queued;
        entry.holder = -1;
    }
    // After a flush the producer's own view says which buffers are queued; deliveries under way become doubtful.
    void ResyncLocked()
    {
        ++epoch_;
        for (auto& [handle, entry] : buffers_) {
            bool8_t queued = 0;
            INFO_DATATYPE type = 0;
            size_t size = sizeof queued;
            Expect(DSGetBufferInfo(ds_, handle, BUFFER_INFO_IS_QUEUED, &type, &queued, &size), "is queued",
                { GC_ERR_SUCCESS });
            // A held buffer stays its consumer's unless the flush queued it again.
            if (queued) {
                entry.where = Where::Queued;
                entry.holder = -1;
            } else if (entry.where != Where::Held) {
                entry.where = Where::Idle;
            }
        }
    }

    // A wait's buffer as the consumer thread `t` takes it: checks it and holds it.
    void Took(int t, const EVENT_NEW_BUFFER_DATA& data, uint64_t epoch)
    {
        std::lock_guard lock(mutex_);
        auto it = buffers_.find(data.BufferHandle);
        deliveries_.push_back(Clock::now());
        if (it == buffers_.end() || it->second.serial != reinterpret_cast<uintptr_t>(data.pUserPointer)
            || epoch != epoch_) {
            ++doubtful_; // revoked, closed or flushed while the wait returned
            return;
        }
        Entry& entry = it->second;
        if (entry.where == Where::Held) {
            Fault("buffer delivered while thread " + std::to_string(entry.holder) + " holds it");
        } else if (entry.where == Where::Idle) {
            Fault("buffer delivered that was never queued");
        }
        bool8_t new_data = 0;
        uint64_t frame = 0;
        INFO_DATATYPE type = 0;
        size_t size = sizeof new_data;
        Expect(DSGetBufferInfo(ds_, data.BufferHandle, BUFFER_INFO_NEW_DATA, &type, &new_data, &size), "new data",
            { GC_ERR_SUCCESS });
        if (new_data) {
            size = sizeof frame;
            Expect(DSGetBufferInfo(ds_, data.BufferHandle, BUFFER_INFO_FRAMEID, &type, &frame, &size), "frame id",
                { GC_ERR_SUCCESS });
            uint64_t stamp = 0;
            std::memcpy(&stamp, entry.base, sizeof stamp);
            if (stamp != frame) {
                Fault("frame " + std::to_string(frame) + " holds the data of frame " + std::to_string(stamp));
            }
            if (!frames_.insert(frame).second) {
                Fault("frame " + std::to_string(frame) + " delivered twice");
            }
        }
        entry.where = Where::Held;
        entry.holder = t;
    }
    // The consumer thread `t` gives a buffer it holds back: queued again or revoked.
    void GiveBack(int t, BUFFER_HANDLE b, bool revoke)
    {
        std::lock_guard lock(mutex_);
        auto it = buffers_.find(b);
        if (it == buffers_.end() || it->second.where != Where::Held || it->second.holder != t) {
            return; // a flush or a close took it meanwhile
        }
        if (!revoke) {
            it->second.where = Where::Queued;
            it->second.holder = -1;
            Expect(DSQueueBuffer(ds_, b), "queue a held buffer", { GC_ERR_SUCCESS });
            return;
        }
        RevokeLocked(it);
    }
    void RevokeLocked(std::map<BUFFER_HANDLE, Entry>::iterator it)
    {
        void* memory = nullptr;
        void* user = nullptr;
        const GC_ERROR r = DSRevokeBuffer(ds_, it->first, &memory, &user);
        // A buffer the core holds or may fill stays.
        Expect(r, "revoke", { GC_ERR_SUCCESS, GC_ERR_RESOURCE_IN_USE });
        if (r != GC_ERR_SUCCESS) {
            return;
        }
        EXPECT_EQ(memory, it->second.own_memory ? it->second.base : nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(user), it->second.serial);
        stale_.push_back(it->first);
        buffers_.erase(it);
    }

    void Expect(GC_ERROR r, const char* call, std::initializer_list<GC_ERROR> allowed)
    {
        if (!IsGenTLCode(r)) {
            Fault(std::string(call) + " answered " + std::to_string(r) + ", no GenTL code");
            return;
        }
        // Once the closes have begun any handle may be gone.
        const bool closing = phase_ >= Phase::Close && (r == GC_ERR_INVALID_HANDLE || r == GC_ERR_NOT_INITIALIZED);
        if (!closing && std::find(allowed.begin(), allowed.end(), r) == allowed.end()) {
            Fault(std::string(call) + " answered " + std::to_string(r));
        }
    }
    void Fault(const std::string& what)
    {
        std::lock_guard lock(fault_mutex_);
        if (faults_.insert(what).second) {
            ADD_FAILURE() << what;
        }
    }

    // Stops, stream closes and new registrations come in every other slot of time; frames must come in the others.
    bool Stormy() const { return (Clock::now() - start_) / kSlot % 2 == 1; }

    void Waiter(int t, std::mt19937_64& rng, std::vector<BUFFER_HANDLE>& held);
    void Buffers(int t, std::mt19937_64& rng);
    void Control(int t, std::mt19937_64& rng);
    void Infos(int t, std::mt19937_64& rng);
    void Forged(std::mt19937_64& rng);
    void Step(int t, std::mt19937_64& rng, std::vector<BUFFER_HANDLE>& held)
    {
        if (t < kWaiters) {
            Waiter(t, rng, held);
        } else if (t == kWaiters) {
            Buffers(t, rng);
        } else {
            Control(t, rng);
        }
    }
    BUFFER_HANDLE AnyBuffer(std::mt19937_64& rng)
    {
        std::lock_guard lock(mutex_);
        if (!stale_.empty() && rng() % 4 == 0) {
            return stale_[rng() % stale_.size()];
        }
        if (buffers_.empty()) {
            return nullptr;
        }
        auto it = buffers_.begin();
        std::advance(it, static_cast<long>(rng() % buffers_.size()));
        return it->first;
    }

    FeedingDevice device;
    PORT_HANDLE port = nullptr;

    std::atomic<Phase> phase_ { Phase::Run };
    Clock::time_point start_ = Clock::now();
    std::atomic<DS_HANDLE> ds_ { nullptr };
    std::atomic<EVENT_HANDLE> event_ { nullptr };
    std::array<std::atomic<uint64_t>, kWorkers> calls_ {};
    std::array<std::atomic<bool>, kWorkers> parked_ {};

    std::mutex mutex_; // the registry: what follows
    std::map<BUFFER_HANDLE, Entry> buffers_;
    std::deque<std::vector<uint8_t>> memory_; // the test's buffer memory, kept to the end
    std::vector<void*> stale_; // handles closed or revoked
    std::unordered_set<uint64_t> frames_;
    std::vector<Clock::time_point> deliveries_;
    uintptr_t serial_ = 0;
    uint64_t epoch_ = 0;
    uint64_t doubtful_ = 0;
    bool closed_ = false;

    std::mutex fault_mutex_;
    std::set<std::string> faults_;
};

void SharedHandles::Waiter(int t, std::mt19937_64& rng, std::vector<BUFFER_HANDLE>& held)
{
    // Buffers held since an earlier step go back first, some of them revoked.
    if (!held.empty() && (held.size() > 1 || rng() % 2 == 0)) {
        GiveBack(t, held.front(), rng() % 10 == 0);
        held.erase(held.begin());
        return;
    }
    static constexpr uint64_t kTimeouts[] = { 0, 1, 5, 20, 50 };
    const uint64_t timeout = rng() % 40 == 0 ? GENTL_INFINITE : kTimeouts[rng() % std::size(kTimeouts)];
    uint64_t epoch = 0;
    {
        std::lock_guard lock(mutex_);
        epoch = epoch_;
    }
    EVENT_NEW_BUFFER_DATA data {};
    size_t size = sizeof data;
    const GC_ERROR r = EventGetData(event_, &data, &size, timeout);
    Expect(r, "wait", { GC_ERR_SUCCESS, GC_ERR_TIMEOUT, GC_ERR_ABORT, GC_ERR_INVALID_HANDLE });
    if (r != GC_ERR_SUCCESS) {
        EXPECT_EQ(data.BufferHandle, nullptr);
        return;
    }
    Took(t, data, epoch);
    if (rng() % 3 == 0) {
        held.push_back(data.BufferHandle);
    } else {
        GiveBack(t, data.BufferHandle, rng() % 20 == 0);
    }
}

void SharedHandles::Buffers(int, std::mt19937_64& rng)
{
    static constexpr ACQ_QUEUE_TYPE kFlushes[] = { ACQ_QUEUE_INPUT_TO_OUTPUT, ACQ_QUEUE_OUTPUT_DISCARD,
        ACQ_QUEUE_ALL_TO_INPUT, ACQ_QUEUE_UNQUEUED_TO_INPUT, ACQ_QUEUE_ALL_DISCARD };
    std::unique_lock lock(mutex_);
    if (closed_) {
        // The stream may be gone: its calls answer so, a buffer announced meanwhile goes with it.
        lock.unlock();
        BUFFER_HANDLE b = nullptr;
        Expect(DSFlushQueue(ds_, kFlushes[rng() % std::size(kFlushes)]), "flush", { GC_ERR_SUCCESS });
        if (rng() % 4 == 0) {
            Expect(DSAllocAndAnnounceBuffer(ds_, kBufferSize, nullptr, &b), "announce", { GC_ERR_SUCCESS });
            Expect(DSQueueBuffer(ds_, b), "queue", { GC_ERR_SUCCESS });
        }
        return;
    }
    switch (rng() % 6) {
    case 0: { // a flush of each kind, an unknown kind, or the event's
        const uint64_t pick = rng() % (std::size(kFlushes) + 2);
        if (pick < std::size(kFlushes)) {
            Expect(DSFlushQueue(ds_, kFlushes[pick]), "flush", { GC_ERR_SUCCESS });
        } else if (pick == std::size(kFlushes)) {
            Expect(DSFlushQueue(ds_, static_cast<ACQ_QUEUE_TYPE>(rng() % 2 == 0 ? -1 : 5)), "flush of no kind",
                { GC_ERR_INVALID_PARAMETER });
        } else {
            Expect(EventFlush(event_), "event flush", { GC_ERR_SUCCESS, GC_ERR_INVALID_HANDLE });
        }
        ResyncLocked();
        break;
    }
    case 1:
        if (buffers_.size() < kMaxBuffers) {
            AnnounceLocked(rng() % 2 == 0);
        }
        break;
    case 2:
        if (!buffers_.empty()) {
            auto it = buffers_.begin();
            std::advance(it, static_cast<long>(rng() % buffers_.size()));
            if (it->second.where != Where::Held) {
                RevokeLocked(it);
            }
        }
        break;
    case 3: { // the ids match the buffers announced, in any order
        const uint32_t index = static_cast<uint32_t>(rng() % (buffers_.size() + 2));
        BUFFER_HANDLE b = nullptr;
        const GC_ERROR r = DSGetBufferID(ds_, index, &b);
        Expect(r, "buffer id", { index < buffers_.size() ? GC_ERR_SUCCESS : GC_ERR_INVALID_INDEX });
        if (r == GC_ERR_SUCCESS && buffers_.count(b) == 0) {
            Fault("buffer id gives a buffer never announced");
        }
        break;
    }
    default: // the idle buffers go back, so that frames keep coming
        for (auto& [handle, entry] : buffers_) {
            if (entry.where == Where::Idle) {
                QueueLocked(handle, entry);
            }
        }
        while (buffers_.size() < kMinBuffers) {
            AnnounceLocked(true);
        }
        break;
    }
}

void SharedHandles::Control(int t, std::mt19937_64& rng)
{
    const uint64_t pick = rng() % 100;
    const bool stormy = Stormy();
    if (pick < 6 && stormy) { // a stop and a start again; the other control thread does the same
        Expect(DSStopAcquisition(ds_, ACQ_STOP_FLAGS_DEFAULT), "stop",
            { GC_ERR_SUCCESS, GC_ERR_RESOURCE_IN_USE, GC_ERR_INVALID_HANDLE });
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 2000));
        Expect(DSStartAcquisition(ds_, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), "start",
            { GC_ERR_SUCCESS, GC_ERR_RESOURCE_IN_USE, GC_ERR_INVALID_HANDLE });
    } else if (pick < 12) {
        Expect(EventKill(event_), "kill", { GC_ERR_SUCCESS, GC_ERR_INVALID_HANDLE });
    } else if (pick < 13 && stormy && t == kWaiters + 1) { // the event registered anew under the waits
        // Under the registry lock, so that no stream close and open comes between.
        std::lock_guard lock(mutex_);
        const DS_HANDLE stream = ds_;
        const GC_ERROR r = GCUnregisterEvent(stream, EVENT_NEW_BUFFER);
        Expect(r, "unregister", { GC_ERR_SUCCESS, GC_ERR_INVALID_HANDLE });
        if (r == GC_ERR_SUCCESS) {
            stale_.push_back(event_.load());
            EVENT_HANDLE e = nullptr;
            Expect(GCRegisterEvent(stream, EVENT_NEW_BUFFER, &e), "register", { GC_ERR_SUCCESS });
            event_ = e;
        }
    } else if (pick < 14 && stormy && t == kWaiters + 2 && rng() % 3 == 0) { // the stream closed and opened again
        std::lock_guard lock(mutex_);
        if (closed_) {
            return;
        }
        ++epoch_;
        for (auto& [handle, entry] : buffers_) {
            stale_.push_back(handle);
        }
        buffers_.clear();
        const DS_HANDLE closing = ds_.exchange(nullptr);
        stale_.push_back(closing);
        stale_.push_back(event_.exchange(nullptr));
        Expect(DSClose(closing), "stream close", { GC_ERR_SUCCESS });
        // Whatever the others started on it, the closed stream left the device idle.
        if (device.IsGrabbing()) {
            Fault("the device streams on after its stream closed");
        }
        OpenStreamLocked();
    } else if (pick < 40) {
        Infos(t, rng);
    } else if (pick < 50) {
        Forged(rng);
    } else {
        // Information of any buffer, also one revoked meanwhile.
        static constexpr BUFFER_INFO_CMD kCommands[] = { BUFFER_INFO_BASE, BUFFER_INFO_SIZE, BUFFER_INFO_USER_PTR,
            BUFFER_INFO_NEW_DATA, BUFFER_INFO_IS_QUEUED, BUFFER_INFO_FRAMEID, BUFFER_INFO_SIZE_FILLED,
            BUFFER_INFO_WIDTH, BUFFER_INFO_IMAGEPRESENT, BUFFER_INFO_PAYLOADTYPE, BUFFER_INFO_TIMESTAMP_NS,
            BUFFER_INFO_IS_INCOMPLETE, BUFFER_INFO_CONTAINS_CHUNKDATA };
        const BUFFER_HANDLE b = AnyBuffer(rng);
        std::array<uint8_t, 16> value {};
        INFO_DATATYPE type = 0;
        size_t size = value.size();
        Expect(DSGetBufferInfo(ds_, b, kCommands[rng() % std::size(kCommands)], &type, value.data(), &size),
            "buffer info", { GC_ERR_SUCCESS, GC_ERR_INVALID_HANDLE, GC_ERR_NOT_AVAILABLE, GC_ERR_NOT_IMPLEMENTED });
        size_t count = 0;
        Expect(DSGetBufferChunkData(ds_, b, nullptr, &count), "chunks",
            { GC_ERR_SUCCESS, GC_ERR_INVALID_HANDLE, GC_ERR_NOT_IMPLEMENTED });
    }
}

void SharedHandles::Infos(int, std::mt19937_64& rng)
{
    std::array<uint8_t, 512> value {};
    INFO_DATATYPE type = 0;
    size_t size = value.size();
    switch (rng() % 7) {
    case 0: {
        static constexpr STREAM_INFO_CMD kCommands[] = { STREAM_INFO_ID, STREAM_INFO_NUM_DELIVERED,
            STREAM_INFO_NUM_UNDERRUN, STREAM_INFO_NUM_ANNOUNCED, STREAM_INFO_NUM_QUEUED, STREAM_INFO_NUM_AWAIT_DELIVERY,
            STREAM_INFO_NUM_STARTED, STREAM_INFO_PAYLOAD_SIZE, STREAM_INFO_IS_GRABBING };
        Expect(DSGetInfo(ds_, kCommands[rng() % std::size(kCommands)], &type, value.data(), &size), "stream info",
            { GC_ERR_SUCCESS, GC_ERR_NOT_AVAILABLE, GC_ERR_INVALID_HANDLE });
        break;
    }
    case 1: {
        static constexpr DEVICE_INFO_CMD kCommands[] = { DEVICE_INFO_ID, DEVICE_INFO_VENDOR, DEVICE_INFO_MODEL,
            DEVICE_INFO_ACCESS_STATUS, DEVICE_INFO_SERIAL_NUMBER };
        Expect(DevGetInfo(dev, kCommands[rng() % std::size(kCommands)], &type, value.data(), &size), "device info",
            { GC_ERR_SUCCESS });
        break;
    }
    case 2: { // the camera's register and memory through the remote port
        size = rng() % 2 == 0 ? 4 : 16;
        const uint64_t address = size == 4 ? 0x0A00 : 0x100;
        const GC_ERROR r = GCReadPort(port, address, value.data(), &size);
        Expect(r, "remote read", { GC_ERR_SUCCESS });
        if (r == GC_ERR_SUCCESS && size == 4 && (value[0] != 0x12 || value[3] != 0x78)) {
            Fault("remote register read wrong: " + std::to_string(value[0]) + " " + std::to_string(value[3]));
        }
        break;
    }
    case 3: { // the modules' own registers, read and written from several threads
        const void* modules[] = { tl, iface, dev, ds_.load() };
        const void* module = modules[rng() % std::size(modules)];
        size = 4;
        Expect(GCReadPort(const_cast<void*>(module), 4, value.data(), &size), "module read",
            { GC_ERR_SUCCESS, GC_ERR_ACCESS_DENIED, GC_ERR_INVALID_HANDLE });
        const uint32_t word = static_cast<uint32_t>(rng());
        size = 4;
        Expect(GCWritePort(ds_, 400, &word, &size), "stream register write", { GC_ERR_SUCCESS, GC_ERR_INVALID_HANDLE });
        break;
    }
    case 4: { // packet size hints, which start one search once all three are known
        const uint16_t hint = static_cast<uint16_t>(576 + rng() % 1000);
        static constexpr uint64_t kHints[] = { 552, 556, 560 };
        size = sizeof hint;
        Expect(GCWritePort(ds_, kHints[rng() % 3], &hint, &size), "packet hint",
            { GC_ERR_SUCCESS, GC_ERR_INVALID_HANDLE });
        break;
    }
    case 5: {
        static constexpr EVENT_INFO_CMD kCommands[]
            = { EVENT_EVENT_TYPE, EVENT_NUM_IN_QUEUE, EVENT_NUM_FIRED, EVENT_SIZE_MAX };
        Expect(EventGetInfo(event_, kCommands[rng() % std::size(kCommands)], &type, value.data(), &size), "event info",
            { GC_ERR_SUCCESS, GC_ERR_INVALID_HANDLE });
        break;
    }
    default: {
        uint32_t number = 0;
        Expect(IFGetNumDevices(iface, &number), "device count", { GC_ERR_SUCCESS });
        Expect(TLGetInfo(tl, TL_INFO_ID, &type, value.data(), &size), "system info", { GC_ERR_SUCCESS });
        break;
    }
    }
}

// Handles that are none, or are no longer: every call answers with an error, never a crash.
void SharedHandles::Forged(std::mt19937_64& rng)
{
    static char not_a_handle[64];
    void* forged[] = { not_a_handle, not_a_handle + 8, reinterpret_cast<void*>(uintptr_t { 0x10 }),
        reinterpret_cast<void*>(~uintptr_t { 0 }), nullptr };
    const bool stale = rng() % 2 == 0;
    void* h = nullptr;
    if (stale) {
        std::lock_guard lock(mutex_);
        if (stale_.empty()) {
            return;
        }
        h = stale_[rng() % stale_.size()];
    } else {
        h = forged[rng() % std::size(forged)];
    }
    std::array<uint8_t, 64> value {};
    INFO_DATATYPE type = 0;
    size_t size = value.size();
    EVENT_NEW_BUFFER_DATA data {};
    size_t data_size = sizeof data;
    GC_ERROR r = GC_ERR_SUCCESS;
    // A stale handle may name a new object at the same address: it only reads or kills.
    switch (rng() % (stale ? 6 : 10)) {
    case 0:
        r = DSGetBufferInfo(ds_, h, BUFFER_INFO_FRAMEID, &type, value.data(), &size);
        break;
    case 1:
        r = DSGetBufferChunkData(ds_, h, nullptr, &size);
        break;
    case 2:
        r = EventKill(h);
        break;
    case 3:
        r = GCReadPort(h, 0, value.data(), &size);
        break;
    case 4:
        r = EventGetInfo(h, EVENT_NUM_IN_QUEUE, &type, value.data(), &size);
        break;
    case 5:
        r = DSGetInfo(h, STREAM_INFO_NUM_QUEUED, &type, value.data(), &size);
        break;
    case 6:
        r = EventGetData(h, &data, &data_size, 0);
        break;
    case 7:
        r = rng() % 2 == 0 ? DSQueueBuffer(ds_, h) : DSRevokeBuffer(ds_, h, nullptr, nullptr);
        break;
    case 8:
        r = DSStartAcquisition(h, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE);
        break;
    default:
        r = rng() % 2 == 0 ? DSClose(h) : DevClose(h);
        break;
    }
    if (!IsGenTLCode(r)) {
        Fault("a forged or stale handle answered " + std::to_string(r));
    } else if (!stale && r != GC_ERR_INVALID_HANDLE && r != GC_ERR_NOT_INITIALIZED) {
        Fault("a forged handle answered " + std::to_string(r));
    }
}

TEST_F(SharedHandles, CallsOnOneStreamingDeviceFromFiveThreads)
{
    const uint64_t seed = Seed();
    std::printf("seed %llu (GENTL_STRESS_SEED repeats a run)\n", static_cast<unsigned long long>(seed));
    device.StartFeeding(200us);
    start_ = Clock::now();
    const auto start = start_;
    std::vector<std::thread> workers;
    for (int t = 0; t < kWorkers; ++t) {
        workers.emplace_back([this, t, seed] {
            std::mt19937_64 rng(seed * 31 + static_cast<uint64_t>(t));
            std::vector<BUFFER_HANDLE> held;
            while (phase_ != Phase::Done) {
                if (phase_ == Phase::Pause) {
                    held.clear();
                    parked_[t] = true;
                    std::this_thread::sleep_for(1ms);
                    continue;
                }
                parked_[t] = false;
                Step(t, rng, held);
                ++calls_[t];
                if (t >= kWaiters) {
                    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 400));
                }
            }
        });
    }
    // A thread stuck in a call would hold the joins up for good: the test ends the process instead.
    std::atomic<bool> joined { false };
    std::thread watchdog([&] {
        const auto until = Clock::now() + kRun + 30s;
        while (!joined && Clock::now() < until) {
            std::this_thread::sleep_for(10ms);
        }
        if (!joined) {
            std::fprintf(stderr, "threads still in their calls after %lld s: a hang\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(kRun + 30s).count()));
            std::abort();
        }
    });

    // Every thread gets answers in every window.
    std::array<uint64_t, kWorkers> before {};
    for (int window = 0; Clock::now() < start + kRun; ++window) {
        std::this_thread::sleep_for(kWindow);
        for (int t = 0; t < kWorkers; ++t) {
            const uint64_t now = calls_[t];
            EXPECT_GT(now, before[t]) << "thread " << t << " made no call in window " << window;
            before[t] = now;
        }
    }
    const auto end = Clock::now();

    // Paused, the counts agree with what the test holds, and a fresh acquisition delivers every buffer once.
    phase_ = Phase::Pause;
    // Waits without end are killed until every thread is parked; the start below drops the kills left over.
    while (!std::all_of(parked_.begin(), parked_.end(), [](const auto& p) { return p.load(); })) {
        EventKill(event_);
        std::this_thread::sleep_for(5ms);
    }
    {
        std::lock_guard lock(mutex_);
        Expect(DSStopAcquisition(ds_, ACQ_STOP_FLAGS_DEFAULT), "stop", { GC_ERR_SUCCESS, GC_ERR_RESOURCE_IN_USE });
        ASSERT_EQ(DSFlushQueue(ds_, ACQ_QUEUE_ALL_DISCARD), GC_ERR_SUCCESS);
        const auto count = [&](STREAM_INFO_CMD c) {
            size_t value = 0;
            INFO_DATATYPE type = 0;
            size_t size = sizeof value;
            EXPECT_EQ(DSGetInfo(ds_, c, &type, &value, &size), GC_ERR_SUCCESS);
            return value;
        };
        EXPECT_EQ(count(STREAM_INFO_NUM_ANNOUNCED), buffers_.size());
        EXPECT_EQ(count(STREAM_INFO_NUM_QUEUED), 0u);
        EXPECT_EQ(count(STREAM_INFO_NUM_AWAIT_DELIVERY), 0u);
        ++epoch_;
        for (auto& [handle, entry] : buffers_) {
            ASSERT_EQ(DSQueueBuffer(ds_, handle), GC_ERR_SUCCESS);
            entry.where = Where::Queued;
        }
        EXPECT_EQ(count(STREAM_INFO_NUM_QUEUED), buffers_.size());
        ASSERT_EQ(DSStartAcquisition(ds_, ACQ_START_FLAGS_DEFAULT, GENTL_INFINITE), GC_ERR_SUCCESS);
        std::set<BUFFER_HANDLE> got;
        for (size_t i = 0; i < buffers_.size(); ++i) {
            EVENT_NEW_BUFFER_DATA data {};
            size_t size = sizeof data;
            ASSERT_EQ(EventGetData(event_, &data, &size, 5000), GC_ERR_SUCCESS) << i;
            EXPECT_TRUE(got.insert(data.BufferHandle).second) << "delivered twice in one round";
            EXPECT_EQ(buffers_.count(data.BufferHandle), 1u);
        }
        EVENT_NEW_BUFFER_DATA data {};
        size_t size = sizeof data;
        EXPECT_EQ(EventGetData(event_, &data, &size, 0), GC_ERR_TIMEOUT);
        EXPECT_EQ(count(STREAM_INFO_NUM_DELIVERED), buffers_.size());
        EXPECT_EQ(count(STREAM_INFO_NUM_QUEUED), 0u);
        for (auto& [handle, entry] : buffers_) {
            ASSERT_EQ(DSQueueBuffer(ds_, handle), GC_ERR_SUCCESS);
            entry.where = Where::Queued;
        }
    }

    // The device, the system and the library close while the threads go on calling.
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        buffers_.clear();
        ++epoch_;
    }
    phase_ = Phase::Close;
    std::this_thread::sleep_for(30ms);
    const uint64_t waits_before_close = calls_[0] + calls_[1];
    EXPECT_EQ(DevClose(dev), GC_ERR_SUCCESS);
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(TLClose(tl), GC_ERR_SUCCESS);
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(GCCloseLib(), GC_ERR_SUCCESS);
    std::this_thread::sleep_for(30ms);
    EXPECT_GT(calls_[0] + calls_[1], waits_before_close) << "the waits went on through the closes";
    phase_ = Phase::Done;
    for (auto& w : workers) {
        w.join();
    }
    joined = true;
    watchdog.join();

    EXPECT_TRUE(device.released) << "the device module was never destroyed";
    EXPECT_EQ(device.Allocations(), 0u) << "buffer memory the producer never gave back";

    // Frames came in every calm slot, after a short recovery from the storm before it.
    std::lock_guard lock(mutex_);
    for (auto from = start; from + kSlot <= end; from += 2 * kSlot) {
        const auto to = from + kSlot;
        const bool frame = std::any_of(
            deliveries_.begin(), deliveries_.end(), [&](auto at) { return at >= from + kRecovery && at < to; });
        EXPECT_TRUE(frame) << "no frame from " << (from - start) / 1ms << " ms to " << (to - start) / 1ms << " ms";
    }
    std::printf("%zu deliveries (%zu frames checked, %llu doubtful) of %llu fed\n", deliveries_.size(), frames_.size(),
        static_cast<unsigned long long>(doubtful_), static_cast<unsigned long long>(device.fed.load()));
    EXPECT_GT(frames_.size(), 100u);
}

} // namespace
} // namespace GenTL::test
