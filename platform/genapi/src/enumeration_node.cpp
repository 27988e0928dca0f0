// Enumerations: entries with values and availability, selection by name or by value.
#include "enumeration_node.h"

#include <algorithm>

namespace GenApi_3_4::detail {

// Maps between the integer held by source_ and the entries that give it a name. Reads go from
// source_ to an integer and, for text, on to the matching entry; writes by name find the entry
// first and then pass its value down the integer path. The public methods take the lock and hand
// over to the internal ones. Entry values and names are fixed in the constructor, so lookups never
// touch the device.
EnumEntryNode::EnumEntryNode(NodeContext& map, NodeDesc desc, std::string symbolic)
    : Node(map, std::move(desc), intfIEnumEntry)
    , symbolic_(std::move(symbolic))
{
    value_ = integer("Value", 0);
    // A non-empty Symbolic element replaces the name passed to the constructor; an empty one
    // leaves that name in force.
    if (const auto* s = prop("Symbolic"); s && !s->text.empty())
        symbolic_ = s->text;
}

void EnumEntryNode::resolve()
{
    Node::resolve();
}

gcstring EnumEntryNode::ToString(bool, bool)
{
    return symbolic_;
}

void EnumEntryNode::FromString(const gcstring&, bool)
{
    throw ACCESS_EXCEPTION("Node is not writable : enumeration entry '%s'", name().c_str());
}

int64_t EnumEntryNode::GetValue()
{
    return value_;
}
gcstring EnumEntryNode::GetSymbolic() const
{
    return symbolic_;
}

double EnumEntryNode::GetNumericValue()
{
    auto lk = lock();
    // Without a NumericValue element the entry's integer value stands in, converted to double.
    return prop("NumericValue") ? number("NumericValue", 0) : static_cast<double>(value_);
}

bool EnumEntryNode::IsSelfClearing()
{
    return text("IsSelfClearing") == "Yes";
}

void EnumerationNode::resolve()
{
    Node::resolve();
    source_.resolve(*this, false);
    if (!source_.present())
        throw PROPERTY_EXCEPTION("Enumeration node '%s' has neither Value nor pValue", name().c_str());
    if (Node* t = source_.pointer())
        addChild(t, writingChildren_);
    // Entries become children here, so they must have been added before resolve runs.
    for (EnumEntryNode* e : entries_)
        addChild(e, readingChildren_);
}

// Searches in the order the entries were added: if two share a value, the first one is returned.
// An unknown value gives null, which callers must test.
EnumEntryNode* EnumerationNode::entryByValue(int64_t value) const
{
    for (EnumEntryNode* e : entries_)
        if (e->value() == value)
            return e;
    return nullptr;
}

EnumEntryNode* EnumerationNode::entryByName(const std::string& symbolic) const
{
    for (EnumEntryNode* e : entries_)
        if (e->symbolic() == symbolic)
            return e;
    return nullptr;
}

int64_t EnumerationNode::getInt(bool verify, bool ignoreCache)
{
    Busy busy(*this);
    checkReadable();
    const int64_t v = source_.getInt(verify, ignoreCache);
    // Without verify an integer that matches no entry is returned as it is; callers that need an
    // entry must check for themselves.
    if (verify && !entryByValue(v))
        throw OUT_OF_RANGE_EXCEPTION(
            "Enumeration '%s' holds %lld, which is none of its entries", name().c_str(), static_cast<long long>(v));
    return v;
}

void EnumerationNode::setInt(int64_t value, bool verify)
{
    checkWritable();
    // With verify the value must belong to an entry that is currently available. Without it any
    // integer goes on to source_, provided the node is writable.
    if (verify) {
        EnumEntryNode* e = entryByValue(value);
        if (!e)
            throw OUT_OF_RANGE_EXCEPTION(
                "Enumeration '%s' has no entry with the value %lld", name().c_str(), static_cast<long long>(value));
        if (!GenApi_3_4::IsAvailable(e->accessMode()))
            throw ACCESS_EXCEPTION(
                "Entry '%s' of enumeration '%s' is not available", e->symbolic().c_str(), name().c_str());
    }
    Busy busy(*this);
    source_.setInt(value, verify);
}

int64_t EnumerationNode::intMin()
{
    int64_t lo = 0;
    // The flag makes the first entry set the start value: entries 3 and 5 give 3, where a plain
    // start at 0 would give 0. Without entries the result is 0.
    bool first = true;
    for (EnumEntryNode* e : entries_)
        if (first || e->value() < lo)
            lo = e->value(), first = false;
    return lo;
}

int64_t EnumerationNode::intMax()
{
    int64_t hi = 0;
    // Needed for all-negative entries: -5 and -2 give -2, not 0.
    bool first = true;
    for (EnumEntryNode* e : entries_)
        if (first || e->value() > hi)
            hi = e->value(), first = false;
    return hi;
}

EnumEntryNode* EnumerationNode::current(bool verify, bool ignoreCache)
{
    const int64_t v = getInt(verify, ignoreCache);
    EnumEntryNode* e = entryByValue(v);
    // Repeats the test in getInt because that one is skipped without verify, and getText
    // dereferences the result.
    if (!e)
        throw OUT_OF_RANGE_EXCEPTION(
            "Enumeration '%s' holds %lld, which is none of its entries", name().c_str(), static_cast<long long>(v));
    return e;
}

std::string EnumerationNode::getText(bool verify, bool ignoreCache)
{
    return current(verify, ignoreCache)->symbolic();
}

void EnumerationNode::setText(const std::string& text, bool verify)
{
    EnumEntryNode* e = entryByName(text);
    if (!e)
        throw INVALID_ARGUMENT_EXCEPTION("Enumeration '%s' has no entry named '%s'", name().c_str(), text.c_str());
    // Checked here even when verify is false, unlike a write by integer, which then skips the
    // test.
    if (!GenApi_3_4::IsAvailable(e->accessMode()))
        throw ACCESS_EXCEPTION("Entry '%s' of enumeration '%s' is not available", text.c_str(), name().c_str());
    setInt(e->value(), verify);
}

void EnumerationNode::GetSymbolics(StringList_t& Symbolics)
{
    auto lk = lock();
    Symbolics.clear();
    for (EnumEntryNode* e : entries_)
        if (GenApi_3_4::IsAvailable(e->accessMode()))
            Symbolics.push_back(e->symbolic());
}

// Returns all entries, including those unavailable at the moment, which GetSymbolics leaves out.
void EnumerationNode::GetEntries(NodeList_t& Entries)
{
    auto lk = lock();
    Entries.assign(entries_.begin(), entries_.end());
}

void EnumerationNode::SetIntValue(int64_t Value, bool Verify)
{
    auto lk = lock();
    setInt(Value, Verify);
}

int64_t EnumerationNode::GetIntValue(bool Verify, bool IgnoreCache)
{
    auto lk = lock();
    return getInt(Verify, IgnoreCache);
}

// An unknown name gives null here, whereas setText throws for it.
IEnumEntry* EnumerationNode::GetEntryByName(const gcstring& Symbolic)
{
    auto lk = lock();
    return entryByName(Symbolic);
}

IEnumEntry* EnumerationNode::GetEntry(int64_t IntValue)
{
    auto lk = lock();
    return entryByValue(IntValue);
}

IEnumEntry* EnumerationNode::GetCurrentEntry(bool Verify, bool IgnoreCache)
{
    auto lk = lock();
    return current(Verify, IgnoreCache);
}

} // namespace GenApi_3_4::detail
