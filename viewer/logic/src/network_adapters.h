// Host network adapters as cards, address texts and the subnet test.
#pragma once

#include "card.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace viewerlogic {

// One IPv4 adapter as the system lists it. Addresses and masks hold the octets in network byte
// order as stored in memory.
struct HostAdapter {
    std::string name;
    unsigned flags = 0; // IFF_* bits
    std::uint32_t address = 0;
    std::uint32_t mask = 0;
    std::string mac; // "%02X:..." or empty
};

using CardMap = std::map<std::string, std::unique_ptr<Card>>;

// The host's adapters with their first IPv4 address each, in the system's order.
std::vector<HostAdapter> ListHostAdapters();

// A card for every usable adapter (up, running, broadcast, address not 0); an id already taken
// keeps its first card.
CardMap CardsFromAdapters(const std::vector<HostAdapter>& adapters);

// CardsFromAdapters over the host's adapters.
CardMap GetNetworkCards();

// The four lowest bytes from the lowest to the highest, joined by ".".
std::string UlongToIPString(unsigned long address);

// The link-layer address of the named adapter, empty when it has none.
std::string GetMACAddress(const char* name);

// Pieces between the delimiters; no piece for an empty text or after a final delimiter.
std::vector<std::string> StringSplit(const std::string& text, char delimiter);

// Dotted IPv4 text to a host-order value; false unless it is four decimal octets.
bool ParseIPv4(const std::string& text, std::uint32_t& value);

// True when the camera mask is ones followed by zeros and both addresses agree under the
// adapter's mask. Unreadable texts give false.
bool IsNetworkSameSegment(const std::string& cameraAddress, const std::string& cameraMask,
    const std::string& adapterAddress, const std::string& adapterMask);

// Each piece of the address ANDed with the same piece of the mask; empty unless both split into
// four pieces.
std::string GetNetworkSegment(const std::string& address, const std::string& mask);

} // namespace viewerlogic
