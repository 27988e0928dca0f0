// Register nodes: the hexadecimal text form of their bytes.
#include "register_node.h"

namespace GenApi_3_4::detail {

// Links the node and its register core, then converts the register's bytes to and from hexadecimal
// text in address order. Both directions check access before touching the register.
void RegisterNode::resolve()
{
    Node::resolve();
    reg_.resolve(*this);
}

std::string RegisterNode::getText(bool, bool ignoreCache)
{
    Busy busy(*this);
    checkReadable();
    const std::vector<uint8_t>& bytes = reg_.read(ignoreCache);
    static const char digits[] = "0123456789abcdef";
    std::string out = "0x";
    for (uint8_t b : bytes) {
        // High half first: byte 31 becomes "1f".
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

void RegisterNode::setText(const std::string& text, bool)
{
    Busy busy(*this);
    checkWritable();
    std::string hex = text.rfind("0x", 0) == 0 ? text.substr(2) : text;
    const auto len = static_cast<size_t>(reg_.length());
    // Short text is not padded: a 4-byte register takes exactly 8 digits after the optional
    // prefix.
    if (hex.size() != 2 * len)
        throw INVALID_ARGUMENT_EXCEPTION("Node '%s': expected %zu hexadecimal bytes", name().c_str(), len);
    std::vector<uint8_t> bytes(len);
    for (size_t k = 0; k < len; ++k) {
        int64_t v = 0;
        // All pairs are converted before the write, so a bad digit leaves the register untouched.
        if (!parseInteger("0x" + hex.substr(2 * k, 2), v))
            throw INVALID_ARGUMENT_EXCEPTION("Node '%s': '%s' is not hexadecimal", name().c_str(), text.c_str());
        bytes[k] = static_cast<uint8_t>(v);
    }
    reg_.write(bytes);
    changed();
}

} // namespace GenApi_3_4::detail
