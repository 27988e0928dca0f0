// Writing and reading the ".cam" grabber configuration file.
#include "grabber_config_file.h"

#include <GenApi/GenApi.h>
#include <algorithm>
#include <charconv>
#include <lyx/atomic_file.h>
#include <lyx/bounded_read.h>
#include <string_view>
#include <vector>

namespace grabber_config {

using namespace GenApi_3_4;

namespace {

// Shortest text that reads back as the same double.
std::string floatText(double value)
{
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, r.ptr);
}

// The line of a feature, or nothing when parseLine() would not give back this name or value or read() would
// refuse the line. Blanks in a value are written all the same: readers of the format drop them.
std::optional<std::string> lineOf(const std::string& name, const std::string& value)
{
    if (name.empty() || name[0] == ';' || name.find_first_of(" \t;=\n") != std::string::npos
        || value.find_first_of(";\n") != std::string::npos)
        return std::nullopt;
    std::string line = name + " = " + value + ";\n";
    // read() takes kLongestLine bytes and the line feed.
    if (static_cast<long long>(line.size()) > kLongestLine + 1)
        return std::nullopt;
    return line;
}

} // namespace

std::optional<std::string> valueText(INode& node)
{
    try {
        if (!node.IsFeature() || node.GetAccessMode() != RW)
            return std::nullopt;
        switch (node.GetPrincipalInterfaceType()) {
        case intfIInteger:
            return std::to_string(CIntegerPtr(&node)->GetValue(true, true));
        case intfIBoolean:
            return CBooleanPtr(&node)->GetValue(true, true) ? "True" : "False";
        case intfIFloat:
            return floatText(CFloatPtr(&node)->GetValue(true, true));
        case intfIString:
            return std::string(CStringPtr(&node)->GetValue(true, true).c_str());
        case intfIEnumeration: {
            IEnumEntry* entry = CEnumerationPtr(&node)->GetCurrentEntry(true, true);
            if (!entry)
                return std::nullopt;
            return std::string(entry->GetSymbolic().c_str());
        }
        default:
            return std::nullopt;
        }
    } catch (const GenICam::GenericException&) {
        return std::nullopt;
    }
}

bool write(INodeMap& map, const QString& path)
{
    std::string text = std::string(kHeader) + "\n";
    NodeList_t nodes;
    map.GetNodes(nodes);
    for (INode* node : nodes) {
        if (!node)
            continue;
        if (auto value = valueText(*node)) {
            if (auto line = lineOf(node->GetName().c_str(), *value))
                text += *line;
        }
    }
    // A file that read() refuses would not be a saved configuration.
    if (static_cast<long long>(text.size()) > kMostBytes)
        return false;
    // The old file stays whole unless the new one was written completely.
    return !lyx::saveFileAtomically(std::filesystem::u8path(path.toStdString()), text);
}

std::optional<std::pair<std::string, std::string>> parseLine(const std::string& line)
{
    if (line.empty() || line[0] == ';')
        return std::nullopt;
    const auto semicolon = line.find(';');
    if (semicolon == std::string::npos)
        return std::nullopt;
    std::string kept = line.substr(0, semicolon);
    std::erase(kept, ' ');
    std::erase(kept, '\t');
    const auto equals = kept.find('=');
    if (equals == std::string::npos)
        return std::nullopt;
    return std::make_pair(kept.substr(0, equals), kept.substr(equals + 1));
}

bool read(const QString& path, const std::function<void(const std::string&, const std::string&)>& set)
{
    // One open that never waits: devices and pipes are no configuration files (a pipe's open would block until
    // someone wrote to it), and a file that grows while it is read is refused, not read without bound.
    std::string data;
    if (lyx::readWholeFile(std::filesystem::u8path(path.toStdString()), kMostBytes, data) != lyx::ReadResult::Ok)
        return false;
    // A NUL byte would cut a name or value short where the card is given it: another feature or value than the
    // line names. Such a file (UTF-16 text among them) is no configuration this reader takes.
    if (data.find('\0') != std::string::npos)
        return false;
    std::vector<std::pair<std::string, std::string>> entries;
    std::string_view rest = data;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (static_cast<long long>(line.size()) > kLongestLine)
            return false;
        if (auto entry = parseLine(std::string(line)))
            entries.push_back(std::move(*entry));
    }
    // Only a file read whole is applied.
    for (const auto& [name, value] : entries)
        set(name, value);
    return true;
}

} // namespace grabber_config
