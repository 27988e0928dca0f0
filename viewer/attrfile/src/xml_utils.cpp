// The .camcfg layout: tree to tinyxml2 elements and back.
#include "attrfile/xml_utils.h"

#include <QByteArray>
#include <QString>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <lyx/atomic_file.h>
#include <lyx/bounded_read.h>
#include <tinyxml2.h>

namespace attrfile {

namespace {

using namespace tinyxml2;

// The kinds written with a "type" attribute; a missing or unknown one reads as float.
#define ATTRFILE_KIND_NAMES(X)                                                                                         \
    X(NODE_INTEGER, "integer")                                                                                         \
    X(NODE_BOOLEAN, "bool")                                                                                            \
    X(NODE_FLOAT, "float")                                                                                             \
    X(NODE_STRING, "string")                                                                                           \
    X(NODE_CATEGORY, "category")                                                                                       \
    X(NODE_ENUMERATION, "enumeration")                                                                                 \
    X(NODE_PORT, "port")

// Writes a NodeMapItem tree as XML and reads it back. For an export writeItem builds the elements
// recursively, ValuePrinter turns the document into text, and the text replaces the file in one
// step. For an import the file is read up to a size limit, parsed, and handed to readChildren,
// which mirrors writeItem. Both directions take the type names from the one table here, so they
// cannot drift apart.
struct KindName {
    NODEMAP_NODE_TYPE kind;
    const char* name;
};
constexpr KindName kKindNames[] = {
#define ATTRFILE_KIND_ENTRY(kind, name) { kind, name },
    ATTRFILE_KIND_NAMES(ATTRFILE_KIND_ENTRY)
#undef ATTRFILE_KIND_ENTRY
};

// Null for a kind outside the table; writeItem then leaves the type attribute out, and kindOf
// gives float when such an element is read.
const char* kindName(NODEMAP_NODE_TYPE type)
{
    for (const KindName& k : kKindNames)
        if (k.kind == type)
            return k.name;
    return nullptr;
}

NODEMAP_NODE_TYPE kindOf(const char* name)
{
    for (const KindName& k : kKindNames)
        if (name && std::strcmp(k.name, name) == 0)
            return k.kind;
    return NODE_FLOAT;
}

constexpr const char* kNode = "node";

// An item without children carries its value as the element's text, one with children as a value
// attribute, so that the text does not mix with nested elements. Range with the value High becomes
// a node with the text High; S on entry B becomes a node with value B around F. readChildren
// relies on the same split.
void writeItem(const NodeMapItem& item, XMLElement& parent, XMLDocument& doc)
{
    XMLElement* element = doc.NewElement(kNode);
    element->SetAttribute("name", item.getNodeName().c_str());
    if (const char* kind = kindName(item.getNodeType()))
        element->SetAttribute("type", kind);
    // The mode is stored as a number, 3 for read-only and 4 for everything else, and readChildren
    // casts that number back to the enum.
    element->SetAttribute("accessMode", item.getAccessMode() == ACCESS_RO ? 3 : 4);
    element->SetAttribute("streamAble", item.getStreamAble());
    const std::vector<NodeMapItem*> children = item.getChildren();
    if (children.empty()) {
        element->SetText(item.getNodeValue().c_str());
    } else {
        element->SetAttribute("value", item.getNodeValue().c_str());
        for (const NodeMapItem* child : children)
            writeItem(*child, *element, doc);
    }
    parent.InsertEndChild(element);
}

// tinyxml2 reads a value back as it was written but for two cases, which get character references: it turns
// every carriage return into a line feed, and it drops a text of nothing but blanks.
class ValuePrinter : public XMLPrinter {
public:
    // With no file given the printer collects its output in memory, which text() needs for CStr().
    ValuePrinter()
        : XMLPrinter(nullptr, false)
    {
    }
    bool Visit(const XMLText& text) override
    {
        const char* value = text.Value();
        // Empty text must be sorted out first, since blanksOnly is true for it as well.
        if (!*value || !blanksOnly(value))
            return XMLPrinter::Visit(text);
        // The empty push closes the start tag and marks the element as holding text, so that no
        // line break or indent is added before the end tag. The references are then written with
        // Print, because PushText would escape their ampersand. Two spaces come out as two
        // references to character 32.
        PushText("", false);
        for (const char* c = value; *c; ++c)
            Print("&#%d;", static_cast<unsigned char>(*c));
        return true;
    }
    // The printer writes no carriage return of its own: each one is in a value.
    std::string text() const
    {
        std::string out;
        // CStrSize counts the closing zero too. It is only a first guess, as each replaced
        // carriage return adds four characters.
        out.reserve(static_cast<std::size_t>(CStrSize()));
        for (const char* c = CStr(); *c; ++c) {
            if (*c == '\r')
                out += "&#13;";
            else
                out += *c;
        }
        return out;
    }

private:
    static bool blanksOnly(const char* value)
    {
        // The cast is needed because isspace is undefined for negative values, which bytes of
        // UTF-8 text have where char is signed.
        for (const char* c = value; *c; ++c)
            if (!std::isspace(static_cast<unsigned char>(*c)))
                return false;
        return true;
    }
};

bool hasNodeChild(const XMLElement& element)
{
    return element.FirstChildElement(kNode) != nullptr;
}

// Appends one item per node element, in file order; elements with other names are passed over. The
// item passed in receives children only, its own name and value stay as they were.
void readChildren(NodeMapItem& item, const XMLElement& element)
{
    for (const XMLElement* e = element.FirstChildElement(kNode); e; e = e->NextSiblingElement(kNode)) {
        auto child = std::make_unique<NodeMapItem>();
        child->setParent(&item);
        int mode = 0;
        // A missing attribute and one that is no number both end as 0.
        if (e->QueryIntAttribute("accessMode", &mode) != XML_SUCCESS)
            mode = 0;
        child->setAccessMode(NODEMAP_NODE_AccessMode(mode));
        const char* name = e->Attribute("name");
        // Attribute gives null when the name is absent, and a std::string must not be built from
        // null.
        child->setNodeName(name ? name : "");
        bool stream = false;
        if (e->QueryBoolAttribute("streamAble", &stream) != XML_SUCCESS)
            stream = false;
        child->setStreamAble(stream);
        child->setNodeType(kindOf(e->Attribute("type")));
        // Nested node elements mean that the value is in the attribute. Otherwise it is the text,
        // where null stands for an empty element.
        if (hasNodeChild(*e)) {
            const char* value = e->Attribute("value");
            child->setNodeValue(value ? value : "");
            readChildren(*child, *e);
        } else {
            const char* text = e->GetText();
            child->setNodeValue(text ? text : "");
        }
        item.addChild(std::move(child));
    }
}

} // namespace

const char* readErrorText(int error)
{
    // The cases are generated from the list of read errors, so a new entry there gets its text
    // here without further work. A number outside the list falls through to the general text.
    switch (error) {
#define ATTRFILE_READ_TEXT(name, value, text)                                                                          \
    case value:                                                                                                        \
        return text;
        ATTRFILE_READ_ERRORS(ATTRFILE_READ_TEXT)
#undef ATTRFILE_READ_TEXT
    }
    return "Unknown error.";
}

int XMLUtils::generateExportXML(const NodeMapItem& root, const std::string& path)
{
    XMLDocument doc(true, PRESERVE_WHITESPACE);
    doc.InsertEndChild(doc.NewDeclaration());
    XMLElement* top = doc.NewElement("ZUBCameraViewer");
    top->SetAttribute("Version", "1.0");
    doc.InsertEndChild(top);
    XMLElement* elements = doc.NewElement("export_elements");
    top->InsertEndChild(elements);
    // The root item is written as the single outer node; importXML steps into it and takes its
    // children.
    writeItem(root, *elements, doc);

    ValuePrinter printer;
    doc.Print(&printer);
    // The old file stays until the new one is complete.
    const std::string text = printer.text();
    // A true result means failure, and whatever the cause it is reported as this one code.
    return lyx::saveFileAtomically(std::filesystem::u8path(path), text) ? XML_ERROR_FILE_COULD_NOT_BE_OPENED
                                                                        : XML_SUCCESS;
}

int XMLUtils::importXML(NodeMapItem& root, const std::string& path, std::string* detail)
{
    // The size is checked on the open that is read: a pipe or a growing file swapped in after a check by name
    // would block the import or be read without bound.
    std::string text;
    switch (lyx::readWholeFile(std::filesystem::u8path(path), kMaxAttributeFileBytes, text)) {
    case lyx::ReadResult::Ok:
        break;
    case lyx::ReadResult::TooLarge:
    case lyx::ReadResult::Changed:
        return kReadTooLarge;
    default:
        return kReadCannotOpen;
    }
    XMLDocument doc(true, PRESERVE_WHITESPACE);
    // The size is passed along, so the parser does not have to find the end itself. An empty file
    // counts as malformed. Only this failure fills detail, if the caller gave one.
    if (doc.Parse(text.data(), text.size()) != XML_SUCCESS) {
        if (detail)
            *detail = doc.ErrorStr();
        return kReadMalformed;
    }
    const XMLElement* top = doc.FirstChildElement();
    // The top element is taken whatever its name; what is required is export_elements below it.
    const XMLElement* elements = top ? top->FirstChildElement("export_elements") : nullptr;
    if (!elements)
        return kReadNoExportElements;
    const XMLElement* node = elements->FirstChildElement(kNode);
    if (!node)
        return kReadNoNode;
    // Only the first node is used, and its children go straight into root. After importing a whole
    // camera, root's first child is therefore a category such as Control, not another Root.
    readChildren(root, *node);
    return kReadOk;
}

} // namespace attrfile
