// The export walk: categories and ports in order, feature values as text, selectors entry by entry.
#include "attrfile/node_map_utils.h"

#include "attrfile/address_text.h"
#include "feature_values.h"

#include <GenApi/GenApi.h>
#include <algorithm>
#include <thread>

namespace attrfile {

using namespace GenApi_3_4;

// Turns a camera's node map into a tree of NodeMapItem with the values as text. startNode gives
// the entry point, and the public getNodeMapItem opens one Walk and recurses from there, through
// walkChildren for categories and ports and through expandSelector for enumerations. The Walk
// remembers names and depths, so that a feature shown under a selector is not repeated on its own
// beside it. The walk also writes to the device: it switches a selector through its entries,
// pausing after each switch, and then goes back to the entry it found.
Pause realPause()
{
    return [](std::chrono::milliseconds ms) { std::this_thread::sleep_for(ms); };
}

struct NodeMapUtils::Walk {
    std::vector<std::string> selected; // names written under a selector, with repeats
    std::map<std::string, int> depths; // depth of the item last entered under each name; 0 until it is named
    const Pause& pause;
};

namespace {

bool readable(EAccessMode mode)
{
    return mode == RO || mode == RW;
}

bool valueKind(EInterfaceType type)
{
    return type != intfICommand && type != intfIRegister;
}

// What a category or port lists that the walk enters.
bool exportable(INode* node)
{
    return node->IsFeature() && readable(node->GetAccessMode()) && valueKind(node->GetPrincipalInterfaceType());
}

bool writableFeature(INode* node)
{
    return node->IsFeature() && node->GetAccessMode() == RW;
}

std::string integerText(INode* node)
{
    CIntegerPtr value(node);
    const std::string name = node->GetName().c_str();
    switch (value->GetRepresentation()) {
    case HexNumber: {
        const int64_t v = value->GetValue(true, false);
        if (name == kMacFeature)
            return MACIntegerToString(uint64_t(v));
        if (isAddressFeature(name))
            return IPV4IntegerToString(uint32_t(v));
        return hexText(v);
    }
    case IPV4Address:
        return IPV4IntegerToString(uint32_t(value->GetValue(true, false)));
    case MACAddress:
        return MACIntegerToString(uint64_t(value->GetValue(true, false)));
    default:
        return std::to_string(value->GetValue(true, true));
    }
}

// Switches a selector and waits for the device to follow.
void selectEntry(IEnumeration& selector, int64_t value, const Pause& pause)
{
    // The order matters: write, wait, then read past the cache. The value read is dropped; the
    // call is there to ask the device itself, and an exception from it tells the caller that the
    // entry is not usable.
    selector.SetIntValue(value, true);
    pause(kSettleTime);
    selector.GetIntValue(true, true);
}

} // namespace

// Without a node called Root the first node of the map serves as the start. An empty map gives
// null, which getNodeMapItem accepts and answers with an untouched item.
INode* NodeMapUtils::startNode(INodeMap& map)
{
    if (INode* root = map.GetNode("Root"))
        return root;
    NodeList_t nodes;
    map.GetNodes(nodes);
    return nodes.empty() ? nullptr : nodes.front();
}

void NodeMapUtils::getNodeMapItem(NodeMapItem& root, INode* start, const Pause& pause)
{
    Walk walk { {}, {}, pause };
    getNodeMapItem(root, start, walk, 0, false);
}

void NodeMapUtils::getNodeMapItem(NodeMapItem& item, INode* node, Walk& walk, int depth, bool selector)
{
    // These tests are repeated here because the start node and a selector's dependents do not pass
    // through exportable. Returning early leaves the item without a name, and that is how the
    // callers know not to add it.
    if (!node || node->GetVisibility() == Invisible || !readable(node->GetAccessMode())
        || !valueKind(node->GetPrincipalInterfaceType()))
        return;
    const std::string name = node->GetName().c_str();
    auto recorded = walk.depths.find(name);
    // A name already entered nearer the root is skipped, one at the same or a greater depth is
    // entered again. F under S has depth 3 for both entries of S, so it is read twice; a category
    // F already listed at depth 2 would block it there. This also stops a node from being entered
    // again below itself.
    if (recorded != walk.depths.end() && recorded->second < depth)
        return;
    // The zero stays if the next test returns. A feature that belongs to a selector is then
    // blocked at any depth above 0 for the rest of the walk.
    walk.depths[name] = 0;
    if (!selector && std::find(walk.selected.begin(), walk.selected.end(), name) != walk.selected.end())
        return;
    walk.depths[name] = depth;
    item.setDepth(depth);
    item.setNodeName(name);
    item.setStreamAble(node->IsStreamable());
    item.setAccessMode(node->GetAccessMode() == RO ? ACCESS_RO : ACCESS_RW);

    const EInterfaceType type = node->GetPrincipalInterfaceType();
    switch (type) {
    case intfIInteger:
        item.setNodeType(NODE_INTEGER);
        item.setNodeValue(integerText(node));
        break;
    case intfIBoolean:
        item.setNodeType(NODE_BOOLEAN);
        item.setNodeValue(CBooleanPtr(node)->GetValue(true, true) ? "1" : "0");
        break;
    case intfIFloat:
        item.setNodeType(NODE_FLOAT);
        item.setNodeValue(floatText(CFloatPtr(node)->GetValue(true, true)));
        break;
    case intfIString:
        item.setNodeType(NODE_STRING);
        item.setNodeValue(CStringPtr(node)->GetValue(true, false).c_str());
        break;
    case intfICategory: {
        item.setNodeType(NODE_CATEGORY);
        NodeList_t children;
        node->GetChildren(children, ctReadingChildren);
        walkChildren(item, children, walk, depth + 1);
        break;
    }
    case intfIPort: {
        item.setNodeType(NODE_PORT);
        NodeList_t all;
        // A port offers the nodes of the whole map as its children. Its own name is already
        // recorded at a smaller depth, so meeting itself in that list ends at once.
        node->GetNodeMap()->GetNodes(all);
        walkChildren(item, all, walk, depth + 1);
        break;
    }
    case intfIEnumeration:
        item.setNodeType(NODE_ENUMERATION);
        expandSelector(item, node, walk, depth);
        break;
    default:
        item.setNodeType(NODEMAP_NODE_TYPE(type));
        break;
    }
}

void NodeMapUtils::walkChildren(NodeMapItem& item, const std::vector<INode*>& nodes, Walk& walk, int depth)
{
    for (INode* child : nodes) {
        try {
            if (!exportable(child))
                continue;
            auto entry = std::make_unique<NodeMapItem>();
            // The parent must be set before the walk, since expandSelector adds the other entries
            // of a selector to the parent while this entry is still unattached.
            entry->setParent(&item);
            getNodeMapItem(*entry, child, walk, depth, false);
            if (!entry->getNodeName().empty())
                item.addChild(std::move(entry));
        } catch (const GenICam_3_4::GenericException&) {
            // A feature that cannot be read is left out of the file.
        }
    }
}

void NodeMapUtils::expandSelector(NodeMapItem& item, INode* node, Walk& walk, int depth)
{
    CEnumerationPtr selector(node);
    // Verified and read past the cache, because this entry is the one the selector is set back to
    // after the others were tried.
    IEnumEntry* current = selector->GetCurrentEntry(true, true);
    if (!current)
        throw LOGICAL_ERROR_EXCEPTION("enumeration without a current entry");
    const std::string currentName = current->GetSymbolic().c_str();
    const int64_t currentValue = current->GetValue();
    item.setNodeValue(currentName);

    std::vector<INode*> dependents;
    NodeList_t depending;
    node->GetChildren(depending, ctDependingNodes);
    for (INode* d : depending) {
        try {
            if (writableFeature(d))
                dependents.push_back(d);
        } catch (const GenICam_3_4::GenericException&) {
        }
    }
    // An enumeration that no writable feature depends on is finished with its value alone; it is
    // not switched and costs no pause.
    if (dependents.empty())
        return;

    ++depth;
    // Walks the dependents under the selector's present entry into target.
    auto walkDependents = [&](NodeMapItem& target, bool dropOnError) {
        for (INode* d : dependents) {
            try {
                // Asked again for each entry, since the access mode of a dependent can change with
                // the selector.
                if (!writableFeature(d))
                    continue;
                auto entry = std::make_unique<NodeMapItem>();
                entry->setParent(&target);
                getNodeMapItem(*entry, d, walk, depth, true);
                // Noted after the walk and even when the item stayed empty, so a later listing
                // outside a selector is refused by getNodeMapItem.
                walk.selected.push_back(d->GetName().c_str());
                if (!entry->getNodeName().empty())
                    target.addChild(std::move(entry));
            } catch (const GenICam_3_4::GenericException&) {
                // For another entry a single failure discards the whole alternative; for the
                // current entry only the failing dependent is missing.
                if (dropOnError)
                    throw;
            }
        }
    };

    StringList_t symbolics;
    selector->GetSymbolics(symbolics);
    NodeMapItem* parent = item.getParent();
    for (const auto& symbolic : symbolics) {
        const std::string entryName = symbolic.c_str();
        // The current entry is kept for last, and without a parent there is nowhere to put
        // siblings. With entries A and B and the device on A, B joins the parent here and A
        // follows when walkChildren adds the item itself, giving S=B, S=A.
        if (entryName == currentName || !parent)
            continue;
        try {
            IEnumEntry* entry = selector->GetEntryByName(symbolic);
            if (!entry)
                continue;
            auto alternative = std::make_unique<NodeMapItem>();
            alternative->setParent(parent);
            alternative->setNodeType(NODE_ENUMERATION);
            alternative->setNodeName(item.getNodeName());
            alternative->setNodeValue(entryName);
            alternative->setAccessMode(item.getAccessMode());
            alternative->setStreamAble(item.getStreamAble());
            alternative->setDepth(item.getDepth());
            selectEntry(*selector, entry->GetValue(), walk.pause);
            walkDependents(*alternative, true);
            parent->addChild(std::move(alternative));
        } catch (const GenICam_3_4::GenericException&) {
            // This entry cannot be selected or read: it is left out, the others go on.
        }
    }
    try {
        selectEntry(*selector, currentValue, walk.pause);
    } catch (const GenICam_3_4::GenericException&) {
    }
    // Runs after the switch back, so that the item's dependents are read under the entry named in
    // its value.
    walkDependents(item, false);
}

} // namespace attrfile
