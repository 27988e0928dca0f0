// Datagrams to one peer in batches of sendmmsg calls, as a camera streams them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <netinet/in.h>
#include <vector>

namespace gev::test {

// Sends every datagram to `to` over `sock`; the number the kernel took (fewer only on a send error).
std::size_t send_batched(int sock, const sockaddr_in& to, const std::vector<std::vector<uint8_t>>& datagrams);

} // namespace gev::test
