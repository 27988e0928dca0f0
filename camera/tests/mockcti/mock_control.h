// Script of the mock GenTL producer: its interfaces, devices, module registers and data stream.
// A test reaches the script of one loaded copy of the producer through mockcti_control().
#pragma once

#include <GenTL/GenTL.h>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace mockcti {

// Sparse register memory of one module: blocks of bytes at their start address.
struct Registers {
    std::map<std::uint64_t, std::vector<std::uint8_t>> blocks;
    std::vector<std::pair<std::uint64_t, std::vector<std::uint8_t>>> writes; // every write, in order

    void put(std::uint64_t address, const void* data, std::size_t size);
    void put(std::uint64_t address, const std::string& bytes) { put(address, bytes.data(), bytes.size()); }
    void putU32(std::uint64_t address, std::uint32_t value) { put(address, &value, sizeof value); }
    void putU64(std::uint64_t address, std::uint64_t value) { put(address, &value, sizeof value); }
    bool read(std::uint64_t address, void* out, std::size_t size) const;
    void write(std::uint64_t address, const void* data, std::size_t size);
    std::optional<std::uint64_t> lastWrite(std::uint64_t address) const;
};

struct Device;
struct Interface;
struct Stream;

enum class Kind { System, Interface, Device, RemotePort, Stream };

// One opened module; its address is the GenTL handle.
struct Module {
    Kind kind = Kind::System;
    Interface* iface = nullptr;
    Device* device = nullptr;
    Stream* stream = nullptr;
    std::string url; // register description URL; empty: no description
    bool urlWithoutZero = false; // the URL answered as some producers do: no terminating zero, its size without one
    Registers regs;
    std::optional<std::size_t> reportedReadSize; // size answered by GCReadPort instead of the one asked
    int urlQueries = 0;
    int reads = 0;
    std::vector<std::pair<std::uint64_t, std::size_t>> readLog; // address and size of every read
    std::set<int> registeredEvents;
};

// What a filled buffer reports.
struct Frame {
    std::vector<std::uint8_t> data;
    std::size_t width = 0;
    std::size_t height = 0;
    std::uint64_t pixelFormat = 0x01080001; // Mono8
    bool incomplete = false;
    std::size_t imageOffset = 0;
    bool containsChunks = false;
    std::vector<SINGLE_CHUNK_DATA> chunks;
    std::uint64_t frameId = 0;
    std::uint64_t timestamp = 0;
    std::set<int> refusedItems; // buffer information items answered with an error
    bool nullBase = false;
    // Answers that contradict the buffer: its size, its filled size, its base, the number of its chunks.
    std::optional<std::size_t> reportedSize;
    std::optional<std::size_t> reportedFilled;
    void* reportedBase = nullptr;
    std::optional<std::size_t> reportedChunkCount; // answered to the count query only
};

struct Buffer {
    std::vector<std::uint8_t> owned; // producer-allocated memory
    void* base = nullptr;
    std::size_t size = 0;
    void* priv = nullptr;
    bool queued = false;
    bool delivered = false;
    std::size_t filled = 0; // bytes of the last frame delivered into it
    Frame frame; // that frame's description; its bytes are only in the buffer
};

struct Stream {
    Module module;
    std::list<Buffer> buffers;
    std::deque<Buffer*> input;
    std::deque<Buffer*> output;
    bool started = false;
    std::uint64_t toAcquire = 0;
    bool newBufferRegistered = false;
    bool killPending = false;
    std::condition_variable_any changed;
    int allocLimit = -1; // most buffers DSAllocAndAnnounceBuffer gives; -1 unlimited
    GC_ERROR startResult = GC_ERR_SUCCESS;
    int waitsBegun = 0; // calls of EventGetData on this stream, counted on entry
    int queueCalls = 0;
    int queueErrors = 0; // buffers queued twice or unknown
    int revokeCalls = 0;
    int startCalls = 0;
    int stopCalls = 0;
    std::vector<int> flushes;
    std::vector<std::size_t> announcedSizes;
    // The next new-buffer event names this handle (announced or not) instead of the oldest filled buffer.
    std::optional<void*> nextHandle;
};

struct Device {
    std::string id;
    std::string vendor = "Lyx";
    std::string model = "Mock";
    std::string tltype = "GEV";
    std::string displayName;
    std::string userName;
    std::string serial;
    std::string version = "1.0";
    std::int32_t accessStatus = 1;
    std::int64_t timestampFrequency = 1000000000;
    std::uint64_t mac = 0x001A2B3C4D5EULL;
    std::array<std::uint8_t, 4> ip { 192, 168, 1, 10 };
    std::array<std::uint8_t, 4> mask { 255, 255, 255, 0 };
    std::array<std::uint8_t, 4> gateway { 192, 168, 1, 1 };
    std::string adapterName = "eth0";
    std::array<std::uint8_t, 4> adapterIp { 192, 168, 1, 2 };
    std::array<std::uint8_t, 4> adapterMask { 255, 255, 255, 0 };
    std::set<int> refusedItems; // device information items answered with an error
    // Items answered with only their first bytes, as producers answer narrow integers.
    std::map<int, std::size_t> shortItems;
    std::uint32_t streamCount = 1;
    GC_ERROR openResult = GC_ERR_SUCCESS;

    Module dev;
    Module remote;
    Stream stream;
    bool open = false;
    int lastAccessFlags = -1;
    int opens = 0;
    // Unplugged: no longer listed, and every call on its modules but the closing ones fails with GC_ERR_IO.
    bool gone = false;
};

struct Interface {
    std::string id;
    std::string tltype = "GEV";
    std::deque<Device> devices;
    bool failUpdate = false;
    int updates = 0;
    std::optional<std::uint32_t> reportedCount; // device count answered instead of the list's
    bool answersAnyIndex = false; // an id for every index, as "DEV_<index>"
    int idQueries = 0;
    Module module;

    Device& addDevice(const std::string& serial);
};

struct Control {
    std::recursive_mutex mutex;
    GC_ERROR initLibResult = GC_ERR_SUCCESS;
    bool initialised = false;
    int initLibCalls = 0;
    int closeLibCalls = 0;
    Module system;
    bool tlOpen = false;
    std::deque<Interface> interfaces;
    std::optional<std::uint32_t> reportedInterfaceCount; // answered instead of the list's
    // Asked (under the mutex) by the calls that can fail on a real device, with the call's name: an error it
    // returns is the call's answer. Stress tests fail calls at random through it.
    std::function<GC_ERROR(const char* call)> fault;

    Interface& addInterface(const std::string& id, const std::string& tltype = "GEV");
    // Fills the oldest queued buffer of the device's stream and delivers it; false when none is queued.
    bool deliver(Device& device, const Frame& frame);
    // Unplugs the device or plugs it back in; waits on its stream end.
    void setGone(Device& device, bool gone);
};

} // namespace mockcti

extern "C" GC_IMPORT_EXPORT mockcti::Control* mockcti_control();
