// NodeMapImpl: owns the nodes of one description, links them and serialises access to them.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "GenApi/INodeMap.h"
#include "description.h"

namespace GenApi_3_4::detail {

class Node;

class NodeMapImpl : public INodeMap {
public:
    NodeMapImpl(std::string deviceName, Description description);
    ~NodeMapImpl() override;

    void GetNodes(NodeList_t& Nodes) const override;
    INode* GetNode(const gcstring& Name) const override;
    void InvalidateNodes() const override;
    bool Connect(IPort* pPort, const gcstring& PortName) const override;
    bool Connect(IPort* pPort) const override;
    gcstring GetDeviceName() override { return deviceName_; }
    void Poll(int64_t ElapsedTime) override;
    uint64_t GetNumNodes() const override { return nodes_.size(); }

    std::recursive_mutex& mutex() const { return mutex_; }
    Node* find(const std::string& name) const;
    // Adds a node that belongs to another one (an embedded formula) and is not listed by name.
    Node* adoptHidden(std::unique_ptr<Node> node);
    // Invalidates everything that depends on the changed node (and the node itself when asked).
    void changed(Node* node, bool includeSelf);
    const std::vector<std::pair<std::string, std::string>>& attributes() const { return attributes_; }
    // Registers at one fixed address of one port; a write through one of them invalidates the others.
    std::vector<Node*>* registerAt(const std::string& port, int64_t address, Node* reg);
    // Counts nested evaluations; too deep means a cycle of references.
    void enter(const std::string& node);
    void leave() { --depth_; }
    // As enter, but tells instead of throwing; for access modes, which never throw.
    bool tryEnter() {
        if (depth_ >= kMaxEvaluationDepth) return false;
        ++depth_;
        return true;
    }
    static constexpr int kMaxEvaluationDepth = 400;

private:
    void add(std::unique_ptr<Node> node);
    void markFeatures();
    void checkCategoryCycles() const;

    mutable std::recursive_mutex mutex_;
    std::string deviceName_;
    std::vector<std::pair<std::string, std::string>> attributes_;
    std::vector<std::unique_ptr<Node>> nodes_;
    std::vector<std::unique_ptr<Node>> hidden_;
    std::unordered_map<std::string, Node*> byName_;
    std::unordered_map<std::string, std::vector<Node*>> sharedAddresses_;
    int depth_ = 0;
};

// Creates the node of a description entry (and the nodes it carries, such as enumeration entries).
void createNodes(NodeMapImpl& map, const NodeDesc& desc, std::vector<std::unique_ptr<Node>>& out);
bool isKnownNodeType(const char* type);

}  // namespace GenApi_3_4::detail
