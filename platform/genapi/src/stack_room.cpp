// StackRoom: the calling thread's stack bounds from pthread, and the reserve a refusal needs.
#include "stack_room.h"

#include <algorithm>
#include <pthread.h>

namespace GenApi_3_4::detail {
namespace {

// Sanitizers make frames and the unwinder's work several times larger.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr std::size_t kScale = 4;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr std::size_t kScale = 4;
#else
constexpr std::size_t kScale = 1;
#endif
#else
constexpr std::size_t kScale = 1;
#endif

std::uintptr_t lowestAllowed(std::uintptr_t here)
{
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0)
        return 0;
    void* base = nullptr;
    std::size_t size = 0;
    const bool known = pthread_attr_getstack(&attr, &base, &size) == 0 && base != nullptr && size > 0;
    pthread_attr_destroy(&attr);
    if (!known)
        return 0;
    // The mapping also holds the thread's static TLS at its top (large under ThreadSanitizer): only what
    // lies below the first caller's frame is stack.
    const auto low = reinterpret_cast<std::uintptr_t>(base);
    if (here > low && here < low + size)
        size = here - low;
    // A quarter of a small stack, at most 64 KiB of a large one: throwing and unwinding take a few KiB.
    const std::size_t reserve = std::min(std::clamp<std::size_t>(size / 4, 8 * 1024, 64 * 1024) * kScale, size / 2);
    return reinterpret_cast<std::uintptr_t>(base) + reserve;
}

} // namespace

StackRoom::StackRoom()
{
    thread_local const std::uintptr_t low = lowestAllowed(reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)));
    low_ = low;
}

bool StackRoom::enough() const
{
    // Stacks grow down on every target of the suite.
    const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    return low_ == 0 || here > low_;
}

} // namespace GenApi_3_4::detail
