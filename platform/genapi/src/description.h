// The register description as parsed from XML: nodes with their property elements, before linking.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace GenApi_3_4::detail {

struct Property {
    std::string name;
    std::string text;
    std::vector<std::pair<std::string, std::string>> attributes;

    const std::string* attribute(const char* key) const;
};

struct NodeDesc {
    std::string type;
    std::string name;
    std::string nameSpace; // "Standard" or "Custom"
    int line = 0;
    std::vector<Property> properties;
    std::vector<NodeDesc> subnodes; // enum entries, struct entries, embedded formulas

    const Property* find(const char* name) const;
    std::vector<const Property*> findAll(const char* name) const;
};

struct Description {
    std::vector<std::pair<std::string, std::string>> attributes; // of RegisterDescription
    std::vector<NodeDesc> nodes;
};

// Parses XML text; throws a GenICam exception naming the fault and its line for bad input.
Description parseDescription(const char* data, size_t size);

// Unpacks the first XML file of a zip archive held in memory.
std::string unzipDescription(const void* data, size_t size);

} // namespace GenApi_3_4::detail
