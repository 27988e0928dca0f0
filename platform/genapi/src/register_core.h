// RegisterCore: address, length, port, endianness and cache of a register-backed node.
#pragma once

#include "node.h"
#include "port_node.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace GenApi_3_4::detail {

// Larger registers are refused rather than allocated.
constexpr int64_t kMaxRegisterLength = 64ll << 20;

class RegisterCore {
public:
    void resolve(Node& owner);
    int64_t address() const;
    int64_t length() const;
    EAccessMode access() const
    {
        PortNode* p = port();
        return p ? combineAccess(mode_, p->portAccess()) : NA;
    }
    // imposeAccess(access(), imposed), with the port asked once and one look-up where the modes are plain.
    EAccessMode accessImposed(EAccessMode imposed) const
    {
        PortNode* p = port();
        if (!p)
            return imposeAccess(NA, imposed);
        EAccessMode own = NA, portImposed = RW;
        if (!p->plainModes(own, portImposed))
            return imposeAccess(combineAccess(mode_, p->portAccess()), imposed);
        if ((static_cast<unsigned>(own) | static_cast<unsigned>(portImposed) | static_cast<unsigned>(imposed))
            < RegisterAccessTable::kSide)
            return EAccessMode(kRegisterAccess.mode[mode_][portImposed][imposed][own]);
        return imposeAccess(combineAccess(mode_, imposeAccess(own, portImposed)), imposed);
    }
    bool littleEndian() const
    {
        PortNode* p = port();
        return bigEndian_ == (p && p->swapsEndianess());
    }
    ECachingMode caching() const { return caching_; }
    bool valid() const { return valid_; }
    bool fixedPlace() const { return fixedPlace_; }
    // No other register at its address, whose writes would change its bytes.
    bool aloneAtAddress() const { return fixedPlace_ && (!sameAddress_ || sameAddress_->size() == 1); }
    void drop() { setValid(false); }

    // The register's bytes, from the cache when allowed; valid until the next access.
    const std::vector<uint8_t>& read(bool ignoreCache)
    {
        // A register at a fixed place holds its bytes at that place once cached: nothing to recompute.
        if (valid_ && fixedPlace_ && !ignoreCache)
            return cache_;
        return fetch(ignoreCache);
    }
    void write(const uint8_t* data, size_t size)
    {
        // Most writes go to a register of 4 to 8 bytes at a fixed place, written through and alone at its
        // address: taken here without a call (once writeAny found the register to be one); the rest as
        // writeAny takes them, in the same order.
        if (!fastWrite_ || cache_.size() != size) [[unlikely]]
            return writeAny(data, size);
        valid_ = false;
        owner_->unstampValue();
        connectedPort().writeLocked(data, fixedAddress_, static_cast<int64_t>(size));
        std::memcpy(cache_.data(), data, 4);
        std::memcpy(cache_.data() + size - 4, data + size - 4, 4);
        cachedAddress_ = fixedAddress_;
        valid_ = true;
        owner_->stampValue();
    }
    void write(const std::vector<uint8_t>& data) { write(data.data(), data.size()); }

private:
    const std::vector<uint8_t>& fetch(bool ignoreCache);
    void writeAny(const uint8_t* data, size_t size);
    // The cache's state, and with it the owner's value stamp.
    void setValid(bool valid)
    {
        valid_ = valid;
        if (!owner_)
            return;
        if (valid)
            owner_->stampValue();
        else
            owner_->unstampValue();
    }
    PortNode* port() const { return port_ ? port_ : findPort(); }
    PortNode* findPort() const;
    PortNode& connectedPort() const
    {
        PortNode* p = port();
        if (!p)
            noPort();
        return *p;
    }
    [[noreturn]] void noPort() const;

    struct Index {
        Node* index = nullptr;
        int64_t offset = 0;
        Node* pOffset = nullptr;
    };

    // What a read or write of a cached register at a fixed place touches comes first.
    Node* owner_ = nullptr;
    mutable PortNode* port_ = nullptr;
    EAccessMode mode_ = RO;
    ECachingMode caching_ = WriteThrough;
    bool bigEndian_ = false;
    bool valid_ = false; // only ever set for a register that may be cached
    bool fixedPlace_ = false; // fixed address and length, nothing evaluated to find them
    bool fastWrite_ = false; // what write takes inline: found by writeAny, once the map is whole
    int64_t fixedAddress_ = 0;
    std::vector<uint8_t> cache_;
    std::vector<Node*>* sameAddress_ = nullptr;
    int64_t cachedAddress_ = 0;
    std::string portName_;
    std::vector<Node*> addressNodes_;
    std::vector<Index> indexes_;
    int64_t fixedLength_ = 0;
    Node* pLength_ = nullptr;
    std::vector<uint8_t> scratch_;
};

// Converts between register bytes and integers; bytes beyond the eighth count as zero.
inline uint64_t bytesToUnsigned(const uint8_t* bytes, size_t size, bool littleEndian)
{
    uint64_t v = 0;
    const size_t n = size > 8 ? 8 : size;
    if (std::endian::native == std::endian::little && littleEndian) {
        std::memcpy(&v, bytes, n); // the host's own order: the low bytes of v, the rest zero
        return v;
    }
    for (size_t k = 0; k < n; ++k) {
        const uint8_t b = littleEndian ? bytes[n - 1 - k] : bytes[k];
        v = (v << 8) | b;
    }
    return v;
}
inline uint64_t bytesToUnsigned(const std::vector<uint8_t>& bytes, bool littleEndian)
{
    return bytesToUnsigned(bytes.data(), bytes.size(), littleEndian);
}
inline void unsignedToBytes(uint64_t value, uint8_t* bytes, size_t size, bool littleEndian)
{
    if (std::endian::native == std::endian::little && littleEndian && size <= 8) {
        std::memcpy(bytes, &value, size);
        return;
    }
    for (size_t k = 0; k < size; ++k) {
        const auto b = static_cast<uint8_t>(k < 8 ? (value >> (8 * k)) & 0xff : 0);
        bytes[littleEndian ? k : size - 1 - k] = b;
    }
}
inline void unsignedToBytes(uint64_t value, std::vector<uint8_t>& bytes, bool littleEndian)
{
    unsignedToBytes(value, bytes.data(), bytes.size(), littleEndian);
}

} // namespace GenApi_3_4::detail
