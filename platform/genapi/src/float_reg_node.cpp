// Float registers: 4- and 8-byte IEEE values in either byte order.
#include "float_reg_node.h"

#include <cstring>

namespace GenApi_3_4::detail {

// Converts between a register's raw bytes and a double by copying the IEEE bit pattern, so no
// numeric conversion of the integer takes place. The length set in resolve() picks the 4- or
// 8-byte form for both reading and writing, and resolve() rejects other lengths, so the two
// branches cover every case.
void FloatRegNode::resolve()
{
    FloatBase::resolve();
    reg_.resolve(*this);
    length_ = integer("Length", 4);
    if (length_ != 4 && length_ != 8)
        throw PROPERTY_EXCEPTION("Float register '%s' has length %lld; 4 or 8 bytes are allowed", name().c_str(),
            static_cast<long long>(length_));
}

double FloatRegNode::readValue(bool, bool ignoreCache)
{
    const std::vector<uint8_t>& bytes = reg_.read(ignoreCache);
    const uint64_t raw = bytesToUnsigned(bytes, reg_.littleEndian());
    if (length_ == 4) {
        const auto bits = static_cast<uint32_t>(raw);
        float f = 0;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    double d = 0;
    std::memcpy(&d, &raw, sizeof d);
    return d;
}

void FloatRegNode::writeValue(double value, bool)
{
    uint64_t raw = 0;
    if (length_ == 4) {
        // Narrowing to float rounds to the nearest 4-byte value, so a written 0.1 reads back as
        // about 0.100000001.
        const auto f = static_cast<float>(value);
        uint32_t bits = 0;
        std::memcpy(&bits, &f, sizeof bits);
        raw = bits;
    } else {
        std::memcpy(&raw, &value, sizeof raw);
    }
    uint8_t bytes[8] = {};
    const auto n = static_cast<size_t>(length_);
    unsignedToBytes(raw, bytes, n, reg_.littleEndian());
    reg_.write(bytes, n);
    changed();
}

} // namespace GenApi_3_4::detail
