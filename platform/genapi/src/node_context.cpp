// Node look-ups, change propagation and the evaluation-depth count that nodes reach through their context.
#include "node_context.h"

#include "node.h"

#include <cstring>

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
    if (embedded_.empty())
        return nullptr;
    auto it = embedded_.find(name);
    return it == embedded_.end() ? nullptr : it->second;
}

void NodeContext::tooDeep(const std::string& node)
{
    --depth_;
    throw LOGICAL_ERROR_EXCEPTION("Evaluation of node '%s' nests too deep; the description has a cycle", node.c_str());
}

std::vector<Node*>* NodeContext::registerAt(const std::string& port, int64_t address, Node* reg)
{
    auto& group = sharedAddresses_[port + "@" + std::to_string(address)];
    group.push_back(reg);
    return &group;
}

void NodeContext::changed(Node* node, bool includeSelf)
{
    if (includeSelf)
        node->dropCache();
    if (!node->reachKnown_)
        findReach(node);
    for (Node* d : node->reach_)
        d->dropCache();
}

// Everything a change of the node invalidates: what depends on it at any depth, and for each node on the
// way, what it selects and everything that reads. The links are fixed once the map is loaded, so the walk
// runs once per node and a change drops the list it left. Marks instead of sets: sets would cost more.
void NodeContext::findReach(Node* node)
{
    std::vector<Node*> reach;
    const uint64_t walk = ++walks_;
    std::vector<Node*> stack { node };
    std::vector<Node*> below;
    node->seenInWalk_ = walk;
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        for (Node* s : n->selected()) {
            // The selected node and everything it reads, at any depth.
            below.assign(1, s);
            while (!below.empty()) {
                Node* b = below.back();
                below.pop_back();
                if (b->belowInWalk_ == walk)
                    continue;
                b->belowInWalk_ = walk;
                if (b->seenInWalk_ != walk || b == node) // not listed already as a dependent
                    reach.push_back(b);
                for (Node* c : b->readingChildren())
                    below.push_back(c);
            }
        }
        for (Node* d : n->dependents()) {
            if (d->seenInWalk_ == walk)
                continue;
            d->seenInWalk_ = walk;
            if (d->belowInWalk_ != walk)
                reach.push_back(d);
            stack.push_back(d);
        }
    }
    node->reach_ = std::move(reach);
    node->reachKnown_ = true;
}

} // namespace GenApi_3_4::detail
