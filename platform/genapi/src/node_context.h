// NodeContext: what a node sees of the map it belongs to: look-ups by name, change notices, depth and lock.
#pragma once

#include "GenApi/INodeMap.h"
#include "fair_mutex.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace GenApi_3_4::detail {

class Node;

class NodeContext {
public:
    NodeContext(const NodeContext&) = delete;
    NodeContext& operator=(const NodeContext&) = delete;

    FairRecursiveMutex& mutex() const { return mutex_; }
    // A node by name, with or without its Std:: or Cust:: prefix; null when there is none.
    Node* find(const std::string& name) const;
    // The formula node the map built from an element embedded in another node, null when there is none.
    Node* embedded(const std::string& name) const;
    bool hasEmbedded() const { return !embedded_.empty(); }
    // Invalidates everything that depends on the changed node (and the node itself when asked).
    void changed(Node* node, bool includeSelf);
    // Registers at one fixed address of one port; a write through one of them invalidates the others.
    std::vector<Node*>* registerAt(const std::string& port, int64_t address, Node* reg);
    // Counts nested evaluations; too deep means a cycle of references.
    void enter(const std::string& node)
    {
        if (++depth_ > kMaxEvaluationDepth)
            tooDeep(node);
    }
    void leave() { --depth_; }
    // As enter, but tells instead of throwing; for access modes, which never throw.
    bool tryEnter()
    {
        if (depth_ >= kMaxEvaluationDepth)
            return false;
        ++depth_;
        return true;
    }
    // Whether enter would pass, for a read that skips it because it evaluates nothing.
    bool canEnter() const { return depth_ < kMaxEvaluationDepth; }
    static constexpr int kMaxEvaluationDepth = 400;
    // A number never handed out before in this map.
    uint64_t newStamp() { return ++stamps_; }
    // Moves at every change of any node's value stamp (a stamp given or taken away), so that a formula
    // can tell that no stamp moved since some moment without looking at each.
    uint64_t stampCount() const { return stamps_; }
    // Where a new node keeps its value stamp: side by side with the other nodes' (a formula checks the
    // stamps of all its variables on every evaluation), and never moved.
    uint64_t& stampSlot() { return stampSlots_.emplace_back(0); }

    INodeMap& nodeMap() const { return self_; }
    const std::string& deviceName() const { return deviceName_; }

protected:
    NodeContext(INodeMap& self, std::string deviceName)
        : self_(self)
        , deviceName_(std::move(deviceName))
    {
    }
    ~NodeContext() = default;

    std::unordered_map<std::string, Node*> byName_;
    std::unordered_map<std::string, Node*> embedded_;

private:
    [[noreturn]] void tooDeep(const std::string& node);
    void findReach(Node* node);

    INodeMap& self_;
    std::string deviceName_;
    mutable FairRecursiveMutex mutex_;
    std::unordered_map<std::string, std::vector<Node*>> sharedAddresses_;
    int depth_ = 0;
    // Change walks: each has a number of its own that marks the nodes it reached.
    uint64_t walks_ = 0;
    uint64_t stamps_ = 0;
    std::deque<uint64_t> stampSlots_;
};

// The name under which the map files the k-th formula embedded in a register to compute its address.
std::string embeddedAddressName(const std::string& owner, size_t k);

} // namespace GenApi_3_4::detail
