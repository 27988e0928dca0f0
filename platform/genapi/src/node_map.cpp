// Building a node map from a description: creating, naming and linking nodes; invalidation and ports.
#include "node_map.h"

#include "boolean_node.h"
#include "category_node.h"
#include "command_node.h"
#include "enumeration_node.h"
#include "float_node.h"
#include "float_reg_node.h"
#include "formula_nodes.h"
#include "int_reg_node.h"
#include "integer_node.h"
#include "node_types.h"
#include "plain_node.h"
#include "port_node.h"
#include "register_node.h"
#include "string_nodes.h"

#include <cstring>
#include <unordered_set>

namespace GenApi_3_4::detail {

namespace {

// Built by expanding GENAPI_NODE_TYPES with each name turned into a string. makeNode compares
// against its own literals, so a type added to that list but given no branch there is accepted by
// isKnownNodeType and built as a PlainNode.
constexpr const char* kNodeTypes[] = {
#define GENAPI_NODE_TYPE_ENTRY(name) #name,
    GENAPI_NODE_TYPES(GENAPI_NODE_TYPE_ENTRY)
#undef GENAPI_NODE_TYPE_ENTRY
};

// Only category nodes have that interface type; cheaper than a cast over every node of a large map.
const CategoryNode* asCategory(const Node* n)
{
    return n->GetPrincipalInterfaceType() == intfICategory ? static_cast<const CategoryNode*>(n) : nullptr;
}

bool registerLike(const NodeDesc& d)
{
    return d.find("pPort") && (d.find("Length") || d.find("pLength"));
}

// The tests run in order and the first match wins. AdvFeatureLock and SmartFeature become integer
// registers only with a port and a length, fixed or pointed to; a SmartFeature with pPort but
// neither Length nor pLength falls through to the PlainNode at the end, as does every unmatched
// type.
std::unique_ptr<Node> makeNode(NodeContext& map, NodeDesc&& d)
{
    const std::string t = d.type;
    if (t == "Category")
        return std::make_unique<CategoryNode>(map, std::move(d));
    if (t == "Integer")
        return std::make_unique<IntegerNode>(map, std::move(d));
    if (t == "IntReg")
        return std::make_unique<IntRegNode>(map, std::move(d));
    if (t == "MaskedIntReg")
        return std::make_unique<MaskedIntRegNode>(map, std::move(d));
    if (t == "IntSwissKnife")
        return std::make_unique<IntSwissKnifeNode>(map, std::move(d));
    if (t == "IntConverter")
        return std::make_unique<IntConverterNode>(map, std::move(d));
    if (t == "Float")
        return std::make_unique<FloatNode>(map, std::move(d));
    if (t == "FloatReg")
        return std::make_unique<FloatRegNode>(map, std::move(d));
    if (t == "SwissKnife")
        return std::make_unique<SwissKnifeNode>(map, std::move(d));
    if (t == "Converter")
        return std::make_unique<ConverterNode>(map, std::move(d));
    if (t == "Boolean")
        return std::make_unique<BooleanNode>(map, std::move(d));
    if (t == "Command")
        return std::make_unique<CommandNode>(map, std::move(d));
    if (t == "Enumeration")
        return std::make_unique<EnumerationNode>(map, std::move(d));
    if (t == "String")
        return std::make_unique<StringNode>(map, std::move(d));
    if (t == "StringReg")
        return std::make_unique<StringRegNode>(map, std::move(d));
    if (t == "Register" || t == "ConfRom")
        return std::make_unique<RegisterNode>(map, std::move(d));
    if (t == "Port")
        return std::make_unique<PortNode>(map, std::move(d));
    if ((t == "AdvFeatureLock" || t == "SmartFeature") && registerLike(d))
        return std::make_unique<IntRegNode>(map, std::move(d));
    return std::make_unique<PlainNode>(map, std::move(d), t == "Node" ? intfIBase : intfIValue);
}

// A struct entry is a bit field of its StructReg: the register's elements with the entry's own in front.
NodeDesc structEntry(const NodeDesc& reg, const NodeDesc& entry)
{
    NodeDesc d = entry;
    d.type = "StructEntry";
    // An entry without a namespace, or with Custom, takes the register's; any other namespace of
    // its own is kept.
    if (entry.nameSpace.empty() || entry.nameSpace == "Custom")
        d.nameSpace = reg.nameSpace;
    for (const auto& p : reg.properties)
        d.properties.push_back(p);
    // The entries share one register, so a change of one must invalidate the rest: of entries A, B
    // and C, A is given pInvalidator elements for B and C.
    for (const auto& sibling : reg.subnodes)
        if (sibling.type == "StructEntry" && sibling.name != entry.name)
            d.properties.push_back(Property { "pInvalidator", sibling.name, {} });
    // The remaining subnodes, address formulas among them, are copied into each entry, so
    // buildEmbedded makes every entry its own set under the entry's name.
    for (const auto& sub : reg.subnodes)
        if (sub.type != "StructEntry")
            d.subnodes.push_back(sub);
    return d;
}

} // namespace

bool isKnownNodeType(const char* type)
{
    for (const char* t : kNodeTypes)
        if (!std::strcmp(type, t))
            return true;
    return false;
}

void NodeMapImpl::build(NodeDesc desc)
{
    // A StructReg yields no node of its own, only one masked register per entry, so its own name
    // is not filed in the map.
    if (desc.type == "StructReg") {
        for (const auto& sub : desc.subnodes) {
            if (sub.type != "StructEntry")
                continue;
            if (sub.name.empty())
                throw PROPERTY_EXCEPTION("StructReg at line %d has an entry without Name", desc.line);
            NodeDesc entry = structEntry(desc, sub);
            // Must come before the move below, which takes away the name and subnodes that
            // buildEmbedded reads.
            buildEmbedded(entry);
            add(std::make_unique<MaskedIntRegNode>(*this, std::move(entry)));
        }
        return;
    }
    buildEmbedded(desc);
    // Subnodes are taken out and the name copied before desc is moved into the node, because the
    // enumeration entries below still need both.
    const std::vector<NodeDesc> subnodes = std::move(desc.subnodes);
    const std::string name = desc.name;
    std::unique_ptr<Node> node = makeNode(*this, std::move(desc));
    // The raw pointer stays valid after add, which moves only the ownership and leaves the node
    // where it is.
    auto* enumeration
        = node->GetPrincipalInterfaceType() == intfIEnumeration ? static_cast<EnumerationNode*>(node.get()) : nullptr;
    add(std::move(node));
    if (!enumeration)
        return;
    for (const auto& sub : subnodes) {
        if (sub.type != "EnumEntry")
            continue;
        if (sub.name.empty())
            throw PROPERTY_EXCEPTION("Enumeration '%s' has an entry without Name", name.c_str());
        NodeDesc d = sub;
        // Entry names need to be unique only within their enumeration: entry Low of Gain is filed
        // as EnumEntry_Gain_Low, while the bare Low is handed to the node separately.
        d.name = "EnumEntry_" + name + "_" + sub.name;
        auto entry = std::make_unique<EnumEntryNode>(*this, std::move(d), sub.name);
        enumeration->addEntry(entry.get());
        add(std::move(entry));
    }
}

// Formulas written inside a register compute its address; they are nodes of their own, not listed by name.
void NodeMapImpl::buildEmbedded(const NodeDesc& owner)
{
    // Counts only the IntSwissKnife subnodes, so a register Reg with two of them gets Reg.Address0
    // and Reg.Address1 whatever stands between them.
    size_t k = 0;
    for (const auto& sub : owner.subnodes) {
        if (sub.type != "IntSwissKnife")
            continue;
        NodeDesc d = sub;
        d.name = embeddedAddressName(owner.name, k++);
        d.type = "IntSwissKnife";
        auto knife = std::make_unique<IntSwissKnifeNode>(*this, std::move(d));
        // embedded_ only points to the formula; hidden_ owns it. Being in neither byName_ nor
        // nodes_, it is not returned by find or GetNodes.
        embedded_[knife->name()] = knife.get();
        hidden_.push_back(std::move(knife));
    }
}

NodeMapImpl::NodeMapImpl(std::string deviceName, Description description)
    : NodeContext(*this, std::move(deviceName))
    , attributes_(std::move(description.attributes))
{
    // Every node must exist before the first resolve, since a description may name nodes defined
    // further down. The category check and the feature marking come last because they follow the
    // links that resolve makes.
    for (auto& d : description.nodes)
        build(std::move(d));
    for (const auto& n : nodes_)
        n->resolve();
    for (const auto& n : hidden_)
        n->resolve();
    checkCategoryCycles();
    markFeatures();
}

// Tree walkers recurse through categories, so a category must not contain itself at any depth.
void NodeMapImpl::checkCategoryCycles() const
{
    // Open marks a category on the path being walked, Done one whose whole subtree has been
    // checked. With Root holding A and A holding Root, the walk meets Root while it is still Open
    // and throws; a category shared by two parents is Done at the second meeting and passes.
    enum class Mark { None, Open, Done };
    std::unordered_map<const Node*, Mark> marks;
    for (const auto& start : nodes_) {
        auto* root = asCategory(start.get());
        if (!root || marks[root] == Mark::Done)
            continue;
        std::vector<std::pair<const CategoryNode*, size_t>> stack { { root, 0 } };
        marks[root] = Mark::Open;
        while (!stack.empty()) {
            // These are references into the stack's top element, so neither may be used after the
            // pop_back or emplace_back below.
            auto& [cat, next] = stack.back();
            if (next == cat->features().size()) {
                marks[cat] = Mark::Done;
                stack.pop_back();
                continue;
            }
            // next moves on before the descent, so the walk resumes with the following feature
            // when the child is finished.
            auto* child = asCategory(cat->features()[next++]);
            if (!child)
                continue;
            // A category not met before is entered here as None.
            Mark& m = marks[child];
            if (m == Mark::Open)
                throw PROPERTY_EXCEPTION(
                    "Category '%s' contains itself through '%s'", child->name().c_str(), cat->name().c_str());
            if (m == Mark::None) {
                m = Mark::Open;
                stack.emplace_back(child, 0);
            }
        }
    }
}

NodeMapImpl::~NodeMapImpl() = default;

void NodeMapImpl::add(std::unique_ptr<Node> node)
{
    const std::string& n = node->name();
    // emplace leaves an existing entry untouched and reports the duplicate. The node is still
    // owned by the parameter at that point, so n can be used in the message.
    if (!byName_.emplace(n, node.get()).second)
        throw PROPERTY_EXCEPTION("Node '%s' is defined twice (line %d)", n.c_str(), node->desc().line);
    nodes_.push_back(std::move(node));
}

void NodeMapImpl::markFeatures()
{
    // Null both when there is no Root and when Root is not a category; then no node is marked as a
    // feature.
    auto* root = dynamic_cast<CategoryNode*>(find("Root"));
    if (!root)
        return;
    std::vector<CategoryNode*> stack { root };
    root->markFeature();
    std::unordered_set<Node*> seen { root };
    while (!stack.empty()) {
        CategoryNode* c = stack.back();
        stack.pop_back();
        for (Node* f : c->features()) {
            // A feature may be listed in several categories; each is marked and descended into
            // once.
            if (!seen.insert(f).second)
                continue;
            f->markFeature();
            if (auto* sub = dynamic_cast<CategoryNode*>(f))
                stack.push_back(sub);
        }
    }
}

void NodeMapImpl::GetNodes(NodeList_t& Nodes) const
{
    // The list receives pointers to nodes the map keeps owning, in the order they were added.
    std::lock_guard lk(mutex());
    Nodes.clear();
    Nodes.reserve(nodes_.size());
    for (const auto& n : nodes_)
        Nodes.push_back(n.get());
}

INode* NodeMapImpl::GetNode(const gcstring& Name) const
{
    std::lock_guard lk(mutex());
    return find(Name);
}

void NodeMapImpl::InvalidateNodes() const
{
    // Each cache is dropped directly, without following dependents, because the two loops reach
    // every node, embedded formulas included.
    std::lock_guard lk(mutex());
    for (const auto& n : nodes_)
        n->dropCache();
    for (const auto& n : hidden_)
        n->dropCache();
}

bool NodeMapImpl::Connect(IPort* pPort, const gcstring& PortName) const
{
    std::lock_guard lk(mutex());
    // The cast gives null for an unknown name as well as for a node that is not a port. A null
    // pPort is refused too, which leaves an earlier connection as it was.
    auto* port = dynamic_cast<PortNode*>(find(PortName));
    if (!port || !pPort)
        return false;
    port->connect(pPort);
    return true;
}

bool NodeMapImpl::Connect(IPort* pPort) const
{
    return Connect(pPort, "Device");
}

void NodeMapImpl::Poll(int64_t ElapsedTime)
{
    // The lock is held for the whole pass, and embedded formulas are not polled.
    std::lock_guard lk(mutex());
    for (const auto& n : nodes_)
        n->poll(ElapsedTime);
}

} // namespace GenApi_3_4::detail
