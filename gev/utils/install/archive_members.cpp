// A reader of tar headers (ustar and GNU) that accepts nothing but plain files and folders under relative names.
#include "archive_members.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>

namespace gev::install {

namespace {

// Walks a tar file header by header and skips the contents, so an archive is judged without
// unpacking anything. Each 512-byte header must pass its checksum, then its type, name and size
// are checked, and the first failure ends the walk with a reason. Reaching an all-zero block ends
// it normally, and the result then depends on whether the required file was seen on the way.
constexpr size_t kBlock = 512;
// Far above the service's archive; a larger file is not ours.
constexpr uint64_t kMaxArchive = 256ull << 20;

// An octal field of the header; false when it holds anything else.
bool octal(const char* field, size_t size, uint64_t& value)
{
    value = 0;
    size_t i = 0;
    while (i < size && field[i] == ' ') {
        ++i;
    }
    // A field of blanks alone has no digits and is refused rather than read as zero.
    bool digits = false;
    for (; i < size && field[i] >= '0' && field[i] <= '7'; ++i) {
        value = value * 8 + static_cast<uint64_t>(field[i] - '0');
        digits = true;
        // Tested after each digit, so value is at most 2^31 before the next multiplication and
        // cannot overflow.
        if (value > kMaxArchive * 8) {
            return false;
        }
    }
    // Only padding may follow the digits: "644 " gives 420, while "64x" is refused.
    for (; i < size; ++i) {
        if (field[i] != ' ' && field[i] != '\0') {
            return false;
        }
    }
    return digits;
}

std::string text(const char* field, size_t size)
{
    // A name that fills its field has no terminating zero, so the length must be bounded by the
    // field size.
    return std::string(field, strnlen(field, size));
}

bool relative_without_parent(const std::string& name)
{
    if (name.empty() || name[0] == '/') {
        return false;
    }
    std::istringstream parts(name);
    std::string part;
    // Compares whole parts between slashes: "a/../b" is refused, "a..b" passes.
    while (std::getline(parts, part, '/')) {
        if (part == "..") {
            return false;
        }
    }
    return true;
}

} // namespace

bool archive_members_safe(const std::string& path, const std::string& required, std::string* why)
{
    const auto fail = [&](const std::string& what) {
        if (why != nullptr) {
            *why = path + ": " + what;
        }
        return false;
    };
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return fail("cannot be read");
    }
    bool found = false;
    uint64_t offset = 0;
    char h[kBlock];
    for (;;) {
        // A file that ends before an all-zero block fails here.
        if (!in.read(h, kBlock)) {
            return fail("cut short");
        }
        offset += kBlock;
        if (std::all_of(h, h + kBlock, [](char c) { return c == 0; })) {
            break; // the end blocks
        }
        uint64_t sum = 0, size = 0;
        unsigned computed = 0;
        for (size_t i = 0; i < kBlock; ++i) {
            // The checksum is defined with its own eight bytes counted as spaces, and the others
            // are summed as unsigned whatever the sign of char.
            computed += i >= 148 && i < 156 ? ' ' : static_cast<unsigned char>(h[i]);
        }
        if (!octal(h + 148, 8, sum) || sum != computed || !octal(h + 124, 12, size)) {
            return fail("not a tar archive (bad header at byte " + std::to_string(offset - kBlock) + ")");
        }
        // The POSIX header keeps a name prefix; the GNU header keeps times there.
        const bool posix = std::memcmp(h + 257, "ustar\0", 6) == 0;
        std::string name = text(h, 100);
        if (posix && h[345] != '\0') {
            name = text(h + 345, 155) + "/" + name;
        }
        const char type = h[156];
        if (type != '0' && type != '\0' && type != '5') {
            return fail("member " + name + " is not a plain file or folder (type '" + std::string(1, type) + "')");
        }
        if (!relative_without_parent(name)) {
            return fail("member " + name + " has an absolute name or a \"..\" part");
        }
        // The match is exact, so a member stored as "./x" does not satisfy a required "x".
        found = found || (name == required && type != '5');
        // Contents are padded to full blocks: size 0 skips 0 bytes, 1 skips 512, 513 skips 1024.
        const uint64_t blocks = (size + kBlock - 1) / kBlock * kBlock;
        if (offset + blocks > kMaxArchive) {
            return fail("too large");
        }
        // Seeking beyond the end of a file can succeed; a cut member then shows up at the next
        // header read.
        if (!in.seekg(static_cast<std::streamoff>(blocks), std::ios::cur)) {
            return fail("cut short");
        }
        offset += blocks;
    }
    if (!found) {
        return fail("holds no " + required);
    }
    return true;
}

} // namespace gev::install
