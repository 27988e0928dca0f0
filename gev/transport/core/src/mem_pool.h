// CMemPool: the heap buffers a stream channel allocated for its caller, freed at the latest with the pool.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>

namespace gev {

class CMemPool {
public:
    void* AllocateBuffer(size_t size)
    {
        if (size == 0) {
            return nullptr;
        }
        auto block = std::make_unique_for_overwrite<unsigned char[]>(size);
        void* p = block.get();
        std::lock_guard guard(mutex_);
        blocks_.emplace(p, std::move(block));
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
    std::mutex mutex_;
    std::map<void*, std::unique_ptr<unsigned char[]>> blocks_;
};

} // namespace gev
