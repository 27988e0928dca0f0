// CommandNode: writes its command value to start an action and reads back whether it is done.
#pragma once

#include "value_source.h"

namespace GenApi_3_4::detail {

class CommandNode : public Node, public ICommand {
public:
    CommandNode(NodeContext& map, NodeDesc desc)
        : Node(map, std::move(desc), intfICommand)
    {
    }

    void resolve() override;
    EAccessMode baseAccess() const override { return source_.access(); }
    bool ownCacheValid() const override { return source_.cacheValid(); }

    INode* GetNode() override { return this; }
    gcstring ToString(bool Verify = false, bool IgnoreCache = false) override;
    void FromString(const gcstring& ValueStr, bool Verify = true) override;
    bool IsValueCacheValid() const override;
    void Execute(bool Verify = true) override;
    bool IsDone(bool Verify = true) override;

private:
    int64_t commandValue();
    ValueSource source_;
    Node* pCommandValue_ = nullptr;
};

} // namespace GenApi_3_4::detail
