// Register addressing (fixed, pointer, formula and index parts), port access and caching.
#include "register_core.h"

#include "node_context.h"
#include "port_node.h"

#include <cstring>

namespace GenApi_3_4::detail {

// Works out from the description where a register lies, then moves its bytes through the connected
// port with a cache in between. resolve has to run first; it gathers the parts that address and
// length add up or evaluate at access time. fetch refills the cache when the kept copy does not
// match, and writeAny sends bytes out, invalidates other registers at the same address and may
// keep a copy. The owner's value stamp follows the cache state through setValid.
void RegisterCore::resolve(Node& owner)
{
    owner_ = &owner;
    // The port is looked up when first used: a register whose port is missing is only unavailable.
    if (const auto* portProp = owner.prop("pPort")) {
        portName_ = portProp->text;
        if (Node* n = owner.context().find(portName_))
            owner.dependOn(n);
    }
    for (const auto* p : owner.desc().findAll("Address")) {
        int64_t a = 0;
        if (!parseInteger(p->text, a))
            throw PROPERTY_EXCEPTION(
                "Register node '%s': Address '%s' is not an integer", owner.name().c_str(), p->text.c_str());
        // Several Address elements add up: 4096 and 32 give 4128.
        fixedAddress_ += a;
    }
    addressNodes_ = owner.refNodes("pAddress");
    // Formulas embedded in the register add to its address; most maps have none, so no names are made.
    if (owner.context().hasEmbedded())
        for (size_t k = 0; Node* f = owner.context().embedded(embeddedAddressName(owner.name(), k)); ++k) {
            owner.dependOn(f);
            addressNodes_.push_back(f);
        }
    for (const auto* p : owner.desc().findAll("pIndex")) {
        Index ix;
        ix.index = owner.lookup(p->text, "pIndex");
        owner.dependOn(ix.index);
        if (const auto* off = p->attribute("Offset")) {
            if (!parseInteger(*off, ix.offset))
                throw PROPERTY_EXCEPTION(
                    "Register node '%s': Offset '%s' is not an integer", owner.name().c_str(), off->c_str());
        } else if (const auto* poff = p->attribute("pOffset")) {
            ix.pOffset = owner.lookup(*poff, "pOffset");
            owner.dependOn(ix.pOffset);
        } else {
            // The length may come from another node, so only a marker is kept and address() fills
            // it in at each use.
            ix.offset = -1; // the register's length
        }
        indexes_.push_back(ix);
    }
    pLength_ = owner.refNode("pLength");
    // With pLength the default is 0 and passes the check below; without it, a missing Length
    // becomes -1 and is refused.
    fixedLength_ = owner.integer("Length", pLength_ ? 0 : -1);
    if (!pLength_ && fixedLength_ < 0)
        throw PROPERTY_EXCEPTION("Register node '%s' has no Length", owner.name().c_str());
    const std::string mode = owner.text("AccessMode", "RO");
    mode_ = mode == "RW" ? RW : (mode == "WO" ? WO : RO);
    caching_ = owner.GetCachingMode();
    // Only a fixed address can be registered, as a computed one may move between accesses.
    if (addressNodes_.empty() && indexes_.empty())
        sameAddress_ = owner.context().registerAt(portName_, fixedAddress_, &owner);
    bigEndian_ = owner.text("Endianess", "LittleEndian") == "BigEndian";
    fixedPlace_ = addressNodes_.empty() && indexes_.empty() && !pLength_;
}

int64_t RegisterCore::address() const
{
    // Summed unsigned so that an overflow wraps instead of being undefined.
    uint64_t a = static_cast<uint64_t>(fixedAddress_);
    for (Node* n : addressNodes_)
        a += static_cast<uint64_t>(n->getInt(false, false));
    for (const auto& ix : indexes_) {
        // With fixed address 256, index value 3 and no offset given, a 4-byte register lies at 256
        // + 3 * 4 = 268.
        const int64_t offset = ix.pOffset ? ix.pOffset->getInt(false, false) : (ix.offset < 0 ? length() : ix.offset);
        a += static_cast<uint64_t>(ix.index->getInt(false, false)) * static_cast<uint64_t>(offset);
    }
    return static_cast<int64_t>(a);
}

int64_t RegisterCore::length() const
{
    const int64_t n = pLength_ ? pLength_->getInt(false, false) : fixedLength_;
    // Checked at each call because pLength can yield a new value, and before fetch sizes a buffer
    // from it.
    if (n < 0 || n > kMaxRegisterLength)
        throw OUT_OF_RANGE_EXCEPTION(
            "Register node '%s': length %lld is out of range", owner_->name().c_str(), static_cast<long long>(n));
    return n;
}

PortNode* RegisterCore::findPort() const
{
    // A failed look-up is not remembered, so it is tried again at the next use; a node that is not
    // a Port counts as not found.
    if (!port_ && owner_)
        port_ = dynamic_cast<PortNode*>(owner_->context().find(portName_));
    return port_;
}

void RegisterCore::noPort() const
{
    throw ACCESS_EXCEPTION(
        "Register node '%s': pPort '%s' names no Port", owner_ ? owner_->name().c_str() : "?", portName_.c_str());
}

const std::vector<uint8_t>& RegisterCore::fetch(bool ignoreCache)
{
    const int64_t addr = address();
    const int64_t len = length();
    // The copy serves only the place it was read from: if an index moves the address from 264 to
    // 268, the register is read again.
    if (!ignoreCache && valid_ && caching_ != NoCache && cachedAddress_ == addr
        && cache_.size() == static_cast<size_t>(len))
        return cache_;
    // Invalidated before the port is asked, so a read that throws leaves no cache marked valid.
    setValid(false);
    scratch_.assign(static_cast<size_t>(len), 0);
    if (len > 0)
        connectedPort().readLocked(scratch_.data(), addr, len);
    if (caching_ == NoCache)
        return scratch_;
    // Swapping keeps both buffers' storage for later reads.
    cache_.swap(scratch_);
    cachedAddress_ = addr;
    setValid(true);
    return cache_;
}

void RegisterCore::writeAny(const uint8_t* data, size_t size)
{
    const int64_t addr = fixedPlace_ ? fixedAddress_ : address();
    // If the port throws, the device's content is uncertain, so the old copy must already be
    // invalid.
    setValid(false);
    if (size)
        connectedPort().writeLocked(data, addr, static_cast<int64_t>(size));
    // The other registers here may have cached bytes that this write has just replaced.
    if (sameAddress_)
        for (Node* other : *sameAddress_)
            if (other != owner_)
                owner_->context().changed(other, true);
    // In other modes the cache stays invalid and the next read goes to the port.
    if (caching_ == WriteThrough) {
        if (cache_.size() == size && size >= 4 && size <= 8) {
            // Most registers are 4 or 8 bytes: two fixed-size copies, no call.
            std::memcpy(cache_.data(), data, 4);
            // The two copies may overlap: for 6 bytes they cover 0 to 3 and 2 to 5.
            std::memcpy(cache_.data() + size - 4, data + size - 4, 4);
        } else {
            cache_.assign(data, data + size);
        }
        cachedAddress_ = addr;
        setValid(true);
    }
    // Lets later writes of this size skip the call; the size limits match the two 4-byte copies
    // made there.
    fastWrite_ = fixedPlace_ && caching_ == WriteThrough && owner_ && cache_.size() >= 4 && cache_.size() <= 8
        && aloneAtAddress();
}

} // namespace GenApi_3_4::detail
