// Whole messages with an optional descriptor over a SOCK_SEQPACKET socket.
#include "lyx/iokit_wire.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/uio.h>

namespace lyx::iokit::wire {

// Sends and receives one whole message per call, with descriptors carried as SCM_RIGHTS control
// data. The sender joins header and body into one packet; the receiver hands over the first
// descriptor and closes the others. Both retry when a signal interrupts them, and a message cut
// short by a small buffer counts as a failure.
bool send_message(int socket, const void* head, size_t head_size, const void* body, size_t body_size, int pass_fd)
{
    iovec parts[2] = { { const_cast<void*>(head), head_size }, { const_cast<void*>(body), body_size } };
    msghdr m {};
    m.msg_iov = parts;
    // An empty body is left out, so its pointer may be null.
    m.msg_iovlen = body_size != 0 ? 2 : 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    if (pass_fd >= 0) {
        m.msg_control = control;
        m.msg_controllen = sizeof control;
        cmsghdr* c = CMSG_FIRSTHDR(&m);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(c), &pass_fd, sizeof(int));
    }
    ssize_t n;
    do {
        // MSG_NOSIGNAL turns a closed peer into EPIPE, which the caller can handle, where SIGPIPE
        // would by default end the process.
        n = ::sendmsg(socket, &m, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t>(head_size + body_size);
}

ssize_t receive_message(int socket, void* buffer, size_t size, UniqueFd* received)
{
    iovec part { buffer, size };
    msghdr m {};
    m.msg_iov = &part;
    m.msg_iovlen = 1;
    // Room for every descriptor a message can carry, so none is cut off unseen; all but the first are closed.
    alignas(cmsghdr) char control[CMSG_SPACE(kMaxPassedDescriptors * sizeof(int))] = {};
    m.msg_control = control;
    m.msg_controllen = sizeof control;
    ssize_t n;
    do {
        n = ::recvmsg(socket, &m, MSG_CMSG_CLOEXEC);
    } while (n < 0 && errno == EINTR);
    bool first = true;
    // After a failed receive the control data is not read.
    for (cmsghdr* c = CMSG_FIRSTHDR(&m); n >= 0 && c != nullptr; c = CMSG_NXTHDR(&m, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS || c->cmsg_len < CMSG_LEN(0)) {
            continue;
        }
        // The length includes the header: with two descriptors, 8 bytes remain after it and count
        // is 2.
        const size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t i = 0; i < count; ++i) {
            int fd = -1;
            std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
            UniqueFd owned(fd); // closed unless the caller takes it
            if (first && received != nullptr) {
                *received = std::move(owned);
            }
            first = false;
        }
    }
    // A descriptor already handed over is closed again, so a failed receive leaves the caller
    // none.
    if (n >= 0 && (m.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0) {
        if (received != nullptr) {
            received->reset();
        }
        return -1;
    }
    return n;
}

} // namespace lyx::iokit::wire
