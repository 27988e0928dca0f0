// GigE Vision control protocol: header layout, command codes, bootstrap registers and result codes.
#pragma once

#include <atomic>
#include <cstdint>

namespace gev {

constexpr uint16_t kGvcpPort = 3956;
constexpr uint8_t kGvcpKey = 0x42;
constexpr uint8_t kFlagAckRequired = 0x01;
constexpr uint8_t kFlagExtended = 0x10; // DISCOVERY: broadcast ack allowed; PACKETRESEND/events: 64-bit ids
constexpr int kGvcpHeaderSize = 8;
constexpr int kGvcpBufferSize = 576;

// name, command code, acknowledge code (0: none)
#define GEV_GVCP_COMMANDS(X)                                                                                           \
    X(Discovery, 0x0002, 0x0003)                                                                                       \
    X(ForceIp, 0x0004, 0x0005)                                                                                         \
    X(PacketResend, 0x0040, 0x0000)                                                                                    \
    X(ReadReg, 0x0080, 0x0081)                                                                                         \
    X(WriteReg, 0x0082, 0x0083)                                                                                        \
    X(ReadMem, 0x0084, 0x0085)                                                                                         \
    X(WriteMem, 0x0086, 0x0087)                                                                                        \
    X(Event, 0x00C0, 0x00C1)                                                                                           \
    X(EventData, 0x00C2, 0x00C3)

enum class Gvcp : uint16_t {
#define GEV_X(name, cmd, ack) name = cmd,
    GEV_GVCP_COMMANDS(GEV_X)
#undef GEV_X
};

constexpr uint16_t kPendingAck = 0x0089;
constexpr uint16_t ack_code_of(Gvcp c)
{
    return static_cast<uint16_t>(static_cast<uint16_t>(c) + 1);
}

constexpr int kMaxReadRegs = 135;
constexpr int kMaxWriteRegs = 67;
constexpr unsigned kMemChunk = 536;

// Device statuses that the core looks at by value.
constexpr int kStatusAccessDenied = 0x8006;
constexpr int kStatusBadHeader = 0x800E;
constexpr int kStatusBadAck = 0x8FFF;
constexpr int kStatusPacketUnavailable = 0x800C;
constexpr int kStatusPacketNotYetAvailable = 0x8011;
constexpr int kStatusPacketRemoved = 0x8012;
constexpr uint16_t kStatusResent = 0x0100;

// Engine results (never on the wire).
enum EngineResult : int {
    kOk = 0,
    kNoSocket = -1,
    kSendFailed = -2,
    kWaitFailed = -3,
    kTimedOut = -4,
};

// Bootstrap registers used by the core.
namespace reg {
constexpr uint32_t NetworkCapability = 0x0010;
constexpr uint32_t NetworkConfig = 0x0014;
constexpr uint32_t DeviceVersion = 0x0088;
constexpr uint32_t FirstUrl = 0x0200;
constexpr uint32_t PersistentIp = 0x064C;
constexpr uint32_t PersistentMask = 0x065C;
constexpr uint32_t PersistentGateway = 0x066C;
constexpr uint32_t MessageChannels = 0x0900;
constexpr uint32_t MessageChannelCaps = 0x0930;
constexpr uint32_t GvcpCapability = 0x0934;
constexpr uint32_t HeartbeatTimeout = 0x0938;
constexpr uint32_t Ccp = 0x0A00;
constexpr uint32_t Mcp = 0x0B00;
constexpr uint32_t Mcda = 0x0B10;
constexpr uint32_t Mcsp = 0x0B1C;
constexpr uint32_t Scp = 0x0D00;
constexpr uint32_t Scps = 0x0D04;
constexpr uint32_t Scda = 0x0D18;
constexpr uint32_t Scsp = 0x0D1C;
} // namespace reg

// GVCP capability bits the core acts on.
constexpr uint32_t kGvcpCapPacketResend = 0x4;
constexpr uint32_t kGvcpCapEvent = 0x8;
constexpr uint32_t kGvcpCapEventData = 0x10;

constexpr uint32_t kScpsFireTestPacket = 0x80000000u;
constexpr uint32_t kScpsDontFragment = 0x40000000u;

// Writes the 8-byte command header.
void put_command_header(uint8_t* buf, uint8_t flags, uint16_t command, uint16_t length, uint16_t id);

// A checked view of a received acknowledgement: the length field is bounded by the bytes received.
struct AckView {
    uint16_t status = 0;
    uint16_t ack = 0;
    uint16_t id = 0;
    uint16_t length = 0; // payload bytes actually present
    const uint8_t* payload = nullptr;
};
// False for datagrams shorter than a header.
bool parse_ack(const uint8_t* data, int size, AckView& out);

// The 16-bit request-id counter of one device or one IP-configuration run. The receive, resend and
// caller threads all draw ids from it, so taking the next id is atomic; 0 is skipped.
class RequestIdCounter {
public:
    explicit RequestIdCounter(uint16_t start = 0)
        : value_(start)
    {
    }
    uint16_t next()
    {
        uint16_t current = value_.load(std::memory_order_relaxed);
        uint16_t following;
        do {
            following = static_cast<uint16_t>(current + 1);
            if (following == 0) {
                following = 1;
            }
        } while (!value_.compare_exchange_weak(current, following, std::memory_order_relaxed));
        return following;
    }
    void set(uint16_t v) { value_.store(v, std::memory_order_relaxed); }
    uint16_t last() const { return value_.load(std::memory_order_relaxed); }

private:
    std::atomic<uint16_t> value_;
};

} // namespace gev
