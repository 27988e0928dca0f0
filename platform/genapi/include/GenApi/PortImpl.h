// CPortImpl: the base class for ports that applications hand to a node map.
#pragma once

#include "GenApi/INode.h"
#include "GenApi/IPort.h"

namespace GenApi_3_4 {

class GENAPI_EXPORT CPortImpl : public IPortConstruct, public IPortReplay {
public:
    CPortImpl() = default;
    ~CPortImpl() override;

    EAccessMode GetAccessMode() const override = 0;
    void Read(void* pBuffer, int64_t Address, int64_t Length) override = 0;
    void Write(const void* pBuffer, int64_t Address, int64_t Length) override = 0;

    // The node map hands over its port node here; InvalidateNode goes through it.
    void SetPortImpl(IPort* pPort) override;
    EYesNo GetSwapEndianess() override;
    void Replay(IPortWriteList* pPortRecorder, bool Invalidate = true) override;

    // Drops the cached values of every register read through this port.
    void InvalidateNode();

protected:
    IPort* m_pPort = nullptr;
};

} // namespace GenApi_3_4
