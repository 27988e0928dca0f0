// gevfiltertest: drives the packet-filter service alone with sixteen shared buffers at fixed addresses.
#include "gev/filter_drv.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <lyx/unique_fd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace {

// Exercises one CFilterDrv client from setup to release. The main thread allocates buffers, sets
// addresses, socket and packet size, and starts the grab; a reader thread then takes filled
// buffers, prints their headers and queues them again. A line of input ends the run. The buffers
// are released only after the reader has been joined, so the two threads never compete for them.
constexpr int kBuffers = 16;
constexpr unsigned long kBufferBytes = 0x10000;
constexpr uint32_t kHostIp = 0xee00a8c0; // 192.168.0.238
// Ports and addresses are kept in network byte order as a little-endian host stores them, ready
// for sockaddr_in without conversion: 0xee21 lies in memory as 21 ee, and 0x21ee is 8686.
constexpr uint32_t kHostPort = 0xee21; // 8686
constexpr uint32_t kCamIp = 0x1d00a8c0; // 192.168.0.29
constexpr uint32_t kCamPort = 0x901f; // 8080
constexpr uint32_t kPacketSize = 1072;
constexpr uint32_t kGrabTimeoutMs = 2000;

// One pass of the reader loop: waits for a buffer, prints its header and hands it back. When
// Grab() gives null there is nothing to return to the queue.
void filter_drv_read_test(gev::CFilterDrv& client)
{
    if (client.GetGrabTimeout() != kGrabTimeoutMs) {
        std::cout << "---------Set Grab Timeout-------" << std::endl;
        client.SetGrabTimeout(kGrabTimeoutMs);
    }
    void* data = client.Grab();
    if (data == nullptr) {
        std::cout << "read error!" << std::endl;
        return;
    }
    gev::IBufHeader* h = client.GetBufHeader(data);
    if (h != nullptr) {
        using namespace std::chrono;
        const auto now_ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
        std::cout << "read success: " << now_ms << " bid: " << h->BlockId() << (h->IsComplete() ? " OK " : " NG ")
                  << " leader: " << (h->HasLeader() ? 1 : 0) << " trailer: " << (h->HasTrailer() ? 1 : 0)
                  << " tpacks: " << h->TotalPackCount() << " rpacks: " << h->RcvPackCount()
                  << " rrc: " << h->ResendTimeCount() << " rrs: " << h->ResendPackCount()
                  << " errno: " << h->ErrorCode() << std::endl;
    }
    // Comes after the printing, because a queued buffer may be filled again. It also runs when no
    // header was found, so the buffer is not lost to the queue.
    client.QueueBuf(data);
}

// The service grabs only for the owner of the host port: we hold it with a socket bound to it.
lyx::UniqueFd bind_host_port()
{
    lyx::UniqueFd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP));
    sockaddr_in self {};
    self.sin_family = AF_INET;
    self.sin_port = static_cast<in_port_t>(kHostPort);
    self.sin_addr.s_addr = kHostIp;
    // If the fixed host address cannot be bound, the same port is tried on all local addresses.
    // The descriptor is returned even when both attempts fail.
    if (fd && ::bind(fd.get(), reinterpret_cast<sockaddr*>(&self), sizeof self) != 0) {
        self.sin_addr.s_addr = htonl(INADDR_ANY);
        if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&self), sizeof self) != 0) {
            std::cout << "host port in use!" << std::endl;
        }
    }
    return fd;
}

void filter_drv_test()
{
    gev::CFilterDrv client;
    if (!client.IsOpen()) {
        std::cout << "no filter!" << std::endl;
        return;
    }
    std::cout << "ver:" << client.GetVer() << std::endl;
    std::vector<void*> buffers;
    for (int i = 0; i < kBuffers; ++i) {
        void* data = client.NewBuf(kBufferBytes);
        gev::IBufHeader* h = data != nullptr ? client.GetBufHeader(data) : nullptr;
        std::cout << data << " bid:" << (h != nullptr ? h->BlockId() : 0) << std::endl;
        // Null results are stored too, so the release loop can index all kBuffers entries.
        buffers.push_back(data);
    }
    client.SetHostAddr(kHostIp, kHostPort);
    client.SetCamAddr(kCamIp, kCamPort);
    // Lives until the function returns, which keeps the port held through StopGrab() and the
    // release loop.
    const lyx::UniqueFd host_port = bind_host_port();
    client.SetStreamSocket(host_port.get());
    client.SetPacketSize(kPacketSize);
    if (!client.StartGrab()) {
        std::cout << "StartGrab failed" << std::endl;
    } else {
        std::cout << "StartGrab ok." << std::endl;
        std::atomic<bool> stop { false };
        std::thread reader([&] {
            while (!stop) {
                filter_drv_read_test(client);
            }
        });
        std::cin.get();
        // Set before StopGrab() so that the reader starts no further pass once its current one
        // returns.
        stop = true;
        std::cout << "stop:" << (client.StopGrab() ? 1 : 0) << std::endl;
        reader.join();
    }
    // Reached after a failed StartGrab() as well, since the buffers were allocated before it.
    for (int i = 0; i < kBuffers; ++i) {
        std::cout << "release buf " << i << ": " << (client.ReleaseBuf(buffers[static_cast<size_t>(i)]) ? 1 : 0)
                  << std::endl;
    }
}

} // namespace

int main()
{
    std::cout << "Hello World!\n";
    filter_drv_test();
    return 0;
}
