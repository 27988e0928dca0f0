// StringNode and StringRegNode: text features held in memory, behind a pointer or in a register.
#pragma once

#include "register_backed.h"
#include "value_node.h"
#include "value_source.h"

namespace GenApi_3_4::detail {

// Text nodes share a base that carries the IString interface and leaves reading, writing and the
// length limit to three pure virtual hooks. StringNode forwards reads and writes to its
// ValueSource, while StringRegNode takes its limit from the register behind it. ToString and
// FromString, inherited from ValueNode, arrive at getText and setText with the node lock already
// held.
class StringBase : public ValueNode<IString> {
public:
    StringBase(NodeContext& map, NodeDesc desc)
        : ValueNode(map, std::move(desc), intfIString)
    {
    }

    void SetValue(const gcstring& Value, bool Verify = true) override;
    gcstring GetValue(bool Verify = false, bool IgnoreCache = false) override;
    int64_t GetMaxLength() override;

    std::string getText(bool verify, bool ignoreCache) override;
    void setText(const std::string& text, bool verify) override;

protected:
    virtual std::string readValue(bool verify, bool ignoreCache) = 0;
    virtual void writeValue(const std::string& value, bool verify) = 0;
    virtual int64_t maxLength() = 0;
};

class StringNode : public StringBase {
public:
    using StringBase::StringBase;
    void resolve() override;
    // Access follows the slot in use: a node without a value reports NA, a plain constant RW, and
    // a pointer the mode of its target.
    EAccessMode baseAccess() const override { return source_.access(); }
    bool ownCacheValid() const override { return source_.cacheValid(); }

protected:
    std::string readValue(bool verify, bool ignoreCache) override { return source_.getText(verify, ignoreCache); }
    void writeValue(const std::string& value, bool verify) override { source_.setText(value, verify); }
    int64_t maxLength() override;

private:
    ValueSource source_;
};

class StringRegNode : public RegisterBacked<StringBase> {
public:
    using RegisterBacked::RegisterBacked;
    void resolve() override;

protected:
    std::string readValue(bool verify, bool ignoreCache) override;
    void writeValue(const std::string& value, bool verify) override;
    int64_t maxLength() override { return reg_.length(); }

private:
};

} // namespace GenApi_3_4::detail
