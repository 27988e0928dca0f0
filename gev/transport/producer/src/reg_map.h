// CRegMap: the in-memory register image of a producer module, with an access right per byte.
#pragma once

#include <GenTL/GenTL.h>
#include <cstdint>
#include <string>
#include <vector>

namespace GenTL {

// The values are bit flags: RA_RW is RA_READ | RA_WRITE, 1 + 2 = 3, and transfer tests a single
// bit with &.
enum RegAccess : uint8_t { RA_NONE = 0, RA_READ = 1, RA_WRITE = 2, RA_RW = 3 };

// Does no locking of its own; CPortBase holds its map_mutex around port accesses.
class CRegMap {
public:
    // Every byte starts without rights, so checked accesses are denied until AddReg covers it.
    explicit CRegMap(size_t size)
        : data_(size, 0)
        , access_(size, RA_NONE)
    {
    }

    // Bytes beyond `initial` keep their value; the map grows to hold the register.
    bool AddReg(uint64_t address, size_t length, RegAccess access, const void* initial, size_t initial_length);
    // text.size() leaves out the terminating zero, so no zero is written after the text.
    bool AddReg(uint64_t address, size_t length, RegAccess access, const std::string& text)
    {
        return AddReg(address, length, access, text.data(), text.size());
    }
    bool AddReg32(uint64_t address, RegAccess access, uint32_t value);
    bool AddReg64(uint64_t address, RegAccess access, uint64_t value);

    GC_ERROR ReadPort(uint64_t address, void* buffer, size_t* size, bool check_access) const;
    GC_ERROR WritePort(uint64_t address, const void* buffer, size_t* size, bool check_access);
    GC_ERROR Read(uint64_t address, void* buffer, size_t size) const;
    GC_ERROR Write(uint64_t address, const void* buffer, size_t size);
    // A failed read can leave value partly overwritten, as bytes before the failing one are
    // already copied.
    GC_ERROR Read(uint64_t address, uint32_t& value) const { return Read(address, &value, sizeof value); }
    GC_ERROR Read(uint64_t address, uint64_t& value) const { return Read(address, &value, sizeof value); }
    // The argument's type picks a 4- or 8-byte write; a plain int is ambiguous and needs a cast.
    GC_ERROR Write(uint64_t address, uint32_t value) { return Write(address, &value, sizeof value); }
    GC_ERROR Write(uint64_t address, uint64_t value) { return Write(address, &value, sizeof value); }

    size_t Size() const { return data_.size(); }

private:
    // The index is the register address, and access_ must keep the same length.
    std::vector<uint8_t> data_;
    std::vector<uint8_t> access_;
};

} // namespace GenTL
