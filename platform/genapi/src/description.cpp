// Turns register-description XML into the flat node list the node map is built from.
#include "description.h"

#include "Base/GCException.h"
#include "node_types.h"

#include <algorithm>
#include <cstring>
#include <tinyxml2.h>

namespace GenApi_3_4::detail {

const std::string* Property::attribute(const char* key) const
{
    for (const auto& [k, v] : attributes)
        if (k == key)
            return &v;
    return nullptr;
}

namespace {

// Nodes are looked up by element name many times while the map is built: lengths first, bytes after.
bool named(const Property& p, const char* key, size_t length)
{
    return p.name.size() == length && std::memcmp(p.name.data(), key, length) == 0;
}

} // namespace

const Property* NodeDesc::find(const char* key) const
{
    const size_t n = std::strlen(key);
    for (const auto& p : properties)
        if (named(p, key, n))
            return &p;
    return nullptr;
}

std::vector<const Property*> NodeDesc::findAll(const char* key) const
{
    const size_t n = std::strlen(key);
    std::vector<const Property*> out;
    for (const auto& p : properties)
        if (named(p, key, n))
            out.push_back(&p);
    return out;
}

namespace {

constexpr int kMaxDepth = 64;
// What a description may cost to load, counted before the document is built: real cameras' largest have
// under 60,000 tags and a few thousand nodes; the document's memory grows with its tags, not its bytes.
constexpr size_t kMaxTags = 1'000'000;
constexpr size_t kMaxNodes = 200'000;

bool isVendorElement(const char* name)
{
    return std::strchr(name, ':') != nullptr;
}

// Elements that hold nested nodes rather than a value.
bool isSubnode(const char* name)
{
    return !std::strcmp(name, "EnumEntry") || !std::strcmp(name, "StructEntry") || !std::strcmp(name, "IntSwissKnife")
        || !std::strcmp(name, "SwissKnife");
}

void readAttributes(const tinyxml2::XMLElement* e, std::vector<std::pair<std::string, std::string>>& out)
{
    for (const auto* a = e->FirstAttribute(); a; a = a->Next())
        out.emplace_back(a->Name(), a->Value());
}

bool blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string trimmed(const char* text)
{
    if (!text)
        return {};
    while (blank(*text))
        ++text;
    const char* end = text + std::strlen(text);
    while (end > text && blank(end[-1]))
        --end;
    return std::string(text, end);
}

NodeDesc readNode(const tinyxml2::XMLElement* e, int depth)
{
    if (depth > kMaxDepth)
        throw RUNTIME_EXCEPTION("Register description nests too deep (line %d)", e->GetLineNum());
    NodeDesc d;
    d.type = e->Name();
    d.line = e->GetLineNum();
    const char* name = e->Attribute("Name");
    d.name = name ? name : "";
    const char* ns = e->Attribute("NameSpace");
    d.nameSpace = ns ? ns : "Custom";
    size_t children = 0;
    for (const auto* c = e->FirstChildElement(); c; c = c->NextSiblingElement())
        ++children;
    d.properties.reserve(children);
    for (const auto* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
        const char* cname = c->Name();
        if (isVendorElement(cname) || !std::strcmp(cname, "Extension"))
            continue;
        if (isSubnode(cname)) {
            d.subnodes.push_back(readNode(c, depth + 1));
            continue;
        }
        Property p;
        p.name = cname;
        p.text = trimmed(c->GetText());
        readAttributes(c, p.attributes);
        d.properties.push_back(std::move(p));
    }
    return d;
}

// Groups are transparent: their nodes belong to the description as if written at the top.
void readNodes(const tinyxml2::XMLElement* parent, Description& out, int depth)
{
    if (depth > kMaxDepth)
        throw RUNTIME_EXCEPTION("Register description nests too deep");
    for (const auto* e = parent->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const char* name = e->Name();
        if (!std::strcmp(name, "Group")) {
            readNodes(e, out, depth + 1);
        } else if (isKnownNodeType(name)) {
            if (out.nodes.size() >= kMaxNodes)
                throw RUNTIME_EXCEPTION("Register description too large to load: more than %zu nodes", kMaxNodes);
            NodeDesc d = readNode(e, depth + 1);
            // A StructReg is only a frame: its entries carry the names.
            if (d.name.empty() && std::strcmp(name, "StructReg") != 0)
                throw RUNTIME_EXCEPTION("Node of type '%s' at line %d has no Name", name, d.line);
            out.nodes.push_back(std::move(d));
        }
        // Elements of later schemas or other makers are skipped: the rest of the description still works.
    }
}

} // namespace

Description parseDescription(const char* data, size_t size)
{
    const size_t tags = data == nullptr ? 0 : static_cast<size_t>(std::count(data, data + size, '<'));
    if (tags > kMaxTags)
        throw RUNTIME_EXCEPTION("Register description too large to load: %zu tags, at most %zu", tags, kMaxTags);
    tinyxml2::XMLDocument doc;
    if (doc.Parse(data, size) != tinyxml2::XML_SUCCESS)
        throw RUNTIME_EXCEPTION(
            "Register description is not well-formed XML: %s (line %d)", doc.ErrorName(), doc.ErrorLineNum());
    const auto* root = doc.RootElement();
    if (!root || std::strcmp(root->Name(), "RegisterDescription") != 0)
        throw RUNTIME_EXCEPTION("Register description lacks the RegisterDescription element");
    Description desc;
    readAttributes(root, desc.attributes);
    readNodes(root, desc, 0);
    return desc;
}

} // namespace GenApi_3_4::detail
