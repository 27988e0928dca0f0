// The register addresses of Width, Height and PixelFormat that mark a device of the served camera family.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace RODIDEZORI {

struct FamilyFeature {
    const char* name;
    std::array<std::uint64_t, 4> addresses;
    std::size_t count;

    std::span<const std::uint64_t> accepted() const { return { addresses.data(), count }; }
};

// One table, used wherever the family is tested.
inline constexpr FamilyFeature kCameraFamily[] = {
    { "Width", { 0x00030204, 0x00030360, 0x0000A004, 0x00000104 }, 4 },
    { "Height", { 0x00030224, 0x00030364, 0x0000A008, 0x00000108 }, 4 },
    { "PixelFormat", { 0x00030024, 0x0000A00C, 0x0000010C, 0 }, 3 },
};

} // namespace RODIDEZORI
