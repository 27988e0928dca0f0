// Reading a whole file a user named, bounded: one open, so the file checked is the file read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace lyx {

enum class ReadResult {
    Ok,
    CannotOpen, // missing, no access, or a link loop
    NotRegular, // a folder, pipe, device or socket: a pipe or device could block the reader for ever
    TooLarge, // more than the bound when opened
    CannotRead,
    Changed, // grew past its size at the open while it was read
};

// The file's bytes into `out` (replaced), at most `max_bytes` of them. The open never waits (a pipe swapped in
// after a check by name is refused, not waited on), and a file that grows while it is read is refused rather
// than read without bound.
ReadResult readWholeFile(const std::filesystem::path& path, std::uint64_t max_bytes, std::string& out);
ReadResult readWholeFile(const std::filesystem::path& path, std::uint64_t max_bytes, std::vector<unsigned char>& out);

} // namespace lyx
