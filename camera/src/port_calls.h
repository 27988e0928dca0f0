// IPortCalls: the GenTL port functions a module's port object calls, served by the producer that owns it.
#pragma once

#include <GenTL/GenTL.h>
#include <cstddef>
#include <cstdint>

class IPortCalls {
public:
    virtual int GCReadPort(PORT_HANDLE hPort, uint64_t iAddress, void* pBuffer, size_t* piSize) = 0;
    virtual int GCWritePort(PORT_HANDLE hPort, uint64_t iAddress, const void* pBuffer, size_t* piSize) = 0;
    virtual int GCGetPortURL(PORT_HANDLE hPort, char* sURL, size_t* piSize) = 0;

protected:
    ~IPortCalls() = default;
};
