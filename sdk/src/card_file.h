// The Camera Link card configuration file: "name=value;" lines with ";" comments.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <utility>
#include <vector>

namespace LYXSDK {

// A card file holds a few hundred settings; a larger one is refused unread.
inline constexpr std::uint64_t kMostCardFileBytes = 4u << 20;

// Removes every space character; other white space stays.
std::string StringTrim(const std::string& text);
// Cuts the text at every character of the delimiters; empty pieces are dropped when asked.
std::vector<std::string> splitString(const std::string& text, const std::string& delimiters, bool dropEmpty);
// The feature settings of the lines, in order; comment lines and malformed lines are left out.
std::vector<std::pair<std::string, std::string>> ReadCardFileSettings(std::istream& in);

} // namespace LYXSDK
