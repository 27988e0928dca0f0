// Command nodes: executing writes CommandValue; the command is done once the value no longer reads back.
#include "command_node.h"

namespace GenApi_3_4::detail {

// Linking insists on both a place to write and a command value, so the later calls can rely on
// them. Execute writes that value through source_, and IsDone reads source_ back and compares it
// with the same value. Both take the lock first, and FromString ignores its text and simply
// executes.
void CommandNode::resolve()
{
    Node::resolve();
    source_.resolve(*this, false);
    if (!source_.present())
        throw PROPERTY_EXCEPTION("Command node '%s' has neither Value nor pValue", name().c_str());
    pCommandValue_ = refNode("pCommandValue");
    if (!pCommandValue_ && !prop("CommandValue"))
        throw PROPERTY_EXCEPTION("Command node '%s' has no CommandValue", name().c_str());
    if (Node* t = source_.pointer())
        addChild(t, writingChildren_);
}

int64_t CommandNode::commandValue()
{
    return pCommandValue_ ? pCommandValue_->getInt(false, false) : integer("CommandValue", 0);
}

gcstring CommandNode::ToString(bool, bool)
{
    throw LOGICAL_ERROR_EXCEPTION("Command node '%s' has no text form", name().c_str());
}

void CommandNode::FromString(const gcstring&, bool Verify)
{
    Execute(Verify);
}

bool CommandNode::IsValueCacheValid() const
{
    auto lk = lock();
    return source_.cacheValid();
}

void CommandNode::Execute(bool Verify)
{
    auto lk = lock();
    Busy busy(*this);
    checkWritable();
    source_.setInt(commandValue(), Verify);
}

bool CommandNode::IsDone(bool Verify)
{
    auto lk = lock();
    Busy busy(*this);
    const EAccessMode mode = accessMode();
    // A write-only command cannot be polled, so it counts as done at once. This test must come
    // before the readability check, which would throw for WO.
    if (mode == WO)
        return true;
    if (!GenApi_3_4::IsReadable(mode))
        throw ACCESS_EXCEPTION(
            "Node is not readable : command '%s' has access mode %s", name().c_str(), accessModeName(mode));
    // The read bypasses the cache so that polling sees progress: with a command value of 1,
    // reading 1 means still running and 0 means done.
    return source_.getInt(Verify, true) != commandValue();
}

} // namespace GenApi_3_4::detail
