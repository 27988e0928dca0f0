// ByteBuffer: an owned block of bytes that large image records can take over without a copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace LYXSDK {

class ByteBuffer {
public:
    ByteBuffer() = default;

    // Zeroed bytes; the system hands out large zeroed blocks without touching them.
    static ByteBuffer Zeroed(std::size_t size)
    {
        ByteBuffer buffer;
        buffer.Take(size != 0 ? std::calloc(size, 1) : nullptr, size);
        return buffer;
    }
    static ByteBuffer Uninitialised(std::size_t size)
    {
        ByteBuffer buffer;
        buffer.Take(size != 0 ? std::malloc(size) : nullptr, size);
        return buffer;
    }
    static ByteBuffer Copy(const void* data, std::size_t size)
    {
        ByteBuffer buffer = Uninitialised(size);
        if (size != 0) {
            std::memcpy(buffer.data(), data, size);
        }
        return buffer;
    }

    std::uint8_t* data() const { return m_bytes.get(); }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    template <class T> T* as() const { return reinterpret_cast<T*>(m_bytes.get()); }
    // Keeps only the first `size` bytes.
    void Shrink(std::size_t size)
    {
        if (size < m_size) {
            m_size = size;
        }
    }
    void Reset()
    {
        m_bytes.reset();
        m_size = 0;
    }

private:
    struct Free {
        void operator()(std::uint8_t* bytes) const { std::free(bytes); }
    };

    void Take(void* bytes, std::size_t size)
    {
        if (size != 0 && bytes == nullptr) {
            throw std::bad_alloc();
        }
        m_bytes.reset(static_cast<std::uint8_t*>(bytes));
        m_size = size;
    }

    std::unique_ptr<std::uint8_t, Free> m_bytes;
    std::size_t m_size = 0;
};

} // namespace LYXSDK
