// Host adapter enumeration through getifaddrs, address texts and the subnet test.
#include "network_adapters.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netpacket/packet.h>
#include <sstream>

namespace viewerlogic {

namespace {

// Turns the system's interface list into cards and decides from address texts whether two devices
// share a subnet. GetNetworkCards runs the main path: ListHostAdapters copies what it needs out of
// a getifaddrs list, then CardsFromAdapters filters those entries and builds the cards.
// IfAddrsList owns the system list within one call, so a pointer into it must not outlive the
// function that created it. Two number forms occur here: adapter addresses stay in network byte
// order as stored, while ParseIPv4 yields host-order values, so the two must not be compared
// directly.
struct IfAddrsList {
    ifaddrs* head = nullptr;
    IfAddrsList()
    {
        // On failure the list is undefined; null makes the loops run zero times and the destructor
        // free nothing.
        if (::getifaddrs(&head) != 0) {
            head = nullptr;
        }
    }
    ~IfAddrsList()
    {
        if (head != nullptr) {
            ::freeifaddrs(head);
        }
    }
    // A copy would free the same list twice.
    IfAddrsList(const IfAddrsList&) = delete;
    IfAddrsList& operator=(const IfAddrsList&) = delete;
};

std::uint32_t Ipv4Of(const sockaddr* address)
{
    if (address == nullptr || address->sa_family != AF_INET) {
        return 0;
    }
    return reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr;
}

std::string MacText(const unsigned char* bytes)
{
    // Six hex pairs and five colons take 17 characters, plus the terminating null.
    char text[18];
    std::snprintf(
        text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5]);
    return text;
}

// An interface has separate entries per address family, and the hardware address sits in the
// AF_PACKET one, hence this second search by name.
std::string MacOf(const ifaddrs* head, const std::string& name)
{
    for (const ifaddrs* entry = head; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_PACKET || name != entry->ifa_name) {
            continue;
        }
        const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        if (link->sll_halen < 6) {
            return {};
        }
        return MacText(link->sll_addr);
    }
    return {};
}

// The loopback interface lacks IFF_BROADCAST, so requiring all three bits keeps it out of the
// cards.
constexpr unsigned kUsableFlags = IFF_UP | IFF_BROADCAST | IFF_RUNNING;

} // namespace

std::vector<HostAdapter> ListHostAdapters()
{
    std::vector<HostAdapter> adapters;
    const IfAddrsList list;
    for (const ifaddrs* entry = list.head; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_name == nullptr || entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) {
            continue;
        }
        bool seen = false;
        for (const HostAdapter& known : adapters) {
            seen = seen || known.name == entry->ifa_name;
        }
        if (seen) {
            continue; // one card per adapter: its first address
        }
        HostAdapter adapter;
        adapter.name = entry->ifa_name;
        adapter.flags = entry->ifa_flags;
        adapter.address = Ipv4Of(entry->ifa_addr);
        // A null netmask becomes 0 and is later shown as 0.0.0.0.
        adapter.mask = Ipv4Of(entry->ifa_netmask);
        adapter.mac = MacOf(list.head, adapter.name);
        adapters.push_back(std::move(adapter));
    }
    return adapters;
}

CardMap CardsFromAdapters(const std::vector<HostAdapter>& adapters)
{
    CardMap cards;
    for (const HostAdapter& adapter : adapters) {
        if (adapter.address == 0 || (adapter.flags & kUsableFlags) != kUsableFlags) {
            continue;
        }
        auto card = std::make_unique<Card>();
        card->m_type = kNetworkCard;
        card->m_interfaceName = adapter.name;
        card->m_ip = UlongToIPString(adapter.address);
        card->m_id = adapter.name + "[" + card->m_ip + "]";
        card->m_gateway = "0.0.0.0";
        card->m_mask = UlongToIPString(adapter.mask);
        card->m_mac = adapter.mac;
        // The map key is a separate copy, so changing m_id later does not disturb the map's order.
        const std::string id = card->m_id;
        cards.emplace(id, std::move(card));
    }
    return cards;
}

CardMap GetNetworkCards()
{
    return CardsFromAdapters(ListHostAdapters());
}

std::string UlongToIPString(unsigned long address)
{
    std::string text;
    for (int byte = 0; byte < 4; ++byte) {
        if (byte > 0) {
            text += '.';
        }
        text += std::to_string((address >> (8 * byte)) & 0xFFu);
    }
    return text;
}

std::string GetMACAddress(const char* name)
{
    if (name == nullptr) {
        return {};
    }
    const IfAddrsList list;
    return MacOf(list.head, name);
}

std::vector<std::string> StringSplit(const std::string& text, char delimiter)
{
    std::vector<std::string> pieces;
    std::istringstream in(text);
    std::string piece;
    while (std::getline(in, piece, delimiter)) {
        pieces.push_back(piece);
    }
    return pieces;
}

bool ParseIPv4(const std::string& text, std::uint32_t& value)
{
    const std::vector<std::string> pieces = StringSplit(text, '.');
    // StringSplit yields no piece after a final dot, so "1.2.3.4." also has four pieces and needs
    // its own test.
    if (pieces.size() != 4 || (!text.empty() && text.back() == '.')) {
        return false;
    }
    std::uint32_t result = 0;
    for (const std::string& piece : pieces) {
        unsigned octet = 0;
        const char* end = piece.data() + piece.size();
        const auto [stop, ec] = std::from_chars(piece.data(), end, octet);
        // For an unsigned target from_chars takes no sign or blanks, and stop != end refuses a
        // tail as in "12x".
        if (piece.empty() || ec != std::errc() || stop != end || octet > 255) {
            return false;
        }
        result = (result << 8) | octet;
    }
    value = result;
    return true;
}

bool IsNetworkSameSegment(const std::string& cameraAddress, const std::string& cameraMask,
    const std::string& adapterAddress, const std::string& adapterMask)
{
    std::uint32_t a = 0;
    std::uint32_t m = 0;
    std::uint32_t b = 0;
    std::uint32_t n = 0;
    if (!ParseIPv4(cameraAddress, a) || !ParseIPv4(cameraMask, m) || !ParseIPv4(adapterAddress, b)
        || !ParseIPv4(adapterMask, n)) {
        return false;
    }
    // Ones followed by zeros: the inverted mask plus one is a power of two (or zero).
    const std::uint32_t hostBits = ~m;
    if ((hostBits & (hostBits + 1)) != 0) {
        return false;
    }
    return (a & n) == (b & n);
}

std::string GetNetworkSegment(const std::string& address, const std::string& mask)
{
    const std::vector<std::string> a = StringSplit(address, '.');
    const std::vector<std::string> m = StringSplit(mask, '.');
    if (a.size() != 4 || m.size() != 4) {
        return {};
    }
    const auto number = [](const std::string& piece) {
        long value = 0;
        std::from_chars(piece.data(), piece.data() + piece.size(), value);
        return value;
    };
    std::string segment;
    for (std::size_t i = 0; i < 4; ++i) {
        if (i > 0) {
            segment += '.';
        }
        segment += std::to_string(number(a[i]) & number(m[i]));
    }
    return segment;
}

} // namespace viewerlogic
