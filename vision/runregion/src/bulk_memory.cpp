// Huge-page advice and block sizes for the engine's frame-sized buffers.
#include "bulk_memory.h"

#include <cstdint>
#include <sys/mman.h>

namespace rlc {
namespace {

constexpr size_t kPage = 4096;
constexpr size_t kHuge = size_t { 2 } << 20;

} // namespace

void PreferHugePages(const void* p, size_t bytes)
{
    if (p == nullptr || bytes < 2 * kHuge)
        return;
    const uintptr_t begin = reinterpret_cast<uintptr_t>(p) & ~(kPage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + bytes + kPage - 1) & ~(kPage - 1);
    // Advice only: a kernel without transparent huge pages refuses it and the pages stay small.
    (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

} // namespace rlc
