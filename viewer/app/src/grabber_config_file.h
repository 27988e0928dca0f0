// The frame grabber's ".cam" configuration file: a header line, then "Name = value;" per writable feature.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace GenApi_3_4 {
struct INode;
struct INodeMap;
} // namespace GenApi_3_4

namespace grabber_config {

inline constexpr const char* kHeader = "; ZUB CameraLink Config File, Version 1.0";

// The value text of a writable feature, or nothing for nodes that the file leaves out (not a
// read-write feature, an unlisted type, or a value that could not be read).
std::optional<std::string> valueText(GenApi_3_4::INode& node);

// Writes every read-write feature of the map in its node order, but for lines that would not read back (a
// line break or ";" in the name or value, a blank or "=" in the name, a line past kLongestLine); false when
// the file could not be written or read() would refuse it as a whole.
bool write(GenApi_3_4::INodeMap& map, const QString& path);

// The name and value of one line, or nothing for comments, empty lines and lines without ";" or "=".
std::optional<std::pair<std::string, std::string>> parseLine(const std::string& line);

// Bounds of what read() takes: a file of every feature of a card is some KiB.
inline constexpr long long kMostBytes = 4 << 20;
inline constexpr long long kLongestLine = 64 << 10;

// Reads the file and hands every name and value to `set`, in file order; false when it could not be read
// or is larger than the bounds above or holds a NUL byte (then nothing was handed over).
bool read(const QString& path, const std::function<void(const std::string&, const std::string&)>& set);

} // namespace grabber_config
