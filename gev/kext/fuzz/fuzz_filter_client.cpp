// Fuzz target: a client's calls to the filter service, as any local user may make them: every selector with
// arbitrary arguments, the shared-memory transaction, and datagrams and timer turns for the grab they start.
#include "engine.h"
#include "engine_session.h"
#include "user_client.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <lyx/clock.h>
#include <lyx/unique_fd.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace gevfilter;

namespace {

// The client's selectors in the order of their table.
constexpr uint32_t kSelectors[] = {
#define GEVFILTER_X(name, code, handler) code,
    GEVFILTER_SELECTORS(GEVFILTER_X)
#undef GEVFILTER_X
};
constexpr size_t kSelectorCount = sizeof kSelectors / sizeof kSelectors[0];

// A UDP socket on a free loopback port, which a start-grab hands over to prove its host port.
struct StreamSocket {
    lyx::UniqueFd fd;
    uint16_t port = 0; // network order
    StreamSocket()
        : fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP))
    {
        sockaddr_in self {};
        self.sin_family = AF_INET;
        self.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof self;
        if (fd && ::bind(fd.get(), reinterpret_cast<sockaddr*>(&self), sizeof self) == 0
            && ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&self), &length) == 0) {
            port = self.sin_port;
        }
    }
};

} // namespace

// Input: a setting byte (bit 0: the client is unprivileged), then records of [operation, length high, length low,
// bytes...]. Operations below 2 * kSelectorCount call selector op / 2 with the bytes as its input (an odd op on a
// start-grab keeps the input's host address as it is; an even one points it at the socket handed over); the next
// takes the transaction's memory, then a datagram from the grab's camera, then a timer turn.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    static StreamSocket stream;
    fuzz::EngineSession session;
    if (!session.ready) {
        return 0;
    }
    lyx::ManualClock& clock = session.clock;
    {
        MemoryBudget total(uint64_t { 64 } << 20);
        ClientLimits limits { 4, uint64_t { 8 } << 20 };
        limits.total = &total;
        limits.user = data[0] & 1 ? 1000 : 0;
        limits.privileged = (data[0] & 1) == 0;
        LyxGevUserClient client(limits);
        gev::_grab_param_ started {};
        size_t at = 1;
        while (at + 3 <= size) {
            const uint8_t op = data[at];
            const size_t length = std::min<size_t>((size_t { data[at + 1] } << 8) | data[at + 2], size - at - 3);
            // A copy of exactly `length` bytes, so reads past the input are caught.
            std::vector<uint8_t> in(data + at + 3, data + at + 3 + length);
            at += 3 + length;
            alignas(8) uint8_t out[512];
            size_t out_size = sizeof out;
            if (op < 2 * kSelectorCount) {
                const uint32_t selector = kSelectors[op / 2];
                lyx::UniqueFd passed;
                if (selector == kStartGrab) {
                    if (op % 2 == 0 && in.size() >= sizeof(gev::_grab_param_)) {
                        gev::_grab_param_ p;
                        std::memcpy(&p, in.data(), sizeof p);
                        p.hostIp = htonl(INADDR_LOOPBACK);
                        p.hostPort = stream.port;
                        std::memcpy(in.data(), &p, sizeof p);
                    }
                    if (in.size() >= sizeof(gev::_grab_param_)) {
                        std::memcpy(&started, in.data(), sizeof started);
                    }
                    passed.reset(stream.fd ? ::dup(stream.fd.get()) : -1);
                }
                if (selector == kGrab) {
                    client.limit_next_grab_wait(0); // a grab answers at once: nothing else would end its wait
                }
                client.externalMethod(selector, in.data(), in.size(), out, &out_size, true, passed ? &passed : nullptr);
            } else if (op == 2 * kSelectorCount) {
                _zub_iobmd_* md = nullptr;
                if (client.clientMemoryForType(in.empty() ? 0 : in[0], &md) == io::kIOReturnSuccess && md != nullptr) {
                    zub_release_iobmd(md);
                }
            } else if (op == 2 * kSelectorCount + 1) {
                _zub_udp_pack_ pack {};
                pack.tick = zub_get_tick();
                pack.host_ip = started.hostIp;
                pack.host_port = static_cast<uint16_t>(started.hostPort);
                pack.peer_ip = started.camIp;
                pack.peer_port = static_cast<uint16_t>(started.camPort);
                pack.interface = 3;
                pack.data = in.data();
                pack.length = static_cast<uint32_t>(in.size());
                biz_on_packet(&pack);
            } else {
                clock.advance(std::chrono::milliseconds(5 * (1 + op % 8)));
                biz_on_timer();
            }
        }
    }
    return 0;
}
