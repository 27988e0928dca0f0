// The control-channel operations of one device.
#pragma once

#include <cstdint>

namespace gev {

class IControlChannel {
public:
    virtual int ReadRegister(unsigned int address, unsigned int& value) = 0;
    virtual int WriteRegister(unsigned int address, unsigned int value) = 0;
    virtual int ReadRegisterBatch(unsigned int* addresses, unsigned int* values, int* status, unsigned int count) = 0;
    virtual int WriteRegisterBatch(unsigned int* addresses, unsigned int* values, int* status, unsigned int count) = 0;
    virtual int ReadMemory(unsigned int address, unsigned char* data, unsigned int length) = 0;
    virtual int WriteMemory(unsigned int address, unsigned char* data, unsigned int length) = 0;
    virtual int PacketResend(unsigned long long block_id, unsigned int first, unsigned int last, bool extended) = 0;
    virtual ~IControlChannel() = default;
};

} // namespace gev
