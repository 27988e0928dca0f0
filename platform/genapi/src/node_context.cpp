// Node look-ups, change propagation and the evaluation-depth count that nodes reach through their context.
#include "node_context.h"

#include "node.h"

#include <cstring>
#include <unordered_set>

namespace GenApi_3_4::detail {

std::string embeddedAddressName(const std::string& owner, size_t k)
{
    return owner + ".Address" + std::to_string(k);
}

Node* NodeContext::find(const std::string& name) const
{
    auto it = byName_.find(name);
    if (it != byName_.end())
        return it->second;
    for (const char* prefix : { "Std::", "Cust::" }) {
        const size_t n = std::strlen(prefix);
        if (name.compare(0, n, prefix) == 0) {
            it = byName_.find(name.substr(n));
            if (it != byName_.end())
                return it->second;
        }
    }
    return nullptr;
}

Node* NodeContext::embedded(const std::string& name) const
{
    auto it = embedded_.find(name);
    return it == embedded_.end() ? nullptr : it->second;
}

void NodeContext::enter(const std::string& node)
{
    if (++depth_ > kMaxEvaluationDepth) {
        --depth_;
        throw LOGICAL_ERROR_EXCEPTION(
            "Evaluation of node '%s' nests too deep; the description has a cycle", node.c_str());
    }
}

std::vector<Node*>* NodeContext::registerAt(const std::string& port, int64_t address, Node* reg)
{
    auto& group = sharedAddresses_[port + "@" + std::to_string(address)];
    group.push_back(reg);
    return &group;
}

namespace {

void dropBelow(Node* start, std::unordered_set<Node*>& seen)
{
    std::vector<Node*> stack { start };
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        if (!seen.insert(n).second)
            continue;
        n->dropCache();
        for (Node* c : n->readingChildren())
            stack.push_back(c);
    }
}

} // namespace

void NodeContext::changed(Node* node, bool includeSelf)
{
    if (includeSelf)
        node->dropCache();
    std::unordered_set<Node*> seen { node };
    std::unordered_set<Node*> below;
    std::vector<Node*> stack { node };
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        for (Node* s : n->selected())
            dropBelow(s, below);
        for (Node* d : n->dependents()) {
            if (!seen.insert(d).second)
                continue;
            d->dropCache();
            stack.push_back(d);
        }
    }
}

} // namespace GenApi_3_4::detail
