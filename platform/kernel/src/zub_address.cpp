// This host's IPv4 addresses per interface, read from the kernel's routing socket.
#include "zub_loop.h"

#include <cstring>
#include <linux/if_addr.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <sys/time.h>

namespace zub {

// Opens routing sockets and uses the one kept in the shared Env to ask the kernel for this host's
// IPv4 addresses. A dump sends one request, then reads replies until the kernel's end marker,
// adding an entry for each address message. All dumps share that socket and its sequence counter,
// so the mutex is held for the whole exchange. The host-address check runs a new dump on each call
// and scans the result, so it costs a kernel round trip.
lyx::UniqueFd open_route_socket(uint32_t groups)
{
    lyx::UniqueFd fd(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | (groups != 0 ? SOCK_NONBLOCK : 0), NETLINK_ROUTE));
    sockaddr_nl self {};
    self.nl_family = AF_NETLINK;
    self.nl_groups = groups;
    // The descriptor is tested first, so bind never runs on a failed socket; either failure
    // returns an empty descriptor.
    if (!fd || ::bind(fd.get(), reinterpret_cast<sockaddr*>(&self), sizeof self) != 0) {
        return {};
    }
    if (groups == 0) {
        // A dump that never ends must not hold the caller for long.
        timeval wait { 1, 0 };
        ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
    return fd;
}

bool read_host_addresses(std::vector<HostAddress>* out)
{
    Env& e = env();
    std::lock_guard guard(e.route_mutex);
    if (!e.route) {
        return false;
    }
    struct {
        nlmsghdr head;
        ifaddrmsg body;
    } request {};
    const uint32_t sequence = ++e.route_sequence;
    request.head.nlmsg_len = sizeof request;
    request.head.nlmsg_type = RTM_GETADDR;
    request.head.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.head.nlmsg_seq = sequence;
    request.body.ifa_family = AF_INET;
    sockaddr_nl kernel {};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(e.route.get(), &request, sizeof request, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel)
        != static_cast<ssize_t>(sizeof request)) {
        return false;
    }
    // From here on a false return can leave a partial list, so the entries count only when the
    // result is true.
    out->clear();
    alignas(nlmsghdr) static thread_local char buffer[32768];
    for (;;) {
        const ssize_t n = ::recv(e.route.get(), buffer, sizeof buffer, 0);
        // A receive timeout lands here as -1, like any other error; the limit applies to each
        // recv, not to the whole dump.
        if (n <= 0) {
            return false;
        }
        size_t left = static_cast<size_t>(n);
        for (auto* h = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(h, left); h = NLMSG_NEXT(h, left)) {
            if (h->nlmsg_seq != sequence) {
                continue; // the answer to an earlier dump that timed out
            }
            if (h->nlmsg_type == NLMSG_DONE) {
                return true;
            }
            if (h->nlmsg_type == NLMSG_ERROR) {
                return false;
            }
            if (h->nlmsg_type != RTM_NEWADDR) {
                continue;
            }
            const auto* a = static_cast<const ifaddrmsg*>(NLMSG_DATA(h));
            if (a->ifa_family != AF_INET) {
                continue;
            }
            // The local address; on a point-to-point link IFA_ADDRESS is the peer's.
            uint32_t local = 0, address = 0;
            bool has_local = false, has_address = false;
            int room = static_cast<int>(IFA_PAYLOAD(h));
            for (auto* r = IFA_RTA(a); RTA_OK(r, room); r = RTA_NEXT(r, room)) {
                // A shorter payload would make the 4-byte copies below read past the attribute.
                if (RTA_PAYLOAD(r) < 4) {
                    continue;
                }
                if (r->rta_type == IFA_LOCAL) {
                    std::memcpy(&local, RTA_DATA(r), 4);
                    has_local = true;
                } else if (r->rta_type == IFA_ADDRESS) {
                    std::memcpy(&address, RTA_DATA(r), 4);
                    has_address = true;
                }
            }
            if (has_local || has_address) {
                out->push_back({ static_cast<int>(a->ifa_index), has_local ? local : address });
            }
        }
    }
}

} // namespace zub

int zub_is_host_address(uint32_t ip)
{
    std::vector<zub::HostAddress> all;
    // A failed dump gives the same -1 as an address that is not found.
    if (!zub::read_host_addresses(&all)) {
        return -1;
    }
    for (const auto& a : all) {
        if (a.ip == ip) {
            return 0;
        }
    }
    return -1;
}
