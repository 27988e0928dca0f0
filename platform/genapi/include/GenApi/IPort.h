// IPort and its companions: register access to a device, the port set-up and the replay of writes.
#pragma once

#include "GenApi/IBase.h"

namespace GenApi_3_4 {

struct GENAPI_EXPORT IPort : virtual public IBase {
    virtual void Read(void* pBuffer, int64_t Address, int64_t Length) = 0;
    virtual void Write(const void* pBuffer, int64_t Address, int64_t Length) = 0;
};

// Given to a port implementation when a node map connects it.
struct GENAPI_EXPORT IPortConstruct : virtual public IPort {
    virtual void SetPortImpl(IPort* pPort) = 0;
    virtual EYesNo GetSwapEndianess() = 0;
};

// A recorded series of writes that can be played back to a port.
struct GENAPI_EXPORT IPortWriteList {
    virtual void Write(const void* pBuffer, int64_t Address, int64_t Length) = 0;
    virtual void Replay(IPort* pPort) = 0;
    virtual ~IPortWriteList() = default;
};

struct GENAPI_EXPORT IPortReplay : virtual public IPort {
    virtual void Replay(IPortWriteList* pPortRecorder, bool Invalidate = true) = 0;
};

} // namespace GenApi_3_4
