// Test buffers that end exactly at an inaccessible page, so any read or write past the end faults, or that start
// right after one, so that any before the start does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <sys/mman.h>
#include <unistd.h>

namespace lyx::imgtool_testing {

enum class Guard { After, Before };

class GuardBuffer {
public:
    explicit GuardBuffer(std::size_t size, std::uint8_t fill = 0xCD, Guard guard = Guard::After)
        : m_size(size)
    {
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        const std::size_t data_pages = (size + page - 1) / page;
        m_length = (data_pages + 1) * page;
        void* p = mmap(nullptr, m_length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (p == MAP_FAILED)
            throw std::runtime_error("mmap failed");
        m_base = static_cast<std::uint8_t*>(p);
        const std::size_t guard_at = guard == Guard::After ? data_pages * page : 0;
        if (mprotect(m_base + guard_at, page, PROT_NONE) != 0) {
            munmap(m_base, m_length);
            throw std::runtime_error("mprotect failed");
        }
        m_data = guard == Guard::After ? m_base + data_pages * page - size : m_base + page;
        std::memset(m_data, fill, size);
    }
    ~GuardBuffer() { munmap(m_base, m_length); }
    GuardBuffer(const GuardBuffer&) = delete;
    GuardBuffer& operator=(const GuardBuffer&) = delete;

    std::uint8_t* data() { return m_data; }
    const std::uint8_t* data() const { return m_data; }
    std::size_t size() const { return m_size; }

private:
    std::uint8_t* m_base = nullptr;
    std::uint8_t* m_data = nullptr;
    std::size_t m_length = 0;
    std::size_t m_size = 0;
};

} // namespace lyx::imgtool_testing
