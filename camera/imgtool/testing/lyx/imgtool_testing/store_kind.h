// Test helpers for the kernels whose stores may bypass the caches: a forced store kind, and output buffers at a chosen
// alignment with fenced margins.
#pragma once

#include "unpack_simd.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace lyx::imgtool_testing {

// While alive, every frame's stores stream (or none do), whatever its size and threads; the machine's rule after.
class ForcedStores {
public:
    explicit ForcedStores(bool stream)
    {
        lyx::imgtool::simd::set_stream_threshold(stream ? 0 : std::numeric_limits<std::uint64_t>::max());
        // One byte of shared cache holds no frame, so its thread count no longer keeps the stores plain.
        lyx::imgtool::simd::set_shared_cache_bytes(stream ? 1 : 0);
    }
    ~ForcedStores()
    {
        lyx::imgtool::simd::reset_stream_threshold();
        lyx::imgtool::simd::set_shared_cache_bytes(0);
    }
    ForcedStores(const ForcedStores&) = delete;
    ForcedStores& operator=(const ForcedStores&) = delete;
};

// `size` output bytes at `offset` bytes past a 64-byte boundary, between margins of a fill byte that a kernel writing
// outside its output would change.
class PlacedOutput {
public:
    static constexpr std::size_t kMargin = 64;

    PlacedOutput(std::size_t size, std::size_t offset, std::uint8_t fill = 0xCD)
        : m_bytes(size + 3 * kMargin, fill)
        , m_size(size)
        , m_fill(fill)
    {
        const auto base = reinterpret_cast<std::uintptr_t>(m_bytes.data()) + kMargin;
        m_at = kMargin + (offset + kMargin - base % kMargin) % kMargin;
    }

    std::uint8_t* data() { return m_bytes.data() + m_at; }
    std::vector<std::uint8_t> output() const
    {
        return { m_bytes.begin() + static_cast<std::ptrdiff_t>(m_at),
            m_bytes.begin() + static_cast<std::ptrdiff_t>(m_at + m_size) };
    }
    // Whether every byte outside the output still holds the fill.
    bool margins_intact() const
    {
        const auto is_fill = [this](std::uint8_t b) { return b == m_fill; };
        return std::all_of(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(m_at), is_fill)
            && std::all_of(m_bytes.begin() + static_cast<std::ptrdiff_t>(m_at + m_size), m_bytes.end(), is_fill);
    }

private:
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_size;
    std::uint8_t m_fill;
    std::size_t m_at = 0;
};

} // namespace lyx::imgtool_testing
