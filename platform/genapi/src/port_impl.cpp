// CPortImpl: the default parts of an application port.
#include "GenApi/Pointer.h"
#include "GenApi/PortImpl.h"

namespace GenApi_3_4 {

// Remembers the port it is given, replays recorded writes through itself and passes invalidation
// on to the remembered port's node.
CPortImpl::~CPortImpl() = default;

void CPortImpl::SetPortImpl(IPort* pPort)
{
    m_pPort = pPort;
}

EYesNo CPortImpl::GetSwapEndianess()
{
    return No;
}

void CPortImpl::Replay(IPortWriteList* pPortRecorder, bool Invalidate)
{
    if (!pPortRecorder)
        return;
    pPortRecorder->Replay(this);
    if (Invalidate)
        InvalidateNode();
}

void CPortImpl::InvalidateNode()
{
    // The cast gives null for an unset port or one that is not a node, and the call then does
    // nothing.
    if (auto* node = dynamic_cast<INode*>(m_pPort))
        node->InvalidateNode();
}

} // namespace GenApi_3_4
