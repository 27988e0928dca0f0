// The control-channel operations of one device.
#pragma once

#include <cstdint>

namespace gev {

// One PACKETRESEND command: packets [first, last] of a block.
struct ResendCommand {
    unsigned long long block_id;
    unsigned int first;
    unsigned int last;
    bool extended;
};

// Sends each command through `resend` (0 on success); the number sent.
template <typename Resend> unsigned resend_each(const ResendCommand* commands, unsigned count, Resend resend)
{
    unsigned sent = 0;
    for (unsigned i = 0; i < count; ++i) {
        sent += resend(commands[i]) == 0 ? 1 : 0;
    }
    return sent;
}

class IControlChannel {
public:
    virtual int ReadRegister(unsigned int address, unsigned int& value) = 0;
    virtual int WriteRegister(unsigned int address, unsigned int value) = 0;
    virtual int ReadRegisterBatch(unsigned int* addresses, unsigned int* values, int* status, unsigned int count) = 0;
    virtual int WriteRegisterBatch(unsigned int* addresses, unsigned int* values, int* status, unsigned int count) = 0;
    virtual int ReadMemory(unsigned int address, unsigned char* data, unsigned int length) = 0;
    virtual int WriteMemory(unsigned int address, unsigned char* data, unsigned int length) = 0;
    virtual int PacketResend(unsigned long long block_id, unsigned int first, unsigned int last, bool extended) = 0;
    // Several commands at once; the number sent. A channel that cannot batch sends them one by one.
    virtual unsigned PacketResendBatch(const ResendCommand* commands, unsigned count)
    {
        return resend_each(commands, count,
            [this](const ResendCommand& c) { return PacketResend(c.block_id, c.first, c.last, c.extended); });
    }
    virtual ~IControlChannel() = default;
};

} // namespace gev
