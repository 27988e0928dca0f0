// IStreamChannel: what the frame assembly needs of its stream channel.
#pragma once

#include "gev/control_channel.h"

#include <cstdint>

namespace gev {

class IStreamChannel {
public:
    virtual bool PopFromPool(void*& descriptor) = 0;
    virtual void PushToQueue(void* descriptor) = 0;
    virtual int PacketResend(unsigned long long block_id, unsigned int first, unsigned int last, bool extended) = 0;
    // The requests one receive batch or resend check gathered; the number sent.
    virtual unsigned PacketResendBatch(const ResendCommand* commands, unsigned count)
    {
        return resend_each(commands, count,
            [this](const ResendCommand& c) { return PacketResend(c.block_id, c.first, c.last, c.extended); });
    }
    virtual unsigned GetBytesToRecv() = 0;
    // False for a device that does not declare PACKETRESEND: it is never asked for packets.
    virtual bool TakesResend() { return true; }
    virtual unsigned GetManufactureType() = 0;
    virtual ~IStreamChannel() = default;
};

} // namespace gev
