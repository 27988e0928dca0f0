// NodeMapUtils: the export walk from a GenApi node into an attribute tree, expanding selectors.
#pragma once

#include "attrfile/node_map_item.h"

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace GenApi_3_4 {
struct INode;
struct INodeMap;
} // namespace GenApi_3_4

namespace attrfile {

// Waits after a device write before its read-back; tests pass one that returns at once.
using Pause = std::function<void(std::chrono::milliseconds)>;
Pause realPause();

// A device settles this long after a selector switch or an imported write.
inline constexpr std::chrono::milliseconds kSettleTime { 50 };

class NodeMapUtils {
public:
    // Where an export of the whole map starts: its "Root" category, else the first node it lists (many
    // descriptions list a plain feature first). Null for an empty map.
    static GenApi_3_4::INode* startNode(GenApi_3_4::INodeMap& map);

    // Fills root from start: every readable feature but commands and registers, in category order, with each
    // selector's other entries ahead of it. The device ends on each selector's original entry.
    // A GenICam exception of the start node itself is passed on.
    static void getNodeMapItem(NodeMapItem& root, GenApi_3_4::INode* start, const Pause& pause = realPause());

private:
    struct Walk;
    static void getNodeMapItem(NodeMapItem& item, GenApi_3_4::INode* node, Walk& walk, int depth, bool selector);
    static void walkChildren(NodeMapItem& item, const std::vector<GenApi_3_4::INode*>& nodes, Walk& walk, int depth);
    static void expandSelector(NodeMapItem& item, GenApi_3_4::INode* node, Walk& walk, int depth);
};

} // namespace attrfile
