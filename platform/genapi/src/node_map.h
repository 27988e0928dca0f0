// NodeMapImpl: builds the nodes of one description, owns and links them and serialises access to them.
#pragma once

#include "GenApi/INodeMap.h"
#include "description.h"
#include "node_context.h"

#include <memory>
#include <string>
#include <vector>

namespace GenApi_3_4::detail {

class NodeMapImpl : public INodeMap, public NodeContext {
public:
    NodeMapImpl(std::string deviceName, Description description);
    ~NodeMapImpl() override;

    void GetNodes(NodeList_t& Nodes) const override;
    INode* GetNode(const gcstring& Name) const override;
    void InvalidateNodes() const override;
    bool Connect(IPort* pPort, const gcstring& PortName) const override;
    bool Connect(IPort* pPort) const override;
    gcstring GetDeviceName() override { return deviceName(); }
    void Poll(int64_t ElapsedTime) override;
    uint64_t GetNumNodes() const override { return nodes_.size(); }

    const std::vector<std::pair<std::string, std::string>>& attributes() const { return attributes_; }

private:
    // The one place that builds nodes: a description entry's node and the nodes it carries (enumeration
    // entries, struct entries, formulas embedded in registers).
    void build(NodeDesc desc);
    void buildEmbedded(const NodeDesc& owner);
    void add(std::unique_ptr<Node> node);
    void markFeatures();
    void checkCategoryCycles() const;

    std::vector<std::pair<std::string, std::string>> attributes_;
    std::vector<std::unique_ptr<Node>> nodes_;
    std::vector<std::unique_ptr<Node>> hidden_; // embedded formulas, reached only through their owner
};

} // namespace GenApi_3_4::detail
