// The attribute tree's ownership: children appended in order, removed without being deleted.
#include "attrfile/node_map_item.h"

#include <gtest/gtest.h>

using attrfile::NodeMapItem;

// Builds a small tree and checks who owns its children: addChild returns the raw pointer of the
// item it took over, and removeChild hands ownership back for a direct child but gives null for a
// stranger or null.
TEST(NodeMapItem, ChildrenAreOwnedAndRemovedWithoutDeleting)
{
    NodeMapItem root;
    EXPECT_FALSE(root.hasNodeValue());
    EXPECT_EQ(root.getNodeName(), "");
    EXPECT_EQ(root.getParent(), nullptr);
    EXPECT_EQ(root.addChild(nullptr), nullptr);
    NodeMapItem* a = root.addChild(std::make_unique<NodeMapItem>());
    NodeMapItem* b = root.addChild(std::make_unique<NodeMapItem>());
    EXPECT_EQ(root.getChildren(), (std::vector<NodeMapItem*> { a, b }));

    NodeMapItem stranger;
    EXPECT_EQ(root.removeChild(&stranger), nullptr);
    EXPECT_EQ(root.removeChild(nullptr), nullptr);
    std::unique_ptr<NodeMapItem> taken = root.removeChild(a);
    // taken owns the item now, so a still points to a living object.
    EXPECT_EQ(taken.get(), a);
    EXPECT_EQ(root.getChildren(), (std::vector<NodeMapItem*> { b }));
}
