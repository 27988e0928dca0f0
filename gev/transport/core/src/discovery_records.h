// Parsing of discovery answers and the ordering and duplicate rules of the device list.
#pragma once

#include "gev/device_param.h"
#include "gev/discovery.h"

#include <cstddef>
#include <cstdint>
#include <list>

namespace gev {

constexpr int kDiscoveryAckSize = 256;
constexpr uint16_t kDiscoveryRequestId = 1;

// Fills the device fields of `out` from a DISCOVERY acknowledgement; false unless it is one for our request.
bool parse_discovery_ack(const uint8_t* data, int size, DeviceParam& out);

// Answer to the CCP query of discovery: the status it gives, or -1 when the datagram is no such answer.
int parse_ccp_answer(const uint8_t* data, int size);

// True when `candidate` matches `pattern` under mode bits kMatchMac and kMatchSerial.
bool pattern_matches(const DeviceParam& pattern, const DeviceParam& candidate, int mode);

enum class MergeResult { Dropped, Replaced, Inserted };
// Puts `record` into the list by the ordering and duplicate rules; `where` points at the stored record. A new
// device finds no room in a list of `limit` records: it is dropped (and `where` is the list's end).
MergeResult merge_discovered(std::list<DeviceParam>& devices, const DeviceParam& record,
    const DiscoveryOptions& options, std::list<DeviceParam>::iterator& where, size_t limit = SIZE_MAX);

} // namespace gev
