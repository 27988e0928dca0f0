// A device end for a stream channel driven without a device: the packet size asked for, no source port (so the
// channel's socket stays unconnected and any local sender reaches it), every write taken.
#pragma once

#include "gev/control_channel.h"
#include "gev/gvcp.h"

namespace gev::test {

class QuietDevice final : public IControlChannel {
public:
    explicit QuietDevice(unsigned packet_size)
        : packet_size_(packet_size)
    {
    }
    int ReadRegister(unsigned address, unsigned& value) override
    {
        value = address == reg::Scps ? packet_size_ : 0;
        return 0;
    }
    int WriteRegister(unsigned, unsigned) override { return 0; }
    int ReadRegisterBatch(unsigned* addresses, unsigned* values, int*, unsigned count) override
    {
        for (unsigned i = 0; i < count; ++i) {
            ReadRegister(addresses[i], values[i]);
        }
        return static_cast<int>(count);
    }
    int WriteRegisterBatch(unsigned*, unsigned*, int*, unsigned count) override { return static_cast<int>(count); }
    int ReadMemory(unsigned, unsigned char*, unsigned) override { return 0; }
    int WriteMemory(unsigned, unsigned char*, unsigned) override { return 0; }
    int PacketResend(unsigned long long, unsigned, unsigned, bool) override { return 0; }

private:
    unsigned packet_size_;
};

} // namespace gev::test
