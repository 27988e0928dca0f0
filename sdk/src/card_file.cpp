// Reading the Camera Link card configuration file into feature settings.
#include "card_file.h"

#include <algorithm>

namespace LYXSDK {

// Turns card file text into name and value pairs: each line loses its spaces, is cut at ';' to
// shed a trailing comment, and then at '=' to part name from value.
std::string StringTrim(const std::string& text)
{
    std::string trimmed = text;
    std::erase(trimmed, ' ');
    return trimmed;
}

std::vector<std::string> splitString(const std::string& text, const std::string& delimiters, bool dropEmpty)
{
    std::vector<std::string> pieces;
    // Without delimiters the whole text is one piece, kept even when it is empty and dropEmpty is
    // set.
    if (delimiters.empty()) {
        pieces.push_back(text);
        return pieces;
    }
    std::string piece;
    const auto flush = [&] {
        if (!piece.empty() || !dropEmpty) {
            pieces.push_back(piece);
        }
        piece.clear();
    };
    for (char c : text) {
        if (delimiters.find(c) != std::string::npos) {
            flush();
        } else {
            piece += c;
        }
    }
    flush();
    return pieces;
}

std::vector<std::pair<std::string, std::string>> ReadCardFileSettings(std::istream& in)
{
    std::vector<std::pair<std::string, std::string>> settings;
    std::string line;
    while (std::getline(in, line)) {
        const std::string trimmed = StringTrim(line);
        // A comment stays a comment when it is indented.
        if (trimmed.empty() || trimmed.front() == ';') {
            continue;
        }
        const auto statements = splitString(trimmed, ";", true);
        if (statements.empty()) {
            continue;
        }
        // Only the first statement counts: "Gain = 5; note" gives "Gain=5".
        const auto parts = splitString(statements.front(), "=", true);
        // "Gain=" yields one part and "A=B=C" three, so both are left out.
        if (parts.size() == 2) {
            settings.emplace_back(parts[0], parts[1]);
        }
    }
    return settings;
}

} // namespace LYXSDK
