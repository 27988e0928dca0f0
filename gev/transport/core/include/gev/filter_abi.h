// What the packet-filter kernel service and its client agree on: selectors, the start-grab block, the buffer header.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gev {

// Fixes the binary contract between a kernel service and its user-space client, so a change here
// must reach both sides together. The client steers the service through numbered selectors and
// fixed-size request blocks, whose layout is checked at compile time. Frames come back in shared
// buffers, described by fields at fixed byte offsets in front of the payload. The kernel numbers
// its results differently from BufferResult, and the GEV_KERNEL_RESULTS table translates one into
// the other.
constexpr const char* kFilterServiceName = "LyxGevService";
constexpr uint16_t kFilterInterfaceVersion = 0x0102;

// name, selector
#define GEV_FILTER_SELECTORS(X)                                                                                        \
    X(GetVer, 0xc0047a01u)                                                                                             \
    X(StartGrab, 0xc0047a02u)                                                                                          \
    X(StopGrab, 0xc0047a03u)                                                                                           \
    X(QueueBuf, 0xc0047a04u)                                                                                           \
    X(SetGrabTimeout, 0xc0047a08u)                                                                                     \
    X(Grab, 0xc0047a09u)                                                                                               \
    X(SetLogLevel, 0xc0047a14u)                                                                                        \
    X(ShmStart, 0xc0047a29u)                                                                                           \
    X(ShmEnd, 0xc0047a2au)

// The enumerators come straight from the table, so a new selector needs only a new row there; the
// values have gaps and must be written out.
enum class FilterSelector : uint32_t {
// Turns a row such as X(Grab, 0xc0047a09u) into Grab = 0xc0047a09u. The macro is undefined again
// because other headers define their own GEV_X.
#define GEV_X(name, value) name = value,
    GEV_FILTER_SELECTORS(GEV_X)
#undef GEV_X
};

// The underlying type is 64 bits wide to fill ShmRequest::type exactly.
enum ShmType : uint64_t { kShmAllocate = 1, kShmRelease = 2 };

// Two 64-bit words leave no room for padding, so the block has the same layout in 32-bit and
// 64-bit builds.
struct ShmRequest {
    uint64_t type;
    uint64_t value;
};
static_assert(sizeof(ShmRequest) == 16);

// Fields may not be reordered, resized or inserted: the service reads this block by position.
// Addresses and ports each take a full 32-bit word.
struct _grab_param_ {
    uint32_t reserved0;
    uint32_t hostIp;
    uint32_t camIp;
    uint32_t hostPort;
    uint32_t camPort;
    // Brings the words before sz to six, 24 bytes, so that sz falls on an 8-byte boundary without
    // padding that could differ between builds.
    uint32_t reserved1;
    uint64_t sz;
    uint32_t pksz;
    uint32_t grabTimeout;
    uint32_t refreshPayload;
    uint32_t refreshVal;
    uint32_t blf;
    uint32_t rrs;
    uint32_t rrsi;
    uint32_t rrsmax;
    uint32_t rst;
    uint32_t rsti;
    uint32_t ovd;
    uint32_t cws;
};
// 24 bytes before sz, 8 for sz and twelve 32-bit words after it make 80.
static_assert(sizeof(_grab_param_) == 80);
// The size alone would not notice a moved field, so three offsets are pinned too. Swapping two
// neighbours of equal width, such as hostIp and camIp, still passes these checks.
static_assert(offsetof(_grab_param_, sz) == 24);
static_assert(offsetof(_grab_param_, pksz) == 32);
static_assert(offsetof(_grab_param_, cws) == 76);

// The 512-byte header at the start of every shared buffer; the payload follows it.
constexpr size_t kPayloadHeaderSize = 512;
namespace header {
// Offsets count from the start of the shared buffer, not from the data address that NewBuf
// returns, which lies 512 bytes further on.
constexpr size_t BufferHandle = 0;
constexpr size_t Capacity = 8;
constexpr size_t DescriptorHandle = 16;
constexpr size_t BlockId = 24;
constexpr size_t Result = 32;
constexpr size_t LeaderReceived = 36;
constexpr size_t TrailerReceived = 40;
constexpr size_t PacketsReceived = 44;
constexpr size_t PacketsExpected = 48;
constexpr size_t PacketsRequested = 52;
constexpr size_t ResendRequests = 56;
// Payload bytes written into the buffer, resent packets once; the client reports them as the size filled.
constexpr size_t PayloadBytesFilled = 60;
constexpr size_t FirstTick = 64;
constexpr size_t LastTick = 72;
constexpr size_t PayloadType = 80;
// Together with PayloadType this fills bytes 80 to 87, which keeps the 64-bit Timestamp at 88
// aligned.
constexpr size_t PixelFormat = 84;
constexpr size_t Timestamp = 88;
constexpr size_t SizeX = 96;
constexpr size_t SizeY = 100;
constexpr size_t OffsetX = 104;
constexpr size_t OffsetY = 108;
constexpr size_t PaddingX = 112;
// Only two bytes after PaddingX: both are 16-bit fields, and a 32-bit read at 112 would mix them.
constexpr size_t PaddingY = 114;
constexpr size_t TrailerSizeY = 116;
constexpr size_t ChunkLength = 120;
constexpr size_t ChunkLayoutId = 124;
} // namespace header

// kernel result, buffer result code (the descriptor's result)
#define GEV_KERNEL_RESULTS(X)                                                                                          \
    X(0, 0)                                                                                                            \
    X(1, 3)                                                                                                            \
    X(2, 3)                                                                                                            \
    X(3, 5)                                                                                                            \
    X(4, 1)                                                                                                            \
    X(5, 1)                                                                                                            \
    X(6, 2)                                                                                                            \
    X(7, 3)                                                                                                            \
    X(8, 3)                                                                                                            \
    X(9, 3)                                                                                                            \
    X(10, 4)                                                                                                           \
    X(11, 4)                                                                                                           \
    X(12, 4)                                                                                                           \
    X(13, 7)                                                                                                           \
    X(14, 7)

// Frames whose packets all came but not the bytes their leader promised, and leaders beyond the buffer.
constexpr uint32_t kKernelShort = 13;
// Results 13 and 14 both map to buffer result 7, so code that must tell them apart has to look at
// the kernel value before it is mapped.
constexpr uint32_t kKernelLargerThanBuffer = 14;

// The descriptor's result code for a kernel result; 3 ("discard") for unknown values.
uint32_t map_kernel_result(uint32_t kernel_result);

} // namespace gev
