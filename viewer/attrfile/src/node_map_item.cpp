// The attribute tree's child list.
#include "attrfile/node_map_item.h"

#include <algorithm>

namespace attrfile {

std::vector<NodeMapItem*> NodeMapItem::getChildren() const
{
    std::vector<NodeMapItem*> out;
    out.reserve(children_.size());
    for (const auto& child : children_)
        out.push_back(child.get());
    return out;
}

NodeMapItem* NodeMapItem::addChild(std::unique_ptr<NodeMapItem> child)
{
    if (!child)
        return nullptr;
    children_.push_back(std::move(child));
    return children_.back().get();
}

std::unique_ptr<NodeMapItem> NodeMapItem::removeChild(NodeMapItem* child)
{
    auto it = std::find_if(children_.begin(), children_.end(), [child](const auto& c) { return c.get() == child; });
    if (child == nullptr || it == children_.end())
        return nullptr;
    std::unique_ptr<NodeMapItem> out = std::move(*it);
    children_.erase(it);
    return out;
}

} // namespace attrfile
