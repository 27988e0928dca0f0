// Integer registers: byte order, sign extension and read-modify-write of bit fields.
#include "int_reg_node.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace GenApi_3_4::detail {

void IntRegNode::resolve()
{
    IntegerBase::resolve();
    reg_.resolve(*this);
    if (prop("pLength"))
        throw PROPERTY_EXCEPTION("Integer register '%s' needs a fixed Length", name().c_str());
    length_ = integer("Length", 4);
    if (length_ < 1 || length_ > 8)
        throw PROPERTY_EXCEPTION("Integer register '%s' has length %lld; 1 to 8 bytes are allowed", name().c_str(),
            static_cast<long long>(length_));
    signed_ = text("Sign", "Unsigned") == "Signed";
    shift_ = 0;
    width_ = static_cast<unsigned>(8 * length_);
}

int64_t IntRegNode::readValue(bool, bool ignoreCache)
{
    if (!ignoreCache && valueStamp() != 0 && decodedStamp_ == valueStamp() && reg_.fixedPlace())
        return decoded_;
    const std::vector<uint8_t>& bytes = reg_.read(ignoreCache);
    const int64_t v = fromRaw(bytesToUnsigned(bytes, reg_.littleEndian()));
    keepDecoded(v);
    return v;
}

// The field merged into the other bits as the register holds them (its length is fixed, so they fill the
// register's bytes); out of line, as only bit fields take it.
uint64_t IntRegNode::withOtherBits(uint64_t raw)
{
    const uint64_t old
        = GenApi_3_4::IsReadable(reg_.access()) ? bytesToUnsigned(reg_.read(false), reg_.littleEndian()) : 0;
    const uint64_t mask = ((uint64_t { 1 } << width_) - 1) << shift_;
    return (old & ~mask) | ((raw << shift_) & mask);
}

void IntRegNode::handTo(Formula::Handed& slot, bool isFloat, const std::vector<Node*>& others)
{
    if (isMasked() || !reg_.fixedPlace() || reg_.caching() != WriteThrough || !reg_.aloneAtAddress()
        || !selected().empty() || GetPollingTime() > 0 || !plainAccess_)
        return;
    handTo_.push_back(HandTo { &slot, isFloat, &others });
}

// Whether a change of this register drops none of the formula's other variables; asked after a change,
// when the reach is known, and kept, as the links are fixed once the map is loaded.
bool IntRegNode::findChangesNoOther(HandTo& h)
{
    if (!reachKnown_)
        return false;
    h.changesNoOther = 1;
    for (const Node* n : *h.others)
        if (n != this && std::find(reach_.begin(), reach_.end(), n) != reach_.end())
            h.changesNoOther = 0;
    return h.changesNoOther > 0;
}

// Under the stamp the write left, which any later change of the register's bytes or of its cache replaces.
[[gnu::always_inline]] inline void IntRegNode::handOver(int64_t value, uint64_t before, bool clean)
{
    const uint64_t stamp = valueStamp(); // zero where the write left nothing cached
    if (stamp == 0)
        return;
    const uint64_t now = map_.stampCount();
    for (HandTo& h : handTo_) {
        Formula::Handed& slot = *h.slot;
        if (h.isFloat)
            slot.cell.d = static_cast<double>(value);
        else
            slot.cell.i = value;
        slot.stamp = stamp;
        // A second variable of the same formula on this register: two changed, so the formula scans.
        Formula::Flat& f = *slot.flat;
        if (clean && f.settled == before && f.soleAt != now
            && (h.changesNoOther > 0 || (h.changesNoOther < 0 && findChangesNoOther(h)))) {
            f.soleVar = slot.var;
            f.soleAt = now;
        } else {
            f.soleAt = Formula::kNoStamp;
        }
    }
}

// The write itself, inline in setInt, which most writes take, and in writeValue.
[[gnu::always_inline]] inline void IntRegNode::store(int64_t value, bool readable)
{
    const auto n = static_cast<size_t>(length_);
    uint8_t bytes[8];
    uint64_t raw = static_cast<uint64_t>(value);
    if (isMasked()) [[unlikely]]
        raw = withOtherBits(raw);
    const bool little = reg_.littleEndian();
    if (std::endian::native == std::endian::little && little) {
        std::memcpy(bytes, &raw, sizeof raw); // all eight: a fixed copy, no call; only n of them are written
    } else {
        unsignedToBytes(raw, bytes, n, little);
    }
    const uint64_t before = map_.stampCount();
    reg_.write(bytes, n);
    const bool clean = map_.stampCount() == before + 2; // its own stamp taken and given, nothing between
    const int64_t decoded = fromRaw(raw);
    keepDecoded(decoded); // kept only where the write left the bytes cached (a value stamp)
    changed();
    // After the change has dropped what it reaches, so that the count the formulas see is the final one.
    if (readable && !handTo_.empty())
        handOver(decoded, before, clean);
}

// As IntegerBase's setInt, inline in setInt and in SetValue: one frame between the public write and the store.
[[gnu::always_inline]] inline void IntRegNode::set(int64_t value, bool verify)
{
    const EAccessMode m = plainAccess_ ? reg_.accessImposed(imposed_) : accessMode();
    if (!GenApi_3_4::IsWritable(m))
        notWritable(m);
    if (verify)
        checkRange(value);
    Busy busy(*this);
    store(value, GenApi_3_4::IsReadable(m));
}

void IntRegNode::setInt(int64_t value, bool verify)
{
    set(value, verify);
}

void IntRegNode::SetValue(int64_t Value, bool Verify)
{
    const std::lock_guard lk(map_.mutex());
    set(Value, Verify);
}

void IntRegNode::writeValue(int64_t value, bool)
{
    store(value, false); // its access is not known here: the variables fetch
}

int64_t IntRegNode::naturalMin()
{
    const unsigned w = width_;
    if (!signed_)
        return 0;
    return w >= 64 ? std::numeric_limits<int64_t>::min() : -(int64_t { 1 } << (w - 1));
}

int64_t IntRegNode::naturalMax()
{
    const unsigned w = width_;
    if (w >= 64 || (w == 63 && !signed_))
        return std::numeric_limits<int64_t>::max();
    return signed_ ? (int64_t { 1 } << (w - 1)) - 1 : (int64_t { 1 } << w) - 1;
}

void MaskedIntRegNode::resolve()
{
    IntRegNode::resolve();
    const unsigned bits = static_cast<unsigned>(8 * length_);
    // Big-endian registers count bit 0 from the most significant end.
    const bool big = text("Endianess", "LittleEndian") == "BigEndian";
    int64_t lsb = 0, msb = 0;
    if (prop("Bit")) {
        lsb = msb = integer("Bit", 0);
    } else {
        lsb = integer("LSB", big ? bits - 1 : 0);
        msb = integer("MSB", big ? 0 : bits - 1);
    }
    if (lsb < 0 || msb < 0 || lsb >= bits || msb >= bits)
        throw PROPERTY_EXCEPTION("Masked register '%s': bit numbers out of the register", name().c_str());
    const int64_t low = big ? static_cast<int64_t>(bits) - 1 - lsb : lsb;
    const int64_t high = big ? static_cast<int64_t>(bits) - 1 - msb : msb;
    if (high < low)
        throw PROPERTY_EXCEPTION("Masked register '%s': MSB and LSB are swapped", name().c_str());
    shift_ = static_cast<unsigned>(low);
    width_ = static_cast<unsigned>(high - low + 1);
}

} // namespace GenApi_3_4::detail
