// Discovery answers and the device list's ordering and duplicate rules.
#include "discovery_records.h"

#include "gev/address.h"
#include "gev/byte_order.h"
#include "gev/gvcp.h"
#include "result_codes.h"

#include <cstring>

namespace gev {

// The size is checked before anything is read, so the fixed offsets below stay inside the
// datagram; the last field ends at 240 + 16 = 256. On failure `out` is left untouched.
bool parse_discovery_ack(const uint8_t* data, int size, DeviceParam& out)
{
    AckView ack;
    if (size != kDiscoveryAckSize || !parse_ack(data, size, ack) || ack.status != 0
        || ack.ack != ack_code_of(Gvcp::Discovery) || ack.id != kDiscoveryRequestId) {
        return false;
    }
    std::memcpy(out.mac, data + 18, 2);
    std::memcpy(out.mac + 2, data + 20, 4);
    // Addresses are copied as raw bytes and so stay in network order, as the subnet tests and
    // merge_discovered expect.
    std::memcpy(&out.device_ip, data + 44, 4);
    std::memcpy(&out.device_mask, data + 60, 4);
    std::memcpy(&out.device_gateway, data + 76, 4);
    std::memcpy(out.manufacturer, data + 80, 32);
    std::memcpy(out.model, data + 112, 32);
    std::memcpy(out.version, data + 144, 32);
    std::memcpy(out.serial, data + 224, 16);
    std::memcpy(out.user_name, data + 240, 16);
    return true;
}

int parse_ccp_answer(const uint8_t* data, int size)
{
    AckView ack;
    if (!parse_ack(data, size, ack) || ack.ack != ack_code_of(Gvcp::ReadReg) || ack.id != kDiscoveryRequestId) {
        return result::kCcpAnswerInvalid;
    }
    // A refusal carries no register value, only the header; being denied the read means that
    // another application holds the device exclusively.
    if (size == 8 && ack.status == kStatusAccessDenied) {
        return kDeviceExclusiveElsewhere;
    }
    // Both the datagram size and the stated length must cover the four bytes read next.
    if (size != 12 || ack.status != 0 || ack.length < 4) {
        return result::kCcpAnswerInvalid;
    }
    const uint32_t ccp = get_be32(ack.payload);
    // The 0x2 bit is tested first and wins: 0x3 and 0x2 give control elsewhere, 0x1 gives
    // exclusive, 0x0 gives free.
    if (ccp & 0x2) {
        return kDeviceControlElsewhere;
    }
    return (ccp & 0x1) ? kDeviceExclusiveElsewhere : kDeviceFree;
}

bool pattern_matches(const DeviceParam& pattern, const DeviceParam& candidate, int mode)
{
    // Without this test a mode with neither bit would pass both checks below and match every
    // device. With both bits set, MAC and serial must both agree.
    if (!(mode & (kMatchMac | kMatchSerial))) {
        return false;
    }
    if ((mode & kMatchMac) && std::memcmp(pattern.mac, candidate.mac, sizeof pattern.mac) != 0) {
        return false;
    }
    if ((mode & kMatchSerial) && std::strncmp(pattern.serial, candidate.serial, sizeof pattern.serial) != 0) {
        return false;
    }
    return true;
}

namespace {

// The address settings count as well as the MAC, so a device that answers with a new address
// becomes a second record.
bool same_device(const DeviceParam& a, const DeviceParam& b)
{
    return a.device_ip == b.device_ip && a.device_mask == b.device_mask && a.device_gateway == b.device_gateway
        && std::memcmp(a.mac, b.mac, sizeof a.mac) == 0;
}

} // namespace

// Relies on the list being sorted by device_ip already, including whatever the caller put into it.
MergeResult merge_discovered(std::list<DeviceParam>& devices, const DeviceParam& record,
    const DiscoveryOptions& options, std::list<DeviceParam>::iterator& where, size_t limit)
{
    const uint32_t key = record.device_ip; // compared as a host number of its network-order bytes
    const auto insert = [&](std::list<DeviceParam>::iterator at) {
        // The limit holds for new records only; a full list can still have one replaced.
        if (devices.size() >= limit) {
            where = devices.end();
            return MergeResult::Dropped;
        }
        where = devices.insert(at, record);
        return MergeResult::Inserted;
    };
    for (auto it = devices.begin(); it != devices.end(); ++it) {
        // Records with an equal address have all been passed by now, so the new one goes behind
        // them.
        if (it->device_ip > key) {
            return insert(it);
        }
        if (!same_device(*it, record)) {
            continue;
        }
        const uint32_t device_subnet = record.device_ip & record.device_mask;
        if (it->adapter_ip == record.adapter_ip || !options.prefer_device_subnet
            || (it->adapter_ip & it->adapter_mask) == device_subnet
            || (record.adapter_ip & record.adapter_mask) != device_subnet) {
            where = it;
            return MergeResult::Dropped;
        }
        *it = record;
        where = it;
        return MergeResult::Replaced;
    }
    return insert(devices.end());
}

} // namespace gev
