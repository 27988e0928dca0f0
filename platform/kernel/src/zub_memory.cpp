// Records and arrays of the engine, and shared memory blocks (memfd) with counted references.
#include "lyx/zub.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <lyx/unique_fd.h>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

struct _zub_iobmd_ {
    lyx::UniqueFd fd;
    uint8_t* address = nullptr;
    uint64_t size = 0;
    std::atomic<int> refs { 1 };
};

void* zub_new(size_t size)
{
    return size ? std::calloc(1, size) : nullptr;
}
void zub_del(void* p, size_t)
{
    std::free(p);
}
void* zub_new_huge(size_t size)
{
    return zub_new(size);
}
void zub_del_huge(void* p, size_t size)
{
    zub_del(p, size);
}
void zub_memcpy(void* dst, const void* src, size_t n)
{
    if (dst != nullptr && src != nullptr) {
        std::memmove(dst, src, n);
    }
}
void zub_memset(void* dst, int byte, size_t n)
{
    if (dst != nullptr) {
        std::memset(dst, byte, n);
    }
}

_zub_iobmd_* zub_iobmd_create(uint64_t size)
{
    if (size == 0) {
        return nullptr;
    }
    // Sealed before anyone else sees it: a client that shrinks or grows its copy cannot fault our mapping.
    lyx::UniqueFd fd(::memfd_create("gevfilter-buffer", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (!fd || ::ftruncate(fd.get(), static_cast<off_t>(size)) != 0
        || ::fcntl(fd.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL) != 0) {
        return nullptr;
    }
    // Populated now, on the client's allocation call: the packet path then never waits for a page fault.
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd.get(), 0);
    if (p == MAP_FAILED) {
        return nullptr;
    }
    // Mapped pages still cost a slow first write each (on a virtual machine, microseconds): pay it here too.
    for (uint64_t at = 0; at < size; at += 4096) {
        static_cast<volatile uint8_t*>(p)[at] = 0;
    }
    auto* md = new (std::nothrow) _zub_iobmd_;
    if (md == nullptr) {
        ::munmap(p, size);
        return nullptr;
    }
    md->fd = std::move(fd);
    md->address = static_cast<uint8_t*>(p);
    md->size = size;
    return md;
}

void zub_iobmd_retain(_zub_iobmd_* md)
{
    if (md != nullptr) {
        ++md->refs;
    }
}

int zub_iobmd_retain_count(const _zub_iobmd_* md)
{
    return md ? md->refs.load() : 0;
}
uint8_t* zub_iobmd_address(const _zub_iobmd_* md)
{
    return md ? md->address : nullptr;
}
uint64_t zub_iobmd_size(const _zub_iobmd_* md)
{
    return md ? md->size : 0;
}
int zub_iobmd_fd(const _zub_iobmd_* md)
{
    return md ? md->fd.get() : -1;
}

int zub_release_iobmd(_zub_iobmd_* md)
{
    if (md == nullptr) {
        return 0;
    }
    zub_print("[6]gevfilter: zub_release_iobmd, %d\n", md->refs.load());
    if (--md->refs == 0) {
        // A client may keep its mapping: the pages we filled are given back all the same.
        ::fallocate(md->fd.get(), FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(md->size));
        ::munmap(md->address, md->size);
        delete md;
    }
    return 0;
}
