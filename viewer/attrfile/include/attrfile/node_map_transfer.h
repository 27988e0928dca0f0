// NodeMapTransfer: one synchronous attribute-file export or import over a GenApi node map.
#pragma once

#include "attrfile/node_map_item.h"
#include "attrfile/node_map_utils.h"

#include <atomic>
#include <functional>
#include <string>

namespace GenApi_3_4 {
struct INode;
struct INodeMap;
} // namespace GenApi_3_4

namespace attrfile {

// What a transfer reports per item: (type, meaning).
#define ATTRFILE_MESSAGE_TYPES(X)                                                                                      \
    X(kMsgFailed, 0) /* a GenICam exception or an unusable value; the text says which */                               \
    X(kMsgNotWritten, 1) /* a kind that the import does not write */                                                   \
    X(kMsgNotFound, 2) /* no such feature, or no such enumeration entry */                                             \
    X(kMsgHandled, 9) /* written (or attempted) and read back */                                                       \
    X(kMsgProgress, 10) /* export begins (110) and ends (300) */

enum MessageType : int {
#define ATTRFILE_MESSAGE_ENUM(name, value) name = value,
    ATTRFILE_MESSAGE_TYPES(ATTRFILE_MESSAGE_ENUM)
#undef ATTRFILE_MESSAGE_ENUM
};

// Results of run().
inline constexpr int kTransferOk = 0;
// Import: some items could not be applied (messages of type 0 or 2), or the import was stopped.
inline constexpr int kTransferIncomplete = 1;
// A GenICam exception outside every item (the export's start node).
inline constexpr int kTransferException = -1;

struct TransferMessage {
    std::string nodeName;
    std::string text;
    int type = 0;
    int ret = 0; // the running item number, or 110 / 300
};

class NodeMapTransfer {
public:
    using MessageSink = std::function<void(const TransferMessage&)>;

    // Export of the tree under start to path; the device id travels with the job only.
    void setExport(GenApi_3_4::INode* start, std::string path, std::string deviceId = {});
    // Import of tree (kept by the caller) into map.
    void setImport(const NodeMapItem* tree, GenApi_3_4::INodeMap* map);
    bool isExport() const { return export_; }

    void setMessageSink(MessageSink sink) { sink_ = std::move(sink); }
    void setPause(Pause pause) { pause_ = std::move(pause); }
    // Ends a running import after the item in hand; may be called from any thread.
    void stop() { stop_.store(true); }

    // Export: 0 when the file was written, else the writer's error (XMLUtils) or kTransferException.
    // Import: kTransferOk when every item was applied, else kTransferIncomplete.
    int run();
    // Items of the last import that could not be applied.
    int failedItems() const { return failed_; }

private:
    int runExport();
    int runImport();
    void importItem(const NodeMapItem& item, int& number);
    void applyItem(const NodeMapItem& item, GenApi_3_4::INode* node, int number);
    void storeUserSet();
    void message(const std::string& name, const std::string& text, int type, int ret);

    bool export_ = false;
    GenApi_3_4::INode* start_ = nullptr;
    std::string path_;
    std::string deviceId_;
    GenApi_3_4::INodeMap* map_ = nullptr;
    const NodeMapItem* tree_ = nullptr;
    MessageSink sink_;
    Pause pause_ = realPause();
    std::atomic<bool> stop_ { false };
    int failed_ = 0;
};

} // namespace attrfile
