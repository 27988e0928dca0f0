// Export run, and the import: item by item with a pause and a read-back, then the selected user set stored.
#include "attrfile/node_map_transfer.h"

#include "attrfile/address_text.h"
#include "attrfile/xml_utils.h"
#include "feature_values.h"

#include <GenApi/GenApi.h>

namespace attrfile {

using namespace GenApi_3_4;

namespace {

// The first item below the root carries this number plus one.
constexpr int kFirstNumber = 5;
constexpr int kExportBegins = 110;
constexpr int kDone = 300;

bool startsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

} // namespace

void NodeMapTransfer::setExport(INode* start, std::string path, std::string deviceId)
{
    export_ = true;
    start_ = start;
    path_ = std::move(path);
    deviceId_ = std::move(deviceId);
}

void NodeMapTransfer::setImport(const NodeMapItem* tree, INodeMap* map)
{
    export_ = false;
    tree_ = tree;
    map_ = map;
}

void NodeMapTransfer::message(const std::string& name, const std::string& text, int type, int ret)
{
    if (type == kMsgFailed || type == kMsgNotFound)
        ++failed_;
    if (sink_)
        sink_({ name, text, type, ret });
}

int NodeMapTransfer::run()
{
    return export_ ? runExport() : runImport();
}

int NodeMapTransfer::runExport()
{
    message({}, {}, kMsgProgress, kExportBegins);
    int result = kTransferException;
    try {
        NodeMapItem root;
        NodeMapUtils::getNodeMapItem(root, start_, pause_);
        result = XMLUtils().generateExportXML(root, path_);
    } catch (const GenICam_3_4::GenericException& e) {
        message(start_ ? start_->GetName().c_str() : "", e.GetDescription(), kMsgFailed, kDone);
    }
    message({}, {}, kMsgProgress, kDone);
    return result;
}

int NodeMapTransfer::runImport()
{
    failed_ = 0;
    if (!tree_ || !map_)
        return kTransferIncomplete;
    int number = kFirstNumber;
    importItem(*tree_, number);
    const bool stopped = stop_.load();
    storeUserSet();
    return failed_ == 0 && !stopped ? kTransferOk : kTransferIncomplete;
}

void NodeMapTransfer::importItem(const NodeMapItem& item, int& number)
{
    if (stop_.load())
        return;
    if (item.getAccessMode() == ACCESS_RW) {
        INode* node = map_->GetNode(item.getNodeName().c_str());
        if (!node) {
            message(item.getNodeName(), {}, kMsgNotFound, number);
        } else {
            try {
                applyItem(item, node, number);
            } catch (const GenICam_3_4::GenericException& e) {
                message(item.getNodeName(), e.GetDescription(), kMsgFailed, number);
            }
        }
    }
    for (const NodeMapItem* child : item.getChildren()) {
        if (stop_.load())
            break;
        ++number;
        importItem(*child, number);
    }
}

void NodeMapTransfer::applyItem(const NodeMapItem& item, INode* node, int number)
{
    const std::string& name = item.getNodeName();
    const std::string text = item.getNodeValue();
    auto settle = [this] { pause_(kSettleTime); };
    switch (item.getNodeType()) {
    case NODE_INTEGER: {
        CIntegerPtr value(node);
        value->GetValue();
        const ERepresentation rep = value->GetRepresentation();
        const bool address = rep == IPV4Address || (rep == HexNumber && isAddressFeature(name));
        if (address) {
            const std::optional<uint32_t> ip = IPV4StringToInteger(text);
            if (!ip) {
                message(name, "\"" + text + "\" is not an IPv4 address", kMsgFailed, number);
                return;
            }
            value->SetValue(int64_t(*ip), true);
        } else if ((rep == Linear || rep == PureNumber) && !startsWith(name, "Gev")) {
            if (const std::optional<int64_t> v = parseInteger(text))
                value->SetValue(*v, true);
        }
        message(name, {}, kMsgHandled, number);
        settle();
        value->GetValue(true, true);
        return;
    }
    case NODE_BOOLEAN: {
        CBooleanPtr value(node);
        value->GetValue();
        const std::optional<int64_t> v = parseInteger(text);
        if (!v)
            return;
        value->SetValue(*v != 0, true);
        settle();
        value->GetValue(true, true);
        message(name, {}, kMsgHandled, number);
        return;
    }
    case NODE_FLOAT: {
        CFloatPtr value(node);
        value->GetValue();
        const std::optional<double> v = parseFloat(text);
        if (!v)
            return;
        value->SetValue(*v, true);
        settle();
        value->GetValue(true, true);
        message(name, {}, kMsgHandled, number);
        return;
    }
    case NODE_STRING: {
        CStringPtr value(node);
        value->GetValue();
        value->SetValue(text.c_str(), true);
        settle();
        value->GetValue(true, true);
        message(name, {}, kMsgHandled, number);
        return;
    }
    case NODE_ENUMERATION: {
        CEnumerationPtr value(node);
        IEnumEntry* entry = value->GetEntryByName(text.c_str());
        if (!entry) {
            message(name, {}, kMsgNotFound, number);
            return;
        }
        value->SetIntValue(entry->GetValue(), true);
        settle();
        value->GetIntValue(true, true);
        message(name, {}, kMsgHandled, number);
        return;
    }
    case NODE_COMMAND:
        return;
    default:
        message(name, {}, kMsgNotWritten, number);
        return;
    }
}

void NodeMapTransfer::storeUserSet()
{
    try {
        CEnumerationPtr selector(map_->GetNode("UserSetSelector"));
        if (!selector)
            return;
        IEnumEntry* entry = selector->GetCurrentEntry();
        if (!entry || std::string(entry->GetSymbolic().c_str()) == "Default")
            return;
        CCommandPtr save(map_->GetNode("UserSetSave"));
        if (save)
            save->Execute(true);
    } catch (const GenICam_3_4::GenericException& e) {
        message("UserSetSave", e.GetDescription(), kMsgFailed, kDone);
    }
}

} // namespace attrfile
