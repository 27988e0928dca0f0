// CategoryNode: a group of features; the tree of categories below Root decides what is a feature.
#pragma once

#include "node.h"

namespace GenApi_3_4::detail {

class CategoryNode : public Node, public ICategory {
public:
    CategoryNode(NodeContext& map, NodeDesc desc)
        : Node(map, std::move(desc), intfICategory)
    {
    }

    void resolve() override;
    const std::vector<Node*>& features() const { return features_; }

    INode* GetNode() override { return this; }
    gcstring ToString(bool Verify = false, bool IgnoreCache = false) override;
    void FromString(const gcstring& ValueStr, bool Verify = true) override;
    bool IsValueCacheValid() const override { return true; }
    void GetFeatures(FeatureList_t& Features) override;

private:
    std::vector<Node*> features_;
};

} // namespace GenApi_3_4::detail
