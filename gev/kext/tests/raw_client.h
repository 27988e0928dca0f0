// A client of the filter service over the raw wire, for tests that send what the client library never would.
#pragma once

#include "gev/filter_abi.h"
#include "lyx/iokit.h"
#include "lyx/iokit_wire.h"

#include <cerrno>
#include <cstring>
#include <lyx/unique_fd.h>
#include <netinet/in.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <utility>
#include <vector>

namespace gevfilter::raw {

namespace io = lyx::iokit;
namespace wire = lyx::iokit::wire;

// `flags`: SOCK_NONBLOCK for a connect that gives up at once on a full queue.
inline lyx::UniqueFd connect_service(const char* path, int flags = 0)
{
    // SOCK_SEQPACKET keeps message boundaries, so a request sent in one piece is received in one
    // piece.
    lyx::UniqueFd fd(::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | flags, 0));
    sockaddr_un where {};
    where.sun_family = AF_UNIX;
    // The zeroed struct and the bound one short of its size leave a terminating null; a longer
    // path is cut.
    std::strncpy(where.sun_path, path, sizeof where.sun_path - 1);
    if (!fd || ::connect(fd.get(), reinterpret_cast<sockaddr*>(&where), sizeof where) != 0) {
        return {};
    }
    return fd;
}

// `result` stays -1 when sending fails or the reply is shorter than its header, so a caller cannot
// tell that from a -1 sent by the service.
struct Answer {
    int32_t result = -1;
    std::vector<uint8_t> out;
    lyx::UniqueFd fd;
};

// One request and its reply; `op` kCall, kMap or kUnmap.
inline Answer ask(int fd, uint32_t op, uint32_t selector, const void* in, uint32_t in_size, uint32_t out_capacity = 0,
    int pass_fd = -1)
{
    const wire::Request r { 7, op, selector, in_size, out_capacity, 0, 0 };
    Answer a;
    if (!wire::send_message(fd, &r, sizeof r, in, in_size, pass_fd)) {
        return a;
    }
    // Sized for the largest message whatever `out_capacity` says, so a reply longer than the
    // request allowed still shows in `out`.
    std::vector<uint8_t> m(wire::kMaxMessage);
    const ssize_t n = wire::receive_message(fd, m.data(), m.size(), &a.fd);
    // The cast keeps the comparison signed: a failed receive's -1 would otherwise convert to a
    // huge unsigned value and pass.
    if (n >= static_cast<ssize_t>(sizeof(wire::Reply))) {
        wire::Reply reply;
        std::memcpy(&reply, m.data(), sizeof reply);
        a.result = reply.result;
        a.out.assign(m.begin() + sizeof reply, m.begin() + n);
    }
    return a;
}

inline int32_t shm(int fd, uint32_t selector, uint64_t type, uint64_t value)
{
    const gev::ShmRequest r { type, value };
    return ask(fd, wire::kCall, selector, &r, sizeof r).result;
}

// Owns the mapping and its descriptor; a null `header` means there is nothing to unmap.
struct Buffer {
    lyx::UniqueFd memory;
    uint8_t* header = nullptr;
    size_t size = 0;
    Buffer() = default;
    // Nulling the source's `header` leaves one owner, so the range is unmapped once.
    Buffer(Buffer&& other) noexcept
        : memory(std::move(other.memory))
        , header(std::exchange(other.header, nullptr))
        , size(other.size)
    {
    }
    Buffer& operator=(Buffer&&) = delete;
    ~Buffer()
    {
        if (header != nullptr) {
            ::munmap(header, size);
        }
    }
};

// Allocates a buffer as the client library does, keeping the memory file it is handed.
inline bool allocate(int fd, uint64_t payload, Buffer& b)
{
    // A payload of 1000 asks for 1512 bytes. Pass an empty `b`: an earlier mapping would be
    // overwritten without being unmapped.
    if (shm(fd, 0xC0047A29u, gev::kShmAllocate, 512 + payload) != 0) {
        return false;
    }
    Answer mapped = ask(fd, wire::kMap, 0, nullptr, 0);
    if (mapped.result != 0 || !mapped.fd) {
        return false;
    }
    struct stat st { };
    ::fstat(mapped.fd.get(), &st);
    // The file's own size is mapped, and later unmapped. Should fstat fail, the zeroed size makes
    // mmap fail too.
    b.size = static_cast<size_t>(st.st_size);
    void* p = ::mmap(nullptr, b.size, PROT_READ | PROT_WRITE, MAP_SHARED, mapped.fd.get(), 0);
    if (p == MAP_FAILED) {
        return false;
    }
    // Set only after the MAP_FAILED check, as that value is not null and the destructor would try
    // to unmap it. From here `b` owns the mapping, even if the last request fails.
    b.header = static_cast<uint8_t*>(p);
    b.memory = std::move(mapped.fd);
    return shm(fd, 0xC0047A2Au, gev::kShmAllocate, reinterpret_cast<uint64_t>(p)) == 0;
}

// `address` and `port` are in network byte order. Port 0 lets the kernel choose one, which
// port_of() then reads.
inline lyx::UniqueFd udp_socket(uint32_t address, uint16_t port, int* error = nullptr)
{
    lyx::UniqueFd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    sockaddr_in self {};
    self.sin_family = AF_INET;
    self.sin_addr.s_addr = address;
    self.sin_port = port;
    if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&self), sizeof self) != 0) {
        // Read before the return destroys `fd`, since closing may change errno.
        if (error != nullptr) {
            *error = errno;
        }
        return {};
    }
    return fd;
}

// The port stays in network byte order, ready for udp_socket().
inline uint16_t port_of(int fd)
{
    sockaddr_in self {};
    socklen_t length = sizeof self;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&self), &length);
    return self.sin_port;
}

// Sends `head` with `records` SCM_RIGHTS records of `per_record` copies of `fd` each.
inline bool send_with_descriptors(int socket, const void* head, size_t size, int fd, size_t records, size_t per_record)
{
    iovec part { const_cast<void*>(head), size };
    msghdr m {};
    m.msg_iov = &part;
    m.msg_iovlen = 1;
    // Zeroed because CMSG_NXTHDR may read the next header before it is filled in. With no records
    // the buffer is empty, CMSG_FIRSTHDR gives null and the loop is skipped.
    std::vector<char> control(records * CMSG_SPACE(per_record * sizeof(int)));
    m.msg_control = control.data();
    m.msg_controllen = control.size();
    cmsghdr* c = CMSG_FIRSTHDR(&m);
    for (size_t r = 0; r < records && c != nullptr; ++r, c = CMSG_NXTHDR(&m, c)) {
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        // The length leaves out the trailing padding that CMSG_SPACE counts: on 64-bit Linux three
        // descriptors give 28 here and 32 there.
        c->cmsg_len = CMSG_LEN(per_record * sizeof(int));
        for (size_t i = 0; i < per_record; ++i) {
            std::memcpy(CMSG_DATA(c) + i * sizeof(int), &fd, sizeof fd);
        }
    }
    // MSG_NOSIGNAL turns a closed peer into a false return instead of a SIGPIPE that would end the
    // test.
    return ::sendmsg(socket, &m, MSG_NOSIGNAL) == static_cast<ssize_t>(size);
}

inline gev::_grab_param_ grab(uint32_t host, uint16_t port, uint32_t camera, uint64_t size)
{
    // Fields not set below stay zero; a test can alter the returned copy before sending it.
    gev::_grab_param_ p {};
    p.hostIp = host;
    p.hostPort = port;
    p.camIp = camera;
    p.sz = size;
    p.pksz = 1500;
    p.grabTimeout = 100;
    p.refreshPayload = 1;
    p.refreshVal = 0x5A;
    p.blf = 0xFFFFFFFFu;
    p.rrs = 2;
    p.rrsi = 20;
    p.rrsmax = 5;
    p.rst = 1;
    p.rsti = 40;
    p.ovd = 3000;
    p.cws = 1;
    return p;
}

} // namespace gevfilter::raw
