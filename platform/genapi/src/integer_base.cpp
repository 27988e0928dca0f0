// Shared integer behaviour: limits from Min/pMin and friends, range checks and text forms.
#include "integer_base.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <sstream>

namespace GenApi_3_4::detail {

// Converts integers to and from text and gives integer nodes their common read, write and limit
// behaviour. The capitalised entry points take the lock and pass on to getInt, setInt and the
// intMin family, which the nodes also call on one another. A read goes through the access check
// and the subclass's readValue before an optional range check; a write passes both checks before
// writeValue runs. Limits are worked out afresh at each request, because they may come from other
// nodes whose values change. resolve must have run first, since it fills in the links, fixed
// limits and valid values used here.
std::string integerToText(int64_t value, ERepresentation representation)
{
    char buf[64];
    // Unsigned, so that hex and the shifts work on the bit pattern: -1 prints as
    // 0xffffffffffffffff. The IPv4 form shows only the low 32 bits and the MAC form only the low
    // 48.
    const auto u = static_cast<uint64_t>(value);
    switch (representation) {
    case HexNumber:
        std::snprintf(buf, sizeof buf, "0x%" PRIx64, u);
        break;
    case IPV4Address:
        std::snprintf(buf, sizeof buf, "%u.%u.%u.%u", unsigned((u >> 24) & 255), unsigned((u >> 16) & 255),
            unsigned((u >> 8) & 255), unsigned(u & 255));
        break;
    case MACAddress:
        std::snprintf(buf, sizeof buf, "%02X:%02X:%02X:%02X:%02X:%02X", unsigned((u >> 40) & 255),
            unsigned((u >> 32) & 255), unsigned((u >> 24) & 255), unsigned((u >> 16) & 255), unsigned((u >> 8) & 255),
            unsigned(u & 255));
        break;
    default:
        std::snprintf(buf, sizeof buf, "%" PRId64, value);
        break;
    }
    return buf;
}

namespace {

// Dotted (IPv4, '.') or colon-separated (MAC, ':') byte groups.
bool groupsFromText(const std::string& text, char sep, int count, int base, int64_t& value)
{
    uint64_t v = 0;
    int groups = 0;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, sep)) {
        if (part.empty() || part.size() > 3)
            return false;
        char* end = nullptr;
        const unsigned long b = std::strtoul(part.c_str(), &end, base);
        if (*end || b > 255)
            return false;
        v = (v << 8) | b;
        ++groups;
    }
    if (groups != count)
        return false;
    value = static_cast<int64_t>(v);
    return true;
}

} // namespace

// Plain decimal or hex is tried first; dotted and colon forms fail there because parseInteger
// refuses trailing characters. The form is told from the text alone, so a node accepts each of
// them whatever its representation.
bool integerFromText(const std::string& text, int64_t& value)
{
    if (parseInteger(text, value))
        return true;
    if (text.find(':') != std::string::npos)
        return groupsFromText(text, ':', 6, 16, value);
    if (std::count(text.begin(), text.end(), '.') == 3)
        return groupsFromText(text, '.', 4, 10, value);
    return false;
}

void IntegerBase::resolve()
{
    Node::resolve();
    pMin_ = refNode("pMin");
    pMax_ = refNode("pMax");
    pInc_ = refNode("pInc");
    min_.read(*this, "Min");
    max_.read(*this, "Max");
    inc_.read(*this, "Inc");
    // Each element may hold several numbers separated by semicolons. Items that do not parse,
    // empty ones included, are skipped: "1;2;;x" adds 1 and 2.
    for (const auto* p : desc_.findAll("ValidValueSet")) {
        std::stringstream in(p->text);
        std::string item;
        while (std::getline(in, item, ';')) {
            int64_t v = 0;
            if (parseInteger(item, v))
                validValues_.push_back(v);
        }
    }
}

int64_t IntegerBase::getInt(bool verify, bool ignoreCache)
{
    int64_t v = 0;
    {
        Busy busy(*this);
        checkReadable();
        v = readValue(verify, ignoreCache);
    }
    // Limits may read this node's own value, so they are checked outside the cycle guard.
    if (verify)
        checkRange(v);
    return v;
}

// The limits apply in every case; after them either the list or the increment decides. A non-empty
// list of valid values replaces the increment test altogether.
void IntegerBase::checkRange(int64_t value)
{
    const int64_t lo = intMin(), hi = intMax();
    if (value < lo)
        throw OUT_OF_RANGE_EXCEPTION("Value = %" PRId64 " must be equal or greater than Min = %" PRId64 " : node '%s'",
            value, lo, name().c_str());
    if (value > hi)
        throw OUT_OF_RANGE_EXCEPTION("Value = %" PRId64 " must be equal or smaller than Max = %" PRId64 " : node '%s'",
            value, hi, name().c_str());
    if (!validValues_.empty()) {
        if (std::find(validValues_.begin(), validValues_.end(), value) == validValues_.end())
            throw OUT_OF_RANGE_EXCEPTION(
                "Value = %" PRId64 " is not in the list of valid values : node '%s'", value, name().c_str());
        return;
    }
    const int64_t inc = intInc();
    // Steps count from the minimum, not from zero: with Min 10 and Inc 4, 18 passes (8 % 4 = 0)
    // and 19 fails (9 % 4 = 1). The subtraction is unsigned because value - lo can exceed int64_t,
    // as when lo is the lowest int64_t.
    if (inc > 1 && (static_cast<uint64_t>(value) - static_cast<uint64_t>(lo)) % static_cast<uint64_t>(inc) != 0)
        throw OUT_OF_RANGE_EXCEPTION("Value = %" PRId64 " must be a multiple of Inc = %" PRId64 " above Min = %" PRId64
                                     " : node '%s'",
            value, inc, lo, name().c_str());
}

// Both checks come before the guard and the write, so a refused value leaves the node unwritten,
// and a limit that reads this node does not meet its own guard.
void IntegerBase::setInt(int64_t value, bool verify)
{
    checkWritable();
    if (verify)
        checkRange(value);
    Busy busy(*this);
    writeValue(value, verify);
}

// A linked pMin wins over a fixed Min, and that over the subclass's natural limit. The imposed
// minimum can only tighten the result: with Min 0, imposing 10 gives 10, while imposing -5 still
// gives 0.
int64_t IntegerBase::intMin()
{
    Depth depth(*this);
    int64_t v = pMin_ ? pMin_->getInt(false, false) : (min_.present ? min_.get(*this) : naturalMin());
    return std::max(v, imposedMin_);
}

int64_t IntegerBase::intMax()
{
    Depth depth(*this);
    int64_t v = pMax_ ? pMax_->getInt(false, false) : (max_.present ? max_.get(*this) : naturalMax());
    return std::min(v, imposedMax_);
}

int64_t IntegerBase::intInc()
{
    Depth depth(*this);
    const int64_t v = pInc_ ? pInc_->getInt(false, false) : (inc_.present ? inc_.get(*this) : naturalInc());
    // Held to at least 1, so that checkRange never divides by zero or by a negative step turned
    // unsigned.
    return v < 1 ? 1 : v;
}

std::string IntegerBase::getText(bool verify, bool ignoreCache)
{
    return integerToText(getInt(verify, ignoreCache), GetRepresentation());
}

void IntegerBase::setText(const std::string& text, bool verify)
{
    int64_t v = 0;
    if (!integerFromText(text, v))
        throw INVALID_ARGUMENT_EXCEPTION("Node '%s': '%s' is not an integer", name().c_str(), text.c_str());
    setInt(v, verify);
}

void IntegerBase::SetValue(int64_t Value, bool Verify)
{
    auto lk = lock();
    setInt(Value, Verify);
}

int64_t IntegerBase::GetValue(bool Verify, bool IgnoreCache)
{
    auto lk = lock();
    return getInt(Verify, IgnoreCache);
}

int64_t IntegerBase::GetMin()
{
    auto lk = lock();
    return intMin();
}

int64_t IntegerBase::GetMax()
{
    auto lk = lock();
    return intMax();
}

EIncMode IntegerBase::GetIncMode()
{
    auto lk = lock();
    return validValues_.empty() ? fixedIncrement : listIncrement;
}

int64_t IntegerBase::GetInc()
{
    auto lk = lock();
    return intInc();
}

// Bounded, the list keeps its order but loses values outside the current limits: 1, 2, 4, 8 within
// 2 to 4 gives 2, 4. Unbounded, no limit is evaluated.
int64_autovector_t IntegerBase::GetListOfValidValues(bool bounded)
{
    auto lk = lock();
    if (!bounded)
        return validValues_;
    int64_autovector_t out;
    const int64_t lo = intMin(), hi = intMax();
    for (int64_t v : validValues_)
        if (v >= lo && v <= hi)
            out.push_back(v);
    return out;
}

// The node's own Representation element wins. A text that matches no known name is treated as if
// the element were absent.
ERepresentation IntegerBase::GetRepresentation()
{
    auto lk = lock();
    static const std::pair<const char*, ERepresentation> names[]
        = { { "Linear", Linear }, { "Logarithmic", Logarithmic }, { "Boolean", Boolean }, { "PureNumber", PureNumber },
              { "HexNumber", HexNumber }, { "IPV4Address", IPV4Address }, { "MACAddress", MACAddress } };
    if (const auto* p = prop("Representation"))
        for (const auto& [n, r] : names)
            if (p->text == n)
                return r;
    return naturalRepresentation();
}

gcstring IntegerBase::GetUnit()
{
    auto lk = lock();
    return text("Unit");
}

void IntegerBase::ImposeMin(int64_t Value)
{
    auto lk = lock();
    // Replaces the earlier imposed minimum rather than adding to it, so a later, lower value
    // loosens the limit again, down to the node's own.
    imposedMin_ = Value;
    changed(); // formulas that read this limit recompute
}

void IntegerBase::ImposeMax(int64_t Value)
{
    auto lk = lock();
    imposedMax_ = Value;
    changed(); // formulas that read this limit recompute
}

} // namespace GenApi_3_4::detail
