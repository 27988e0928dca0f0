// A node map built from the device's own description, read and written through GCReadPort/GCWritePort.
#include "device_features.h"

#include <GenApi/GenApi.h>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Upper bound for a description read over the port, so a bad URL cannot ask for unbounded memory.
constexpr uint64_t kMaxDescriptionBytes = 64u << 20;

// Lets GenApi reach device registers through the producer. Failed transfers become GenICam
// exceptions, which the DeviceFeatures methods catch. Module and port handle are borrowed and must
// outlive this object.
class GenTLPort final : public GenApi::CPortImpl {
public:
    GenTLPort(const CCtiModule& cti, PORT_HANDLE port)
        : cti_(cti)
        , port_(port)
    {
    }
    GenApi::EAccessMode GetAccessMode() const override { return GenApi::RW; }
    void Read(void* buffer, int64_t address, int64_t length) override
    {
        size_t size = static_cast<size_t>(length);
        if (cti_.GCReadPort(port_, static_cast<uint64_t>(address), buffer, &size) != GC_ERR_SUCCESS) {
            throw GenICam::GenericException("port read failed", __FILE__, __LINE__);
        }
    }
    void Write(const void* buffer, int64_t address, int64_t length) override
    {
        size_t size = static_cast<size_t>(length);
        if (cti_.GCWritePort(port_, static_cast<uint64_t>(address), buffer, &size) != GC_ERR_SUCCESS) {
            throw GenICam::GenericException("port write failed", __FILE__, __LINE__);
        }
    }

private:
    const CCtiModule& cti_;
    PORT_HANDLE port_;
};

// The parts of a description URL that lies in device memory; address and length are in bytes.
struct LocalUrl {
    std::string file;
    uint64_t address = 0, length = 0;
};

// "Local:<file>;<hex address>;<hex length>[?...]"
std::optional<LocalUrl> parse_local_url(const std::string& url)
{
    const std::string scheme = "local:";
    if (url.size() <= scheme.size()) {
        return std::nullopt;
    }
    for (size_t i = 0; i < scheme.size(); ++i) {
        // Only the URL's side is lowered, as the scheme is already lower case, so "Local:" and
        // "LOCAL:" both match.
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) {
            return std::nullopt;
        }
    }
    const size_t a = url.find(';', scheme.size());
    // A missing first separator carries over into b, so the single check below covers both.
    const size_t b = a == std::string::npos ? a : url.find(';', a + 1);
    if (b == std::string::npos) {
        return std::nullopt;
    }
    LocalUrl out;
    // For "Local:dev.zip;1F0;2A00?x=1" the file is dev.zip, the address 0x1F0 (496) and the length
    // 0x2A00 (10752).
    out.file = url.substr(scheme.size(), a - scheme.size());
    char* end = nullptr;
    const std::string address = url.substr(a + 1, b - a - 1);
    out.address = std::strtoull(address.c_str(), &end, 16);
    // Parsing must stop at the terminator, so trailing non-hex characters are refused. Empty text
    // needs its own test because it also stops there.
    if (address.empty() || *end != '\0') {
        return std::nullopt;
    }
    // The length runs up to a '?' if there is one, otherwise to the end of the URL.
    const std::string length
        = url.substr(b + 1, url.find('?', b) == std::string::npos ? std::string::npos : url.find('?', b) - b - 1);
    out.length = std::strtoull(length.c_str(), &end, 16);
    if (length.empty() || *end != '\0' || out.length == 0 || out.length > kMaxDescriptionBytes) {
        return std::nullopt;
    }
    return out;
}

} // namespace

struct DeviceFeatures::Impl {
    Impl(const CCtiModule& cti, PORT_HANDLE port)
        : port(cti, port)
    {
    }
    // Declared before map and therefore destroyed after it, since the connected map keeps a
    // pointer to this port.
    GenTLPort port;
    GenApi::CNodeMapRef map;
};

DeviceFeatures::DeviceFeatures(std::unique_ptr<Impl> impl)
    : impl_(std::move(impl))
{
}
// Defined here because destroying the unique_ptr requires the complete Impl type.
DeviceFeatures::~DeviceFeatures() = default;

// Finds the description by its URL, reads it from the device, parses it and connects the node map
// to the port. Any failure on the way returns null, so a non-null result is always connected.
std::unique_ptr<DeviceFeatures> DeviceFeatures::load(const CCtiModule& cti, PORT_HANDLE port)
{
    char url_text[1024] = {};
    size_t size = sizeof url_text - 1;
    if (cti.GCGetPortURL(port, url_text, &size) != GC_ERR_SUCCESS) {
        return nullptr;
    }
    const auto url = parse_local_url(url_text);
    if (!url) {
        return nullptr;
    }
    std::vector<char> data(url->length);
    size = data.size();
    if (cti.GCReadPort(port, url->address, data.data(), &size) != GC_ERR_SUCCESS) {
        return nullptr;
    }
    auto impl = std::make_unique<Impl>(cti, port);
    try {
        // The ending is compared case-sensitively and needs a name before it: "a.zip" counts as
        // zipped, ".zip" alone does not.
        const bool zipped = url->file.size() > 4 && url->file.compare(url->file.size() - 4, 4, ".zip") == 0;
        if (zipped) {
            impl->map._LoadXMLFromZIPData(data.data(), data.size());
        } else {
            // Cuts the text at the first zero, which drops padding, and the string copy supplies
            // the terminator that the raw bytes may lack.
            impl->map._LoadXMLFromString(std::string(data.data(), strnlen(data.data(), data.size())).c_str());
        }
        if (!impl->map._Connect(&impl->port)) {
            return nullptr;
        }
    } catch (const GenICam::GenericException&) {
        return nullptr;
    }
    // The constructor is private, so make_unique could not call it.
    return std::unique_ptr<DeviceFeatures>(new DeviceFeatures(std::move(impl)));
}

// A missing node, one that is not an integer and a failed read all give an empty result.
std::optional<int64_t> DeviceFeatures::payload_size()
{
    try {
        GenApi::CIntegerPtr node = impl_->map._GetNode("PayloadSize");
        if (node.IsValid()) {
            return node->GetValue();
        }
    } catch (const GenICam::GenericException&) {
    }
    return std::nullopt;
}

// True means that Execute() returned without throwing, not that the device has finished the
// command.
bool DeviceFeatures::execute(const char* command)
{
    try {
        GenApi::CCommandPtr node = impl_->map._GetNode(command);
        if (node.IsValid()) {
            node->Execute();
            return true;
        }
    } catch (const GenICam::GenericException&) {
    }
    return false;
}

// The reference is valid only while this DeviceFeatures object lives.
GenApi::INodeMap& DeviceFeatures::node_map()
{
    return *impl_->map._Ptr;
}
