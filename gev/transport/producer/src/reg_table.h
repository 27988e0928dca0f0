// A module's fixed registers written as a table: address, length, access and initial value.
#pragma once

#include "reg_map.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <variant>

namespace GenTL {

struct RegEntry {
    uint64_t address;
    size_t length;
    RegAccess access;
    // A number is stored little-endian in the register; a text is zero-padded to its length.
    std::variant<uint32_t, std::string> value;
};

inline bool AddRegs(CRegMap& map, std::initializer_list<RegEntry> entries)
{
    bool ok = true;
    for (const RegEntry& e : entries) {
        if (const auto* number = std::get_if<uint32_t>(&e.value)) {
            ok = map.AddReg(e.address, e.length, e.access, number, sizeof *number) && ok;
        } else {
            ok = map.AddReg(e.address, e.length, e.access, std::get<std::string>(e.value)) && ok;
        }
    }
    return ok;
}

} // namespace GenTL
