// PortNode: the Port element of a description, through which registers reach a connected IPort.
#pragma once

#include "node.h"

namespace GenApi_3_4::detail {

class PortNode : public Node, public IPort {
public:
    PortNode(NodeContext& map, NodeDesc desc)
        : Node(map, std::move(desc), intfIPort)
    {
    }

    void connect(IPort* port);
    bool swapsEndianess() const { return swap_; }
    EAccessMode baseAccess() const override;
    bool shallowBaseAccess() const override { return true; }

    void Read(void* pBuffer, int64_t Address, int64_t Length) override;
    void Write(const void* pBuffer, int64_t Address, int64_t Length) override;
    // The access the registers on this port get from it. The connected port's own mode is asked every
    // time: it may change without notice.
    EAccessMode portAccess() const
    {
        return plainAccess_ ? imposeAccess(implBase_ ? implBase_->GetAccessMode() : NA, imposed_) : accessMode();
    }
    // Where only the connected port's own mode and the mode imposed on this node decide portAccess: both,
    // the port asked as portAccess asks it. False where portAccess must decide.
    bool plainModes(EAccessMode& own, EAccessMode& imposed) const
    {
        if (!plainAccess_)
            return false;
        own = implBase_ ? implBase_->GetAccessMode() : NA;
        imposed = imposed_;
        return true;
    }
    // For registers, which already hold the map's lock.
    void readLocked(void* buffer, int64_t address, int64_t length)
    {
        if (!impl_)
            notConnected();
        impl_->Read(buffer, address, length);
    }
    void writeLocked(const void* buffer, int64_t address, int64_t length)
    {
        if (!impl_)
            notConnected();
        impl_->Write(buffer, address, length);
    }

private:
    [[noreturn]] void notConnected() const;

    IPort* impl_ = nullptr;
    const IBase* implBase_ = nullptr; // the same port, its virtual base found once
    bool swap_ = false;
};

} // namespace GenApi_3_4::detail
