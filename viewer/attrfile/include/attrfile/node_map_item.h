// NodeMapItem: one node of an attribute tree, owning its children.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace attrfile {

// The numbers of GenApi's principal interface type.
enum NODEMAP_NODE_TYPE : int32_t {
    NODE_INTEGER = 2,
    NODE_BOOLEAN = 3,
    NODE_COMMAND = 4,
    NODE_FLOAT = 5,
    NODE_STRING = 6,
    NODE_REGISTER = 7,
    NODE_CATEGORY = 8,
    NODE_ENUMERATION = 9,
    NODE_ENUM_ENTRY = 10,
    NODE_PORT = 11,
};

// The numbers of GenApi's access mode; a file may hold any other number.
enum NODEMAP_NODE_AccessMode : int32_t {
    ACCESS_NONE = 0,
    ACCESS_RO = 3,
    ACCESS_RW = 4,
};

class NodeMapItem {
public:
    NodeMapItem() = default;
    NodeMapItem(const NodeMapItem&) = delete;
    NodeMapItem& operator=(const NodeMapItem&) = delete;

    NodeMapItem* getParent() const { return parent_; }
    void setParent(NodeMapItem* parent) { parent_ = parent; }
    const std::string& getNodeName() const { return name_; }
    void setNodeName(std::string name) { name_ = std::move(name); }
    NODEMAP_NODE_TYPE getNodeType() const { return type_; }
    void setNodeType(NODEMAP_NODE_TYPE type) { type_ = type; }
    // Empty until set.
    std::string getNodeValue() const { return value_.value_or(std::string()); }
    bool hasNodeValue() const { return value_.has_value(); }
    void setNodeValue(std::string value) { value_ = std::move(value); }
    bool getStreamAble() const { return streamAble_; }
    void setStreamAble(bool streamAble) { streamAble_ = streamAble; }
    NODEMAP_NODE_AccessMode getAccessMode() const { return accessMode_; }
    void setAccessMode(NODEMAP_NODE_AccessMode mode) { accessMode_ = mode; }
    int32_t getDepth() const { return depth_; }
    void setDepth(int32_t depth) { depth_ = depth; }

    // The children in walk order; the list is a copy, the items stay owned here.
    std::vector<NodeMapItem*> getChildren() const;
    void getChildren(std::vector<NodeMapItem*>& out) const { out = getChildren(); }
    size_t childCount() const { return children_.size(); }
    // Appends and takes ownership; a null item is ignored. Returns the item.
    NodeMapItem* addChild(std::unique_ptr<NodeMapItem> child);
    // Hands back the first occurrence without deleting it; null when it is not a child.
    std::unique_ptr<NodeMapItem> removeChild(NodeMapItem* child);

private:
    NodeMapItem* parent_ = nullptr;
    std::string name_;
    NODEMAP_NODE_TYPE type_ = NODE_CATEGORY;
    std::optional<std::string> value_;
    std::vector<std::unique_ptr<NodeMapItem>> children_;
    bool streamAble_ = false;
    // A root that nobody fills is never written to a device.
    NODEMAP_NODE_AccessMode accessMode_ = ACCESS_NONE;
    int32_t depth_ = 0;
};

} // namespace attrfile
