// The largest payload size a device may declare before buffers of that size are allocated for it.
#pragma once

#include <GenApi/GenApi.h>
#include <cstdint>

namespace RODIDEZORI {

// No image of ours needs more than this per buffer.
inline constexpr std::int64_t kPayloadCeiling = std::int64_t { 2 } << 30;

// Width x height x pixel size from the device's features, with room for chunks, padding and several
// parts; the ceiling alone where the geometry cannot be read.
std::int64_t PayloadBound(GenApi::INodeMap* remote);

} // namespace RODIDEZORI
