// CUdp: one IPv4 datagram socket with its stored local and remote ends.
#include "gev/udp.h"

#include "result_codes.h"

#include <algorithm>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace gev {

namespace {

// Wraps one IPv4 datagram socket: Open creates and binds it, Connect may fix its peer, and the
// send, receive and wait calls work on it until Close. Addresses and ports go into sockaddr_in and
// come out of it unconverted, so callers pass and get them in network byte order. The remote end
// stored by Open serves as the default destination while the socket is unconnected; Connect
// replaces it, and from then on the kernel knows the peer. Close clears the connected state, so
// the object can be opened again.
sockaddr_in make_addr(AddressWord ip, uint16_t port)
{
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = ip;
    a.sin_port = port;
    return a;
}

} // namespace

CUdp::CUdp(bool reuse_address, unsigned receive_buffer, void* tag)
    : reuse_(reuse_address)
    , receive_buffer_(receive_buffer)
    , tag_(tag)
{
}

CUdp::~CUdp()
{
    Close();
}

bool CUdp::Open(AddressWord local_ip, uint16_t local_port, AddressWord remote_ip, uint16_t remote_port)
{
    // An open socket is kept as it is: the new addresses and ports are ignored and the call still
    // reports success.
    if (IsOpen()) {
        return true;
    }
    // The descriptor moves into fd_ only after bind has succeeded, so a failed Open leaves fd_ and
    // the stored ends unchanged.
    lyx::UniqueFd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!fd) {
        return false;
    }
    connected_ = false;
    const int on = 1;
    // Must come before bind, which is where the address conflict would be refused.
    if (reuse_ && ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) {
        return false;
    }
    // Linux refuses a send to a broadcast address without this option. The all-ones address reads
    // the same in either byte order, so the comparison needs no conversion.
    if (remote_ip == 0xFFFFFFFFu && ::setsockopt(fd.get(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
        return false;
    }
    if (receive_buffer_ != 0) {
        const int size = static_cast<int>(receive_buffer_);
        // Above the system limit the forced variant needs privileges; either may fail harmlessly.
        if (::setsockopt(fd.get(), SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0) {
            (void)::setsockopt(fd.get(), SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        }
    }
    const sockaddr_in local = make_addr(local_ip, local_port);
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        return false;
    }
    fd_ = std::move(fd);
    local_ip_ = local_ip;
    local_port_ = local_port;
    remote_ip_ = remote_ip;
    remote_port_ = remote_port;
    return true;
}

bool CUdp::Close()
{
    if (!IsOpen()) {
        return false;
    }
    ::shutdown(fd_.get(), SHUT_WR);
    fd_.reset();
    connected_ = false;
    return true;
}

bool CUdp::Connect(AddressWord remote_ip, uint16_t remote_port)
{
    // A connected socket is not pointed at a second peer; that takes a Close and a new Open first.
    if (!IsOpen() || remote_port == 0 || remote_ip == 0 || connected_) {
        return false;
    }
    const sockaddr_in peer = make_addr(remote_ip, remote_port);
    if (::connect(fd_.get(), reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
        return false;
    }
    remote_ip_ = remote_ip;
    remote_port_ = remote_port;
    connected_ = true;
    return true;
}

int CUdp::Send(const void* data, int length, AddressWord ip, uint16_t port)
{
    if (data == nullptr || length < 1 || !IsOpen()) {
        return result::kUdpBadArgument;
    }
    // Once connected, the ip and port arguments are ignored.
    if (connected_) {
        return static_cast<int>(::send(fd_.get(), data, static_cast<size_t>(length), MSG_NOSIGNAL));
    }
    // If either part is zero, both are replaced: a given ip with port 0 goes to the stored
    // address, not to the given one.
    if (ip == 0 || port == 0) {
        ip = remote_ip_;
        port = remote_port_;
    }
    if (ip == 0 || port == 0) {
        return result::kUdpNoDestination;
    }
    const sockaddr_in to = make_addr(ip, port);
    return static_cast<int>(::sendto(
        fd_.get(), data, static_cast<size_t>(length), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof to));
}

int CUdp::SendBatch(const uint8_t* const* data, const unsigned* lengths, unsigned count)
{
    if (data == nullptr || lengths == nullptr || !IsOpen()) {
        return result::kUdpBadArgument;
    }
    if (!connected_ && (remote_ip_ == 0 || remote_port_ == 0)) {
        return result::kUdpNoDestination;
    }
    constexpr unsigned kAtOnce = 64;
    sockaddr_in to = make_addr(remote_ip_, remote_port_);
    iovec iov[kAtOnce];
    mmsghdr msgs[kAtOnce];
    unsigned done = 0;
    // Sends in groups of up to 64: 130 datagrams go out as 64, 64 and 2 when the kernel takes each
    // group whole.
    while (done < count) {
        const unsigned n = std::min(count - done, kAtOnce);
        for (unsigned i = 0; i < n; ++i) {
            iov[i] = { const_cast<uint8_t*>(data[done + i]), lengths[done + i] };
            msgs[i] = {};
            msgs[i].msg_hdr.msg_iov = &iov[i];
            msgs[i].msg_hdr.msg_iovlen = 1;
            if (!connected_) {
                msgs[i].msg_hdr.msg_name = &to;
                msgs[i].msg_hdr.msg_namelen = sizeof to;
            }
        }
        // The kernel may take fewer than n; the next round then starts at the first datagram not
        // sent. An error after some were sent returns their number, so a result below count means
        // that the tail did not go out.
        const int sent = ::sendmmsg(fd_.get(), msgs, n, MSG_NOSIGNAL);
        if (sent <= 0) {
            return done > 0 ? static_cast<int>(done) : -1;
        }
        done += static_cast<unsigned>(sent);
    }
    return static_cast<int>(done);
}

int CUdp::Recv(void* buffer, int length, AddressWord* ip, uint16_t* port)
{
    if (buffer == nullptr || length < 1) {
        return result::kUdpBadArgument;
    }
    if (!IsOpen()) {
        return result::kUdpNotOpen;
    }
    if (ip == nullptr && port == nullptr) {
        return static_cast<int>(::recv(fd_.get(), buffer, static_cast<size_t>(length), 0));
    }
    sockaddr_in from {};
    socklen_t len = sizeof from;
    const auto n
        = ::recvfrom(fd_.get(), buffer, static_cast<size_t>(length), 0, reinterpret_cast<sockaddr*>(&from), &len);
    // The sender is written only on success. Zero is a success too: an empty datagram.
    if (n >= 0) {
        if (ip) {
            *ip = from.sin_addr.s_addr;
        }
        if (port) {
            *port = from.sin_port;
        }
    }
    return static_cast<int>(n);
}

int CUdp::Wait(int timeout_ms) const
{
    if (!IsOpen()) {
        return result::kUdpWaitNotOpen;
    }
    pollfd p { fd_.get(), POLLIN, 0 };
    for (;;) {
        // A negative timeout becomes 0, a check without waiting, because poll itself would take it
        // as an endless wait.
        const int r = ::poll(&p, 1, timeout_ms < 0 ? 0 : timeout_ms);
        if (r < 0 && errno == EINTR) {
            continue;
        }
        return r < 0 ? -1 : (r > 0 ? 1 : 0);
    }
}

uint16_t CUdp::GetLPort() const
{
    // With local port 0 the system chose one at bind, so it is asked for here. Both ways the
    // result is in network byte order.
    if (local_port_ != 0 || !IsOpen()) {
        return local_port_;
    }
    sockaddr_in self {};
    socklen_t len = sizeof self;
    if (::getsockname(fd_.get(), reinterpret_cast<sockaddr*>(&self), &len) != 0) {
        return 0;
    }
    return self.sin_port;
}

unsigned CUdp::GetBytesToRecv() const
{
    // For a datagram socket Linux reports the size of the next waiting datagram, not the sum of
    // those queued.
    int n = 0;
    if (!IsOpen() || ::ioctl(fd_.get(), FIONREAD, &n) != 0 || n < 0) {
        return 0;
    }
    return static_cast<unsigned>(n);
}

unsigned CUdp::GetReceiveBuffer() const
{
    // Linux doubles the size it is asked for and reports the doubled value, so this can be larger
    // than what Open requested.
    int n = 0;
    socklen_t len = sizeof n;
    if (!IsOpen() || ::getsockopt(fd_.get(), SOL_SOCKET, SO_RCVBUF, &n, &len) != 0 || n < 0) {
        return 0;
    }
    return static_cast<unsigned>(n);
}

} // namespace gev
