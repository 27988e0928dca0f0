// EnumerationNode and EnumEntryNode: a feature that takes one of its named entries.
#pragma once

#include "value_node.h"
#include "value_source.h"

namespace GenApi_3_4::detail {

// Models a choice as one integer source plus a list of entry nodes, each pairing a fixed integer
// with a fixed name. Entries are added first, then resolve links them to the enumeration, and from
// then on reads and writes translate through that list. The enumeration keeps bare pointers, so
// the entries must live as long as it does.
class EnumEntryNode : public Node, public IEnumEntry {
public:
    EnumEntryNode(NodeContext& map, NodeDesc desc, std::string symbolic);

    void resolve() override;
    // An entry is a constant: its base mode is read-only, in line with FromString, which throws.
    EAccessMode baseAccess() const override { return RO; }
    int64_t value() const { return value_; }
    const std::string& symbolic() const { return symbolic_; }

    INode* GetNode() override { return this; }
    gcstring ToString(bool Verify = false, bool IgnoreCache = false) override;
    void FromString(const gcstring& ValueStr, bool Verify = true) override;
    bool IsValueCacheValid() const override { return true; }
    int64_t GetValue() override;
    gcstring GetSymbolic() const override;
    double GetNumericValue() override;
    bool IsSelfClearing() override;

private:
    // Starts as the constructor argument and may be replaced by the Symbolic element.
    std::string symbolic_;
    int64_t value_ = 0;
};

class EnumerationNode : public ValueNode<IEnumeration> {
public:
    EnumerationNode(NodeContext& map, NodeDesc desc)
        : ValueNode(map, std::move(desc), intfIEnumeration)
    {
    }

    void resolve() override;
    // The entry must not be null, since the searches dereference it without a test. Call order
    // sets the search order and the order GetEntries reports.
    void addEntry(EnumEntryNode* entry) { entries_.push_back(entry); }
    EAccessMode baseAccess() const override { return source_.access(); }
    bool ownCacheValid() const override { return source_.cacheValid(); }
    // Lets a float node accept an enumeration behind its pValue; its resolve refuses targets that
    // answer false.
    bool hasNumericValue() const override { return true; }
    int64_t getInt(bool verify, bool ignoreCache) override;
    void setInt(int64_t value, bool verify) override;
    int64_t intMin() override;
    int64_t intMax() override;
    std::string getText(bool verify, bool ignoreCache) override;
    void setText(const std::string& text, bool verify) override;
    EnumEntryNode* entryByName(const std::string& symbolic) const;

    void GetSymbolics(StringList_t& Symbolics) override;
    void GetEntries(NodeList_t& Entries) override;
    void SetIntValue(int64_t Value, bool Verify = true) override;
    int64_t GetIntValue(bool Verify = false, bool IgnoreCache = false) override;
    IEnumEntry* GetEntryByName(const gcstring& Symbolic) override;
    IEnumEntry* GetEntry(int64_t IntValue) override;
    IEnumEntry* GetCurrentEntry(bool Verify = false, bool IgnoreCache = false) override;

private:
    // Returns null when no entry has the value, while current throws in that case.
    EnumEntryNode* entryByValue(int64_t value) const;
    EnumEntryNode* current(bool verify, bool ignoreCache);

    ValueSource source_;
    std::vector<EnumEntryNode*> entries_;
};

} // namespace GenApi_3_4::detail
