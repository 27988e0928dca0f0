// RegisterCore: address, length, port, endianness and cache of a register-backed node.
#pragma once

#include "node.h"

#include <cstdint>
#include <string>
#include <vector>

namespace GenApi_3_4::detail {

class PortNode;

// Larger registers are refused rather than allocated.
constexpr int64_t kMaxRegisterLength = 64ll << 20;

class RegisterCore {
public:
    void resolve(Node& owner);
    int64_t address() const;
    int64_t length() const;
    EAccessMode access() const;
    bool littleEndian() const;
    ECachingMode caching() const { return caching_; }
    bool valid() const { return valid_; }
    void drop() { valid_ = false; }

    // The register's bytes, from the cache when allowed; valid until the next access.
    const std::vector<uint8_t>& read(bool ignoreCache);
    void write(const std::vector<uint8_t>& data);

private:
    PortNode* port() const;
    PortNode& connectedPort() const;

    struct Index {
        Node* index = nullptr;
        int64_t offset = 0;
        Node* pOffset = nullptr;
    };

    Node* owner_ = nullptr;
    std::string portName_;
    mutable PortNode* port_ = nullptr;
    int64_t fixedAddress_ = 0;
    std::vector<Node*> addressNodes_;
    std::vector<Index> indexes_;
    int64_t fixedLength_ = 0;
    Node* pLength_ = nullptr;
    EAccessMode mode_ = RO;
    ECachingMode caching_ = WriteThrough;
    bool bigEndian_ = false;
    bool valid_ = false;
    int64_t cachedAddress_ = 0;
    std::vector<uint8_t> cache_;
    std::vector<uint8_t> scratch_;
    std::vector<Node*>* sameAddress_ = nullptr;
};

// Converts between register bytes and integers.
uint64_t bytesToUnsigned(const std::vector<uint8_t>& bytes, bool littleEndian);
void unsignedToBytes(uint64_t value, std::vector<uint8_t>& bytes, bool littleEndian);

} // namespace GenApi_3_4::detail
