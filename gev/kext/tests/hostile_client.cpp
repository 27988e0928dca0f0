// A misbehaving client of the filter service, run as another user: every step must fail without harm to others.
// usage: gevfilter_hostile_client SOCKET HOST_IP CAMERA_IP; exit 0 when the service refused all it should.
#include "gev/filter_abi.h"
#include "lyx/iokit.h"
#include "lyx/iokit_wire.h"
#include "raw_client.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <lyx/unique_fd.h>
#include <netinet/in.h>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fputs("usage: gevfilter_hostile_client SOCKET HOST_IP CAMERA_IP\n", stderr);
        return 2;
    }
    const char* path = argv[1];
    const uint32_t host = inet_addr(argv[2]), camera = inet_addr(argv[3]);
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
