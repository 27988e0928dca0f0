// Writing and reading the ".cam" grabber configuration file.
#include "grabber_config_file.h"

#include <GenApi/GenApi.h>
#include <QFile>
#include <algorithm>
#include <charconv>
#include <lyx/atomic_file.h>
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
        if (auto value = valueText(*node))
            text += std::string(node->GetName().c_str()) + " = " + *value + ";\n";
    }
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
    QFile file(path);
    // Devices and pipes are no configuration files: they have no size to go by.
    if (!file.open(QIODevice::ReadOnly) || file.isSequential() || file.size() > kMostBytes)
        return false;
    // Counted as read as well: the file may grow meanwhile.
    qint64 total = 0;
    std::vector<std::pair<std::string, std::string>> entries;
    while (!file.atEnd()) {
        QByteArray line = file.readLine(kLongestLine + 2);
        if (line.isEmpty() && file.error() != QFileDevice::NoError)
            return false;
        total += line.size();
        if (total > kMostBytes || (!line.endsWith('\n') && !file.atEnd()))
            return false;
        if (line.endsWith('\n'))
            line.chop(1);
        if (auto entry = parseLine(line.toStdString()))
            entries.push_back(std::move(*entry));
    }
    if (file.error() != QFileDevice::NoError)
        return false;
    // Only a file read whole is applied.
    for (const auto& [name, value] : entries)
        set(name, value);
    return true;
}

} // namespace grabber_config
