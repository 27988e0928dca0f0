// Building a node map from a description: creating, naming and linking nodes; invalidation and ports.
#include "node_map.h"

#include <cstring>
#include <unordered_set>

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

namespace GenApi_3_4::detail {

namespace {

constexpr const char* kNodeTypes[] = {
#define GENAPI_NODE_TYPE_ENTRY(name) #name,
    GENAPI_NODE_TYPES(GENAPI_NODE_TYPE_ENTRY)
#undef GENAPI_NODE_TYPE_ENTRY
};

bool registerLike(const NodeDesc& d) { return d.find("pPort") && (d.find("Length") || d.find("pLength")); }

std::unique_ptr<Node> makeNode(NodeMapImpl& map, const NodeDesc& d) {
    const std::string& t = d.type;
    if (t == "Category") return std::make_unique<CategoryNode>(map, d);
    if (t == "Integer") return std::make_unique<IntegerNode>(map, d);
    if (t == "IntReg") return std::make_unique<IntRegNode>(map, d);
    if (t == "MaskedIntReg") return std::make_unique<MaskedIntRegNode>(map, d);
    if (t == "IntSwissKnife") return std::make_unique<IntSwissKnifeNode>(map, d);
    if (t == "IntConverter") return std::make_unique<IntConverterNode>(map, d);
    if (t == "Float") return std::make_unique<FloatNode>(map, d);
    if (t == "FloatReg") return std::make_unique<FloatRegNode>(map, d);
    if (t == "SwissKnife") return std::make_unique<SwissKnifeNode>(map, d);
    if (t == "Converter") return std::make_unique<ConverterNode>(map, d);
    if (t == "Boolean") return std::make_unique<BooleanNode>(map, d);
    if (t == "Command") return std::make_unique<CommandNode>(map, d);
    if (t == "Enumeration") return std::make_unique<EnumerationNode>(map, d);
    if (t == "String") return std::make_unique<StringNode>(map, d);
    if (t == "StringReg") return std::make_unique<StringRegNode>(map, d);
    if (t == "Register" || t == "ConfRom") return std::make_unique<RegisterNode>(map, d);
    if (t == "Port") return std::make_unique<PortNode>(map, d);
    if ((t == "AdvFeatureLock" || t == "SmartFeature") && registerLike(d)) return std::make_unique<IntRegNode>(map, d);
    return std::make_unique<PlainNode>(map, d, t == "Node" ? intfIBase : intfIValue);
}

// A struct entry is a bit field of its StructReg: the register's elements with the entry's own in front.
NodeDesc structEntry(const NodeDesc& reg, const NodeDesc& entry) {
    NodeDesc d = entry;
    d.type = "StructEntry";
    if (entry.nameSpace.empty() || entry.nameSpace == "Custom") d.nameSpace = reg.nameSpace;
    for (const auto& p : reg.properties) d.properties.push_back(p);
    for (const auto& sibling : reg.subnodes)
        if (sibling.type == "StructEntry" && sibling.name != entry.name)
            d.properties.push_back(Property{"pInvalidator", sibling.name, {}});
    for (const auto& sub : reg.subnodes)
        if (sub.type != "StructEntry") d.subnodes.push_back(sub);
    return d;
}

}  // namespace

bool isKnownNodeType(const char* type) {
    for (const char* t : kNodeTypes)
        if (!std::strcmp(type, t)) return true;
    return false;
}

void createNodes(NodeMapImpl& map, const NodeDesc& desc, std::vector<std::unique_ptr<Node>>& out) {
    if (desc.type == "StructReg") {
        for (const auto& sub : desc.subnodes) {
            if (sub.type != "StructEntry") continue;
            if (sub.name.empty()) throw PROPERTY_EXCEPTION("StructReg at line %d has an entry without Name", desc.line);
            out.push_back(std::make_unique<MaskedIntRegNode>(map, structEntry(desc, sub)));
        }
        return;
    }
    std::unique_ptr<Node> node = makeNode(map, desc);
    auto* enumeration = dynamic_cast<EnumerationNode*>(node.get());
    out.push_back(std::move(node));
    if (!enumeration) return;
    for (const auto& sub : desc.subnodes) {
        if (sub.type != "EnumEntry") continue;
        if (sub.name.empty())
            throw PROPERTY_EXCEPTION("Enumeration '%s' has an entry without Name", desc.name.c_str());
        NodeDesc d = sub;
        d.name = "EnumEntry_" + desc.name + "_" + sub.name;
        auto entry = std::make_unique<EnumEntryNode>(map, std::move(d), sub.name);
        enumeration->addEntry(entry.get());
        out.push_back(std::move(entry));
    }
}

NodeMapImpl::NodeMapImpl(std::string deviceName, Description description)
    : deviceName_(std::move(deviceName)), attributes_(std::move(description.attributes)) {
    std::vector<std::unique_ptr<Node>> created;
    for (const auto& d : description.nodes) createNodes(*this, d, created);
    for (auto& n : created) add(std::move(n));
    for (size_t k = 0; k < nodes_.size(); ++k) nodes_[k]->resolve();
    checkCategoryCycles();
    markFeatures();
}

// Tree walkers recurse through categories, so a category must not contain itself at any depth.
void NodeMapImpl::checkCategoryCycles() const {
    enum class Mark { None, Open, Done };
    std::unordered_map<const Node*, Mark> marks;
    for (const auto& start : nodes_) {
        auto* root = dynamic_cast<const CategoryNode*>(start.get());
        if (!root || marks[root] == Mark::Done) continue;
        std::vector<std::pair<const CategoryNode*, size_t>> stack{{root, 0}};
        marks[root] = Mark::Open;
        while (!stack.empty()) {
            auto& [cat, next] = stack.back();
            if (next == cat->features().size()) {
                marks[cat] = Mark::Done;
                stack.pop_back();
                continue;
            }
            auto* child = dynamic_cast<const CategoryNode*>(cat->features()[next++]);
            if (!child) continue;
            Mark& m = marks[child];
            if (m == Mark::Open)
                throw PROPERTY_EXCEPTION("Category '%s' contains itself through '%s'", child->name().c_str(),
                                         cat->name().c_str());
            if (m == Mark::None) {
                m = Mark::Open;
                stack.emplace_back(child, 0);
            }
        }
    }
}

NodeMapImpl::~NodeMapImpl() = default;

void NodeMapImpl::add(std::unique_ptr<Node> node) {
    const std::string& n = node->name();
    if (!byName_.emplace(n, node.get()).second)
        throw PROPERTY_EXCEPTION("Node '%s' is defined twice (line %d)", n.c_str(), node->desc().line);
    nodes_.push_back(std::move(node));
}

std::vector<Node*>* NodeMapImpl::registerAt(const std::string& port, int64_t address, Node* reg) {
    auto& group = sharedAddresses_[port + "@" + std::to_string(address)];
    group.push_back(reg);
    return &group;
}

Node* NodeMapImpl::adoptHidden(std::unique_ptr<Node> node) {
    hidden_.push_back(std::move(node));
    return hidden_.back().get();
}

void NodeMapImpl::markFeatures() {
    auto* root = dynamic_cast<CategoryNode*>(find("Root"));
    if (!root) return;
    std::vector<CategoryNode*> stack{root};
    root->markFeature();
    std::unordered_set<Node*> seen{root};
    while (!stack.empty()) {
        CategoryNode* c = stack.back();
        stack.pop_back();
        for (Node* f : c->features()) {
            if (!seen.insert(f).second) continue;
            f->markFeature();
            if (auto* sub = dynamic_cast<CategoryNode*>(f)) stack.push_back(sub);
        }
    }
}

Node* NodeMapImpl::find(const std::string& name) const {
    auto it = byName_.find(name);
    if (it != byName_.end()) return it->second;
    for (const char* prefix : {"Std::", "Cust::"}) {
        const size_t n = std::strlen(prefix);
        if (name.compare(0, n, prefix) == 0) {
            it = byName_.find(name.substr(n));
            if (it != byName_.end()) return it->second;
        }
    }
    return nullptr;
}

void NodeMapImpl::enter(const std::string& node) {
    if (++depth_ > kMaxEvaluationDepth) {
        --depth_;
        throw LOGICAL_ERROR_EXCEPTION("Evaluation of node '%s' nests too deep; the description has a cycle",
                                      node.c_str());
    }
}

void NodeMapImpl::GetNodes(NodeList_t& Nodes) const {
    std::lock_guard lk(mutex_);
    Nodes.clear();
    Nodes.reserve(nodes_.size());
    for (const auto& n : nodes_) Nodes.push_back(n.get());
}

INode* NodeMapImpl::GetNode(const gcstring& Name) const {
    std::lock_guard lk(mutex_);
    return find(Name);
}

void NodeMapImpl::InvalidateNodes() const {
    std::lock_guard lk(mutex_);
    for (const auto& n : nodes_) n->dropCache();
    for (const auto& n : hidden_) n->dropCache();
}

bool NodeMapImpl::Connect(IPort* pPort, const gcstring& PortName) const {
    std::lock_guard lk(mutex_);
    auto* port = dynamic_cast<PortNode*>(find(PortName));
    if (!port || !pPort) return false;
    port->connect(pPort);
    return true;
}

bool NodeMapImpl::Connect(IPort* pPort) const { return Connect(pPort, "Device"); }

void NodeMapImpl::Poll(int64_t ElapsedTime) {
    std::lock_guard lk(mutex_);
    for (const auto& n : nodes_) n->poll(ElapsedTime);
}

namespace {

void dropBelow(Node* start, std::unordered_set<Node*>& seen) {
    std::vector<Node*> stack{start};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        if (!seen.insert(n).second) continue;
        n->dropCache();
        for (Node* c : n->readingChildren()) stack.push_back(c);
    }
}

}  // namespace

void NodeMapImpl::changed(Node* node, bool includeSelf) {
    if (includeSelf) node->dropCache();
    std::unordered_set<Node*> seen{node};
    std::unordered_set<Node*> below;
    std::vector<Node*> stack{node};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        for (Node* s : n->selected()) dropBelow(s, below);
        for (Node* d : n->dependents()) {
            if (!seen.insert(d).second) continue;
            d->dropCache();
            stack.push_back(d);
        }
    }
}

}  // namespace GenApi_3_4::detail
