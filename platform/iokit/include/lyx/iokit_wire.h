// The messages between the IOKit layer and a service process over a SOCK_SEQPACKET Unix socket.
#pragma once

#include <cstddef>
#include <cstdint>
#include <lyx/unique_fd.h>
#include <sys/types.h>

namespace lyx::iokit::wire {

// kPost: a call whose caller waits for no answer; the service answers it only when it refuses it.
enum Op : uint32_t { kCall = 1, kMap = 2, kUnmap = 3, kPost = 4 };

// One request; `input_size` bytes of input follow it.
struct Request {
    uint32_t tag;
    uint32_t op;
    uint32_t selector; // memory type for kMap and kUnmap
    uint32_t input_size;
    uint32_t output_capacity;
    uint32_t reserved;
    uint64_t address; // kUnmap: the mapped address
};

// One reply; `output_size` bytes follow it; a kMap reply carries the memory's descriptor.
struct Reply {
    uint32_t tag;
    int32_t result;
    uint32_t output_size;
    uint32_t reserved;
    uint64_t size; // kMap: bytes to map
};

constexpr size_t kMaxData = 4096;
constexpr size_t kMaxMessage = kMaxData + sizeof(Request);
// The most descriptors one message can carry over a Unix socket (the kernel's SCM_MAX_FD).
constexpr size_t kMaxPassedDescriptors = 253;

// Sends head and body as one message, with `pass_fd` attached when it is not negative.
bool send_message(int socket, const void* head, size_t head_size, const void* body, size_t body_size, int pass_fd = -1);
// Receives one message; the first passed descriptor lands in `received`, any others are closed. The byte count, 0 at
// the end, -1 on error.
ssize_t receive_message(int socket, void* buffer, size_t size, UniqueFd* received = nullptr);

} // namespace lyx::iokit::wire
