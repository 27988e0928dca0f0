// Whether an AVI file is whole: its chunk sizes, movie list and index agree with one another and its length.
#pragma once

#include <cstdint>
#include <filesystem>

namespace cvbridge {

// True when the RIFF chunks are set and end exactly at the end of the file, the movie list lies inside the
// first one, and its index lists the chunks of `frames` that the extensions' ("AVIX") movie lists do not
// hold, each found in the first movie list with the size it gives.
bool CompleteAvi(const std::filesystem::path& path, std::uint64_t frames);

} // namespace cvbridge
