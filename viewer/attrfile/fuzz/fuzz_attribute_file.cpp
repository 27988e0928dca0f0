// Fuzz target: the bytes as an attribute file, read and imported into the selector camera over an in-memory
// port. Beyond the sanitizers: a refused file leaves the tree alone, nothing escapes the import, a register
// is written only for an item reported as written, and the camera's export reads back into the same file.
#include "attrfile/node_map_transfer.h"
#include "attrfile/xml_utils.h"
#include "camera_values.h"
#include "oracle.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>

using namespace attrfile;
using namespace attrfile_test;

using attrfile_fuzz::check;
using attrfile_fuzz::checkSame;

namespace {

// The registers of tests/data/selector_camera.xml that an import may write, and the feature behind each.
struct Register {
    int64_t address;
    int64_t length;
    const char* feature;
};
constexpr Register kRegisters[] = {
    { kSelector, 4, "S" },
    { kSelectedA, 4, "F" },
    { kSelectedB, 4, "F" },
    { kExposure, 8, "Exposure" },
    { kEnabled, 4, "Enabled" },
    { kLabel, 16, "Label" },
    { kFlags, 4, "Flags" },
    { 0x58, 4, "Trigger" },
    { 0x60, 4, "Blob" },
    { kTemperature, 8, "Temperature" },
    { kCurrentIP, 4, "GevCurrentIPAddress" },
    { kPersistentIP, 4, "GevPersistentIPAddress" },
    { kMac, 8, "GevMACAddress" },
    { kPacketSize, 4, "GevSCPSPacketSize" },
    { kUserSet, 4, "UserSetSelector" },
    { kUserSetSave, 4, "UserSetSave" },
    { kRange, 8, "Range" },
};
constexpr int64_t kMemory = 0xC0;

int import(NodeMapItem& tree, AttrDevice& device, std::set<std::string>* handled)
{
    NodeMapTransfer transfer;
    transfer.setPause([](std::chrono::milliseconds) {});
    transfer.setMessageSink([&](const TransferMessage& m) {
        check(m.type == kMsgFailed || m.type == kMsgNotWritten || m.type == kMsgNotFound || m.type == kMsgHandled,
            "unknown message type");
        if (handled && m.type == kMsgHandled)
            handled->insert(m.nodeName);
    });
    transfer.setImport(&tree, &device.nodeMap());
    const int result = transfer.run();
    check(result == kTransferOk || result == kTransferIncomplete, "unknown import result");
    check((result == kTransferOk) == (transfer.failedItems() == 0), "result and failed items disagree");
    return result;
}

std::string exportOf(AttrDevice& device, const std::string& path)
{
    NodeMapTransfer transfer;
    transfer.setPause([](std::chrono::milliseconds) {});
    transfer.setExport(device.root(), path);
    check(transfer.run() == kTransferOk, "export failed");
    return readText(path);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TempDir dir;
    static const std::string file = dir.file("in.camcfg");
    writeText(file, std::string(reinterpret_cast<const char*>(data), size));

    NodeMapItem tree;
    tree.addChild(std::make_unique<NodeMapItem>())->setNodeName("kept");
    std::string detail;
    const int read = XMLUtils().importXML(tree, file, &detail);
    check(tree.childCount() >= 1 && tree.getChildren()[0]->getNodeName() == "kept", "the tree lost its first item");
    if (read != kReadOk) {
        check(read == kReadMalformed || read == kReadNoExportElements || read == kReadNoNode, "unexpected read error");
        check(tree.childCount() == 1, "a refused file changed the tree");
        check(*readErrorText(read) != 0, "an error without a text");
        return 0;
    }
    tree.removeChild(tree.getChildren()[0]);

    AttrDevice device;
    giveValues(device.port);
    device.port.writesAt.clear();
    std::set<std::string> handled;
    import(tree, device, &handled);
    // UserSetSave runs after every import with a user set selected.
    handled.insert("UserSetSave");
    for (const Register& r : kRegisters) {
        for (int64_t k = 0; k < r.length; ++k)
            check(device.port.writesAt.count(r.address + k) == 0 || handled.count(r.feature),
                "a register was written for an item not reported as written");
    }

    // Round trip: the export of the camera now, imported into a camera with the same memory, exports alike.
    const std::string first = exportOf(device, dir.file("first.camcfg"));
    NodeMapItem back;
    check(XMLUtils().importXML(back, dir.file("first.camcfg")) == kReadOk, "our own export does not read");
    AttrDevice copy;
    uint8_t memory[kMemory];
    device.port.Read(memory, 0, kMemory);
    copy.port.Write(memory, 0, kMemory);
    check(import(back, copy, nullptr) == kTransferOk, "our own export does not import whole");
    checkSame(first, exportOf(copy, dir.file("second.camcfg")));
    return 0;
}
