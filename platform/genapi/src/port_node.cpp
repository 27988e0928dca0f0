// Port nodes: forward register access to the port the application connected.
#include "port_node.h"

#include "node_context.h"

namespace GenApi_3_4::detail {

// Connecting stores the application's port, works out the byte swap and reports the node as
// changed. Public reads and writes then take the lock and use that port; registers call the locked
// forms directly.
void PortNode::connect(IPort* port)
{
    impl_ = port;
    implBase_ = port;
    // Starts again from the description at each connect, so an earlier port's inversion does not
    // persist. Yes here and Yes from the port cancel out.
    swap_ = text("SwapEndianess") == "Yes";
    if (auto* construct = dynamic_cast<IPortConstruct*>(port)) {
        construct->SetPortImpl(this);
        if (construct->GetSwapEndianess() == Yes)
            swap_ = !swap_;
    }
    map_.changed(this, true);
}

EAccessMode PortNode::baseAccess() const
{
    return implBase_ ? implBase_->GetAccessMode() : NA;
}

void PortNode::Read(void* pBuffer, int64_t Address, int64_t Length)
{
    auto lk = lock();
    readLocked(pBuffer, Address, Length);
}

void PortNode::Write(const void* pBuffer, int64_t Address, int64_t Length)
{
    auto lk = lock();
    writeLocked(pBuffer, Address, Length);
}

void PortNode::notConnected() const
{
    throw ACCESS_EXCEPTION("Port '%s' is not connected", name().c_str());
}

} // namespace GenApi_3_4::detail
