// Register map access: byte-wise, stopping at the first byte that is missing or forbidden.
#include "reg_map.h"

#include <bit>
#include <cstring>

namespace GenTL {
namespace {

// Multi-byte registers are little-endian, as the host is.
static_assert(std::endian::native == std::endian::little);

// Shared loop of ReadPort and WritePort; copy receives the map address and the matching buffer
// index. *size always ends as the bytes moved: in a 16-byte map, 4 bytes at address 14 move 2, set
// *size to 2 and return GC_ERR_OUT_OF_MEMORY.
template <typename Copy>
GC_ERROR transfer(size_t map_size, const std::vector<uint8_t>& access, uint64_t address, size_t* size, uint8_t right,
    bool check, Copy copy)
{
    size_t done = 0;
    GC_ERROR result = GC_ERR_SUCCESS;
    for (; done < *size; ++done) {
        const uint64_t at = address + done;
        // The first test catches an address that wraps past 64 bits and would otherwise land at
        // the start of the map. This check must precede the access[at] lookup.
        if (at < address || at >= map_size) {
            result = GC_ERR_OUT_OF_MEMORY;
            break;
        }
        if (check && (access[at] & right) == 0) {
            result = GC_ERR_ACCESS_DENIED;
            break;
        }
        copy(at, done);
    }
    *size = done;
    return result;
}

} // namespace

bool CRegMap::AddReg(uint64_t address, size_t length, RegAccess access, const void* initial, size_t initial_length)
{
    if (length == 0) {
        return false;
    }
    const uint64_t end = address + length;
    // Growing an 8-byte map for 4 bytes at address 16 makes it 20 bytes long; the gap from 8 to 15
    // is zero with no rights. Both vectors must grow together, because transfer checks only the
    // size of data_.
    if (end > data_.size()) {
        data_.resize(end, 0);
        access_.resize(end, RA_NONE);
    }
    const auto* bytes = static_cast<const uint8_t*>(initial);
    for (size_t i = 0; i < length; ++i) {
        // A null initial sets only the rights, and an initial longer than the register is cut at
        // length.
        if (bytes != nullptr && i < initial_length) {
            data_[address + i] = bytes[i];
        }
        // Adding over an existing register replaces its rights.
        access_[address + i] = access;
    }
    return true;
}

bool CRegMap::AddReg32(uint64_t address, RegAccess access, uint32_t value)
{
    return AddReg(address, sizeof value, access, &value, sizeof value);
}

bool CRegMap::AddReg64(uint64_t address, RegAccess access, uint64_t value)
{
    return AddReg(address, sizeof value, access, &value, sizeof value);
}

GC_ERROR CRegMap::ReadPort(uint64_t address, void* buffer, size_t* size, bool check_access) const
{
    // A zero size is refused, so success means at least one byte moved.
    if (buffer == nullptr || size == nullptr || *size == 0) {
        return GC_ERR_INVALID_PARAMETER;
    }
    auto* out = static_cast<uint8_t*>(buffer);
    return transfer(data_.size(), access_, address, size, RA_READ, check_access,
        [&](uint64_t at, size_t i) { out[i] = data_[at]; });
}

GC_ERROR CRegMap::WritePort(uint64_t address, const void* buffer, size_t* size, bool check_access)
{
    if (buffer == nullptr || size == nullptr || *size == 0) {
        return GC_ERR_INVALID_PARAMETER;
    }
    const auto* in = static_cast<const uint8_t*>(buffer);
    return transfer(data_.size(), access_, address, size, RA_WRITE, check_access,
        [&](uint64_t at, size_t i) { data_[at] = in[i]; });
}

GC_ERROR CRegMap::Read(uint64_t address, void* buffer, size_t size) const
{
    // size is a local copy, so the count of a partial read is lost and only the result shows it.
    // Passing false ignores the access rights, which lets the producer reach registers closed to
    // port users.
    return ReadPort(address, buffer, &size, false);
}

GC_ERROR CRegMap::Write(uint64_t address, const void* buffer, size_t size)
{
    return WritePort(address, buffer, &size, false);
}

} // namespace GenTL
