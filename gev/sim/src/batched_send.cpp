// Batched datagram sending over sendmmsg.
#include "gevsim/batched_send.h"

#include <algorithm>
#include <sys/socket.h>

namespace gev::test {

// Sends the datagrams in order to one address and returns how many sendmmsg accepted. 130
// datagrams go out in batches of 64, 64 and 2; a result below datagrams.size() means that sending
// stopped early.
std::size_t send_batched(int sock, const sockaddr_in& to, const std::vector<std::vector<uint8_t>>& datagrams)
{
    constexpr std::size_t kBatch = 64;
    std::vector<mmsghdr> msgs(kBatch);
    std::vector<iovec> iov(kBatch);
    std::size_t sent = 0;
    for (std::size_t start = 0; start < datagrams.size(); start += kBatch) {
        const std::size_t count = std::min(kBatch, datagrams.size() - start);
        for (std::size_t i = 0; i < count; ++i) {
            const auto& d = datagrams[start + i];
            // The entries only point into the caller's vectors, so nothing is copied here; the
            // cast is needed because iovec has no const form.
            iov[i] = { const_cast<uint8_t*>(d.data()), d.size() };
            msgs[i] = {};
            msgs[i].msg_hdr.msg_name = const_cast<sockaddr_in*>(&to);
            msgs[i].msg_hdr.msg_namelen = sizeof to;
            msgs[i].msg_hdr.msg_iov = &iov[i];
            msgs[i].msg_hdr.msg_iovlen = 1;
        }
        std::size_t done = 0;
        while (done < count) {
            // The kernel may accept part of a batch, so the next call starts at the first unsent
            // message.
            const int n = ::sendmmsg(sock, msgs.data() + done, static_cast<unsigned>(count - done), 0);
            if (n <= 0) {
                return sent + done;
            }
            done += static_cast<std::size_t>(n);
        }
        sent += done;
    }
    return sent;
}

} // namespace gev::test
