// Fuzz target: arbitrary datagrams into the acknowledgement, discovery, CCP and event parsers.
#include "discovery_records.h"
#include "gev/gvcp.h"
#include "message_channel.h"

#include <cstddef>
#include <cstdint>

namespace {

// Feeds each input as one datagram to the acknowledgement, discovery and CCP parsers and then to a
// message channel, whose stub device fails single accesses and completes none in a batch.
class NoDevice final : public gev::IControlChannel {
public:
    int ReadRegister(unsigned int, unsigned int&) override { return -1; }
    int WriteRegister(unsigned int, unsigned int) override { return -1; }
    int ReadRegisterBatch(unsigned int*, unsigned int*, int*, unsigned int) override { return 0; }
    int WriteRegisterBatch(unsigned int*, unsigned int*, int*, unsigned int) override { return 0; }
    int ReadMemory(unsigned int, unsigned char*, unsigned int) override { return -1; }
    int WriteMemory(unsigned int, unsigned char*, unsigned int) override { return -1; }
    int PacketResend(unsigned long long, unsigned int, unsigned int, bool) override { return -1; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int n = static_cast<int>(size > 4096 ? 4096 : size);
    gev::AckView ack;
    if (gev::parse_ack(data, n, ack) && ack.length > 0) {
        // The volatile read is kept by the compiler, so a payload length reaching past the
        // datagram becomes an access the sanitizer sees.
        volatile uint8_t last = ack.payload[ack.length - 1];
        (void)last;
    }
    gev::DeviceParam record {};
    gev::parse_discovery_ack(data, n, record);
    gev::parse_ccp_answer(data, n);
    // Built once per process, so whatever the channel keeps carries over from one input to the
    // next.
    static NoDevice device;
    static gev::CMessageChannel channel(device, 0, 0);
    channel.OnRcv(reinterpret_cast<const char*>(data), n, 0, 0);
    return 0;
}
