// CMemPool: the heap buffers a stream channel allocated for its caller, freed at the latest with the pool.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <unistd.h>

namespace gev {

class CMemPool {
public:
    // Null when the memory is refused. The pages are left untouched: they cost only once frames fill them.
    void* AllocateBuffer(size_t size) noexcept
    {
        if (size == 0 || size > PhysicalMemory()) {
            return nullptr; // a buffer larger than the machine's memory could never be filled
        }
        std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[size]);
        void* p = block.get();
        if (p == nullptr) {
            return nullptr;
        }
        try {
            std::lock_guard guard(mutex_);
            blocks_.emplace(p, std::move(block));
        } catch (...) {
            return nullptr;
        }
        return p;
    }
    bool ReleaseBuffer(void* p)
    {
        std::lock_guard guard(mutex_);
        return p != nullptr && blocks_.erase(p) == 1;
    }
    bool Owns(void* p)
    {
        std::lock_guard guard(mutex_);
        return blocks_.count(p) == 1;
    }

private:
    static size_t PhysicalMemory() noexcept
    {
        const long pages = ::sysconf(_SC_PHYS_PAGES);
        const long page = ::sysconf(_SC_PAGESIZE);
        return pages > 0 && page > 0 ? static_cast<size_t>(pages) * static_cast<size_t>(page) : SIZE_MAX;
    }

    std::mutex mutex_;
    std::map<void*, std::unique_ptr<unsigned char[]>> blocks_;
};

} // namespace gev
