// CDevice node information: one node's type, name space, visibility and access, and the pre-order listing.
#include "c_device.h"
#include "c_utils.h"
#include "sdk_codes.h"

#include <unordered_set>

namespace LYXSDK::capi {
namespace {

// Describes the nodes of a camera's feature tree, either one at a time or as a flat list in which
// a parent comes before its children. For the list, EnumAllNodes gets the map from NodeMapOf and
// lets a NodeWalk descend from Root, filling the caller's array or, without an array, only
// counting. Callers can thus ask for the count, allocate, and call again with that count as the
// capacity. The single-property getters share NodeProperty, which looks names up through GetNode.
// Node types are translated by a switch, while the other properties are cast by number.
LyxCamNodeType NodeTypeOf(GenApi::INode& node)
{
    switch (node.GetPrincipalInterfaceType()) {
    case GenApi::intfIBoolean:
        return LyxCamNode_Boolean;
    case GenApi::intfIInteger:
        return LyxCamNode_Integer;
    case GenApi::intfIFloat:
        return LyxCamNode_Float;
    case GenApi::intfIEnumeration:
        return LyxCamNode_Enumeration;
    case GenApi::intfICommand:
        return LyxCamNode_Command;
    case GenApi::intfIString:
        return LyxCamNode_String;
    case GenApi::intfICategory:
        return LyxCamNode_Category;
    case GenApi::intfIRegister:
        return LyxCamNode_Register;
    default:
        return LyxCamNode_Other;
    }
}

// The depth-first walk of the feature tree; categories on the current path are not entered again, so a
// cycle in a device's description cannot exhaust the stack.
class NodeWalk {
public:
    NodeWalk(_LYX_CAM_NODE_* nodes, std::int32_t capacity)
        : m_nodes(nodes)
        , m_capacity(capacity)
    {
    }

    // Records the node and, for a category, its children one level deeper. True means carry on,
    // also for a node that was skipped; false ends the whole walk and makes EnumAllNodes return
    // kTraverseFailed.
    bool TraverseNode(GenApi::INode* node, std::uint32_t depth)
    {
        if (node == nullptr) {
            return true;
        }
        GenApi::EAccessMode access;
        try {
            access = node->GetAccessMode();
        } catch (...) {
            // A node whose access mode cannot be determined is left out with everything below it,
            // and its siblings are still visited.
            return true;
        }
        // GenApi orders the modes NI, NA, WO, RO, RW, so this range keeps what can be read or
        // written and drops unimplemented and unavailable nodes together with their subtrees.
        if (access < GenApi::WO || access > GenApi::RW) {
            return true;
        }
        try {
            if (m_nodes != nullptr) {
                // A full array is not an error: index stops at the capacity, so the count handed
                // back is the number of records filled.
                if (static_cast<std::int64_t>(index) >= m_capacity) {
                    return true;
                }
                _LYX_CAM_NODE_& record = m_nodes[index];
                record.nodeType = NodeTypeOf(*node);
                record.depth = depth;
                record.nameSpace = node->GetNameSpace();
                record.visibility = node->GetVisibility();
                record.accessMode = access;
                CUtils::str_cpy(record.name, sizeof record.name, node->GetName().c_str());
                CUtils::str_cpy(record.description, sizeof record.description, node->GetDescription().c_str());
            }
            // Advances in the counting pass too, where no record is written, so both passes number
            // the nodes alike.
            ++index;
            if (node->GetPrincipalInterfaceType() != GenApi::intfICategory) {
                return true;
            }
            // A category met again below itself ends the walk with a failure; it is not merely
            // skipped.
            if (!m_path.insert(node).second) {
                return false;
            }
            GenApi::NodeList_t children;
            node->GetChildren(children, GenApi::ctReadingChildren);
            for (GenApi::INode* child : children) {
                if (!TraverseNode(child, depth + 1)) {
                    return false;
                }
            }
            // Leaving the path allows a category that hangs below two parents to be listed under
            // both. Without this, the second visit would be taken for a cycle.
            m_path.erase(node);
            return true;
        } catch (...) {
            return false;
        }
    }

    std::uint32_t index = 0;

private:
    _LYX_CAM_NODE_* m_nodes;
    std::int64_t m_capacity;
    std::unordered_set<GenApi::INode*> m_path;
};

} // namespace

// Finds the node map for calls that need all of it or an exact name. The caller holds UseNodeMaps,
// and map is assigned only if the XML exists.
unsigned int CDevice::NodeMapOf(unsigned int xmlType, GenApi::INodeMap*& map)
{
    if (!IsOpen()) {
        return kNotOpen;
    }
    RODIDEZORI::IXml* xml = GetXML(xmlType);
    if (xml == nullptr) {
        return kXmlTypeError;
    }
    map = xml->GetNodeMap();
    return map != nullptr ? kSuccess : kNodeMapFailed;
}

unsigned int CDevice::EnumAllNodes(unsigned int xmlType, _LYX_CAM_NODE_* nodes, std::uint32_t* count)
{
    if (count == nullptr) {
        return kInvalidParameter;
    }
    const auto maps = UseNodeMaps();
    GenApi::INodeMap* map = nullptr;
    if (const unsigned int code = NodeMapOf(xmlType, map); code != kSuccess) {
        return code;
    }
    try {
        GenApi::INode* root = map->GetNode("Root");
        if (root == nullptr) {
            return kRootNodeFailed;
        }
        // On input count is the capacity of the array, on output the number of nodes. It is read
        // even if nodes is null, so callers must initialise it; a failure leaves it unchanged.
        NodeWalk walk(nodes, static_cast<std::int32_t>(*count));
        if (!walk.TraverseNode(root, 0)) {
            return kTraverseFailed;
        }
        *count = walk.index;
        return kSuccess;
    } catch (...) {
        return kTraverseFailed;
    }
}

unsigned int CDevice::EnumNode(unsigned int xmlType, const char* name, LyxCamNodeType* type,
    LyxCamNodeNameSpace* nameSpace, LyxCamNodeVisibility* visibility, LyxCamNodeAccessMode* accessMode)
{
    if (name == nullptr || type == nullptr || nameSpace == nullptr || visibility == nullptr || accessMode == nullptr) {
        return kInvalidParameter;
    }
    const auto maps = UseNodeMaps();
    GenApi::INodeMap* map = nullptr;
    if (const unsigned int code = NodeMapOf(xmlType, map); code != kSuccess) {
        return code;
    }
    try {
        // Only the exact name is tried here, without the Abs and Raw variants that GetNode adds
        // for the single-property getters.
        GenApi::INode* node = map->GetNode(name);
        if (node == nullptr) {
            return kNodeNameInvalid;
        }
        *type = NodeTypeOf(*node);
        *nameSpace = static_cast<LyxCamNodeNameSpace>(node->GetNameSpace());
        *visibility = static_cast<LyxCamNodeVisibility>(node->GetVisibility());
        *accessMode = static_cast<LyxCamNodeAccessMode>(node->GetAccessMode());
        return kSuccess;
    } catch (...) {
        return kCameraException;
    }
}

namespace {

// Shared body of the four getters below: read takes the node and returns something that can be
// cast to Out. The output is written only on success. The cast keeps the number, so the LyxCam
// enumerations must use the same values as their GenApi counterparts.
template <class Out, class Read>
unsigned int NodeProperty(CDevice& device, unsigned int xmlType, const char* name, Out* out, Read read)
{
    if (name == nullptr || out == nullptr) {
        return kInvalidParameter;
    }
    const auto maps = device.UseNodeMaps();
    try {
        GenApi::INode* node = nullptr;
        if (const unsigned int code = device.GetNode(xmlType, name, node); code != kSuccess) {
            return code;
        }
        *out = static_cast<Out>(read(*node));
        return kSuccess;
    } catch (...) {
        return kCameraException;
    }
}

} // namespace

unsigned int CDevice::GetNodeType(unsigned int xmlType, const char* name, LyxCamNodeType* type)
{
    return NodeProperty(*this, xmlType, name, type, [](GenApi::INode& node) { return NodeTypeOf(node); });
}

unsigned int CDevice::GetNodeNameSpace(unsigned int xmlType, const char* name, LyxCamNodeNameSpace* nameSpace)
{
    return NodeProperty(*this, xmlType, name, nameSpace, [](GenApi::INode& node) { return node.GetNameSpace(); });
}

unsigned int CDevice::GetNodeVisibility(unsigned int xmlType, const char* name, LyxCamNodeVisibility* visibility)
{
    return NodeProperty(*this, xmlType, name, visibility, [](GenApi::INode& node) { return node.GetVisibility(); });
}

// No access check comes first, so a node that is unavailable or not implemented still reports its
// mode here, although EnumAllNodes leaves it out.
unsigned int CDevice::GetNodeAccessMode(unsigned int xmlType, const char* name, LyxCamNodeAccessMode* accessMode)
{
    return NodeProperty(*this, xmlType, name, accessMode, [](GenApi::INode& node) { return node.GetAccessMode(); });
}

} // namespace LYXSDK::capi
