// Frame-sized buffers: fresh storage backed by huge pages where the kernel offers them.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace rlc {

// Asks for transparent huge pages over the pages of [p, p + bytes). First touches of fresh 4 KiB
// pages cost more than the engine's own work on tens of megabytes per frame; where the system has
// no huge pages this does nothing.
void PreferHugePages(const void* p, size_t bytes);

// Room for n elements; new storage gets its advice before anything touches it. A vector that
// holds elements keeps them through a plain reserve.
template <typename T, typename A> void ReserveBulk(std::vector<T, A>& v, size_t n)
{
    if (v.capacity() >= n)
        return;
    if (!v.empty()) {
        v.reserve(n);
        return;
    }
    std::vector<T, A>().swap(v);
    // Exactly n: rounding up to whole huge pages helped only the first touch of a record's first frame,
    // and stayed in its peak for every frame after.
    v.reserve(n);
    PreferHugePages(v.data(), v.capacity() * sizeof(T));
}

// n copies of value, in advised storage when the old storage is too small.
template <typename T, typename A> void AssignBulk(std::vector<T, A>& v, size_t n, const T& value)
{
    if (v.capacity() < n)
        std::vector<T, A>().swap(v);
    ReserveBulk(v, n);
    v.assign(n, value);
}

// n elements for a caller that writes every one of them before reading it: storage kept from earlier
// use is taken as it is, without resetting it, and storage that is too small is replaced, not copied.
template <typename T, typename A> void ResizeBulk(std::vector<T, A>& v, size_t n)
{
    if (v.capacity() < n)
        std::vector<T, A>().swap(v);
    ReserveBulk(v, n);
    v.resize(n);
}

// Allocator whose elements start uninitialised, for scratch tables whose contents are undefined
// until written; pages nobody writes are never touched.
template <typename T> struct UninitAllocator : std::allocator<T> {
    template <typename U> struct rebind {
        using other = UninitAllocator<U>;
    };
    UninitAllocator() = default;
    template <typename U> UninitAllocator(const UninitAllocator<U>&) noexcept { }
    template <typename U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <typename U, typename... Args> void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

// Ints whose elements start unset, for lists that are written in full before they are read.
using ScratchInts = std::vector<int, UninitAllocator<int>>;

} // namespace rlc
