// IStreamChannel: what the frame assembly needs of its stream channel.
#pragma once

#include <cstdint>

namespace gev {

class IStreamChannel {
public:
    virtual bool PopFromPool(void*& descriptor) = 0;
    virtual void PushToQueue(void* descriptor) = 0;
    virtual int PacketResend(unsigned long long block_id, unsigned int first, unsigned int last, bool extended) = 0;
    virtual unsigned GetBytesToRecv() = 0;
    virtual unsigned GetManufactureType() = 0;
    virtual ~IStreamChannel() = default;
};

} // namespace gev
