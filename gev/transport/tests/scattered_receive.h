// recvmmsg without a socket: datagrams spread over each message's buffers as the kernel spreads them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <sys/socket.h>
#include <vector>

namespace gev::sim {

// Takes up to `asked` datagrams off the queue, at most `available` of them (what has arrived), each spread over
// its message's buffers in order and cut where they end; returns how many.
inline int receive_scattered(mmsghdr* msgs, unsigned asked, std::deque<std::vector<uint8_t>>& queue, unsigned available)
{
    unsigned n = 0;
    for (; n < asked && n < available && !queue.empty(); ++n) {
        const std::vector<uint8_t> d = std::move(queue.front());
        queue.pop_front();
        size_t at = 0;
        const msghdr& m = msgs[n].msg_hdr;
        for (size_t v = 0; v < m.msg_iovlen && at < d.size(); ++v) {
            const size_t take = std::min(m.msg_iov[v].iov_len, d.size() - at);
            std::memcpy(m.msg_iov[v].iov_base, d.data() + at, take);
            at += take;
        }
        msgs[n].msg_len = static_cast<unsigned>(at);
    }
    return static_cast<int>(n);
}

} // namespace gev::sim
