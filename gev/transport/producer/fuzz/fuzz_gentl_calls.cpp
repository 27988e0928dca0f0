// Fuzz target: a program of GenTL calls through the producer's exported functions, as any consumer may make
// them, over fake devices: live, closed and forged handles, every information command and some unknown ones,
// buffers of every size in exact-size heap memory, queues and acquisitions in any order, and frames the fake
// devices deliver (whole, short, failed, with chunks).
#include "fake_device.h"
#include "gentl_calls.h"
#include "gev/discovery.h"
#include "transport_seam.h"

#include <GenTL/GenTL.h>
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <list>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace GenTL;
using GenTL::test::FakeDevice;

// Turns each input into a sequence of GenTL calls and holds the answers against a model of the
// handles given out. Session installs fake transport functions and starts the library; each step
// takes an opcode byte, and the chosen method reads its own arguments from the same Reader.
// Successful opens, announces and registrations add entries to objects_, closes and revokes mark
// them dead, and queueing and delivery change their queued flag. A mismatch ends here in abort,
// which the fuzzer records as a finding. CloseAll then closes what is left, so the next input
// starts with the library closed.
[[noreturn]] __attribute__((format(printf, 1, 2))) void Fail(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::fputs("fuzz_gentl_calls: ", stderr);
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    va_end(args);
    std::abort();
}

// The input read as a stream of bytes, zeros once it ends.
class Reader {
public:
    Reader(const uint8_t* data, size_t size)
        : data_(data)
        , size_(size)
    {
    }
    // True once the last byte is taken. A step already under way reads on and gets zeros, so it
    // needs no check of its own.
    bool Done() const { return size_ == 0; }
    uint8_t U8()
    {
        if (size_ == 0) {
            return 0;
        }
        --size_;
        return *data_++;
    }
    uint16_t U16() { return static_cast<uint16_t>(U8() | (U8() << 8)); }
    uint32_t U32() { return U16() | (uint32_t { U16() } << 16); }
    uint64_t U64() { return U32() | (uint64_t { U32() } << 32); }
    std::string Text(size_t max)
    {
        // The first byte gives the length, cut to max: with max 80 a byte of 200 gives 80
        // characters. Past the end of the input the characters are zeros.
        const size_t length = std::min<size_t>(U8(), max);
        std::string text;
        for (size_t i = 0; i < length; ++i) {
            text.push_back(static_cast<char>(U8()));
        }
        return text;
    }

private:
    const uint8_t* data_;
    size_t size_;
};

// Heap memory of exactly the size asked for, so that the sanitizer catches every access past it.
class Heap {
public:
    // The fill lets later checks tell bytes the producer wrote from bytes it left alone, also
    // inside the block, where the sanitizer sees nothing wrong.
    explicit Heap(size_t size)
        : size_(size)
        , data_(static_cast<uint8_t*>(std::malloc(size)))
    {
        if (data_ != nullptr && size != 0) {
            std::memset(data_, 0xA5, size);
        }
    }
    ~Heap() { std::free(data_); }
    // The block has one owner; a copy would free it a second time.
    Heap(const Heap&) = delete;
    Heap& operator=(const Heap&) = delete;
    uint8_t* get() const { return data_; }
    size_t size() const { return size_; }

private:
    size_t size_;
    uint8_t* data_;
};

// A C string in memory of exactly its length and the zero.
class CString {
public:
    // Zero bytes inside the text are copied as well, so the producer sees the string end at the
    // first of them.
    explicit CString(const std::string& text)
        : heap_(text.size() + 1)
    {
        std::memcpy(heap_.get(), text.c_str(), text.size() + 1);
    }
    const char* get() const { return reinterpret_cast<const char*>(heap_.get()); }

private:
    Heap heap_;
};

bool IsGenTLCode(GC_ERROR code)
{
    // The error codes count downwards, so GC_ERR_ERROR is the upper bound and GC_ERR_BUSY the
    // lower. Positive numbers and codes below GC_ERR_BUSY are rejected.
    return code == GC_ERR_SUCCESS || (code <= GC_ERR_ERROR && code >= GC_ERR_BUSY);
}

enum class Kind : uint8_t { System, Interface, Device, Stream, Port, Buffer, Event };

// One entry of the model. Entries are marked dead but not erased, so an index stays valid as a
// parent link and a closed handle stays available for later misuse.
struct Object {
    void* handle = nullptr;
    Kind kind;
    int parent = -1; // index of the module it belongs to
    bool live = true;
    // Buffers: the consumer's memory (null for the producer's), whether it was queued since it was last delivered.
    uint8_t* memory = nullptr;
    void* user = nullptr;
    // The size given at the announce, which CheckDelivered compares with what the stream reports.
    size_t size = 0;
    bool queued = false;
    FakeDevice* fake = nullptr; // devices
};

// A fake device that counts its destruction and releases one buffer at a time, as the core does.
class FuzzDevice final : public FakeDevice {
public:
    explicit FuzzDevice(int* alive)
        : alive_(alive)
    {
        ++*alive_;
    }
    // Saves both queues without b and puts the copies back once the base has released it. Whatever
    // the base does to the queues, the other buffers keep their place and order.
    bool ReleaseBuffer(gev::PayloadBuffer* b) override
    {
        std::deque<gev::PayloadBuffer*> free_kept, filled_kept;
        {
            std::lock_guard lock(mutex);
            for (gev::PayloadBuffer* q : free_queue) {
                if (q != b) {
                    free_kept.push_back(q);
                }
            }
            for (gev::PayloadBuffer* q : filled_queue) {
                if (q != b) {
                    filled_kept.push_back(q);
                }
            }
        }
        // The scope above ends before this call, so the mutex is not held while the base runs.
        const bool released = FakeDevice::ReleaseBuffer(b);
        if (released) {
            std::lock_guard lock(mutex);
            free_queue = std::move(free_kept);
            filled_queue = std::move(filled_kept);
        }
        return released;
    }

protected:
    // Protected, so Session cannot delete a device itself. The falling count is how it learns that
    // the library let the device go.
    ~FuzzDevice() override { --*alive_; }

private:
    int* alive_;
};

// Builds the discovery record of one fake camera. Model, MAC and serial must stay in step with the
// texts in DeviceIds, or opening by a listed id would find nothing. The serial is copied without a
// bound and has to fit its field.
gev::DeviceParam Camera(uint8_t last_mac, const char* serial)
{
    gev::DeviceParam r {};
    std::strcpy(r.manufacturer, "Lyx");
    std::strcpy(r.model, "M20");
    std::strcpy(r.version, "V2.1.0");
    std::strcpy(r.serial, serial);
    const uint8_t mac[6] = { 0x00, 0x0A, 0x1B, 0x2C, 0x3D, last_mac };
    std::memcpy(r.mac, mac, 6);
    r.device_ip = 0x0A00A8C0;
    r.device_mask = 0x00FFFFFF;
    r.status = gev::kDeviceFree;
    return r;
}

// The life of one input: the constructor installs the fakes and starts the library, Run plays the
// steps and CloseAll undoes both. The transport's lambdas capture this, so the default transport
// has to be back in place before the session is destroyed.
class Session {
public:
    explicit Session(const uint8_t* data, size_t size)
        : in_(data, size)
    {
        cameras_ = { Camera(0x4E, "12345678"), Camera(0x4F, "87654321") };
        // The number of leading cameras_ that discovery reports; step 15 changes it between 0 and
        // 2.
        found_ = 2;
        Transport t;
        t.discovery = [this](std::list<gev::DeviceParam>* list, unsigned int, bool) {
            list->insert(list->end(), cameras_.begin(), cameras_.begin() + found_);
            return static_cast<int>(list->size());
        };
        t.pattern_discovery = [this](gev::DeviceParam* pattern, int mode, unsigned int) {
            for (size_t i = 0; i < found_; ++i) {
                const gev::DeviceParam& r = cameras_[i];
                const bool mac = std::memcmp(r.mac, pattern->mac, 6) == 0;
                const bool serial = std::strncmp(r.serial, pattern->serial, sizeof r.serial) == 0;
                // The MAC must match, the serial only if the mode asks for it. A pattern with the
                // MAC ending in 4F and the serial 12345678 finds the second camera without
                // kMatchSerial and nothing with it.
                if (mac && (serial || (mode & gev::kMatchSerial) == 0)) {
                    *pattern = r;
                    return true;
                }
            }
            return false;
        };
        // Step 50 decides whether creation is refused or the device gets a failing open result. A
        // created device is also noted in created_, from which OpenDevice links it to its handle.
        t.create_device = [this](gev::DeviceParam*) -> gev::IDevice* {
            if (refuse_create_) {
                return nullptr;
            }
            auto* fake = new FuzzDevice(&fakes_alive_);
            fake->open_result = open_result_;
            fake->registers[0x093C] = 0;
            fake->registers[0x0940] = 125'000'000;
            created_.push_back(fake);
            return fake;
        };
        // Installed before GCInitLib, so the library has the fakes from its first call on.
        SetTransport(t);
        Expect(GCInitLib() == GC_ERR_SUCCESS, "GCInitLib at the start of an input");
        initialised_ = true;
    }

    void Run()
    {
        // The limit of 400 steps bounds the time a long input can take. Both ways out of the loop
        // lead to CloseAll.
        for (int steps = 0; steps < 400 && !in_.Done(); ++steps) {
            const uint8_t op = in_.U8();
            if (trace_) {
                std::fprintf(stderr, "step %d\n", op % gentl_calls::kStepCount);
            }
            Step(op);
        }
        CloseAll();
    }

private:
    static void Expect(bool ok, const char* what)
    {
        if (!ok) {
            // The text goes through a format of its own, so a percent sign in it is not taken as a
            // conversion.
            Fail("%s", what);
        }
    }

    // Every result is a GenTL code; before GCInitLib and after GCCloseLib every call is refused.
    GC_ERROR Check(const char* name, GC_ERROR result)
    {
        if (trace_) {
            std::fprintf(stderr, "  %s -> %d\n", name, result);
        }
        // Applies to refused calls as much as to successful ones: a failure is acceptable only
        // with a code from the standard range.
        if (!IsGenTLCode(result)) {
            Fail("%s returned %d, no GenTL code", name, result);
        }
        if (!initialised_ && result != GC_ERR_NOT_INITIALIZED) {
            Fail("%s returned %d without the library", name, result);
        }
        return result;
    }

    // --- Handles -------------------------------------------------------------------------------------------

    bool IsLiveHandle(void* handle) const
    {
        for (const Object& o : objects_) {
            if (o.live && o.handle == handle) {
                return true;
            }
        }
        return false;
    }

    // A handle for a call that wants `kind`: mostly a live one of that kind, else a closed one, another kind's,
    // a forged value or null. `picked` is the object's index (-1 for none); `bad` tells that it names nothing
    // live (closed, forged or null).
    void* Pick(Kind kind, int& picked, bool& bad)
    {
        // One byte chooses the group and the member. Below 0xE0 it wants a live handle of the
        // kind, 0xE0 to 0xE7 a closed one of the kind, 0xE8 to 0xEF a closed one of any kind, 0xF0
        // to 0xF7 any live one, and from 0xF8 a forged one. An empty group falls through to the
        // forged values.
        const uint8_t selector = in_.U8();
        picked = -1;
        bad = false;
        std::vector<int> candidates;
        if (selector < 0xE0) {
            for (size_t i = 0; i < objects_.size(); ++i) {
                if (objects_[i].live && objects_[i].kind == kind) {
                    candidates.push_back(static_cast<int>(i));
                }
            }
        } else if (selector < 0xF0) {
            for (size_t i = 0; i < objects_.size(); ++i) {
                if (!objects_[i].live && (objects_[i].kind == kind || selector >= 0xE8)) {
                    candidates.push_back(static_cast<int>(i));
                }
            }
        } else if (selector < 0xF8) {
            for (size_t i = 0; i < objects_.size(); ++i) {
                if (objects_[i].live) {
                    candidates.push_back(static_cast<int>(i));
                }
            }
        }
        if (!candidates.empty()) {
            // The same byte picks the member: selector 5 with three candidates takes the one at
            // position 2.
            picked = candidates[selector % candidates.size()];
            const Object& o = objects_[static_cast<size_t>(picked)];
            // A closed module's memory may hold a new one by now: then the handle names that one.
            for (size_t i = 0; !o.live && i < objects_.size(); ++i) {
                // The result then counts as live and picked moves to the new object, which may be
                // of another kind than the closed one. Callers that depend on the kind therefore
                // test it again.
                if (objects_[i].live && objects_[i].handle == o.handle) {
                    picked = static_cast<int>(i);
                    return o.handle;
                }
            }
            bad = !o.live;
            return o.handle;
        }
        // From here on picked is still -1, so callers must not index objects_ with it unless a
        // call succeeded and bad was ruled out.
        bad = true;
        // Selector 0xF9 leaves remainder 1 and gives 0xDEADBEEF.
        switch (selector % 4) {
        case 0:
            return nullptr;
        case 1:
            return reinterpret_cast<void*>(uintptr_t { 0xDEADBEEF });
        case 2:
            return reinterpret_cast<void*>(~uintptr_t { 0 });
        default:
            // A readable address that was not given out as a handle: reading through it does not
            // crash, so the producer has to recognise it as foreign.
            return &forged_;
        }
    }

    // Appending can move the vector, so a reference into objects_ must not be held across this
    // call; the returned index stays good.
    int Add(Object o)
    {
        objects_.push_back(o);
        return static_cast<int>(objects_.size() - 1);
    }

    // A handle given out must be new: no live object has it.
    int AddNew(void* handle, Kind kind, int parent)
    {
        if (handle == nullptr) {
            Fail("a null handle with success");
        }
        for (const Object& o : objects_) {
            // Two Port entries may share a handle. Any other repetition among live objects fails,
            // also between different kinds.
            if (o.live && o.handle == handle && !(kind == Kind::Port && o.kind == Kind::Port)) {
                Fail("a handle given out twice");
            }
        }
        Object o;
        o.handle = handle;
        o.kind = kind;
        o.parent = parent;
        return Add(o);
    }

    bool Below(int index, int ancestor) const
    {
        // Follows the parent links up to a root, whose parent is -1. An object counts as below
        // itself. The walk ends because a parent is always added before its child and so has the
        // smaller index.
        for (int i = index; i >= 0; i = objects_[static_cast<size_t>(i)].parent) {
            if (i == ancestor) {
                return true;
            }
        }
        return false;
    }

    // A module closed with its subtree: its handles are stale from now on.
    void Closed(int index)
    {
        for (size_t i = 0; i < objects_.size(); ++i) {
            Object& o = objects_[i];
            // The parent links of dead entries are followed too, so an object under an already
            // closed module is still found.
            if (o.live && Below(static_cast<int>(i), index)) {
                o.live = false;
                // The producer must have let go of the buffer by now, so this runs only after a
                // successful close or revoke. The pointer is cleared so that CloseAll does not
                // free the memory again.
                std::free(o.memory);
                o.memory = nullptr;
            }
        }
    }

    // A result for a handle that names nothing live: refused as such, or for a bad argument.
    void CheckBad(const char* name, bool bad, GC_ERROR result, bool arguments_valid = true)
    {
        // Before GCInitLib there is nothing to judge here: Check has already insisted on
        // GC_ERR_NOT_INITIALIZED.
        if (!bad || !initialised_) {
            return;
        }
        if (result == GC_ERR_SUCCESS) {
            Fail("%s succeeded on a closed or forged handle", name);
        }
        // When another argument is bad as well, either complaint is right, since the order of the
        // producer's checks is left open. Success is ruled out in both cases.
        if (arguments_valid && result != GC_ERR_INVALID_HANDLE && result != GC_ERR_NOT_INITIALIZED) {
            Fail("%s answered %d for a closed or forged handle", name, result);
        }
    }

    // --- Arguments -------------------------------------------------------------------------------------------

    int32_t Command()
    {
        const uint8_t v = in_.U8();
        // Values below 200 give the commands 0 to 49, each four times as likely as a single byte
        // value.
        if (v < 200) {
            return v % 50;
        }
        if (v < 240) {
            // Even values give 1000 to 1008 and odd ones 1101 to 1109: 207 becomes 1000 + 7 + 100
            // = 1107.
            return 1000 + (v - 200) % 10 + (v & 1 ? 100 : 0);
        }
        constexpr int32_t unknown[] = { 50, 99, 999, 0x7FFFFFFF, -1, 1 << 20, 2000, 20000 };
        return unknown[v % 8];
    }

    size_t BufferSize()
    {
        constexpr size_t sizes[] = { 0, 1, 3, 16, 64, 100, 257, 4096, 65536, 1 << 20 };
        const uint8_t v = in_.U8();
        // Mostly one of the listed sizes, with 7 giving 4096 and 19 giving 1 MiB; the sixteen
        // highest byte values take a 16-bit size from the input instead.
        return v < 240 ? sizes[v % 10] : in_.U16();
    }

    // One information-style call (type, buffer, size) in the way the input says: a size query, then the size
    // it gave, less or more; an arbitrary size; a null size or type.
    template <typename Call> GC_ERROR Sized(const char* name, Call call)
    {
        // Mode 0 only asks for the size, 1 then gives exactly that, 2 less and 3 more. Mode 4
        // gives an arbitrary size without asking, 5 passes no size, 6 no type and 7 a buffer of
        // zero bytes.
        const uint8_t mode = in_.U8() % 8;
        INFO_DATATYPE type = -1;
        size_t size = 12345;
        if (mode == 5) {
            return Check(name, call(&type, nullptr, nullptr));
        }
        if (mode == 6) {
            Heap out(64);
            size = out.size();
            return Check(name, call(nullptr, out.get(), &size));
        }
        if (mode == 7) {
            // The pointer is normally not null even for zero bytes, so this is a request to copy
            // into no space and not a size query.
            Heap out(0);
            size = 0;
            return Check(name, call(&type, out.get(), &size));
        }
        if (mode == 4) {
            // From 0 to 2047 bytes, without knowing the need. Any code may come back, but a
            // success must not report more than it was given.
            Heap out(in_.U16() % 2048);
            size = out.size();
            const GC_ERROR result = Check(name, call(&type, out.get(), &size));
            if (result == GC_ERR_SUCCESS && size > out.size()) {
                Fail("%s wrote %zu bytes into %zu", name, size, out.size());
            }
            return result;
        }
        const GC_ERROR query = Check(name, call(&type, nullptr, &size));
        // A refused query ends the exchange, since there is no size to offer in a second call.
        if (mode == 0 || query != GC_ERR_SUCCESS) {
            return query;
        }
        const size_t need = size;
        const INFO_DATATYPE query_type = type;
        // Keeps a nonsensical answer from becoming a huge allocation in the harness.
        if (need > (size_t { 1 } << 20)) {
            Fail("%s asks for %zu bytes", name, need);
        }
        const uint8_t extra = in_.U8();
        if (mode == 2) {
            if (need == 0) {
                return query;
            }
            // Always smaller than the need: with need 10 and extra 13 the block has 10 - 1 - 3 = 6
            // bytes. Need 0 was returned above, as nothing is smaller and the remainder would
            // divide by zero.
            Heap out(need - 1 - extra % need);
            size = out.size();
            const GC_ERROR result = Check(name, call(&type, out.get(), &size));
            // No other code will do here: the same call has just answered its size query, so the
            // small buffer is the only thing left to complain about.
            if (result != GC_ERR_BUFFER_TOO_SMALL) {
                Fail("%s answered %d for %zu bytes of %zu", name, result, out.size(), need);
            }
            return result;
        }
        // Mode 3 adds 1 to 256 bytes, which the check at the end expects to find untouched.
        Heap out(need + (mode == 3 ? 1 + extra : 0));
        size = out.size();
        // Reset so that the type of the query cannot pass for an answer of this call. Functions
        // without a type argument, such as those for ids, leave both at -1 and still compare
        // equal.
        type = -1;
        const GC_ERROR result = Check(name, call(&type, out.get(), &size));
        if (result != GC_ERR_SUCCESS) {
            Fail("%s answered %d after its size query (%zu bytes, given %zu)", name, result, need, out.size());
        }
        // No other step runs between the query and this call, so both have to tell the same size
        // and type.
        if (size != need || type != query_type) {
            Fail("%s: %zu bytes of type %d after a query of %zu of type %d", name, size, type, need, query_type);
        }
        // The sanitizer cannot see a write between the reported size and the end of the block, so
        // the fill is checked byte by byte.
        for (size_t i = size; i < out.size(); ++i) {
            if (out.get()[i] != 0xA5) {
                Fail("%s wrote byte %zu past the %zu it reported", name, i, size);
            }
        }
        return result;
    }

    // --- Steps -----------------------------------------------------------------------------------------------

    void Step(uint8_t op)
    {
        // Cases that share a body pass on their distance from the first of the group as which.
        // Several numbers for one step, as with Deliver, make it come up more often. A case is
        // reached only if its number is below kStepCount.
        switch (op % gentl_calls::kStepCount) {
        case 0: {
            const GC_ERROR result = GCInitLib();
            // A second GCInitLib without a close in between must be refused as in use.
            if (result != (initialised_ ? GC_ERR_RESOURCE_IN_USE : GC_ERR_SUCCESS)) {
                Fail("GCInitLib answered %d", result);
            }
            initialised_ = true;
        } break;
        case 1: {
            const bool was = initialised_;
            const GC_ERROR result = GCCloseLib();
            // Success is required exactly when the library was initialised; closing it twice has
            // to fail with a GenTL code.
            if (!IsGenTLCode(result) || (was != (result == GC_ERR_SUCCESS))) {
                Fail("GCCloseLib answered %d", result);
            }
            if (was) {
                initialised_ = false;
                // Closing the library ends all modules at once, whatever was still open, so each
                // entry of the model is marked dead and the consumer's buffers are freed.
                for (size_t i = 0; i < objects_.size(); ++i) {
                    Closed(static_cast<int>(i));
                }
                Expect(fakes_alive_ == 0, "a device outlived GCCloseLib");
            }
            break;
        }
        case 2: {
            TL_HANDLE tl = nullptr;
            const bool null_out = in_.U8() % 16 == 0;
            // Read before the call, because only one system may be open at a time: TLOpen has to
            // fail while another is live.
            const bool had = Any(Kind::System);
            const GC_ERROR result = Check("TLOpen", TLOpen(null_out ? nullptr : &tl));
            if (result == GC_ERR_SUCCESS) {
                Expect(!null_out && !had, "TLOpen succeeded twice or without a place for the handle");
                AddNew(tl, Kind::System, -1);
            }
            break;
        }
        case 3:
        case 4:
        case 5:
        case 6:
            CloseStep(op % gentl_calls::kStepCount - 3);
            break;
        case 7: {
            int p;
            bool bad;
            void* h = Pick(Kind::System, p, bad);
            bool8_t changed = 0;
            // A null place for the flag does not count as a bad argument here: with a bad handle
            // the answer must still be about the handle.
            const bool null_changed = in_.U8() % 4 == 0;
            CheckBad("TLUpdateInterfaceList", bad,
                Check("TLUpdateInterfaceList", TLUpdateInterfaceList(h, null_changed ? nullptr : &changed, in_.U8())));
            break;
        }
        case 8:
        case 9:
        case 10:
            NumberStep(op % gentl_calls::kStepCount - 8);
            break;
        case 11:
        case 12:
        case 13:
            IdStep(op % gentl_calls::kStepCount - 11);
            break;
        case 14:
            OpenInterface();
            break;
        case 15: {
            int p;
            bool bad;
            void* h = Pick(Kind::Interface, p, bad);
            bool8_t changed = 0;
            if (in_.U8() % 4 == 0) {
                // Changes what the next discovery finds, so cameras disappear and return while
                // their devices may still be open.
                found_ = in_.U8() % 3;
            }
            CheckBad("IFUpdateDeviceList", bad, Check("IFUpdateDeviceList", IFUpdateDeviceList(h, &changed, 0)));
            break;
        }
        case 16:
            OpenDevice();
            break;
        case 17: {
            int p;
            bool bad;
            void* h = Pick(Kind::Device, p, bad);
            PORT_HANDLE port = nullptr;
            const bool null_out = in_.U8() % 16 == 0;
            const GC_ERROR result = Check("DevGetPort", DevGetPort(h, null_out ? nullptr : &port));
            CheckBad("DevGetPort", bad, result, !null_out);
            if (result == GC_ERR_SUCCESS) {
                Expect(!bad && !null_out, "DevGetPort succeeded without a device or a place for the port");
                // Asking a device again may give the port the model already knows; it is entered
                // once.
                if (!IsLiveHandle(port)) {
                    AddNew(port, Kind::Port, p);
                }
            }
            break;
        }
        case 18:
            OpenStream();
            break;
        case 19:
        case 20:
            Announce(op % gentl_calls::kStepCount == 20);
            break;
        case 21:
            Queue();
            break;
        case 22:
            Flush();
            break;
        case 23: {
            int p;
            bool bad;
            void* h = Pick(Kind::Stream, p, bad);
            constexpr uint64_t counts[] = { GENTL_INFINITE, 1, 2, 3, 0, 5 };
            const uint64_t count = counts[in_.U8() % 6];
            const GC_ERROR result = Check("DSStartAcquisition", DSStartAcquisition(h, ACQ_START_FLAGS_DEFAULT, count));
            CheckBad("DSStartAcquisition", bad, result);
            // The stream's own information has to agree with the successful call at once.
            if (result == GC_ERR_SUCCESS && !Flag(h, STREAM_INFO_IS_GRABBING)) {
                Fail("a started stream says it does not grab");
            }
            break;
        }
        case 24: {
            int p;
            bool bad;
            void* h = Pick(Kind::Stream, p, bad);
            const ACQ_STOP_FLAGS flags = in_.U8() % 2 == 0 ? ACQ_STOP_FLAGS_DEFAULT : ACQ_STOP_FLAGS_KILL;
            const GC_ERROR result = Check("DSStopAcquisition", DSStopAcquisition(h, flags));
            CheckBad("DSStopAcquisition", bad, result);
            // Holds for both stop flags: after a successful stop, killed or not, the stream must
            // no longer claim to grab.
            if (result == GC_ERR_SUCCESS && Flag(h, STREAM_INFO_IS_GRABBING)) {
                Fail("a stopped stream says it grabs");
            }
            break;
        }
        case 25:
            Revoke();
            break;
        case 26: {
            int p;
            bool bad;
            void* h = Pick(Kind::Stream, p, bad);
            BUFFER_HANDLE buffer = nullptr;
            const bool null_out = in_.U8() % 16 == 0;
            // Indexes up to 7 usually run past the announced buffers, so both valid and
            // out-of-range ones occur.
            const uint32_t index = in_.U8() % 8;
            const GC_ERROR result = Check("DSGetBufferID", DSGetBufferID(h, index, null_out ? nullptr : &buffer));
            CheckBad("DSGetBufferID", bad, result, !null_out);
            if (result == GC_ERR_SUCCESS) {
                bool ours = false;
                for (const Object& o : objects_) {
                    // The buffer must be live and announced on this very stream; a revoked one or
                    // one of another stream fails.
                    ours = ours || (o.live && o.kind == Kind::Buffer && o.handle == buffer && o.parent == p);
                }
                Expect(ours, "DSGetBufferID gave a buffer not announced on the stream");
            }
            break;
        }
        case 27:
        case 28:
        case 29:
        case 30:
        case 31:
        case 32:
        case 33:
            InfoStep(op % gentl_calls::kStepCount - 27);
            break;
        case 34:
        case 35:
            PortAccess(op % gentl_calls::kStepCount == 35);
            break;
        case 36:
        case 37:
            Stacked(op % gentl_calls::kStepCount == 37);
            break;
        case 38:
            PortUrls();
            break;
        case 39:
            Register();
            break;
        case 40:
            Unregister();
            break;
        case 41:
        case 42:
            GetData();
            break;
        case 43:
            EventInfo();
            break;
        case 44: {
            int p;
            bool bad;
            void* h = Pick(Kind::Event, p, bad);
            // Discarded buffers may still be the core's: the model keeps them possibly queued.
            CheckBad("EventFlush", bad, Check("EventFlush", EventFlush(h)));
            break;
        }
        case 45: {
            int p;
            bool bad;
            void* h = Pick(Kind::Event, p, bad);
            CheckBad("EventKill", bad, Check("EventKill", EventKill(h)));
            break;
        }
        case 46:
            Parent();
            break;
        case 47:
        case 48:
        case 49:
            Deliver();
            break;
        case 50: {
            const uint8_t v = in_.U8();
            // Each value sets all four switches, so at most one is on: 1 refuses new devices, 2
            // makes their open fail, 3 refuses queueing and 4 refuses allocation. Any other value
            // turns them all off.
            refuse_create_ = v == 1;
            open_result_ = v == 2 ? -1 : 0;
            for (FakeDevice* fake : LiveFakes()) {
                // The queue and allocation switches belong to the device and are changed under its
                // mutex. They reach only devices live now, whereas the two above act on devices
                // created later.
                std::lock_guard lock(fake->mutex);
                fake->refuse_queue = v == 3;
                fake->refuse_allocate = v == 4;
            }
            break;
        }
        case 51:
            ChunkData();
            break;
        case 52: {
            int p;
            bool bad;
            void* s = Pick(Kind::Stream, p, bad);
            int b;
            bool bad_buffer;
            void* h = Pick(Kind::Buffer, b, bad_buffer);
            uint32_t parts = 0;
            // Judged by the buffer handle alone; a bad stream handle beside a good buffer sets no
            // expectation.
            CheckBad(
                "DSGetNumBufferParts", bad_buffer, Check("DSGetNumBufferParts", DSGetNumBufferParts(s, h, &parts)));
            const uint32_t index = in_.U8();
            const int32_t command = Command();
            Sized("DSGetBufferPartInfo", [&](INFO_DATATYPE* t, void* v, size_t* n) {
                return DSGetBufferPartInfo(s, h, index, command, t, v, n);
            });
            break;
        }
        case 53: {
            GC_ERROR code = 0;
            const bool null_code = in_.U8() % 8 == 0;
            // The size query must leave the stored error as it is, since the call after it has to
            // return text of the same size.
            Sized("GCGetLastError", [&](INFO_DATATYPE*, void* v, size_t* n) {
                return GCGetLastError(null_code ? nullptr : &code, static_cast<char*>(v), n);
            });
            break;
        }
        default:
            break;
        }
    }

    // A stream's or a buffer's bool information, which must be there.
    bool Flag(void* stream, STREAM_INFO_CMD command)
    {
        // Used right after a successful call on the stream, so a refusal or another type than bool
        // is itself a finding.
        uint8_t value = 0;
        INFO_DATATYPE type = 0;
        size_t size = sizeof value;
        if (DSGetInfo(stream, command, &type, &value, &size) != GC_ERR_SUCCESS || type != INFO_DATATYPE_BOOL8) {
            Fail("DSGetInfo %d failed on a live stream", command);
        }
        return value != 0;
    }
    // Passes no stream: the buffer handle alone has to be enough for the producer to answer.
    bool BufferFlag(void* buffer, BUFFER_INFO_CMD command)
    {
        uint8_t value = 0;
        INFO_DATATYPE type = 0;
        size_t size = sizeof value;
        if (DSGetBufferInfo(nullptr, buffer, command, &type, &value, &size) != GC_ERR_SUCCESS
            || type != INFO_DATATYPE_BOOL8) {
            Fail("DSGetBufferInfo %d failed on a live buffer", command);
        }
        return value != 0;
    }

    bool Any(Kind kind) const
    {
        return std::any_of(objects_.begin(), objects_.end(), [&](const Object& o) { return o.live && o.kind == kind; });
    }

    // Goes through the live entries and not through created_, which also keeps pointers to devices
    // already destroyed.
    std::vector<FakeDevice*> LiveFakes() const
    {
        std::vector<FakeDevice*> fakes;
        for (const Object& o : objects_) {
            if (o.live && o.kind == Kind::Device && o.fake != nullptr) {
                fakes.push_back(o.fake);
            }
        }
        return fakes;
    }

    // TLClose, IFClose, DevClose or DSClose, on a handle of any kind.
    void CloseStep(int which)
    {
        static constexpr const char* names[] = { "TLClose", "IFClose", "DevClose", "DSClose" };
        static constexpr Kind kinds[] = { Kind::System, Kind::Interface, Kind::Device, Kind::Stream };
        int p;
        bool bad;
        // The handle is usually of the kind the function closes, but Pick may hand over another
        // live kind, which the producer has to cope with as well.
        void* h = Pick(kinds[which], p, bad);
        GC_ERROR result = GC_ERR_ERROR;
        switch (which) {
        case 0:
            result = TLClose(h);
            break;
        case 1:
            result = IFClose(h);
            break;
        case 2:
            result = DevClose(h);
            break;
        default:
            result = DSClose(h);
            break;
        }
        Check(names[which], result);
        CheckBad(names[which], bad, result);
        // Any close closes any module (the producer's rule) except a buffer, which only a revoke takes.
        if (!bad && p >= 0 && objects_[static_cast<size_t>(p)].kind == Kind::Buffer
            && result != GC_ERR_INVALID_HANDLE) {
            Fail("%s answered %d for a buffer", names[which], result);
        }
        if (result == GC_ERR_SUCCESS) {
            // A success must name something the model holds as live. Its whole subtree is then
            // marked dead, so later steps can try the stale handles of its children.
            Expect(p >= 0 && objects_[static_cast<size_t>(p)].live, "a close succeeded on nothing live");
            Closed(p);
        }
    }

    void NumberStep(int which)
    {
        static constexpr Kind kinds[] = { Kind::System, Kind::Interface, Kind::Device };
        int p;
        bool bad;
        void* h = Pick(kinds[which], p, bad);
        uint32_t number = 0;
        const bool null_out = in_.U8() % 8 == 0;
        // One call in eight has no place for the number. With a good handle it must still fail,
        // which the last check enforces.
        uint32_t* out = null_out ? nullptr : &number;
        GC_ERROR result = which == 0 ? TLGetNumInterfaces(h, out)
            : which == 1             ? IFGetNumDevices(h, out)
                                     : DevGetNumDataStreams(h, out);
        Check("GetNum", result);
        CheckBad("GetNum", bad, result, !null_out);
        if (result == GC_ERR_SUCCESS && null_out) {
            Fail("a count succeeded without a place for it");
        }
    }

    void IdStep(int which)
    {
        static constexpr Kind kinds[] = { Kind::System, Kind::Interface, Kind::Device };
        int p;
        bool bad;
        void* h = Pick(kinds[which], p, bad);
        // Indexes 0 to 3 reach past the two cameras there are at most, so the refusal of a missing
        // index is tried too.
        const uint32_t index = in_.U8() % 4;
        // These functions report no type, so the type argument is left unused.
        const GC_ERROR result = Sized("GetID", [&](INFO_DATATYPE*, void* v, size_t* n) {
            auto* id = static_cast<char*>(v);
            return which == 0 ? TLGetInterfaceID(h, index, id, n)
                : which == 1  ? IFGetDeviceID(h, index, id, n)
                              : DevGetDataStreamID(h, index, id, n);
        });
        if (result == GC_ERR_SUCCESS) {
            Expect(!bad, "an id by index succeeded on a closed or forged handle");
        }
    }

    // An id as a consumer may give it: one the producer lists, a near miss, an arbitrary text or null.
    std::string Id(const std::vector<std::string>& known, bool& null)
    {
        const uint8_t v = in_.U8();
        // The text is produced even when null is set: the caller builds its string regardless and
        // then passes a null pointer in its place.
        null = v % 16 == 15;
        // Three quarters of the values name a listed id. With five of them, 6 takes the one at
        // position 1.
        if (v % 4 != 3) {
            return known[v % known.size()];
        }
        if (v >= 0xF0) {
            // Up to 255 * 16 = 4080 characters, far longer than a listed id, against fixed-size
            // copies in a parser.
            return std::string(size_t { in_.U8() } * 16, '@');
        }
        return in_.Text(80);
    }

    void OpenInterface()
    {
        int p;
        bool bad;
        void* h = Pick(Kind::System, p, bad);
        bool null = false;
        // Owned by this function, so the same text serves the open and the information call after
        // it.
        const CString id(Id({ "VAZIZI" }, null));
        IF_HANDLE iface = nullptr;
        const bool null_out = in_.U8() % 16 == 0;
        const GC_ERROR result
            = Check("TLOpenInterface", TLOpenInterface(h, null ? nullptr : id.get(), null_out ? nullptr : &iface));
        CheckBad("TLOpenInterface", bad, result, !null && !null_out);
        if (result == GC_ERR_SUCCESS) {
            Expect(!null_out && !null && !bad, "TLOpenInterface succeeded with a bad argument");
            AddNew(iface, Kind::Interface, p);
        }
        // The interface's information under its id.
        const int32_t command = Command();
        // Asked whether or not the open succeeded, so an id can be queried without its interface
        // being open.
        Sized("TLGetInterfaceInfo", [&](INFO_DATATYPE* t, void* v, size_t* n) {
            return TLGetInterfaceInfo(h, null ? nullptr : id.get(), command, t, v, n);
        });
    }

    std::vector<std::string> DeviceIds() const
    {
        // The first two name the cameras in full. The third leaves out the serial, the fourth
        // joins the second camera's MAC with the first one's serial, and the fifth has another
        // model and a MAC in short lower-case form.
        return { "M20@00-0A-1B-2C-3D-4E[12345678]", "M20@00-0A-1B-2C-3D-4F[87654321]", "M20@00-0A-1B-2C-3D-4E",
            "M20@00-0A-1B-2C-3D-4F[12345678]", "X@0-a-1b-2c-3d-4e[12345678]" };
    }

    void OpenDevice()
    {
        int p;
        bool bad;
        void* h = Pick(Kind::Interface, p, bad);
        bool null = false;
        const CString id(Id(DeviceIds(), null));
        DEV_HANDLE dev = nullptr;
        const bool null_out = in_.U8() % 16 == 0;
        // The standard defines access flags 0 to 4; 5 to 7 are passed to see undefined ones
        // handled.
        const auto flags = static_cast<DEVICE_ACCESS_FLAGS>(in_.U8() % 8);
        // Lets the check below insist that a successful open created exactly one device object,
        // neither reusing an old one nor making two.
        const size_t before = created_.size();
        const GC_ERROR result
            = Check("IFOpenDevice", IFOpenDevice(h, null ? nullptr : id.get(), flags, null_out ? nullptr : &dev));
        CheckBad("IFOpenDevice", bad, result, !null && !null_out);
        if (result == GC_ERR_SUCCESS) {
            Expect(!null_out && !null && !bad, "IFOpenDevice succeeded with a bad argument");
            Expect(created_.size() == before + 1, "IFOpenDevice succeeded without a new device object");
            const int index = AddNew(dev, Kind::Device, p);
            // The newest device is the one this open created, as the count has just shown.
            objects_[static_cast<size_t>(index)].fake = created_.back();
        }
        const int32_t command = Command();
        Sized("IFGetDeviceInfo", [&](INFO_DATATYPE* t, void* v, size_t* n) {
            return IFGetDeviceInfo(h, null ? nullptr : id.get(), command, t, v, n);
        });
    }

    void OpenStream()
    {
        int p;
        bool bad;
        void* h = Pick(Kind::Device, p, bad);
        bool null = false;
        // Listing the right id twice makes it more likely than the near miss.
        const CString id(Id({ "DS", "DS", "DS2" }, null));
        DS_HANDLE ds = nullptr;
        const bool null_out = in_.U8() % 16 == 0;
        const GC_ERROR result
            = Check("DevOpenDataStream", DevOpenDataStream(h, null ? nullptr : id.get(), null_out ? nullptr : &ds));
        CheckBad("DevOpenDataStream", bad, result, !null && !null_out);
        if (result == GC_ERR_SUCCESS) {
            Expect(!null_out && !null && !bad, "DevOpenDataStream succeeded with a bad argument");
            AddNew(ds, Kind::Stream, p);
        }
    }

    void Announce(bool allocate)
    {
        int p;
        bool bad;
        void* h = Pick(Kind::Stream, p, bad);
        const size_t size = BufferSize();
        // One byte drives three choices. A remainder of 0 by 16 withholds the place for the
        // handle, 1 withholds the memory, and the whole byte gives the user pointer.
        const uint8_t how = in_.U8();
        const bool null_out = how % 16 == 0;
        const bool null_memory = how % 16 == 1;
        uint8_t* memory = nullptr;
        if (!allocate && !null_memory) {
            // Exactly the announced size, so a frame written past the end of the consumer's memory
            // is caught.
            memory = static_cast<uint8_t*>(std::malloc(size));
        }
        // A mark to be compared later, not memory: 0x23 becomes 0x230. The producer must hand it
        // back without reading through it.
        void* user = reinterpret_cast<void*>(uintptr_t { how } << 4);
        BUFFER_HANDLE buffer = nullptr;
        const GC_ERROR result = allocate
            ? Check("DSAllocAndAnnounceBuffer", DSAllocAndAnnounceBuffer(h, size, user, null_out ? nullptr : &buffer))
            : Check("DSAnnounceBuffer",
                DSAnnounceBuffer(h, null_memory ? nullptr : memory, size, user, null_out ? nullptr : &buffer));
        CheckBad("DSAnnounceBuffer", bad, result, !null_out && !null_memory && size != 0);
        if (result == GC_ERR_SUCCESS) {
            Expect(!null_out && !bad && size != 0, "a buffer announced with a bad argument");
            const int index = AddNew(buffer, Kind::Buffer, p);
            // Taken after AddNew, which may have moved the vector. From here the model owns the
            // consumer's memory and frees it when the buffer is closed; for producer memory the
            // pointer stays null.
            Object& o = objects_[static_cast<size_t>(index)];
            o.memory = memory;
            o.user = user;
            o.size = size;
        } else {
            // The stream did not take the buffer, so the memory is still this function's to free.
            std::free(memory);
        }
    }

    void Queue()
    {
        int s;
        bool bad_stream;
        void* ds = Pick(Kind::Stream, s, bad_stream);
        int b;
        bool bad_buffer;
        void* buffer = Pick(Kind::Buffer, b, bad_buffer);
        const GC_ERROR result = Check("DSQueueBuffer", DSQueueBuffer(ds, buffer));
        CheckBad("DSQueueBuffer", bad_stream || bad_buffer, result);
        if (result == GC_ERR_SUCCESS) {
            // The index is valid here: CheckBad lets no success pass with a bad handle, and a
            // handle that is not bad always comes with its index.
            Object& o = objects_[static_cast<size_t>(b)];
            // Pick can give a live handle of another kind or of another stream's buffer; the
            // producer must have refused both.
            Expect(o.kind == Kind::Buffer && o.live && o.parent == s, "DSQueueBuffer took a buffer of another stream");
            o.queued = true;
            if (!BufferFlag(o.handle, BUFFER_INFO_IS_QUEUED)) {
                Fail("a buffer just queued says it is not");
            }
        }
    }

    void Flush()
    {
        int s;
        bool bad;
        void* ds = Pick(Kind::Stream, s, bad);
        const uint8_t v = in_.U8();
        // Values below 250 give the operations 0 to 5. The rest repeat the byte, 250 becoming
        // 0xFAFAFAFA, to pass an operation far outside the enumeration.
        const ACQ_QUEUE_TYPE operation = v < 250 ? v % 6 : static_cast<ACQ_QUEUE_TYPE>(uint32_t { v } * 0x01010101u);
        const GC_ERROR result = Check("DSFlushQueue", DSFlushQueue(ds, operation));
        CheckBad("DSFlushQueue", bad, result);
        // Only this operation sets flags in the model. In it, queued means that a delivery is
        // allowed, not that one must follow, so the flags stay as they were for the others.
        if (result == GC_ERR_SUCCESS && operation == ACQ_QUEUE_UNQUEUED_TO_INPUT) {
            for (Object& o : objects_) {
                if (o.live && o.kind == Kind::Buffer && o.parent == s) {
                    o.queued = true;
                }
            }
        }
    }

    void Revoke()
    {
        int s;
        bool bad_stream;
        void* ds = Pick(Kind::Stream, s, bad_stream);
        int b;
        bool bad_buffer;
        void* buffer = Pick(Kind::Buffer, b, bad_buffer);
        // Starts at an address no announce used, so a revoke that succeeds without writing its
        // output fails the comparison below.
        void* memory = &forged_;
        void* user = &forged_;
        const uint8_t how = in_.U8();
        // Bit 0 leaves out the place for the memory and bit 1 the one for the user pointer; the
        // producer may be given either, both or none.
        const GC_ERROR result = Check(
            "DSRevokeBuffer", DSRevokeBuffer(ds, buffer, how & 1 ? nullptr : &memory, how & 2 ? nullptr : &user));
        CheckBad("DSRevokeBuffer", bad_stream || bad_buffer, result);
        if (result == GC_ERR_SUCCESS) {
            Object& o = objects_[static_cast<size_t>(b)];
            Expect(o.kind == Kind::Buffer && o.live && o.parent == s, "DSRevokeBuffer took a buffer of another stream");
            // For a buffer the producer allocated, the model holds null, and null is what must
            // come back.
            if ((how & 1) == 0 && memory != o.memory) {
                Fail("DSRevokeBuffer gave back other memory than announced");
            }
            // Frees the consumer's memory, which the stream must not touch after the revoke, and
            // retires events registered on the buffer.
            Closed(b);
        }
    }

    void InfoStep(int which)
    {
        // Both tables and the switch below are indexed by which and have to be changed together.
        static constexpr Kind kinds[]
            = { Kind::System, Kind::System, Kind::Interface, Kind::Device, Kind::Stream, Kind::Buffer, Kind::Port };
        static constexpr const char* names[]
            = { "GCGetInfo", "TLGetInfo", "IFGetInfo", "DevGetInfo", "DSGetInfo", "DSGetBufferInfo", "GCGetPortInfo" };
        int p;
        bool bad;
        void* h = Pick(kinds[which], p, bad);
        int s = -1;
        bool bad_stream = false;
        // Only DSGetBufferInfo takes a second handle. Whether that stream is a good one is not
        // judged afterwards.
        void* ds = which == 5 ? Pick(Kind::Stream, s, bad_stream) : nullptr;
        const int32_t command = Command();
        const GC_ERROR result = Sized(names[which], [&](INFO_DATATYPE* t, void* v, size_t* n) {
            switch (which) {
            case 0:
                return GCGetInfo(command, t, v, n);
            case 1:
                return TLGetInfo(h, command, t, v, n);
            case 2:
                return IFGetInfo(h, command, t, v, n);
            case 3:
                return DevGetInfo(h, command, t, v, n);
            case 4:
                return DSGetInfo(h, command, t, v, n);
            case 5:
                return DSGetBufferInfo(ds, h, command, t, v, n);
            default:
                return GCGetPortInfo(h, command, t, v, n);
            }
        });
        // GCGetInfo takes no handle, so for it the picked one says nothing about the result.
        if (which != 0 && result == GC_ERR_SUCCESS) {
            Expect(!bad, "an information call succeeded on a closed or forged handle");
        }
        // The kind is tested because the picked handle may be a live one of another kind, for
        // which the command can mean something else.
        if (which == 4 && command == STREAM_INFO_NUM_ANNOUNCED && result == GC_ERR_SUCCESS
            && objects_[static_cast<size_t>(p)].kind == Kind::Stream) {
            // Sized checks the answer but does not hand out the value, so it is asked for again
            // here.
            size_t announced = 0;
            INFO_DATATYPE type = 0;
            size_t n = sizeof announced;
            Expect(DSGetInfo(h, command, &type, &announced, &n) == GC_ERR_SUCCESS, "DSGetInfo NUM_ANNOUNCED again");
            size_t model = 0;
            for (const Object& o : objects_) {
                model += o.live && o.kind == Kind::Buffer && o.parent == p ? 1 : 0;
            }
            // Buffers of the stream are counted in the model whether queued or not, so a leak or a
            // double removal in the producer's list shows up.
            if (announced != model) {
                Fail("the stream counts %zu announced buffers of %zu", announced, model);
            }
        }
    }

    // A port of any module: the remote device's, or a module handle as its own port.
    void* PickPort(bool& bad)
    {
        static constexpr Kind kinds[]
            = { Kind::Port, Kind::System, Kind::Interface, Kind::Device, Kind::Stream, Kind::Buffer };
        int p;
        // Any module can be addressed as a port, so the kind is drawn first and the handle then
        // picked as usual, forged ones included.
        return Pick(kinds[in_.U8() % 6], p, bad);
    }

    uint64_t Address()
    {
        constexpr uint64_t addresses[] = { 0, 4, 36, 48, 400, 552, 556, 560, 0x300, 0x500, 0x700, 0x940, 0x1000,
            0xFFFFFFFC, 0x100000000, ~uint64_t { 0 } - 3 };
        const uint8_t v = in_.U8();
        // The offset of 0 to 7 makes unaligned addresses and crosses limits: 0xFFFFFFFC + 5 passes
        // the 32-bit range, and the last base plus 4 wraps round to 0.
        return v < 200 ? addresses[v % 16] + (in_.U8() % 8) : in_.U64();
    }

    void PortAccess(bool write)
    {
        bool bad;
        void* port = PickPort(bad);
        const uint64_t address = Address();
        const uint8_t v = in_.U8();
        const bool null_buffer = v % 16 == 0;
        const bool null_size = v % 16 == 1;
        constexpr size_t sizes[] = { 0, 1, 2, 4, 8, 64, 512, 4096 };
        // The low four bits choose the null arguments and the next three the size: 0x42 gives 8
        // bytes with both pointers present, 0x70 gives 4096 with a null buffer.
        Heap buffer(sizes[(v >> 4) % 8]);
        if (write) {
            for (size_t i = 0; i < buffer.size(); ++i) {
                buffer.get()[i] = in_.U8();
            }
        }
        size_t size = buffer.size();
        void* data = null_buffer ? nullptr : buffer.get();
        const GC_ERROR result = write
            ? Check("GCWritePort", GCWritePort(port, address, data, null_size ? nullptr : &size))
            : Check("GCReadPort", GCReadPort(port, address, data, null_size ? nullptr : &size));
        // An empty buffer also counts as a bad argument, so with a bad handle another error code
        // is accepted for it.
        CheckBad("GCReadPort", bad, result, !null_buffer && !null_size && buffer.size() != 0);
        if (result == GC_ERR_SUCCESS) {
            Expect(!null_buffer && !null_size, "a port access succeeded without its buffer or size");
            // The size comes back as the number of bytes done and must not exceed what was
            // offered.
            if (size > buffer.size()) {
                Fail("a port access reported %zu bytes of %zu", size, buffer.size());
            }
        }
    }

    void Stacked(bool write)
    {
        bool bad;
        void* port = PickPort(bad);
        const size_t count = in_.U8() % 4;
        std::vector<std::unique_ptr<Heap>> buffers;
        // Exactly count entries, none for count 0, so reading one entry too many is caught.
        Heap entries(count * sizeof(PORT_REGISTER_STACK_ENTRY));
        auto* e = reinterpret_cast<PORT_REGISTER_STACK_ENTRY*>(entries.get());
        for (size_t i = 0; i < count; ++i) {
            // Each buffer is held by pointer, so the addresses written into the entries stay good
            // while the vector grows.
            buffers.push_back(std::make_unique<Heap>(in_.U8() % 3 == 0 ? 8 : 4));
            e[i].Address = Address();
            e[i].pBuffer = buffers.back()->get();
            e[i].Size = buffers.back()->size();
        }
        size_t n = count;
        const GC_ERROR result = write ? Check("GCWritePortStacked", GCWritePortStacked(port, e, &n))
                                      : Check("GCReadPortStacked", GCReadPortStacked(port, e, &n));
        CheckBad("GCReadPortStacked", bad, result, count != 0);
        if (result == GC_ERR_SUCCESS) {
            // On return n is the number of entries handled, which may be fewer than given but not
            // more.
            Expect(n <= count, "a stacked access reported more entries than given");
        }
    }

    void PortUrls()
    {
        bool bad;
        void* port = PickPort(bad);
        uint32_t number = 0;
        const uint8_t v = in_.U8();
        CheckBad("GCGetNumPortURLs", bad,
            Check("GCGetNumPortURLs", GCGetNumPortURLs(port, v % 8 == 0 ? nullptr : &number)), v % 8 != 0);
        // Even values use the call that returns the URL text, odd ones the call by index and
        // command, with indexes 0 to 2.
        if (v % 2 == 0) {
            Sized("GCGetPortURL",
                [&](INFO_DATATYPE*, void* b, size_t* n) { return GCGetPortURL(port, static_cast<char*>(b), n); });
        } else {
            const uint32_t index = in_.U8() % 3;
            const int32_t command = Command();
            Sized("GCGetPortURLInfo",
                [&](INFO_DATATYPE* t, void* b, size_t* n) { return GCGetPortURLInfo(port, index, command, t, b, n); });
        }
    }

    void Register()
    {
        static constexpr Kind kinds[] = { Kind::Stream, Kind::Stream, Kind::Stream, Kind::Device, Kind::Buffer,
            Kind::System, Kind::Interface, Kind::Port };
        int p;
        bool bad;
        // Three of eight values ask for a stream, the module whose new-buffer event the delivery
        // steps need.
        void* source = Pick(kinds[in_.U8() % 8], p, bad);
        const uint8_t v = in_.U8();
        // Below 200 the new-buffer event, above that the types 0 to 11, so unsupported
        // registrations are tried as well.
        const EVENT_TYPE type = v < 200 ? EVENT_NEW_BUFFER : static_cast<EVENT_TYPE>(v % 12);
        const bool null_out = v % 32 == 5;
        EVENT_HANDLE event = nullptr;
        const GC_ERROR result = Check("GCRegisterEvent", GCRegisterEvent(source, type, null_out ? nullptr : &event));
        CheckBad("GCRegisterEvent", bad, result, !null_out);
        if (result == GC_ERR_SUCCESS) {
            Expect(!bad && !null_out, "GCRegisterEvent succeeded with a bad argument");
            // The event becomes a child of its source, so closing the source retires the event
            // handle too, and GetData can find the stream through the parent.
            AddNew(event, Kind::Event, p);
        }
    }

    void Unregister()
    {
        int p;
        bool bad;
        void* source = Pick(in_.U8() % 4 == 0 ? Kind::Device : Kind::Stream, p, bad);
        const uint8_t v = in_.U8();
        const EVENT_TYPE type = v < 200 ? EVENT_NEW_BUFFER : static_cast<EVENT_TYPE>(v % 12);
        const GC_ERROR result = Check("GCUnregisterEvent", GCUnregisterEvent(source, type));
        CheckBad("GCUnregisterEvent", bad, result);
        if (result == GC_ERR_SUCCESS) {
            bool found = false;
            for (size_t i = 0; i < objects_.size(); ++i) {
                Object& o = objects_[i];
                // The model keeps no event type, so each live event registered on this module is
                // marked closed.
                if (o.live && o.kind == Kind::Event && o.parent == p) {
                    Closed(static_cast<int>(i));
                    found = true;
                }
            }
            Expect(found, "GCUnregisterEvent succeeded without a registration");
        }
    }

    // A wait for a new buffer: the buffer it gives is one announced on the event's stream and queued since it was
    // last delivered.
    void GetData()
    {
        int p;
        bool bad;
        void* event = Pick(Kind::Event, p, bad);
        const uint8_t v = in_.U8();
        // At most 2 milliseconds, so a wait with nothing to deliver hardly slows the run; most
        // calls do not wait at all.
        const uint64_t timeout = v % 8 == 0 ? 2 : v % 8 == 1 ? 1 : 0;
        // Mode 0 is a size query, 1 passes no size, 2 a buffer that is too small, and 3 to 7 one
        // with 0 to 4 bytes to spare.
        const int mode = (v >> 3) % 8;
        size_t size = sizeof(EVENT_NEW_BUFFER_DATA);
        if (mode == 0) {
            const GC_ERROR result = Check("EventGetData", EventGetData(event, nullptr, &size, timeout));
            CheckBad("EventGetData", bad, result);
            if (result == GC_ERR_SUCCESS && size != sizeof(EVENT_NEW_BUFFER_DATA)) {
                Fail("EventGetData asks for %zu bytes", size);
            }
            return;
        }
        if (mode == 1) {
            CheckBad(
                "EventGetData", bad, Check("EventGetData", EventGetData(event, &forged_, nullptr, timeout)), false);
            return;
        }
        Heap out(mode == 2 ? in_.U8() % sizeof(EVENT_NEW_BUFFER_DATA) : sizeof(EVENT_NEW_BUFFER_DATA) + (mode - 3));
        size = out.size();
        const GC_ERROR result = Check("EventGetData", EventGetData(event, out.get(), &size, timeout));
        CheckBad("EventGetData", bad, result);
        // Another kind's live handle names no event either.
        const bool is_event = !bad && p >= 0 && objects_[static_cast<size_t>(p)].kind == Kind::Event;
        if (!is_event) {
            // Even a live handle must be refused as invalid when it names another kind of module.
            if (result != GC_ERR_INVALID_HANDLE && result != GC_ERR_NOT_INITIALIZED) {
                Fail("EventGetData answered %d for a handle of no event", result);
            }
            return;
        }
        if (out.size() < sizeof(EVENT_NEW_BUFFER_DATA)) {
            // Required even if no buffer is waiting: a timeout as the answer fails too, so the
            // size has to be checked first.
            if (result != GC_ERR_BUFFER_TOO_SMALL) {
                Fail("EventGetData answered %d for %zu bytes", result, out.size());
            }
            return;
        }
        if (result == GC_ERR_BUFFER_TOO_SMALL) {
            Fail("EventGetData: too small for %zu bytes", out.size());
        }
        // Nothing was delivered, for instance because the wait ran out, so the model stays as it
        // is.
        if (result != GC_ERR_SUCCESS) {
            return;
        }
        if (size != sizeof(EVENT_NEW_BUFFER_DATA)) {
            Fail("EventGetData filled %zu bytes", size);
        }
        for (size_t i = size; i < out.size(); ++i) {
            if (out.get()[i] != 0xA5) {
                Fail("EventGetData wrote past the data it reported");
            }
        }
        EVENT_NEW_BUFFER_DATA data;
        std::memcpy(&data, out.get(), sizeof data);
        const int stream = objects_[static_cast<size_t>(p)].parent;
        for (Object& o : objects_) {
            if (o.live && o.kind == Kind::Buffer && o.handle == data.BufferHandle) {
                // The event's parent is the module it was registered on, and only that stream's
                // buffers may arrive through it.
                if (o.parent != stream) {
                    Fail("EventGetData delivered a buffer of another stream");
                }
                if (!o.queued) {
                    Fail("EventGetData delivered a buffer not queued since its last delivery");
                }
                // Cleared at delivery, so a second one without a new queueing fails the check
                // above.
                o.queued = false;
                CheckDelivered(o, data);
                if (BufferFlag(o.handle, BUFFER_INFO_IS_QUEUED)) {
                    Fail("a buffer just delivered says it is queued");
                }
                return;
            }
        }
        // Reached when no live buffer has this handle, as for one that was revoked and still came
        // out of the event.
        Fail("EventGetData delivered %p, no buffer announced", data.BufferHandle);
    }

    // What the stream tells of a buffer it delivered: the memory, size and user pointer it was announced with,
    // and no more bytes filled than it holds.
    void CheckDelivered(const Object& o, const EVENT_NEW_BUFFER_DATA& data)
    {
        if (data.pUserPointer != o.user) {
            Fail("EventGetData gave another user pointer than announced");
        }
        const auto value = [&](BUFFER_INFO_CMD command, auto& out) {
            INFO_DATATYPE type = 0;
            size_t n = sizeof out;
            // The size must be that of the variable exactly; a shorter answer would leave part of
            // it unwritten.
            if (DSGetBufferInfo(nullptr, o.handle, command, &type, &out, &n) != GC_ERR_SUCCESS || n != sizeof out) {
                Fail("DSGetBufferInfo %d of a delivered buffer failed", command);
            }
        };
        size_t size = 0, filled = 0;
        void* base = nullptr;
        void* user = nullptr;
        value(BUFFER_INFO_SIZE, size);
        value(BUFFER_INFO_SIZE_FILLED, filled);
        value(BUFFER_INFO_BASE, base);
        value(BUFFER_INFO_USER_PTR, user);
        // The base address is compared only for the consumer's own memory, since the model does
        // not know where the producer put its buffers. The filled size is bounded because Deliver
        // may report more payload than the buffer holds.
        if (size != o.size || filled > size || user != o.user || (o.memory != nullptr && base != o.memory)) {
            Fail("a delivered buffer of %zu bytes tells %zu bytes, %zu filled", o.size, size, filled);
        }
    }

    void EventInfo()
    {
        int p;
        bool bad;
        void* event = Pick(Kind::Event, p, bad);
        const int32_t command = Command();
        if (in_.U8() % 2 == 0) {
            Sized("EventGetInfo",
                [&](INFO_DATATYPE* t, void* b, size_t* n) { return EventGetInfo(event, command, t, b, n); });
        } else {
            // Up to 31 bytes of fill that no event gave, so the producer must not trust the size
            // or a handle read from them.
            Heap data(in_.U8() % 32);
            Sized("EventGetDataInfo", [&](INFO_DATATYPE* t, void* b, size_t* n) {
                return EventGetDataInfo(event, data.get(), data.size(), command, t, b, n);
            });
        }
    }

    void Parent()
    {
        const uint8_t which = in_.U8() % 3;
        static constexpr Kind kinds[] = { Kind::Interface, Kind::Device, Kind::Stream };
        int p;
        bool bad;
        void* h = Pick(kinds[which], p, bad);
        void* parent = nullptr;
        const bool null_out = in_.U8() % 16 == 0;
        void** out = null_out ? nullptr : &parent;
        const GC_ERROR result = which == 0 ? IFGetParentTL(h, out)
            : which == 1                   ? DevGetParentIF(h, out)
                                           : DSGetParentDev(h, out);
        Check("GetParent", result);
        CheckBad("GetParent", bad, result, !null_out);
        if (result == GC_ERR_SUCCESS && p >= 0) {
            const Object& o = objects_[static_cast<size_t>(p)];
            // Compared only when the picked module is of the kind the function is meant for. The
            // parent index leads to the handle the module was opened from.
            if (o.kind == kinds[which] && o.parent >= 0 && objects_[static_cast<size_t>(o.parent)].handle != parent) {
                Fail("GetParent gave another module than the one it was opened from");
            }
        }
    }

    void ChunkData()
    {
        int s;
        bool bad_stream;
        void* ds = Pick(Kind::Stream, s, bad_stream);
        int b;
        bool bad;
        void* buffer = Pick(Kind::Buffer, b, bad);
        const uint8_t mode = in_.U8();
        size_t count = 0;
        if (mode % 4 == 0) {
            // Bit 2 of the mode also takes away the place for the count, and then another error
            // than a bad handle is accepted.
            CheckBad("DSGetBufferChunkData", bad,
                Check("DSGetBufferChunkData", DSGetBufferChunkData(ds, buffer, nullptr, mode & 4 ? nullptr : &count)),
                (mode & 4) == 0);
            return;
        }
        const GC_ERROR query = Check("DSGetBufferChunkData", DSGetBufferChunkData(ds, buffer, nullptr, &count));
        CheckBad("DSGetBufferChunkData", bad, query);
        if (query != GC_ERR_SUCCESS) {
            return;
        }
        // Bounds the allocation below in case the count is nonsense.
        if (count > 100000) {
            Fail("DSGetBufferChunkData counts %zu chunks", count);
        }
        // Remainder 1 gives as many places as counted, 2 gives up to 63 more, 3 gives one fewer.
        // Mode 10 adds 10 / 4 = 2 places.
        const size_t given = mode % 4 == 1 ? count : mode % 4 == 2 ? count + mode / 4 : (count == 0 ? 0 : count - 1);
        Heap chunks(given * sizeof(SINGLE_CHUNK_DATA));
        size_t n = given;
        const GC_ERROR result = Check("DSGetBufferChunkData",
            DSGetBufferChunkData(ds, buffer, reinterpret_cast<SINGLE_CHUNK_DATA*>(chunks.get()), &n));
        // Too few places: the list is cut to them (this producer's rule), or refused as too small.
        if (result == GC_ERR_SUCCESS ? n > given || (given >= count && n != count)
                                     : result != GC_ERR_BUFFER_TOO_SMALL) {
            // With enough places the second call must give exactly the number it counted before.
            Fail("DSGetBufferChunkData answered %d with %zu of %zu chunks in %zu places", result, n, count, given);
        }
        const auto* list = reinterpret_cast<const SINGLE_CHUNK_DATA*>(chunks.get());
        const int o = b;
        for (size_t i = 0; result == GC_ERR_SUCCESS && i < n; ++i) {
            size_t buffer_size = 0;
            INFO_DATATYPE type = 0;
            size_t value_size = sizeof buffer_size;
            if (DSGetBufferInfo(ds, buffer, BUFFER_INFO_SIZE, &type, &buffer_size, &value_size) == GC_ERR_SUCCESS) {
                const uint64_t end = static_cast<uint64_t>(list[i].ChunkOffset) + list[i].ChunkLength;
                // The sign is tested on its own because the sum is unsigned: offset -4 with length
                // 8 wraps to an end of 4 and would pass the comparison alone.
                if (list[i].ChunkOffset < 0 || end > buffer_size) {
                    Fail("chunk %zu of buffer %d lies outside its %zu bytes", i, o, buffer_size);
                }
            }
        }
    }

    // The fake device of a live device fills its oldest queued buffer: whole, short, failed, or with chunks that
    // may claim more than arrived.
    void Deliver()
    {
        const std::vector<FakeDevice*> fakes = LiveFakes();
        // The arguments are read before the test for a device, so the step uses up the same bytes
        // with and without one and the rest of the input keeps its meaning.
        const uint8_t which = in_.U8();
        const uint8_t mode = in_.U8();
        const uint32_t claim = in_.U32();
        const uint32_t fill = in_.U16();
        const uint8_t pattern = in_.U8();
        if (fakes.empty()) {
            return;
        }
        fakes[which % fakes.size()]->Deliver([&](gev::PayloadBuffer& b) {
            // At most 1 MiB is written into a buffer, which keeps a step short however large the
            // announced size is.
            const auto size = static_cast<uint32_t>(std::min<uint64_t>(b.size, 1 << 20));
            uint32_t copied = size;
            switch (mode % 4) {
            case 0: // whole
                b.complete = true;
                break;
            case 1: // short
                // Always below the size: 5 bytes and a fill of 12 give 2. An empty buffer is kept
                // out of the remainder.
                copied = size == 0 ? 0 : fill % size;
                b.result = gev::kResultShort;
                break;
            case 2: // failed
                copied = 0;
                b.result = gev::kResultDiscard;
                break;
            default: // with chunks, lengths as the input says
                b.complete = true;
                copied = std::min(size, fill);
                break;
            }
            auto* bytes = static_cast<uint8_t*>(b.buffer);
            if (bytes != nullptr) {
                // Writes no more than the buffer holds, so a sanitizer report from here points at
                // a wrong address or size from the producer.
                std::memset(bytes, pattern, copied);
                if (mode % 4 == 3 && copied >= 8) {
                    // The last chunk's id and length end the payload.
                    const uint32_t length = claim % (copied + 8);
                    // Both words are written with the high byte first. The length may exceed what
                    // is there: with 16 bytes copied and a claim of 23 it is 23, though only 8
                    // bytes lie before these words.
                    for (int i = 0; i < 4; ++i) {
                        bytes[copied - 8 + i] = static_cast<uint8_t>(0x12 >> (8 * (3 - i)));
                        bytes[copied - 4 + i] = static_cast<uint8_t>(length >> (8 * (3 - i)));
                    }
                }
            }
            b.block_id = claim;
            b.timestamp = uint64_t { claim } * 977;
            b.payload_type = static_cast<uint16_t>(mode % 4 == 3 ? 0x4001 : 1 + (mode >> 2) % 12);
            // The upper bits of the mode make the frame's description disagree with its bytes:
            // here a width of zero.
            b.size_x = mode & 0x40 ? 0 : 8;
            b.size_y = copied / 8;
            b.pixel_format = 0x01080001;
            b.bytes_copied = copied;
            // With this bit the payload count is the arbitrary claim, which the producer must not
            // pass on as a filled size beyond the buffer.
            b.payload_bytes_received = mode & 0x80 ? claim : copied;
            // Only frames with chunks have a chunk length, and bit 5 makes it the claim instead of
            // the bytes present.
            b.chunk_payload_length = mode % 4 == 3 ? (mode & 0x20 ? claim : copied) : 0;
            b.larger_than_buffer = (mode & 0x10) != 0;
        });
    }

    // The consumer's last steps: every stream, device, interface and system closed, then the library, and nothing
    // of them left behind.
    void CloseAll()
    {
        // If the last steps left the library closed, the model has nothing live and each call
        // would be refused, so only the clean-up below remains.
        if (initialised_) {
            // Children come before parents, so each close meets a module that is still live and
            // has to succeed. Buffers and events go with their stream.
            for (Kind kind : { Kind::Stream, Kind::Device, Kind::Interface, Kind::System }) {
                for (size_t i = 0; i < objects_.size(); ++i) {
                    if (objects_[i].live && objects_[i].kind == kind) {
                        const GC_ERROR result = kind == Kind::Stream ? DSClose(objects_[i].handle)
                            : kind == Kind::Device                   ? DevClose(objects_[i].handle)
                            : kind == Kind::Interface                ? IFClose(objects_[i].handle)
                                                                     : TLClose(objects_[i].handle);
                        if (result != GC_ERR_SUCCESS) {
                            Fail("closing a live module at the end answered %d", result);
                        }
                        Closed(static_cast<int>(i));
                    }
                }
            }
            // Checked before GCCloseLib, so a device that only the library's shutdown would have
            // destroyed is noticed.
            Expect(fakes_alive_ == 0, "a device outlived its close");
            Expect(GCCloseLib() == GC_ERR_SUCCESS, "GCCloseLib at the end");
            initialised_ = false;
        }
        for (Object& o : objects_) {
            // Closed clears the pointers it frees, so nothing is freed twice.
            std::free(o.memory);
            o.memory = nullptr;
        }
        Expect(fakes_alive_ == 0, "a device outlived GCCloseLib");
        // The installed lambdas refer to this session, which is about to be destroyed.
        SetTransport(DefaultTransport());
    }

    Reader in_;
    std::vector<Object> objects_;
    std::vector<gev::DeviceParam> cameras_;
    size_t found_ = 0;
    // Plain pointers that outlive the devices; only the newest is used, straight after its
    // creation.
    std::vector<FakeDevice*> created_;
    // Counted up and down by FuzzDevice through a pointer, so it must stay in place until the last
    // device is gone.
    int fakes_alive_ = 0;
    bool refuse_create_ = false;
    int open_result_ = 0;
    bool initialised_ = false;
    // Its address serves as a forged handle and as a non-null value for outputs not yet written.
    uint64_t forged_ = 0;
    // GENTL_CALLS_TRACE=1: every step and result on stderr, for reading a finding.
    const bool trace_ = std::getenv("GENTL_CALLS_TRACE") != nullptr;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The producer prints its progress to stdout: millions of lines under a fuzzer.
    const int null = ::open("/dev/null", O_WRONLY);
    // Done once, before the first input. Only stdout is redirected: stderr keeps the message of
    // Fail and the trace. If the open fails, the output simply stays on.
    if (null >= 0) {
        ::dup2(null, STDOUT_FILENO);
        ::close(null);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Each input gets its own session with an empty model, so a finding can be replayed from its
    // input alone as far as the harness is concerned.
    Session session(data, size);
    session.Run();
    return 0;
}
