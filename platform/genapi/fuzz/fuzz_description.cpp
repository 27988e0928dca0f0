// libFuzzer entry: arbitrary bytes as a plain or zipped register description, then every node read.
#include <GenApi/GenApi.h>

#include <cstring>
#include <vector>

namespace {

// A small device that answers every register with zeros and refuses addresses outside it.
class ZeroPort : public GenApi::CPortImpl {
public:
    GenApi::EAccessMode GetAccessMode() const override { return GenApi::RW; }
    void Read(void* buffer, int64_t address, int64_t length) override {
        check(address, length);
        std::memcpy(buffer, memory_.data() + address, static_cast<size_t>(length));
    }
    void Write(const void* buffer, int64_t address, int64_t length) override {
        check(address, length);
        std::memcpy(memory_.data() + address, buffer, static_cast<size_t>(length));
    }

private:
    void check(int64_t address, int64_t length) const {
        if (address < 0 || length < 0 || address > static_cast<int64_t>(memory_.size()) ||
            length > static_cast<int64_t>(memory_.size()) - address)
            throw GENERIC_EXCEPTION("Read address failed");
    }
    std::vector<uint8_t> memory_ = std::vector<uint8_t>(1 << 16);
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    GenApi::CNodeMapRef map("Device");
    try {
        if (size > 2 && data[0] == 'P' && data[1] == 'K') {
            map._LoadXMLFromZIPData(data, size);
        } else {
            map._LoadXMLFromString(GenICam::gcstring(reinterpret_cast<const char*>(data), size));
        }
    } catch (const GenICam::GenericException&) {
        return 0;
    }
    ZeroPort port;
    GenApi::NodeList_t nodes;
    map._GetNodes(nodes);
    for (GenApi::INode* n : nodes)
        if (n->GetPrincipalInterfaceType() == GenApi::intfIPort) map._Connect(&port, n->GetName());
    for (GenApi::INode* n : nodes) {
        try {
            GenApi::CValuePtr v = n;
            if (v && GenApi::IsReadable(n) && n->GetPrincipalInterfaceType() != GenApi::intfICommand) {
                const GenICam::gcstring text = v->ToString();
                if (GenApi::IsWritable(n)) v->FromString(text);
            }
            GenApi::NodeList_t links;
            n->GetChildren(links, GenApi::ctDependingNodes);
        } catch (const GenICam::GenericException&) {
        }
    }
    return 0;
}
