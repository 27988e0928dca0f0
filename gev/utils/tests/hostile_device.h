// A raw GVCP answerer for tests: whatever datagrams the test's table gives for each command it receives.
#pragma once

#include <arpa/inet.h>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <lyx/unique_fd.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace gevutil::test {

using Datagram = std::vector<uint8_t>;

// One received command: its bytes as they came.
struct Command {
    // Points into the receive buffer of serve(), so it holds only during the Answer call.
    const uint8_t* data;
    size_t size;
    // Network byte order: bytes 00 02 give 0x0002. A datagram shorter than the 8-byte header reads
    // as code 0 and id 0, not past its end.
    uint16_t code() const { return size >= 8 ? static_cast<uint16_t>(data[2] << 8 | data[3]) : 0; }
    uint16_t id() const { return size >= 8 ? static_cast<uint16_t>(data[6] << 8 | data[7]) : 0; }
};

// High byte first, with no bounds check: `d` must already hold at + 2 bytes.
inline void put16(Datagram& d, size_t at, uint16_t v)
{
    d[at] = static_cast<uint8_t>(v >> 8);
    d[at + 1] = static_cast<uint8_t>(v);
}

inline void put32(Datagram& d, size_t at, uint32_t v)
{
    put16(d, at, static_cast<uint16_t>(v >> 16));
    put16(d, at + 2, static_cast<uint16_t>(v));
}

// An acknowledgement header with `payload` bytes of room after it; the length field says `payload`.
inline Datagram ack(uint16_t status, uint16_t code, uint16_t id, size_t payload)
{
    // Zero-filled, so whatever a test does not set goes out as zero.
    Datagram d(8 + payload, 0);
    put16(d, 0, status);
    put16(d, 2, code);
    put16(d, 4, static_cast<uint16_t>(payload));
    put16(d, 6, id);
    return d;
}

// Listens on UDP port 3956 of every address of the namespace it is made in (run it through NetnsPair::run_in).
class HostileDevice {
public:
    using Answer = std::function<std::vector<Datagram>(const Command&)>;

    // A failed bind does not throw and the thread starts all the same, so a test has to ask
    // bound().
    explicit HostileDevice(Answer answer)
        : answer_(std::move(answer))
    {
        // A socket stays in the network namespace it was created in, whichever thread uses it
        // later.
        fd_.reset(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
        const int on = 1;
        ::setsockopt(fd_.get(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
        ::setsockopt(fd_.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in self {};
        self.sin_family = AF_INET;
        self.sin_port = htons(3956);
        bound_ = ::bind(fd_.get(), reinterpret_cast<sockaddr*>(&self), sizeof self) == 0;
        thread_ = std::thread([this] { serve(); });
    }
    ~HostileDevice()
    {
        // Set before the join: serve() sees it after at most one 20 ms poll or before its next
        // send, and the members outlive the thread.
        stop_ = true;
        thread_.join();
    }
    HostileDevice(const HostileDevice&) = delete;
    HostileDevice& operator=(const HostileDevice&) = delete;

    bool bound() const { return bound_; }
    int commands(uint16_t code) const { return code < 0x100 ? counts_[code].load() : 0; }

private:
    void serve()
    {
        uint8_t in[2048];
        while (!stop_) {
            pollfd p { fd_.get(), POLLIN, 0 };
            if (::poll(&p, 1, 20) <= 0) {
                continue;
            }
            sockaddr_in from {};
            socklen_t from_size = sizeof from;
            const ssize_t n = ::recvfrom(fd_.get(), in, sizeof in, 0, reinterpret_cast<sockaddr*>(&from), &from_size);
            if (n <= 0) {
                continue;
            }
            const Command command { in, static_cast<size_t>(n) };
            if (command.code() < 0x100) {
                // Counted before the answer goes out, so a client that has its reply is already in
                // the count.
                ++counts_[command.code()];
            }
            // Runs on the device's thread, so state shared with the test needs synchronising. The
            // whole list is built before its first datagram is sent.
            for (const Datagram& d : answer_(command)) {
                if (stop_) {
                    break;
                }
                ::sendto(fd_.get(), d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&from), from_size);
            }
        }
    }

    Answer answer_;
    lyx::UniqueFd fd_;
    bool bound_ = false;
    std::atomic<bool> stop_ { false };
    std::atomic<int> counts_[0x100] {};
    std::thread thread_;
};

} // namespace gevutil::test
