// Address words, dotted text, the host's adapters and their MTU.
#include "gev/address.h"

#include <arpa/inet.h>
#include <cstring>
#include <lyx/regex.h>
#include <lyx/unique_fd.h>
#include <memory>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace gev {

AddressWord stoi4(const std::string& text)
{
    // The matcher recurses once a character: a long text from a user would overflow the stack. No address is
    // longer than "255.255.255.255".
    if (text.size() > 15) {
        return 0;
    }
    // Compiled once, on the first call, since building a regex costs far more than matching one.
    static const std::regex dotted(R"((\d+)\.(\d+)\.(\d+)\.(\d+))");
    std::smatch m;
    if (!std::regex_match(text, m, dotted)) {
        return 0;
    }
    AddressWord word = 0;
    for (int i = 0; i < 4; ++i) {
        const std::string group = m[i + 1].str();
        // A group above 255 would spill into the next octet: refuse the text.
        if (group.size() > 3) {
            return 0;
        }
        // Reads decimal even with leading zeros, so "010" is 10; a group of four digits such as
        // "0010" was refused above.
        const unsigned value = static_cast<unsigned>(std::stoul(group));
        if (value > 255) {
            return 0;
        }
        word |= value << (8 * i);
    }
    return word;
}

std::string i4tos(AddressWord address)
{
    in_addr a {};
    a.s_addr = address;
    char text[INET_ADDRSTRLEN] = {};
    return inet_ntop(AF_INET, &a, text, sizeof text) ? std::string(text) : std::string();
}

namespace {

bool interface_query(int fd, const char* name, unsigned long request, ifreq& req)
{
    // The cleared last byte keeps the name terminated, as strncpy copies at most IFNAMSIZ - 1
    // characters.
    std::memset(&req, 0, sizeof req);
    std::strncpy(req.ifr_name, name, IFNAMSIZ - 1);
    return ::ioctl(fd, request, &req) == 0;
}

AddressWord address_of(const ifreq& req, bool netmask)
{
    const sockaddr* sa = netmask ? &req.ifr_netmask : &req.ifr_addr;
    sockaddr_in sin {};
    // Copied rather than cast, so that no sockaddr is read through a pointer of another type.
    std::memcpy(&sin, sa, sizeof sin);
    return sin.sin_addr.s_addr;
}

struct NameIndexFree {
    void operator()(struct if_nameindex* p) const { if_freenameindex(p); }
};

} // namespace

// Appends to the list without clearing it. The result is 0 even when nothing could be read, so
// only the list shows what was found.
int enumAdapters(std::list<_AdapterInfo>& adapters)
{
    std::unique_ptr<struct if_nameindex, NameIndexFree> names(::if_nameindex());
    if (!names) {
        return 0;
    }
    // The array ends with an entry whose index is 0 and whose name is null.
    for (const struct if_nameindex* it = names.get(); it->if_index != 0 || it->if_name != nullptr; ++it) {
        lyx::UniqueFd fd(::socket(AF_INET, SOCK_DGRAM, 0));
        if (!fd) {
            continue;
        }
        // One ifreq for each question: the answers share a union, so the flags would overwrite the
        // address.
        ifreq addr {}, flags {}, mask {};
        // Skips adapters without an IPv4 address and those that cannot broadcast, such as
        // loopback.
        if (!interface_query(fd.get(), it->if_name, SIOCGIFADDR, addr)
            || !interface_query(fd.get(), it->if_name, SIOCGIFFLAGS, flags) || !(flags.ifr_flags & IFF_BROADCAST)
            || !interface_query(fd.get(), it->if_name, SIOCGIFNETMASK, mask)) {
            continue;
        }
        _AdapterInfo info;
        info.address = address_of(addr, false);
        info.mask = address_of(mask, true);
        std::strncpy(info.name, it->if_name, sizeof info.name - 1);
        adapters.push_back(info);
    }
    return 0;
}

// Results 1 (no socket) and 3 (query failed) are error codes, not sizes; the address is ignored.
int GetLocalMtu(AddressWord, const std::string& name)
{
    lyx::UniqueFd fd(::socket(AF_INET, SOCK_DGRAM, 0));
    if (!fd) {
        return 1;
    }
    ifreq req {};
    if (!interface_query(fd.get(), name.c_str(), SIOCGIFMTU, req)) {
        return 3;
    }
    return req.ifr_mtu;
}

uint16_t port_word(uint16_t host)
{
    return htons(host);
}
uint16_t host_port(uint16_t word)
{
    return ntohs(word);
}
uint32_t address_number(AddressWord a)
{
    return ntohl(a);
}
AddressWord address_word(uint32_t number)
{
    return htonl(number);
}

} // namespace gev
