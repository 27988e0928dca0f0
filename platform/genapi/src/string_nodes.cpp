// String features: in-memory or pointed-to text, and zero-padded text registers.
#include "string_nodes.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace GenApi_3_4::detail {

// SetValue and GetValue take the lock and call setText and getText, which mark the node busy,
// check access and leave storage to readValue and writeValue. StringNode draws on a source that
// resolve requires to be present, while StringRegNode keeps its text in a register.
std::string StringBase::getText(bool verify, bool ignoreCache)
{
    Busy busy(*this);
    checkReadable();
    return readValue(verify, ignoreCache);
}

void StringBase::setText(const std::string& text, bool verify)
{
    Busy busy(*this);
    checkWritable();
    // Counts bytes, not characters, and applies only when verification is asked for.
    if (verify && static_cast<int64_t>(text.size()) > maxLength())
        throw OUT_OF_RANGE_EXCEPTION("String of %zu bytes is longer than the %lld bytes that node '%s' holds",
            text.size(), static_cast<long long>(maxLength()), name().c_str());
    writeValue(text, verify);
}

void StringBase::SetValue(const gcstring& Value, bool Verify)
{
    auto lk = lock();
    setText(Value, Verify);
}

gcstring StringBase::GetValue(bool Verify, bool IgnoreCache)
{
    auto lk = lock();
    return getText(Verify, IgnoreCache);
}

int64_t StringBase::GetMaxLength()
{
    auto lk = lock();
    return maxLength();
}

void StringNode::resolve()
{
    Node::resolve();
    source_.resolve(*this, false);
    if (!source_.present())
        throw PROPERTY_EXCEPTION("String node '%s' has neither Value nor pValue", name().c_str());
}

int64_t StringNode::maxLength()
{
    Node* t = source_.target(false);
    // A string target sets the limit; with another kind of target, or none, the length is
    // unbounded.
    if (auto* s = dynamic_cast<IString*>(t))
        return s->GetMaxLength();
    return std::numeric_limits<int64_t>::max();
}

void StringRegNode::resolve()
{
    Node::resolve();
    reg_.resolve(*this);
}

std::string StringRegNode::readValue(bool, bool ignoreCache)
{
    const std::vector<uint8_t>& bytes = reg_.read(ignoreCache);
    // Text may fill the register without a terminator; if no zero is found, all bytes are
    // returned.
    const auto end = std::find(bytes.begin(), bytes.end(), uint8_t { 0 });
    return std::string(bytes.begin(), end);
}

void StringRegNode::writeValue(const std::string& value, bool)
{
    const auto len = static_cast<size_t>(reg_.length());
    // Needed even after setText's check, which is skipped without verify: the copy below would
    // overrun the buffer.
    if (value.size() > len)
        throw OUT_OF_RANGE_EXCEPTION(
            "String of %zu bytes does not fit the %zu bytes of node '%s'", value.size(), len, name().c_str());
    // The whole register is written, so no tail of a longer text remains: "ab" in 4 bytes is
    // stored as 97, 98, 0, 0.
    std::vector<uint8_t> bytes(len, 0);
    std::memcpy(bytes.data(), value.data(), value.size());
    reg_.write(bytes);
    changed();
}

} // namespace GenApi_3_4::detail
