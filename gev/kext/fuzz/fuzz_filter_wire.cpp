// Fuzz target: the messages any local user may send to the service's socket, framing and all, over one connection;
// once it closes, the service holds nothing of it.
#include "engine_session.h"
#include "lyx/iokit_wire.h"
#include "server.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <lyx/unique_fd.h>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace gevfilter;
namespace wire = lyx::iokit::wire;

namespace {

// The service on a socket in a folder of this process's own, for the whole run.
struct Service {
    std::string dir, path;
    std::unique_ptr<FilterServer> server;
    lyx::UniqueFd stream; // a UDP socket on loopback, handed over with the messages that ask for it
    uint16_t port = 0; // network order
    Service()
    {
        char pattern[] = "/tmp/fuzz_filter_wire_XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            return;
        }
        dir = pattern;
        path = dir + "/service";
        ServerOptions options;
        options.socket_path = path;
        options.limits.max_buffers = 8;
        options.limits.max_bytes = 4u << 20;
        options.max_total_bytes = 16u << 20;
        server = std::make_unique<FilterServer>(options);
        if (!server->start()) {
            server.reset();
        }
        stream.reset(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP));
        sockaddr_in self {};
        self.sin_family = AF_INET;
        self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof self;
        if (stream && ::bind(stream.get(), reinterpret_cast<sockaddr*>(&self), sizeof self) == 0
            && ::getsockname(stream.get(), reinterpret_cast<sockaddr*>(&self), &length) == 0) {
            port = self.sin_port;
        }
    }
    ~Service()
    {
        server.reset();
        ::rmdir(dir.c_str());
    }
};

void drain(int fd)
{
    std::vector<uint8_t> m(wire::kMaxMessage);
    while (::recv(fd, m.data(), m.size(), MSG_DONTWAIT) > 0) { }
}

} // namespace

// Input: records of [length high, length low, flags, bytes...], each sent as one message (flags bit 0: with the
// loopback UDP socket attached; bit 1: a start-grab's host address and port in it set to that socket's). A message
// longer than the service reads ends the connection, as it must.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Service service;
    if (!service.server) {
        return 0;
    }
    fuzz::EngineSession session;
    if (!session.ready) {
        return 0;
    }
    {
        lyx::UniqueFd c(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0));
        sockaddr_un where {};
        where.sun_family = AF_UNIX;
        std::strncpy(where.sun_path, service.path.c_str(), sizeof where.sun_path - 1);
        if (!c || ::connect(c.get(), reinterpret_cast<sockaddr*>(&where), sizeof where) != 0) {
            return 0;
        }
        // One answer first, so that the connection is the service's before the input runs; then no send waits.
        const wire::Request version { 0, wire::kCall, kGetVer, 0, 2, 0, 0 };
        std::vector<uint8_t> answer(wire::kMaxMessage);
        if (!wire::send_message(c.get(), &version, sizeof version, nullptr, 0)
            || wire::receive_message(c.get(), answer.data(), answer.size()) <= 0
            || ::fcntl(c.get(), F_SETFL, O_NONBLOCK) != 0) {
            std::abort();
        }
        size_t at = 0;
        while (at + 3 <= size) {
            const size_t length = std::min<size_t>((size_t { data[at] } << 8) | data[at + 1], size - at - 3);
            const uint8_t flags = data[at + 2];
            std::vector<uint8_t> m(data + at + 3, data + at + 3 + length);
            at += 3 + length;
            if ((flags & 2) != 0 && m.size() >= sizeof(wire::Request) + sizeof(gev::_grab_param_)) {
                gev::_grab_param_ p;
                std::memcpy(&p, m.data() + sizeof(wire::Request), sizeof p);
                p.hostIp = htonl(INADDR_LOOPBACK);
                p.hostPort = service.port;
                p.grabTimeout %= 20; // a grab waits a little, not for ever
                std::memcpy(m.data() + sizeof(wire::Request), &p, sizeof p);
            }
            const int pass = (flags & 1) != 0 ? service.stream.get() : -1;
            if (!m.empty()) {
                wire::send_message(c.get(), m.data(), m.size(), nullptr, 0, pass);
            }
            drain(c.get());
        }
        drain(c.get());
    }
    // The connection is gone: its context, buffers and descriptors go with it.
    FilterServer& s = *service.server;
    const auto gone = [&] { return s.connections() == 0 && s.descriptor_budget().used() == 0 && s.bytes_held() == 0; };
    bool cleared = gone();
    for (int i = 0; i < 100000 && !cleared; ++i) {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        cleared = gone();
    }
    if (!cleared) {
        std::fprintf(stderr, "a closed connection left %d connections, %llu descriptors, %llu bytes\n", s.connections(),
            static_cast<unsigned long long>(s.descriptor_budget().used()),
            static_cast<unsigned long long>(s.bytes_held()));
        std::abort();
    }
    return 0;
}
