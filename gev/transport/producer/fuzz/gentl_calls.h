// The steps of a fuzz_gentl_calls program (its input: a step byte, then the bytes of that step's arguments) and
// whole programs that open, grab and close, the seeds of the target.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace gentl_calls {

enum Step : uint8_t {
    kInitLib = 0,
    // The seed close_and_again sends this while a buffer is queued and the stream started, then
    // uses stale handles both before and after kInitLib.
    kCloseLib = 1,
    kTLOpen = 2,
    kTLClose = 3,
    kIFClose = 4,
    kDevClose = 5,
    kDSClose = 6,
    kTLUpdate = 7,
    kNumInterfaces = 8,
    kNumDevices = 9,
    kNumStreams = 10,
    kInterfaceId = 11,
    kDeviceId = 12,
    kStreamId = 13,
    kOpenInterface = 14,
    kIFUpdate = 15,
    kOpenDevice = 16,
    kDevGetPort = 17,
    kOpenStream = 18,
    kAnnounce = 19,
    // The producer allocates the memory here, while kAnnounce hands over the caller's own; the
    // seed grab mixes both kinds on one stream.
    kAllocAndAnnounce = 20,
    kQueue = 21,
    kFlush = 22,
    kStart = 23,
    kStop = 24,
    kRevoke = 25,
    kBufferId = 26,
    kGCGetInfo = 27,
    kTLGetInfo = 28,
    kIFGetInfo = 29,
    kDevGetInfo = 30,
    kDSGetInfo = 31,
    kBufferInfo = 32,
    kPortInfo = 33,
    // The handle selector is not the first argument of every step. In the seeds a byte precedes it
    // for the port reads and writes, kPortUrls, kRegister and kParent, as in kReadPort, 4, kLive.
    kReadPort = 34,
    kWritePort = 35,
    kReadStacked = 36,
    kWriteStacked = 37,
    kPortUrls = 38,
    kRegister = 39,
    kUnregister = 40,
    kGetData = 41,
    kEventInfo = 43,
    kEventFlush = 44,
    kEventKill = 45,
    kParent = 46,
    kDeliver = 47,
    kDeviceKnobs = 50,
    kChunkData = 51,
    kBufferParts = 52,
    kLastError = 53,
    // Not a step but the exclusive bound for drawing one: the replay takes random() % kStepCount,
    // so 0 to 59, which includes numbers without a name such as 42 and 54. A step numbered 60 or
    // above would need a higher bound to be drawn there.
    kStepCount = 60,
};

// Handle selectors: the first live one of the kind, a closed one, another kind's live one, null.
constexpr uint8_t kLive = 0, kLive2 = 1, kStale = 0xE0, kOtherKind = 0xF0, kNull = 0xFC;

// Opens the system, the interface, the first camera and its stream with the new-buffer event.
inline std::vector<uint8_t> OpenAll()
{
    // Each step needs the handle the one before it produced, and kLive picks it as the first live
    // one of its kind. The two updates come before the opens because GenTL finds interfaces and
    // devices only in an updated list. There is no kInitLib, so a program that closed the library
    // must send it before this prefix, as close_and_again does.
    return {
        kTLOpen, 1, //
        kTLUpdate, kLive, 1, 0, //
        kOpenInterface, kLive, 0, 1, 0, 1, 0, //
        kIFUpdate, kLive, 1, //
        kOpenDevice, kLive, 0, 1, 1, 5, 1, 0, //
        kOpenStream, kLive, 0, 1, //
        kRegister, 0, kLive, 0, //
    };
}

// Appends the parts in order and adds nothing between them, so each part should end on a whole
// step; otherwise the next part's first byte is taken as an argument.
inline std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> all;
    for (const auto& p : parts) {
        all.insert(all.end(), p.begin(), p.end());
    }
    return all;
}

// Named seeds: whole programs a consumer runs.
inline std::vector<std::pair<std::string, std::vector<uint8_t>>> Seeds()
{
    // Both deliveries are a step byte and nine argument bytes. The seeds place them after a kStart
    // and follow each with a wait.
    const std::vector<uint8_t> deliver_whole = { kDeliver, 0, 0, 7, 0, 0, 0, 0, 1, 0x11 };
    const std::vector<uint8_t> deliver_chunks = { kDeliver, 0, 3, 24, 0, 0, 0, 64, 0, 0x22 };
    const std::vector<uint8_t> wait = { kGetData, kLive, 0x18 };
    // The names become file names under --write-seeds, so they must be unique and valid as such; a
    // repeated one would overwrite the earlier seed. In grab, both kRevoke steps say kLive: once
    // the first buffer is revoked, the other is the first live one.
    return {
        { "grab",
            Join({ OpenAll(),
                {
                    kAllocAndAnnounce, kLive, 4, 2, //
                    kAnnounce, kLive, 5, 3, //
                    kQueue, kLive, kLive, //
                    kQueue, kLive, kLive2, //
                    kStart, kLive, 0, //
                },
                deliver_whole, wait,
                { kBufferInfo, kLive, kLive, 1, 1, 0, kBufferInfo, kLive, kLive, 10, 1, 0, kBufferInfo, kLive, kLive,
                    22, 2, 0 },
                deliver_chunks, wait,
                {
                    kChunkData, kLive, kLive2, 1, //
                    kChunkData, kLive, kLive2, 3, //
                    kDSGetInfo, kLive, 1, 1, 0, //
                    kDSGetInfo, kLive, 4, 3, 5, //
                    kEventInfo, kLive, 1, 0, 1, 0, //
                    kStop, kLive, 0, //
                    kFlush, kLive, 3, //
                    kRevoke, kLive, kLive, 0, //
                    kRevoke, kLive, kLive, 0, //
                } }) },
        { "frame_count",
            Join({ OpenAll(),
                {
                    kAllocAndAnnounce, kLive, 4, 2, //
                    kAllocAndAnnounce, kLive, 4, 2, //
                    kFlush, kLive, 3, //
                    kStart, kLive, 1, //
                },
                deliver_whole, wait, deliver_whole, wait,
                {
                    kQueue, kLive, kLive, //
                    kStop, kLive, 0, //
                    kStart, kLive, 2, //
                },
                deliver_whole, wait,
                {
                    kFlush, kLive, 0, //
                    kGetData, kLive, 0x18, //
                    kFlush, kLive, 4, //
                    kStop, kLive, 0, //
                    kDSClose, kLive, //
                    kQueue, kStale, kStale, //
                    kDSGetInfo, kStale, 3, 1, 0, //
                } }) },
        { "information",
            Join({ OpenAll(),
                {
                    kDevGetPort, kLive, 1, //
                    kGCGetInfo, kLive, 0, 1, 0, //
                    kGCGetInfo, kLive, 6, 2, 0, //
                    kTLGetInfo, kLive, 2, 3, 4, //
                    kIFGetInfo, kLive, 1, 1, 0, //
                    kDevGetInfo, kLive, 5, 1, 0, //
                    kDevGetInfo, kLive, 210, 1, 0, //
                    kDSGetInfo, kLive, 8, 2, 0, //
                    kPortInfo, kLive, 12, 1, 0, //
                    kInterfaceId, kLive, 0, 2, 0, //
                    kDeviceId, kLive, 1, 1, 0, //
                    kStreamId, kLive, 0, 3, 2, //
                    kNumInterfaces, kLive, 1, //
                    kNumDevices, kLive, 1, //
                    kNumStreams, kLive, 1, //
                    kPortUrls, 0, kLive, 0, 1, 0, //
                    kPortUrls, 0, kLive, 1, 0, 0, 1, 0, //
                    kPortUrls, 3, kLive, 1, 0, 2, 1, 0, //
                    kLastError, 1, 1, 0, //
                    kParent, 2, kLive, 1, //
                } }) },
        { "ports",
            Join({ OpenAll(),
                {
                    kDevGetPort, kLive, 1, //
                    kReadPort, 0, kLive, 0, 0, 0x32, //
                    kWritePort, 0, kLive, 0, 4, 0x32, 1, 2, 3, 4, //
                    kReadPort, 4, kLive, 5, 0, 0x52, //
                    kWritePort, 4, kLive, 5, 0, 0x22, 0xDC, 0x05, //
                    kWritePort, 4, kLive, 6, 0, 0x22, 0x28, 0x23, //
                    kWritePort, 4, kLive, 7, 0, 0x22, 4, 0, //
                    kReadStacked, 3, kLive, 2, 1, 0, 1, 2, 4, 0, //
                    kWriteStacked, 1, kLive, 1, 1, 2, 0, //
                } }) },
        { "close_and_again",
            Join({ OpenAll(),
                {
                    kAllocAndAnnounce, kLive, 3, 2, //
                    kQueue, kLive, kLive, //
                    kStart, kLive, 0, //
                    kCloseLib, //
                    kDSGetInfo, kStale, 1, 1, 0, //
                    kInitLib, //
                    kDSGetInfo, kStale, 1, 1, 0, //
                    kQueue, kStale, kStale, //
                    kGetData, kStale, 0x18, //
                    kDevClose, kStale, //
                },
                OpenAll(),
                {
                    kDSClose, kOtherKind, //
                    kIFClose, kLive, //
                    kTLClose, kLive, //
                } }) },
    };
}

} // namespace gentl_calls
