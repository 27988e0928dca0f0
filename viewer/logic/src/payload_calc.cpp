// The viewer's payload size: the shared pixel-format table, with the rows only the viewer sizes.
#include "utilities.h"

#include <lyx/imgtool/pixel_formats.h>

namespace viewerlogic {

void Utilities::PayloadCalc(std::uint64_t width, std::uint64_t height, std::uint64_t pixelFormat, std::uint64_t& depth,
    std::uint64_t& channels, std::uint64_t& size)
{
    const lyx::imgtool::Payload p = lyx::imgtool::payload_calc(width, height, pixelFormat, lyx::imgtool::Viewer);
    depth = p.depth;
    channels = p.channels;
    size = p.size;
}

} // namespace viewerlogic
