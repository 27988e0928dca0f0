// libFuzzer entry: arbitrary bytes as a plain or zipped register description, then every node read and written.
#include "../tests/corpus/node_walk.h"
#include "../tests/corpus/store_port.h"

#include <GenApi/GenApi.h>

// Runs one libFuzzer input through load, connect, read, write and read again. A rejected
// description ends the run early; in an accepted one the ports are connected first, so that the
// later walks have a StorePort behind them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GenApi::CNodeMapRef map("Device");
    try {
        // The size test comes first, so neither byte is read past the end of a shorter input.
        if (size > 2 && data[0] == 'P' && data[1] == 'K') {
            map._LoadXMLFromZIPData(data, size);
        } else {
            map._LoadXMLFromString(GenICam::gcstring(reinterpret_cast<const char*>(data), size));
        }
    } catch (const GenICam::GenericException&) {
        // A GenICam exception is a normal answer to bad bytes; any other exception type escapes
        // and libFuzzer reports it as a crash.
        return 0;
    }
    genapi_test::StorePort port;
    GenApi::NodeList_t nodes;
    map._GetNodes(nodes);
    for (GenApi::INode* n : nodes)
        if (n->GetPrincipalInterfaceType() == GenApi::intfIPort)
            map._Connect(&port, n->GetName());
    genapi_test::Tally tally;
    for (GenApi::INode* n : nodes) {
        genapi_test::describeNode(n);
        genapi_test::readNode(n, tally);
    }
    for (GenApi::INode* n : nodes) {
        genapi_test::writeNode(n, tally);
        GenApi::NodeList_t links;
        n->GetChildren(links, GenApi::ctDependingNodes);
        n->GetChildren(links, GenApi::ctTerminalNodes);
    }
    // Read again, because the writes may have changed what other nodes return.
    for (GenApi::INode* n : nodes)
        genapi_test::readNode(n, tally);
    return 0;
}
