// Device id format and parsing, and the device information items of a discovery record.
#include "device_info.h"

#include "gev/discovery.h"
#include "info_result.h"

#include <algorithm>
#include <cstring>
#include <lyx/regex.h>

namespace GenTL {
namespace {

// A text that fills its whole array has no terminator, so the length is bounded by N; a shorter
// one ends at its first zero byte.
template <size_t N> std::string field(const char (&text)[N])
{
    return std::string(text, strnlen(text, N));
}

} // namespace

// The first byte ends up most significant: 00-11-22-33-44-55 becomes 0x001122334455, and the top
// 16 bits stay zero.
uint64_t MacToUInt(const uint8_t* mac)
{
    uint64_t value = 0;
    for (int i = 0; i < 6; ++i) {
        value = (value << 8) | mac[i];
    }
    return value;
}

// Gives, for example, Cam@00-11-22-0A-0B-0C[123], the form ParseDeviceId reads back. A change of
// the format here needs the same change in its expressions. An empty serial leaves [] at the end.
std::string MakeDeviceId(const gev::DeviceParam& r)
{
    return Format("%s@%02X-%02X-%02X-%02X-%02X-%02X[%s]", field(r.model).c_str(), r.mac[0], r.mac[1], r.mac[2],
        r.mac[3], r.mac[4], r.mac[5], field(r.serial).c_str());
}

// Turns an id into a search pattern: the MAC and, if brackets follow, the serial are filled in,
// and mode tells which of them to compare. The model before the @ is not kept. On failure mode is
// left as it was, so it counts only after a true result.
bool ParseDeviceId(const std::string& id, gev::DeviceParam& pattern, int& mode)
{
    // The ids made here are far shorter; the matcher recurses once per character, and a long enough text from a
    // consumer would overflow the stack.
    if (id.size() > kMaxDeviceIdLength) {
        return false;
    }
    // Built once, at the first call that gets here. The leading .* is greedy, so a model that
    // itself contains an @ still parses: the last @ that a MAC follows is the one that splits.
    static const std::regex with_serial("^.*@([0-9a-fA-F]{1,2})-([0-9a-fA-F]{1,2})-([0-9a-fA-F]{1,2})-"
                                        "([0-9a-fA-F]{1,2})-([0-9a-fA-F]{1,2})-([0-9a-fA-F]{1,2})\\[(.*)\\]$");
    static const std::regex mac_only("^.*@([0-9a-fA-F]{1,2})-([0-9a-fA-F]{1,2})-([0-9a-fA-F]{1,2})-"
                                     "([0-9a-fA-F]{1,2})-([0-9a-fA-F]{1,2})-([0-9a-fA-F]{1,2})$");
    std::smatch m;
    pattern = {};
    if (std::regex_match(id, m, with_serial)) {
        mode = gev::kMatchMac | gev::kMatchSerial;
        const std::string serial = m[7].str();
        // A longer serial is cut to the field. The pattern was cleared above, so a shorter one is
        // followed by zeros; one of exactly the field's size has no terminator.
        std::memcpy(pattern.serial, serial.data(), std::min(serial.size(), sizeof pattern.serial));
    } else if (std::regex_match(id, m, mac_only)) {
        mode = gev::kMatchMac;
    } else {
        return false;
    }
    for (int i = 0; i < 6; ++i) {
        // Groups 1 to 6 are the MAC bytes in both expressions, so one loop serves both. Each group
        // is one or two hex digits, so stoul cannot throw and the value fits a byte: A gives 10,
        // FF gives 255.
        pattern.mac[i] = static_cast<uint8_t>(std::stoul(m[i + 1].str(), nullptr, 16));
    }
    return true;
}

int32_t AccessStatus(uint8_t status)
{
    switch (status) {
    case gev::kDeviceFree:
        return DEVICE_ACCESS_STATUS_READWRITE;
    case gev::kDeviceExclusiveElsewhere:
        return DEVICE_ACCESS_STATUS_BUSY;
    case gev::kDeviceBroadcastOnly:
        return DEVICE_ACCESS_STATUS_NOACCESS;
    case gev::kDeviceControlElsewhere:
        return DEVICE_ACCESS_STATUS_READONLY;
    default:
        return DEVICE_ACCESS_STATUS_UNKNOWN;
    }
}

// Picks the value for the command and leaves the type, the size and the copying to FillResult. An
// unknown command returns before type, buffer or size is touched.
GC_ERROR DeviceInfo(const gev::DeviceParam& r, const std::string& id, DEVICE_INFO_CMD command, uint64_t reserved,
    INFO_DATATYPE* type, void* buffer, size_t* size, int32_t open_access)
{
    InfoValue value;
    switch (command) {
    case DEVICE_INFO_ID:
        value = id;
        break;
    case DEVICE_INFO_VENDOR:
        value = field(r.manufacturer);
        break;
    case DEVICE_INFO_MODEL:
        value = field(r.model);
        break;
    case DEVICE_INFO_TLTYPE:
        value = std::string(TLTypeGEVName);
        break;
    case DEVICE_INFO_DISPLAYNAME:
        // A camera without a name of its user's is shown as its vendor, model and id.
        value = r.user_name[0] != '\0' ? field(r.user_name)
                                       : field(r.manufacturer) + " " + field(r.model) + " (" + id + ")";
        break;
    case DEVICE_INFO_ACCESS_STATUS:
        // A nonzero open_access from the caller overrides the status in the discovery record; with
        // 0 the record's status is translated.
        value = open_access != 0 ? open_access : AccessStatus(r.status);
        break;
    case DEVICE_INFO_USER_DEFINED_NAME:
        value = field(r.user_name);
        break;
    case DEVICE_INFO_SERIAL_NUMBER:
        value = field(r.serial);
        break;
    case DEVICE_INFO_VERSION:
        value = field(r.version);
        break;
    case DEVICE_INFO_TIMESTAMP_FREQUENCY:
        value = uint64_t { 0 };
        break;
    case DEVICE_INFO_GEV_MAC:
        value = MacToUInt(r.mac);
        break;
    case DEVICE_INFO_GEV_IP:
        value = uint64_t { r.device_ip };
        break;
    case DEVICE_INFO_GEV_SUBNET_MASK:
        value = uint64_t { r.device_mask };
        break;
    case DEVICE_INFO_GEV_GATEWAY:
        value = uint64_t { r.device_gateway };
        break;
    case DEVICE_INFO_GEV_ADAPTER_NAME:
        value = field(r.adapter_name);
        break;
    case DEVICE_INFO_GEV_ADAPTER_IP:
        value = uint64_t { r.adapter_ip };
        break;
    case DEVICE_INFO_GEV_ADAPTER_MASK:
        value = uint64_t { r.adapter_mask };
        break;
    case DEVICE_INFO_GEV_RESERVED:
        value = reserved;
        break;
    default:
        return GC_ERR_INVALID_ID;
    }
    return FillResult(value, type, buffer, size);
}

} // namespace GenTL
