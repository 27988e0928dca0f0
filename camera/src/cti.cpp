// Loading a GenTL producer, opening its modules and running its part of device discovery.
#include "cti.h"

#include "camera_info.h"
#include "cti_port.h"
#include "result_codes.h"

#include <RODIDEZORI/simple_log.h>
#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <utility>

using RODIDEZORI::CCameraInfo;
using RODIDEZORI::TL_TYPE;

namespace {

// Room for one id or text answer. TextOf uses at most 1023 of these bytes.
constexpr std::size_t kIdBufferSize = 1024;
constexpr std::uint64_t kListUpdateTimeoutMs = 1000;
// Most interfaces, and devices per interface, taken from one producer: its counts are outside input.
constexpr std::uint32_t kMaxListEntries = 1024;

// GenTL transport-layer type strings, matched exactly and in this order.
struct TLTypeName {
    const char* name;
    TL_TYPE type;
};
constexpr TLTypeName kTLTypeNames[] = {
    { TLTypeGEVName, RODIDEZORI::TL_GEV },
    { TLTypeCLName, RODIDEZORI::TL_CL },
    { TLTypeIIDCName, RODIDEZORI::TL_IIDC },
    { TLTypeUVCName, RODIDEZORI::TL_UVC },
    { TLTypeCXPName, RODIDEZORI::TL_CXP },
    { TLTypeCLHSName, RODIDEZORI::TL_CLHS },
    { TLTypeU3VName, RODIDEZORI::TL_U3V },
    { TLTypeETHERNETName, RODIDEZORI::TL_ETHERNET },
    { TLTypePCIName, RODIDEZORI::TL_PCI },
};

// A text answer: at most the reported size, at most 1023 characters, up to the first NUL.
std::string TextOf(const char* buffer, std::size_t reported)
{
    // The reported size may or may not count the NUL: 5 for "ACME" and its NUL gives four
    // characters. A reported 5000 is cut to 1023, so the scan never leaves the buffer.
    const std::size_t limit = std::min(reported, kIdBufferSize - 1);
    return std::string(buffer, strnlen(buffer, limit));
}

std::string MacText(std::uint64_t value)
{
    // The address sits in the low 48 bits, highest byte first: 0x001122334455 becomes
    // 00:11:22:33:44:55. The upper 16 bits are ignored, and the 17 characters and NUL fit easily.
    char text[32];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", unsigned((value >> 40) & 0xFF),
        unsigned((value >> 32) & 0xFF), unsigned((value >> 24) & 0xFF), unsigned((value >> 16) & 0xFF),
        unsigned((value >> 8) & 0xFF), unsigned(value & 0xFF));
    return text;
}

// The first four bytes in memory order are the address in network byte order.
std::string Ipv4Text(const char* buffer)
{
    // Bytes C0 A8 01 0A in the buffer become 192.168.1.10. Copying them unchanged keeps the
    // network order that inet_ntop expects, whatever the host's byte order.
    in_addr address {};
    std::memcpy(&address, buffer, sizeof address);
    char text[256] = {};
    return inet_ntop(AF_INET, &address, text, sizeof text) ? std::string(text) : std::string();
}

// Copies the bytes in host order, which avoids an unaligned or wrongly typed read through the char
// buffer. T must be trivially copyable and the buffer at least as large as T.
template <typename T> T ValueOf(const char* buffer)
{
    T value {};
    std::memcpy(&value, buffer, sizeof value);
    return value;
}

} // namespace

CCti::CCti(std::string fileName)
    : m_fileName(std::move(fileName))
{
}

// Tears down in the reverse order of Load and Init: infos, interfaces, transport layer, library,
// then the shared object. Each close call runs code inside that object, so unloading it must come
// last.
CCti::~CCti()
{
    if (m_lib == nullptr) {
        return;
    }
    ReleaseCamInfos();
    // False when loading stopped before TLOpen succeeded; there are then no module handles to
    // close.
    if (m_tlOpened) {
        for (auto& port : m_ifPorts) {
            if (port) {
                IFClose(port->GetPort());
            }
        }
        m_ifPorts.clear();
        if (m_tlPort) {
            TLClose(m_tlPort->GetPort());
        }
        m_tlPort.reset();
    }
    GCCloseLib();
    // The exchange clears m_lib before the unload, so GetFunction finds no stale handle.
    FreeLib(std::exchange(m_lib, nullptr));
}

void* CCti::LoadLib(const char* path)
{
    // The null test matters because dlopen takes a null path as a request for the main program,
    // which would succeed without loading a producer.
    return path ? dlopen(path, RTLD_LAZY) : nullptr;
}

void CCti::FreeLib(void* handle)
{
    if (handle != nullptr) {
        dlclose(handle);
    }
}

void* CCti::GetFunction(const char* name) const
{
    // Without the m_lib test, a null handle could make dlsym search the global scope and return a
    // function of another library.
    return (m_lib == nullptr || name == nullptr) ? nullptr : dlsym(m_lib, name);
}

// On failure m_lib and whatever Init opened stay in place; the destructor releases them.
bool CCti::Load()
{
    const std::string path = GetModulePath() + m_fileName;
    m_lib = LoadLib(path.c_str());
    if (m_lib == nullptr) {
        return false;
    }
// Expanded once for each entry of the function list: the entry's name is both the symbol looked up
// and the member of m_fn that receives it. A missing required function fails the load, while a
// missing optional one stays null and is handled by the forwarders at the end.
#define GENTL_FUNCTION(name, required, params, args)                                                                   \
    m_fn.name = reinterpret_cast<P##name>(GetFunction(#name));                                                         \
    if ((required) && m_fn.name == nullptr) {                                                                          \
        return false;                                                                                                  \
    }
#include <GenTL/gentl_functions.def>
#undef GENTL_FUNCTION
    return Init() == 0;
}

// Opens the transport layer and then its interfaces, with a separate result code for each step
// that can fail. A producer without interfaces counts as a failure too.
int CCti::Init()
{
    if (GCInitLib() != GC_ERR_SUCCESS) {
        return RODIDEZORI::result::kCtiInitFailed;
    }
    TL_HANDLE tl = nullptr;
    if (TLOpen(&tl) != GC_ERR_SUCCESS) {
        return RODIDEZORI::result::kCtiTLOpenFailed;
    }
    // Set right after the open, so the destructor closes the transport layer even if a later step
    // fails.
    m_tlOpened = true;
    m_tlPort = std::make_unique<CCtiPort>(this, tl);
    if (TLUpdateInterfaceList(tl, nullptr, kListUpdateTimeoutMs) != GC_ERR_SUCCESS) {
        return RODIDEZORI::result::kCtiListUpdateFailed;
    }
    std::uint32_t count = 0;
    if (TLGetNumInterfaces(tl, &count) != GC_ERR_SUCCESS) {
        return RODIDEZORI::result::kCtiCountFailed;
    }
    if (count == 0) {
        return RODIDEZORI::result::kCtiNoInterface;
    }
    m_ifPorts.clear();
    for (std::uint32_t i = 0; i < std::min(count, kMaxListEntries); ++i) {
        std::array<char, kIdBufferSize> id {};
        std::size_t size = id.size();
        // The size goes in as the buffer's capacity and is therefore set anew for each interface.
        // An invalid index at i = 0 is still a failure, since no interface was opened before it.
        if (const int err = TLGetInterfaceID(tl, i, id.data(), &size); err != GC_ERR_SUCCESS) {
            // A list that shrank since it was counted ends early.
            if (err == GC_ERR_INVALID_INDEX && i > 0) {
                break;
            }
            return RODIDEZORI::result::kCtiInterfaceIdFailed;
        }
        // Guarantees a terminated string for TLOpenInterface, even if the producer filled the
        // whole buffer.
        id.back() = '\0';
        IF_HANDLE iface = nullptr;
        if (TLOpenInterface(tl, id.data(), &iface) != GC_ERR_SUCCESS) {
            return RODIDEZORI::result::kCtiInterfaceOpenFailed;
        }
        m_ifPorts.push_back(std::make_unique<CCtiPort>(this, iface));
    }
    return 0;
}

// Appends one info per device, each carrying one reference that the caller must give back. That
// also holds when false is returned, as earlier interfaces may already have added some.
bool CCti::DiscoveryCameras(std::list<CCameraInfo*>& found)
{
    if (m_ifPorts.empty()) {
        return false;
    }
    for (auto& port : m_ifPorts) {
        if (!port) {
            continue;
        }
        IF_HANDLE iface = port->GetPort();
        std::uint32_t count = 0;
        if (IFUpdateDeviceList(iface, nullptr, kListUpdateTimeoutMs) != GC_ERR_SUCCESS
            || IFGetNumDevices(iface, &count) != GC_ERR_SUCCESS || count == 0) {
            return false;
        }
        for (std::uint32_t i = 0; i < std::min(count, kMaxListEntries); ++i) {
            std::array<char, kIdBufferSize> id {};
            std::size_t size = id.size();
            if (const int err = IFGetDeviceID(iface, i, id.data(), &size); err != GC_ERR_SUCCESS) {
                if (err == GC_ERR_INVALID_INDEX) {
                    break; // the list shrank since it was counted
                }
                // Any other error costs only this device; the rest of the list is still read.
                continue;
            }
            const std::string deviceId = TextOf(id.data(), size);
            auto* info = new CCameraInfo(this); // deletes itself at its last UnRef
            // The port must be set before SetCameraInfo, which takes the interface handle from it.
            info->SetIFPort(port.get());
            info->SetID(deviceId);
            SetCameraInfo(info, deviceId.c_str());
            found.push_back(info);
        }
    }
    return true;
}

// Asks the producer for one item at a time and stores what it answers; a refused item leaves the
// field at its default.
void CCti::SetCameraInfo(CCameraInfo* info, const char* deviceId)
{
    if (info == nullptr || info->GetIFPort() == nullptr || deviceId == nullptr) {
        return;
    }
    IF_HANDLE iface = info->GetIFPort()->GetPort();
    std::array<char, kIdBufferSize> buffer {};
    std::size_t reported = 0;
    auto ask = [&](DEVICE_INFO_CMD item) {
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        // An answer shorter than its type leaves zeros above it, not the bytes of the item asked before.
        buffer.fill(0);
        // Reset before each request, because the producer overwrites it with the size of its
        // answer. A short answer would otherwise limit the next one.
        reported = buffer.size();
        return IFGetDeviceInfo(iface, deviceId, item, &type, buffer.data(), &reported) == GC_ERR_SUCCESS;
    };
    // Reads the buffer that ask fills, so it must be called before the next request.
    auto text = [&] { return TextOf(buffer.data(), reported); };

    if (ask(DEVICE_INFO_VENDOR)) {
        info->SetManufacture(text());
    }
    if (ask(DEVICE_INFO_TLTYPE)) {
        const std::string type = text();
        // The type has to be known before the custom items below, which are asked for GigE Vision
        // devices only.
        info->SetTLType(GetTLType(type.c_str()));
        if (info->GetTLType() == RODIDEZORI::TL_GEV) {
            // Custom items of our GigE Vision producer; another producer answers none of them, and an item
            // it refuses stays absent (GetExInfo gives null).
            enum class As { Mac, Ipv4, Text };
            constexpr struct {
                DEVICE_INFO_CMD item;
                RODIDEZORI::EX_INFOID id;
                As as;
            } kCustomItems[] = {
                { 1100, RODIDEZORI::EX_INFO_MAC, As::Mac },
                { 1101, RODIDEZORI::EX_INFO_IP, As::Ipv4 },
                { 1102, RODIDEZORI::EX_INFO_SUBNET_MASK, As::Ipv4 },
                { 1103, RODIDEZORI::EX_INFO_GATEWAY, As::Ipv4 },
                { 1104, RODIDEZORI::EX_INFO_ADAPTER_NAME, As::Text },
                { 1105, RODIDEZORI::EX_INFO_ADAPTER_IP, As::Ipv4 },
                { 1106, RODIDEZORI::EX_INFO_ADAPTER_MASK, As::Ipv4 },
            };
            for (const auto& c : kCustomItems) {
                if (!ask(c.item)) {
                    continue;
                }
                if (c.as == As::Mac) {
                    // The value arrives as a 64-bit integer, unlike the IPv4 items, which are
                    // taken as raw bytes.
                    info->SetExInfo(c.id, MacText(ValueOf<std::uint64_t>(buffer.data())));
                } else {
                    info->SetExInfo(c.id, c.as == As::Ipv4 ? Ipv4Text(buffer.data()) : text());
                }
            }
        }
    }
    if (ask(DEVICE_INFO_MODEL)) {
        info->SetModel(text());
    }
    if (ask(DEVICE_INFO_DISPLAYNAME)) {
        info->SetDisplayName(text());
    }
    if (ask(DEVICE_INFO_USER_DEFINED_NAME)) {
        info->SetUserDefineName(text());
    }
    if (ask(DEVICE_INFO_SERIAL_NUMBER)) {
        info->SetSN(text());
    }
    if (ask(DEVICE_INFO_VERSION)) {
        info->SetVersion(text());
    }
    if (ask(DEVICE_INFO_ACCESS_STATUS)) {
        info->SetAccessStatus(static_cast<RODIDEZORI::DEVICE_STATUS>(ValueOf<std::int32_t>(buffer.data())));
    }
    if (ask(DEVICE_INFO_TIMESTAMP_FREQUENCY)) {
        info->SetTimestampFrequency(ValueOf<std::int64_t>(buffer.data()));
    }
}

// Replaces the published list with a new discovery and, if out is given, hands the caller the same
// objects with a reference of its own on each. A failed discovery gives back its partial finds and
// leaves both the published list and out unchanged.
void CCti::DiscoveryDevices(std::list<RODIDEZORI::ICameraInfo*>* out)
{
    std::list<CCameraInfo*> found;
    if (!DiscoveryCameras(found)) {
        for (auto* info : found) {
            info->UnRef();
        }
        return;
    }
    // The caller's references are taken while the list is still only ours: once published, another discovery
    // or a release may drop the list's references and free what it found.
    if (out != nullptr) {
        for (auto* info : found) {
            info->Ref();
            out->push_back(info);
        }
    }
    std::list<CCameraInfo*> previous;
    {
        std::lock_guard lock(m_infoMutex);
        // The old list is only swapped out under the lock; its references are dropped after it, so
        // no object is destroyed while m_infoMutex is held.
        previous.swap(m_cameraInfos);
        // Copies only the pointers: the reference each info was created with now belongs to the
        // published list.
        m_cameraInfos = found;
    }
    for (auto* info : previous) {
        info->UnRef();
    }
}

// Returns the first info with this serial number, or null. The caller owns the added reference and
// must give it back.
CCameraInfo* CCti::QueryCameraInfo(const std::string& serialNumber)
{
    std::lock_guard lock(m_infoMutex);
    for (auto* info : m_cameraInfos) {
        if (serialNumber == info->GetSN()) {
            // Taken under the lock, because a discovery on another thread could otherwise drop the
            // list's reference and free the object before the caller has its own.
            info->Ref();
            return info;
        }
    }
    return nullptr;
}

// Empties the published list. Infos that a caller still references live on until that reference is
// given back.
void CCti::ReleaseCamInfos()
{
    std::list<CCameraInfo*> previous;
    {
        std::lock_guard lock(m_infoMutex);
        previous.swap(m_cameraInfos);
    }
    for (auto* info : previous) {
        info->UnRef();
    }
}

// Asks the interface itself, not a device, for its type, so it needs no discovery. No port or a
// refused request gives TL_UNKNOWN.
TL_TYPE CCti::GetIFTLType()
{
    CCtiPort* port = GetPortIF();
    if (port == nullptr) {
        return RODIDEZORI::TL_UNKNOWN;
    }
    std::array<char, kIdBufferSize> buffer {};
    std::size_t size = buffer.size();
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    if (IFGetInfo(port->GetPort(), INTERFACE_INFO_TLTYPE, &type, buffer.data(), &size) != GC_ERR_SUCCESS) {
        return RODIDEZORI::TL_UNKNOWN;
    }
    return GetTLType(TextOf(buffer.data(), size).c_str());
}

// The comparison is case-sensitive and covers the whole string; a name outside the table gives
// TL_UNKNOWN.
TL_TYPE CCti::GetTLType(const char* tlTypeName)
{
    if (tlTypeName == nullptr) {
        return RODIDEZORI::TL_UNKNOWN;
    }
    for (const auto& entry : kTLTypeNames) {
        if (std::strcmp(entry.name, tlTypeName) == 0) {
            return entry.type;
        }
    }
    return RODIDEZORI::TL_UNKNOWN;
}

// The second expansion of the function list defines one forwarding method per entry. A function
// that was not found answers GC_ERR_ERROR instead of being called through a null pointer, so
// callers need only check the result, even for optional functions or after a failed load.
#define GENTL_FUNCTION(name, required, params, args)                                                                   \
    int CCti::name params                                                                                              \
    {                                                                                                                  \
        return m_fn.name ? m_fn.name args : GC_ERR_ERROR;                                                              \
    }
#include <GenTL/gentl_functions.def>
#undef GENTL_FUNCTION
