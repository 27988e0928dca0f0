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

// Marks instead of sets: a change walks a few nodes, and sets would cost more than the walk.
void NodeContext::changed(Node* node, bool includeSelf)
{
    if (includeSelf)
        node->dropCache();
    if (node->selected().empty()) {
        // Most changes reach only nodes that nothing else depends on and that select nothing: dropping
        // their caches is the whole walk.
        bool shallow = true;
        for (Node* d : node->dependents())
            shallow = shallow && d->dependents().empty() && d->selected().empty();
        if (shallow) {
            for (Node* d : node->dependents())
                if (d != node)
                    d->dropCache();
            return;
        }
    }
    const uint64_t walk = ++walks_;
    std::vector<Node*> stack = std::move(walkStack_);
    std::vector<Node*> below = std::move(belowStack_);
    stack.clear();
    node->seenInWalk_ = walk;
    stack.push_back(node);
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        for (Node* s : n->selected()) {
            // The selected node and everything it reads, at any depth.
            below.clear();
            below.push_back(s);
            while (!below.empty()) {
                Node* b = below.back();
                below.pop_back();
                if (b->belowInWalk_ == walk)
                    continue;
                b->belowInWalk_ = walk;
                b->dropCache();
                for (Node* c : b->readingChildren())
                    below.push_back(c);
            }
        }
        for (Node* d : n->dependents()) {
            if (d->seenInWalk_ == walk)
                continue;
            d->seenInWalk_ = walk;
            d->dropCache();
            stack.push_back(d);
        }
    }
    walkStack_ = std::move(stack);
    belowStack_ = std::move(below);
}

} // namespace GenApi_3_4::detail
