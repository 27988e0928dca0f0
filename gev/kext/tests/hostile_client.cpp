// A misbehaving client of the filter service, run as another user: every step must fail without harm to others.
// usage: gevfilter_hostile_client SOCKET HOST_IP CAMERA_IP [storm MS]; exit 0 when the service refused all it should.
// With "storm", it instead asks 16 grabs for the most resends the service allows and sends them frames with a gap at
// every other packet, from this host to itself, until its standard input ends or MS milliseconds have passed; it
// writes "storming" to its standard output once every grab runs.
#include "gev/filter_abi.h"
#include "lyx/iokit.h"
#include "lyx/iokit_wire.h"
#include "raw_client.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <lyx/unique_fd.h>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace io = lyx::iokit;
namespace wire = lyx::iokit::wire;
using namespace gevfilter::raw;

int g_failures = 0;

void expect(bool held, const char* what)
{
    std::fprintf(stderr, "hostile client: %s: %s\n", what, held ? "as expected" : "NOT AS EXPECTED");
    g_failures += held ? 0 : 1;
}

// UDP ports (network order) bound on `address` in this namespace: the other clients' stream sockets among them.
std::vector<uint16_t> ports_on(uint32_t address)
{
    std::vector<uint16_t> ports;
    std::ifstream table("/proc/net/udp");
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local;
        fields >> slot >> local;
        const auto colon = local.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        const auto ip = static_cast<uint32_t>(std::stoul(local.substr(0, colon), nullptr, 16));
        const auto port = static_cast<uint16_t>(std::stoul(local.substr(colon + 1), nullptr, 16));
        if (ip == address) {
            ports.push_back(htons(port));
        }
    }
    return ports;
}

// 16 grabs of ours, each asking for unlimited resends and frames that never expire, and frames for them with a gap
// at every other packet, sent to ourselves: the service bounds what they cost it.
int storm(const char* path, uint32_t host, int ms)
{
    constexpr int kGrabs = 16, kBuffers = 4;
    constexpr size_t kPacket = 1500, kData = kPacket - 36, kPackets = 200;
    constexpr uint64_t kPayload = kData * kPackets;
    struct Grab {
        lyx::UniqueFd connection, port;
        std::vector<Buffer> buffers;
    };
    std::vector<Grab> grabs(kGrabs);
    int started = 0;
    for (auto& g : grabs) {
        g.connection = connect_service(path);
        g.port = udp_socket(host, 0);
        for (int i = 0; g.connection && i < kBuffers; ++i) {
            g.buffers.emplace_back();
            allocate(g.connection.get(), kPayload, g.buffers.back());
        }
        gev::_grab_param_ p = grab(host, port_of(g.port.get()), host, kPayload);
        p.pksz = kPacket;
        p.refreshPayload = 0;
        p.grabTimeout = 0;
        p.rrsmax = 0;
        p.ovd = 0;
        p.rrsi = 0;
        p.rsti = 0;
        started += g.connection
            && ask(g.connection.get(), wire::kCall, 0xC0047A02u, &p, sizeof p, 0, g.port.get()).result == 0;
    }
    expect(started == kGrabs, "16 storming grabs start");
    lyx::UniqueFd sender = udp_socket(host, 0);
    std::vector<uint8_t> packet(8 + kData, 0x33);
    const auto send_to = [&](uint16_t port, uint16_t block, uint8_t format, uint32_t id, size_t size) {
        packet[0] = packet[1] = 0;
        packet[2] = static_cast<uint8_t>(block >> 8);
        packet[3] = static_cast<uint8_t>(block);
        packet[4] = format;
        packet[5] = static_cast<uint8_t>(id >> 16);
        packet[6] = static_cast<uint8_t>(id >> 8);
        packet[7] = static_cast<uint8_t>(id);
        sockaddr_in to {};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = host;
        to.sin_port = port;
        ::sendto(sender.get(), packet.data(), size, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    };
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    uint64_t frames = 0;
    const auto go_on = [&] {
        pollfd input { STDIN_FILENO, POLLIN, 0 };
        return std::chrono::steady_clock::now() < end && ::poll(&input, 1, 0) == 0;
    };
    std::fprintf(stderr, "hostile client: storming\n");
    // For a test that waits for the storm before it measures: every grab runs now.
    std::fputs("storming\n", stdout);
    std::fflush(stdout);
    for (uint16_t block = 1; go_on(); block = static_cast<uint16_t>(block % 65535 + 1)) {
        for (auto& g : grabs) {
            const uint16_t port = port_of(g.port.get());
            std::fill(packet.begin() + 8, packet.end(), 0);
            send_to(port, block, 1, 0, 8 + 36); // leader
            for (uint32_t id = 1; id <= kPackets; id += 2) {
                send_to(port, block, 3, id, packet.size());
            }
            send_to(port, block, 2, kPackets + 1, 8 + 8); // trailer
            ++frames;
            // Whatever the service delivered goes back, so that the storm goes on.
            const Answer got = ask(g.connection.get(), wire::kCall, 0xC0047A09u, nullptr, 0, 8);
            if (got.result == 0 && got.out.size() == 8) {
                uint64_t address = 0;
                std::memcpy(&address, got.out.data(), 8);
                for (const auto& b : g.buffers) {
                    if (reinterpret_cast<uint64_t>(b.header) == address) {
                        uint64_t handle = 0;
                        std::memcpy(&handle, b.header, 8);
                        ask(g.connection.get(), wire::kCall, 0xC0047A04u, &handle, sizeof handle);
                    }
                }
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::fprintf(stderr, "hostile client: %llu storming frames sent\n", static_cast<unsigned long long>(frames));
    return g_failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 && !(argc == 6 && std::strcmp(argv[4], "storm") == 0)) {
        std::fputs("usage: gevfilter_hostile_client SOCKET HOST_IP CAMERA_IP [storm MS]\n", stderr);
        return 2;
    }
    const char* path = argv[1];
    const uint32_t host = inet_addr(argv[2]), camera = inet_addr(argv[3]);
    if (argc == 6) {
        return storm(path, host, std::atoi(argv[5]));
    }
    lyx::UniqueFd c = connect_service(path);
    expect(static_cast<bool>(c), "connects as a member of the service's group");
    if (!c) {
        return 1;
    }
    constexpr uint64_t kPayload = 1u << 20;
    Buffer b;
    expect(allocate(c.get(), kPayload, b), "allocates a buffer");

    // The memory file cannot be resized or sealed further by us.
    expect(::ftruncate(b.memory.get(), 0) != 0 && errno == EPERM, "shrinking the buffer's memory file is refused");
    expect(::ftruncate(b.memory.get(), static_cast<off_t>(b.size * 4)) != 0 && errno == EPERM, "growing it is refused");
    expect(::fcntl(b.memory.get(), F_ADD_SEALS, F_SEAL_WRITE) != 0, "adding a write seal is refused");

    // Other clients' stream ports: we can neither bind them nor grab them, with or without a socket of ours.
    lyx::UniqueFd mine = udp_socket(host, 0);
    int bind_error = 0;
    for (const uint16_t port : ports_on(host)) {
        if (port == port_of(mine.get())) {
            continue;
        }
        const gev::_grab_param_ steal = grab(host, port, camera, kPayload);
        expect(!udp_socket(host, port, &bind_error) && bind_error == EADDRINUSE, "binding a held port fails");
        expect(ask(c.get(), wire::kCall, 0xC0047A02u, &steal, sizeof steal).result == io::kIOReturnNotPermitted,
            "a grab claiming a held port without a socket is refused");
        expect(ask(c.get(), wire::kCall, 0xC0047A02u, &steal, sizeof steal, 0, mine.get()).result
                == io::kIOReturnNotPermitted,
            "a grab claiming a held port with our own socket is refused");
        lyx::UniqueFd any = udp_socket(htonl(INADDR_ANY), 0);
        expect(ask(c.get(), wire::kCall, 0xC0047A02u, &steal, sizeof steal, 0, any.get()).result
                == io::kIOReturnNotPermitted,
            "a socket bound on every address to another port proves nothing");
    }

    // Another host's address: neither a socket on every address nor one bound to it without owning it proves it.
    const uint32_t stranger = inet_addr("10.99.0.77");
    lyx::UniqueFd wildcard = udp_socket(htonl(INADDR_ANY), 0);
    const gev::_grab_param_ elsewhere = grab(stranger, port_of(wildcard.get()), camera, kPayload);
    expect(ask(c.get(), wire::kCall, 0xC0047A02u, &elsewhere, sizeof elsewhere, 0, wildcard.get()).result
            == io::kIOReturnNotPermitted,
        "a grab for an address this host lacks, with a socket on every address, is refused");
    lyx::UniqueFd freebind(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    const int one = 1;
    ::setsockopt(freebind.get(), IPPROTO_IP, IP_FREEBIND, &one, sizeof one);
    sockaddr_in there {};
    there.sin_family = AF_INET;
    there.sin_addr.s_addr = stranger;
    expect(::bind(freebind.get(), reinterpret_cast<sockaddr*>(&there), sizeof there) == 0,
        "a socket binds an address this host lacks with IP_FREEBIND");
    const gev::_grab_param_ freebound = grab(stranger, port_of(freebind.get()), camera, kPayload);
    expect(ask(c.get(), wire::kCall, 0xC0047A02u, &freebound, sizeof freebound, 0, freebind.get()).result
            == io::kIOReturnNotPermitted,
        "a grab for that address with that socket is refused");

    // Descriptors beyond the one a request may carry: all answered, none kept (the test counts the service's).
    for (const size_t per_record : { 2, 3, 16, 253 }) {
        const wire::Request version { 21, wire::kCall, 0xC0047A01u, 0, 2, 0, 0 };
        send_with_descriptors(c.get(), &version, sizeof version, mine.get(), 1, per_record);
        std::vector<uint8_t> m(wire::kMaxMessage);
        wire::Reply reply {};
        const ssize_t n = wire::receive_message(c.get(), m.data(), m.size());
        std::memcpy(&reply, m.data(), sizeof reply);
        expect(n >= static_cast<ssize_t>(sizeof reply) && reply.tag == 21 && reply.result == 0,
            "a call carrying many descriptors is answered");
    }
    // Our own log level changes our own lines only.
    const uint32_t seven = 7;
    expect(ask(c.get(), wire::kCall, 0xC0047A14u, &seven, sizeof seven).result == 0, "our log level is set");

    // Our own grab with a payload fill, after the shrink attempts: the service writes the whole buffer.
    const gev::_grab_param_ own = grab(host, port_of(mine.get()), camera, kPayload);
    expect(ask(c.get(), wire::kCall, 0xC0047A02u, &own, sizeof own, 0, mine.get()).result == 0,
        "a grab on our own port starts");
    expect(b.header[512] == 0x5A && b.header[512 + kPayload - 1] == 0x5A, "the service filled our payload");
    // Handles of other clients' buffers and descriptors name nothing of ours.
    int foreign = 0;
    for (uint64_t handle = 0; handle < 64; ++handle) {
        const gev::ShmRequest release { gev::kShmRelease, handle | (uint64_t { 0xD } << 60) };
        foreign += ask(c.get(), wire::kCall, 0xC0047A04u, &handle, sizeof handle).result == 0 ? 1 : 0;
        if (handle != 1) {
            foreign += ask(c.get(), wire::kCall, 0xC0047A29u, &release, sizeof release).result == 0 ? 1 : 0;
        }
    }
    expect(foreign == 0, "queueing or releasing by guessed handles is refused");
    expect(ask(c.get(), wire::kCall, 0xC0047A03u, nullptr, 0).result == 0, "our grab stops");

    // Requests cut short or inflated.
    const uint8_t stub[3] = { 1, 2, 3 };
    expect(wire::send_message(c.get(), stub, sizeof stub, nullptr, 0), "a message shorter than a request is sent");
    const wire::Request lying { 9, wire::kCall, 0xC0047A02u, 4000, 0, 0, 0 };
    {
        std::vector<uint8_t> m(wire::kMaxMessage);
        wire::send_message(c.get(), &lying, sizeof lying, nullptr, 0);
        const ssize_t n = wire::receive_message(c.get(), m.data(), m.size());
        wire::Reply reply {};
        std::memcpy(&reply, m.data(), sizeof reply);
        expect(n >= static_cast<ssize_t>(sizeof reply) && reply.tag == 9 && reply.result == io::kIOReturnBadArgument,
            "a request claiming more input than it carries is answered BadArgument");
    }
    expect(ask(c.get(), wire::kCall, 0xC0047A01u, nullptr, 0, 2).result == 0, "the connection still answers");
    std::vector<uint8_t> huge(wire::kMaxMessage * 4, 0xEE);
    wire::send_message(c.get(), huge.data(), huge.size(), nullptr, 0);
    expect(
        ask(c.get(), wire::kCall, 0xC0047A01u, nullptr, 0, 2).result == -1, "an oversized message ends the connection");

    // Grab calls without waiting for their answers, the first of them waiting 49 days: beyond a bound, refused.
    c = connect_service(path);
    {
        Buffer waiting;
        allocate(c.get(), 4096, waiting);
        lyx::UniqueFd port = udp_socket(host, 0);
        gev::_grab_param_ forever = grab(host, port_of(port.get()), camera, 4096);
        forever.grabTimeout = 0xFFFFFFFFu;
        expect(ask(c.get(), wire::kCall, 0xC0047A02u, &forever, sizeof forever, 0, port.get()).result == 0,
            "a grab waiting 49 days starts");
        constexpr int kCalls = 3000;
        const std::vector<uint8_t> input(4000, 0xAB);
        int busy = 0, answers = 0;
        std::vector<uint8_t> m(wire::kMaxMessage);
        for (int sent = 0; sent < kCalls || answers < kCalls - 40;) {
            pollfd p { c.get(), static_cast<short>(POLLIN | (sent < kCalls ? POLLOUT : 0)), 0 };
            if (::poll(&p, 1, 2000) <= 0) {
                break;
            }
            if ((p.revents & POLLIN) != 0) {
                if (wire::receive_message(c.get(), m.data(), m.size()) < static_cast<ssize_t>(sizeof(wire::Reply))) {
                    break;
                }
                wire::Reply reply {};
                std::memcpy(&reply, m.data(), sizeof reply);
                ++answers;
                busy += reply.result == io::kIOReturnBusy ? 1 : 0;
            } else if (sent < kCalls) {
                const wire::Request call { 31, wire::kCall, 0xC0047A09u, 4000, 8, 0, 0 };
                sent += wire::send_message(c.get(), &call, sizeof call, input.data(), input.size()) ? 1 : 0;
            }
        }
        expect(busy >= kCalls - 40, "grab calls beyond the bound are refused");
    }

    // Memory: a huge buffer, then buffers until the service says no.
    c = connect_service(path);
    expect(static_cast<bool>(c), "a new connection is accepted");
    expect(shm(c.get(), 0xC0047A29u, gev::kShmAllocate, uint64_t { 1 } << 40) != 0, "a 1 TiB buffer is refused");
    std::vector<Buffer> hoard(1);
    int allocated = 0;
    while (allocated < 4096 && allocate(c.get(), 8u << 20, hoard.back())) {
        hoard.emplace_back();
        ++allocated;
    }
    expect(allocated > 0 && allocated < 4096, "allocations stop at the service's bound");

    // Connections: one user gets a bounded share of them.
    std::vector<lyx::UniqueFd> crowd;
    int answered = 0;
    for (int i = 0; i < 40; ++i) {
        crowd.push_back(connect_service(path));
        answered += crowd.back() && ask(crowd.back().get(), wire::kCall, 0xC0047A01u, nullptr, 0, 2).result == 0;
    }
    expect(answered > 0 && answered < 40, "connections of one user stop at the service's bound");
    crowd.clear();

    // Leaving early: in the middle of an allocation, of a release, and of a large fill.
    lyx::UniqueFd early = connect_service(path);
    shm(early.get(), 0xC0047A29u, gev::kShmAllocate, 512 + 4096);
    ask(early.get(), wire::kMap, 0, nullptr, 0);
    early.reset();
    early = connect_service(path);
    Buffer dropped;
    allocate(early.get(), 4096, dropped);
    uint64_t descriptor = 0;
    std::memcpy(&descriptor, dropped.header + 16, sizeof descriptor);
    shm(early.get(), 0xC0047A29u, gev::kShmRelease, descriptor);
    ask(early.get(), wire::kMap, 0, nullptr, 0);
    early.reset();
    c.reset();
    hoard.clear();
    early = connect_service(path);
    Buffer big;
    allocate(early.get(), 32u << 20, big);
    lyx::UniqueFd port = udp_socket(host, 0);
    const gev::_grab_param_ fill = grab(host, port_of(port.get()), camera, 32u << 20);
    const wire::Request start { 11, wire::kCall, 0xC0047A02u, sizeof fill, 0, 0, 0 };
    wire::send_message(early.get(), &start, sizeof start, &fill, sizeof fill, port.get());
    early.reset(); // without waiting for the answer
    return g_failures == 0 ? 0 : 1;
}
