// The packet hook (an AF_PACKET ring per interface), IPv4/UDP parsing, the GVCP sender and the 5 ms timer.
#include "zub_loop.h"

#include <arpa/inet.h>
#include <atomic>
#include <cstring>
#include <linux/filter.h>
#include <linux/if_addr.h>
#include <linux/if_packet.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sockios.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <new>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <vector>

namespace {

constexpr uint16_t kGvcpPort = 3956;
constexpr uint32_t kTickMs = 5;
constexpr uint32_t kPrefetchBytes = 4096;
// Packets read in one turn of the engine, whatever the block holds: a block of small packets (a flood) is read in
// several turns, so that the other rings and the timer wait no longer than for this many.
constexpr uint32_t kPacketsPerTurn = 1024;

// One attached interface: its capture socket and the mapped ring.
struct Filter {
    _zub_list_head_ link;
    lyx::UniqueFd fd;
    uint8_t* ring = nullptr;
    size_t ring_size = 0;
    uint32_t blocks = 0, block_size = 0, next_block = 0;
    // Where the read of the current block stopped at the end of the last turn: its packet and byte offset.
    uint32_t next_packet = 0, packet_offset = 0;
    int ifindex = 0;
    uint64_t source = 0;
    // The interface's own IPv4 addresses (network order): a datagram to any other address is not this host's.
    // The loopback interface carries whatever this host sends itself: every address of the host is its own.
    std::vector<uint32_t> addresses;
    bool loopback = false;
};

bool owns(const Filter* f, uint32_t ip)
{
    for (uint32_t a : f->addresses) {
        if (a == ip) {
            return true;
        }
    }
    return false;
}

Filter* filter_of(_zub_list_head_* link)
{
    return reinterpret_cast<Filter*>(link);
}

// Network header onward: IPv4 UDP, not a fragment; the whole packet is kept.
sock_filter kUdpNoFragments[] = {
    BPF_STMT(BPF_LD | BPF_B | BPF_ABS, 9),
    BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, IPPROTO_UDP, 0, 3),
    BPF_STMT(BPF_LD | BPF_H | BPF_ABS, 6),
    BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, 0x3FFF, 1, 0),
    BPF_STMT(BPF_RET | BPF_K, 0x40000),
    BPF_STMT(BPF_RET | BPF_K, 0),
};

// The first access to a page of a fresh mapping is slow (on a virtual machine, many microseconds): read every page of
// the ring now, so that the first packets do not pay for it while the ring fills behind them.
void touch_pages(const uint8_t* p, size_t size)
{
    uint8_t sum = 0;
    for (size_t at = 0; at < size; at += 4096) {
        sum = static_cast<uint8_t>(sum + *static_cast<const volatile uint8_t*>(p + at));
    }
    [[maybe_unused]] volatile uint8_t sink = sum;
}

// At most kPacketsPerTurn packets a turn: the engine goes round its rings, so a flood on one interface (a client
// sending to itself over loopback) leaves the others' packets waiting no longer than that, and the timer sees them in
// time. A block is handed back once all of it is read; until then its socket stays readable.
void drain(Filter* f)
{
    zub::Env& e = zub::env();
    auto* block = reinterpret_cast<tpacket_block_desc*>(f->ring + size_t { f->next_block } * f->block_size);
    if ((block->hdr.bh1.block_status & TP_STATUS_USER) == 0) {
        return;
    }
    const uint32_t count = block->hdr.bh1.num_pkts;
    uint32_t i = f->next_packet;
    auto* p = reinterpret_cast<uint8_t*>(block) + (i == 0 ? block->hdr.bh1.offset_to_first_pkt : f->packet_offset);
    const uint32_t end = count - i > kPacketsPerTurn ? i + kPacketsPerTurn : count;
    // One clock reading a turn: its packets are handled within a fraction of a tick.
    const uint64_t tick = zub_get_tick();
    for (; i < end; ++i) {
        auto* h = reinterpret_cast<tpacket3_hdr*>(p);
        if (i + 1 < count) {
            // The ring was written on another CPU: the next packet's lines are on their way while this one is
            // copied.
            const uint8_t* next = p + h->tp_next_offset;
            for (uint32_t at = 0; at < kPrefetchBytes; at += 64) {
                __builtin_prefetch(next + at);
            }
        }
        const auto* ll = reinterpret_cast<const sockaddr_ll*>(p + TPACKET_ALIGN(sizeof(tpacket3_hdr)));
        _zub_udp_pack_ pack;
        pack.tick = tick;
        // Only what the link delivered to this host (not frames for other stations a switch floods to every
        // port), and only to one of this interface's own addresses (not a stranger's on the same wire).
        if (ll->sll_pkttype == PACKET_HOST && e.on_packet != nullptr
            && zub_parse_ipv4_udp(p + h->tp_net, h->tp_snaplen, f->ifindex, &pack) == 0 && owns(f, pack.host_ip)) {
            e.on_packet(&pack);
        }
        p += h->tp_next_offset;
    }
    if (e.on_turn_end != nullptr && end != f->next_packet) {
        e.on_turn_end();
    }
    if (i < count) {
        f->next_packet = i;
        f->packet_offset = static_cast<uint32_t>(p - reinterpret_cast<uint8_t*>(block));
        return;
    }
    f->next_packet = 0;
    block->hdr.bh1.block_status = TP_STATUS_KERNEL;
    f->next_block = (f->next_block + 1) % f->blocks;
}

bool is_loopback(const char* name)
{
    lyx::UniqueFd probe(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    ifreq request {};
    std::strncpy(request.ifr_name, name, IFNAMSIZ - 1);
    return probe && ::ioctl(probe.get(), SIOCGIFFLAGS, &request) == 0 && (request.ifr_flags & IFF_LOOPBACK) != 0;
}

bool attach(Filter* f, int ifindex, zub_hook_options o)
{
    f->fd.reset(::socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, htons(ETH_P_IP)));
    if (!f->fd) {
        return false;
    }
    sock_fprog program { static_cast<unsigned short>(sizeof kUdpNoFragments / sizeof kUdpNoFragments[0]),
        kUdpNoFragments };
    int version = TPACKET_V3, one = 1;
    tpacket_req3 req {};
    req.tp_block_size = o.block_size;
    req.tp_block_nr = o.block_count;
    req.tp_frame_size = 1u << 11;
    req.tp_frame_nr = o.block_size / req.tp_frame_size * o.block_count;
    req.tp_retire_blk_tov = o.block_timeout_ms;
    if (::setsockopt(f->fd.get(), SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program) != 0
        || ::setsockopt(f->fd.get(), SOL_PACKET, PACKET_IGNORE_OUTGOING, &one, sizeof one) != 0
        || ::setsockopt(f->fd.get(), SOL_PACKET, PACKET_VERSION, &version, sizeof version) != 0
        || ::setsockopt(f->fd.get(), SOL_PACKET, PACKET_RX_RING, &req, sizeof req) != 0) {
        return false;
    }
    f->ring_size = size_t { o.block_size } * o.block_count;
    void* ring = ::mmap(nullptr, f->ring_size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_LOCKED, f->fd.get(), 0);
    if (ring == MAP_FAILED) {
        ring = ::mmap(nullptr, f->ring_size, PROT_READ | PROT_WRITE, MAP_SHARED, f->fd.get(), 0);
    }
    if (ring == MAP_FAILED) {
        return false;
    }
    f->ring = static_cast<uint8_t*>(ring);
    touch_pages(f->ring, f->ring_size);
    f->blocks = o.block_count;
    f->block_size = o.block_size;
    f->ifindex = ifindex;
    sockaddr_ll where {};
    where.sll_family = AF_PACKET;
    where.sll_protocol = htons(ETH_P_IP);
    where.sll_ifindex = ifindex;
    if (::bind(f->fd.get(), reinterpret_cast<sockaddr*>(&where), sizeof where) != 0) {
        return false;
    }
    f->source = zub::env().add_source(f->fd.get(), [f] { drain(f); });
    return f->source != 0;
}

void free_filter(Filter* f)
{
    tpacket_stats_v3 stats {};
    socklen_t size = sizeof stats;
    if (f->fd && ::getsockopt(f->fd.get(), SOL_PACKET, PACKET_STATISTICS, &stats, &size) == 0 && stats.tp_drops != 0) {
        zub_print("[3]gevfilter : interface %d: capture ring full, %u packets dropped.\n", f->ifindex, stats.tp_drops);
    }
    if (f->source != 0) {
        zub::env().remove_source(f->fd.get(), f->source);
    }
    if (f->ring != nullptr) {
        ::munmap(f->ring, f->ring_size);
    }
    delete f;
}

struct Timer {
    lyx::UniqueFd fd;
    uint64_t source = 0;
};
Timer* g_timer = nullptr;

// Hears of address changes; the filters' address lists are read again on each.
struct AddressWatch {
    lyx::UniqueFd fd;
    uint64_t source = 0;
};
AddressWatch g_watch;

// On the engine thread (or before it sees the filters): the filters' lists change only where packets are read.
void refresh_addresses()
{
    std::vector<zub::HostAddress> all;
    const bool read = zub::read_host_addresses(&all);
    zub::Env& e = zub::env();
    for (auto* l = e.filters.next; l != &e.filters; l = l->next) {
        Filter* f = filter_of(l);
        f->addresses.clear();
        for (const auto& a : all) {
            if (read && (a.ifindex == f->ifindex || f->loopback)) {
                f->addresses.push_back(a.ip);
            }
        }
    }
}

void on_address_change()
{
    char buffer[8192];
    while (::recv(g_watch.fd.get(), buffer, sizeof buffer, MSG_DONTWAIT) > 0) { }
    // Also after an overrun (ENOBUFS): the whole list is read again either way.
    refresh_addresses();
}

void arm(int fd)
{
    itimerspec spec {};
    spec.it_value.tv_nsec = kTickMs * 1'000'000L;
    ::timerfd_settime(fd, 0, &spec, nullptr);
}

} // namespace

int zub_parse_ipv4_udp(const uint8_t* ip, uint32_t captured, int interface, _zub_udp_pack_* pack)
{
    if (ip == nullptr || pack == nullptr || captured < 29 || (ip[0] >> 4) != 4 || ip[9] != IPPROTO_UDP) {
        return -1;
    }
    const uint32_t ihl = (ip[0] & 0x0Fu) * 4u;
    const uint32_t total = (uint32_t { ip[2] } << 8) | ip[3];
    const uint32_t fragment = (uint32_t { ip[6] } << 8) | ip[7];
    if (ihl < 20 || (fragment & 0x3FFFu) != 0 || captured < ihl + 9) {
        return -1;
    }
    const uint8_t* udp = ip + ihl;
    const uint32_t udp_length = (uint32_t { udp[4] } << 8) | udp[5];
    // The UDP length is the sender's claim: only bytes inside the packet and inside the capture are handed on.
    if (udp_length <= 8 || udp_length > captured - ihl || (total != 0 && udp_length > total - std::min(total, ihl))) {
        return -1;
    }
    std::memcpy(&pack->host_ip, ip + 16, 4);
    std::memcpy(&pack->host_port, udp + 2, 2);
    std::memcpy(&pack->peer_ip, ip + 12, 4);
    std::memcpy(&pack->peer_port, udp, 2);
    pack->interface = interface;
    pack->data = udp + 8;
    pack->length = udp_length - 8;
    return 0;
}

int zub_socket_owns_port(int fd, uint32_t host_ip, uint16_t host_port)
{
    const zub::Env& e = zub::env();
    int domain = 0, type = 0, protocol = 0;
    socklen_t size = sizeof domain;
    if (!e.ready || fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &size) != 0 || domain != AF_INET
        || ::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) != 0 || type != SOCK_DGRAM
        || ::getsockopt(fd, SOL_SOCKET, SO_PROTOCOL, &protocol, &size) != 0 || protocol != IPPROTO_UDP) {
        return -1;
    }
    // A port bound in another namespace is free here: it proves nothing about the packets we see.
    lyx::UniqueFd ns(::ioctl(fd, SIOCGSKNS));
    struct stat where { };
    if (!ns || ::fstat(ns.get(), &where) != 0 || where.st_dev != e.netns_dev || where.st_ino != e.netns_ino) {
        return -1;
    }
    sockaddr_in self {};
    socklen_t length = sizeof self;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&self), &length) != 0 || self.sin_family != AF_INET
        || self.sin_port == 0 || self.sin_port != host_port) {
        return -1;
    }
    if (self.sin_addr.s_addr != htonl(INADDR_ANY) && self.sin_addr.s_addr != host_ip) {
        return -1;
    }
    // A socket on every address (or one bound with IP_FREEBIND) says nothing of addresses this host does not have.
    return zub_is_host_address(host_ip);
}

namespace {
std::atomic<zub_send_fn> g_send_hook { nullptr };
}

void zub_set_send_hook(zub_send_fn hook)
{
    g_send_hook = hook;
}

int zub_send_udp(const _zub_udp_pack_* pack)
{
    zub::Env& e = zub::env();
    if (pack == nullptr || pack->data == nullptr) {
        return -1;
    }
    if (zub_send_fn hook = g_send_hook.load(); hook != nullptr) {
        return hook(pack);
    }
    if (!e.sender) {
        return -1;
    }
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = pack->peer_ip;
    to.sin_port = htons(kGvcpPort); // requests go to the control port, whatever port the stream came from
    const ssize_t n
        = ::sendto(e.sender.get(), pack->data, pack->length, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&to), sizeof to);
    return n == static_cast<ssize_t>(pack->length) ? 0 : -1;
}

void zub_set_hook_options(const zub_hook_options& options)
{
    zub::env().hook = options;
}

int zub_create_hook()
{
    zub::Env& e = zub::env();
    if (!e.ready) {
        return -1;
    }
    struct if_nameindex* names = ::if_nameindex();
    if (names == nullptr) {
        return 5;
    }
    zub_list_init(&e.filters);
    // Listening first: no change after the first reading is missed.
    g_watch.fd = zub::open_route_socket(RTMGRP_IPV4_IFADDR);
    std::vector<Filter*> attached;
    for (struct if_nameindex* n = names; n->if_index != 0; ++n) {
        auto* f = new (std::nothrow) Filter;
        if (f == nullptr) {
            continue;
        }
        zub_list_init(&f->link);
        zub_hook_options o = e.hook;
        f->loopback = is_loopback(n->if_name);
        if (f->loopback) {
            o.block_size = o.loopback_block_size;
            o.block_count = o.loopback_block_count;
        }
        if (attach(f, static_cast<int>(n->if_index), o)) {
            attached.push_back(f);
        } else {
            free_filter(f);
        }
    }
    ::if_freenameindex(names);
    {
        // The engine drains a filter once it is listed: its addresses are known before.
        std::lock_guard guard(e.dispatch);
        for (Filter* f : attached) {
            zub_list_add_tail(&f->link, &e.filters);
        }
        refresh_addresses();
    }
    if (g_watch.fd) {
        g_watch.source = e.add_source(g_watch.fd.get(), on_address_change);
    }
    return 0;
}

int zub_delete_hook()
{
    zub::Env& e = zub::env();
    if (g_watch.source != 0) {
        e.remove_source(g_watch.fd.get(), g_watch.source);
        g_watch.source = 0;
    }
    g_watch.fd.reset();
    while (!zub_list_empty(&e.filters)) {
        _zub_list_head_* link = e.filters.next;
        zub_list_del(link);
        free_filter(filter_of(link));
    }
    return 0;
}

int zub_hook_count()
{
    int n = 0;
    for (auto* l = zub::env().filters.next; l != &zub::env().filters; l = l->next) {
        ++n;
    }
    return n;
}

int zub_create_timer()
{
    zub::Env& e = zub::env();
    if (!e.ready || g_timer != nullptr) {
        return -1;
    }
    auto* t = new (std::nothrow) Timer;
    if (t == nullptr) {
        return -1;
    }
    t->fd.reset(::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK));
    if (!t->fd) {
        delete t;
        return -1;
    }
    const int fd = t->fd.get();
    t->source = e.add_source(fd, [fd, &e] {
        uint64_t expirations = 0;
        if (::read(fd, &expirations, sizeof expirations) <= 0) {
            return;
        }
        if (e.on_timer != nullptr) {
            e.on_timer();
        }
        arm(fd); // the next tick counts from the end of this one
    });
    if (t->source == 0) {
        delete t;
        return -1;
    }
    arm(fd);
    g_timer = t;
    return 0;
}

int zub_delete_timer()
{
    if (g_timer == nullptr) {
        return 0;
    }
    zub::env().remove_source(g_timer->fd.get(), g_timer->source);
    delete g_timer;
    g_timer = nullptr;
    return 0;
}
