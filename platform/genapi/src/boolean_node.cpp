// Boolean nodes map their value to OnValue and OffValue.
#include "boolean_node.h"

namespace GenApi_3_4::detail {

// Translates between a boolean and the two integers that stand for it in the underlying source.
// resolve() must run first, as it sets up the source and both integers. Reads end in read() and
// writes in setInt(), so the text and public forms share the same checks.
void BooleanNode::resolve()
{
    Node::resolve();
    source_.resolve(*this, false);
    if (!source_.present())
        throw PROPERTY_EXCEPTION("Boolean node '%s' has neither Value nor pValue", name().c_str());
    on_ = integer("OnValue", 1);
    off_ = integer("OffValue", 0);
    // A source that points to another node makes that node a writing child, as setInt passes the
    // value on to it.
    if (Node* t = source_.pointer())
        addChild(t, writingChildren_);
}

bool BooleanNode::read(bool verify, bool ignoreCache)
{
    Busy busy(*this);
    checkReadable();
    const int64_t v = source_.getInt(verify, ignoreCache);
    // OnValue is tested first, so it wins if both values are equal. With OnValue 1 and OffValue 0,
    // a source value of 2 matches neither and throws.
    if (v == on_)
        return true;
    if (v == off_)
        return false;
    throw OUT_OF_RANGE_EXCEPTION("Node '%s': value %lld is neither OnValue %lld nor OffValue %lld", name().c_str(),
        static_cast<long long>(v), static_cast<long long>(on_), static_cast<long long>(off_));
}

int64_t BooleanNode::getInt(bool verify, bool ignoreCache)
{
    // Returns the logical 1 or 0, not the raw number: with OnValue 5, a source value of 5 reads as
    // 1.
    return read(verify, ignoreCache) ? 1 : 0;
}

void BooleanNode::setInt(int64_t value, bool verify)
{
    Busy busy(*this);
    checkWritable();
    // Any value other than zero means on, so setInt(7) stores OnValue.
    source_.setInt(value ? on_ : off_, verify);
}

std::string BooleanNode::getText(bool verify, bool ignoreCache)
{
    return read(verify, ignoreCache) ? "1" : "0";
}

void BooleanNode::setText(const std::string& text, bool verify)
{
    // Only these exact spellings are accepted. The text is the logical value, so with OnValue 5
    // the text "5" is refused.
    if (text == "1" || text == "true" || text == "True" || text == "TRUE")
        return setInt(1, verify);
    if (text == "0" || text == "false" || text == "False" || text == "FALSE")
        return setInt(0, verify);
    throw INVALID_ARGUMENT_EXCEPTION("Node '%s': '%s' is not a boolean", name().c_str(), text.c_str());
}

void BooleanNode::SetValue(bool Value, bool Verify)
{
    // The lock is taken here because setInt takes none itself; it is held until the write is
    // finished.
    auto lk = lock();
    setInt(Value ? 1 : 0, Verify);
}

bool BooleanNode::GetValue(bool Verify, bool IgnoreCache) const
{
    auto lk = lock();
    return const_cast<BooleanNode*>(this)->read(Verify, IgnoreCache);
}

} // namespace GenApi_3_4::detail
